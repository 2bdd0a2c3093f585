#pragma once
// The report's page exports: a PDF of the laid-out pages and one JPEG image
// per page. Each file is written beside its target and renamed over it, so
// a failed export leaves an earlier file as it was; a failure throws
// EReportExportError.
#include <string>
#include <vector>

#include <QImage>

#include "gui/QtPlatform/ReportLayout.h"

// The creator named in the files the program writes.
inline constexpr const char* ReportCreator = "Quovane Software";

// The PDF's bytes: vector text with the fonts embedded, no permission flags.
QByteArray ReportPdfBytes(const TReportLayout& layout, const QString& title);
void ExportReportPdf(const TReportLayout& layout, const QString& title, const std::string& path);

// One page drawn at 96 dots per inch on white.
QImage ReportPageImage(const TReportLayout& layout, std::size_t page);
// "name.jpg", "name_2.jpg", ... ("name.jpeg", "name_2.jpeg" for a name given
// so; a name of another extension keeps it and gets ".jpg" after it) at
// quality 95; the paths written.
std::vector<std::string> ExportReportJpeg(const TReportLayout& layout, const std::string& path);
// The files that export writes for a layout of `pages` pages, in that order.
std::vector<std::string> ReportJpegNames(std::size_t pages, const std::string& path);
