// The planning view printed: one portrait page whose picture the planning
// presenter paints as the operator arranged the view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Presenters/PlanningPresenter.h"
#include "gui/QtPlatform/ReportFileExport.h"
#include "gui/QtPlatform/ReportLayout.h"
#include "gui/Reports/PlanningReport.h"
#include "tests/gui/Painters/PainterFixture.h"
#include "tests/gui/Reports/ReportTestSupport.h"
#include "tests/support/TempDir.h"

// Lays out the planning report with a picture painted by a live presenter, then compares that
// picture with one painted directly by the same presenter. The page is also exported as PDF and
// its size and page count are read back with pdfinfo.
TEST(PlanningReport, OnePortraitPageWithThePresentersPicture)
{
    PinPlotFonts();
    QWidget window;
    // The window owns the box as its child. The presenter is declared later and is therefore
    // destroyed before both.
    auto* box = new TPaintBox(&window);
    box->setGeometry(0, 0, 500, 400);
    window.resize(500, 400);
    window.show();
    QApplication::processEvents();
    TSurveyLogs logs;
    PadWells::Add(logs);
    TDisplaySettings display;
    TPlanningPresenter presenter(box, logs, display);
    presenter.ZoomIn();

    TReportDocument report = PlanningReportDocument();
    // Binding comes before the layout, since the layout is what asks for the picture.
    presenter.BindReport(report);
    const TReportLayout layout = LayoutReport(report);
    EXPECT_NEAR(layout.pageSize.width(), 816, 0.01);
    EXPECT_NEAR(layout.pageSize.height(), 1056, 0.01);
    ASSERT_EQ(layout.pages.size(), 1u);
    std::vector<const TPlacedItem*> pictures;
    for (const TPlacedItem& item : layout.pages[0].items)
        if (item.kind == TPlacedItem::Picture) pictures.push_back(&item);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_NEAR(pictures[0]->rect.left(), ReportPixels(10), 1e-9);
    EXPECT_NEAR(pictures[0]->rect.top(), ReportPixels(10), 1e-9);
    // The picture is the presenter's own report picture at 740 x 980.
    QImage expected(740, 980, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the comparison needs a known white ground wherever
    // nothing is painted.
    expected.fill(Qt::white);
    presenter.PaintReport(expected);
    EXPECT_EQ(pictures[0]->image.size(), QSize(740, 980));
    // QImage images of different formats can compare unequal, hence the conversion first.
    EXPECT_EQ(pictures[0]->image.convertToFormat(QImage::Format_RGB32), expected);
    int active = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) active += PixelColour(expected, x, y) == PadWells::ActiveColour;
    // Two blank pictures would be equal as well; counting pixels of the active colour rules that
    // out.
    EXPECT_GT(active, 50) << "the active well is drawn";
    SaveArtefact(ReportPageImage(layout, 0), "planning-report-page");

    TTempDir dir;
    const std::string pdf = dir / "planning.pdf";
    ExportReportPdf(layout, report.title, pdf);
    const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
    // PDF sizes are in points, 72 to the inch: 8.5 x 11 inches are 612 x 792.
    EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
}
