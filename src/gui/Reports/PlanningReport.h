#pragma once
// The planning view's printed form: one portrait Letter page, 10 mm margins,
// holding one picture across the whole printable page (740 x 980 pixels), to
// be painted by the planning presenter it is bound to.
#include "gui/QtPlatform/ReportModel.h"

inline constexpr double PlanningPictureWidth = 740.409927;
inline constexpr double PlanningPictureHeight = 980.410082;

TReportDocument PlanningReportDocument();
