#pragma once
// Draws laid-out report pages with a QPainter on any device: the preview,
// a printer, a PDF writer or an image. The painter's origin is the paper's
// top-left corner in device pixels; `dpi` is the device's resolution.
#include "gui/QtPlatform/ReportLayout.h"

class QPainter;

void RenderReportPage(QPainter& painter, const TReportPage& page, double dpi);
