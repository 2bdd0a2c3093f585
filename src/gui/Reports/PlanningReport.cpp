/*
 * Builds a report with nothing set but the page and a title band exactly as tall as its one
 * picture, whose image is not filled in here.
 */
#include "gui/Reports/PlanningReport.h"

TReportDocument PlanningReportDocument()
{
    TReportDocument report;
    report.title = QStringLiteral("Planning");
    report.pageMm = QSizeF(215.9, 279.4);
    // The picture's size depends on this margin: 215.9 - 2 * 10 = 195.9 mm, which at 96 pixels to
    // 25.4 mm is about 740.41 pixels.
    report.marginMm = 10;
    report.reportTitle.height = PlanningPictureHeight;
    TReportPicture picture;
    picture.name = QStringLiteral("Picture1");
    picture.rect = QRectF(0, 0, PlanningPictureWidth, PlanningPictureHeight);
    report.reportTitle.pictures.push_back(picture);
    return report;
}
