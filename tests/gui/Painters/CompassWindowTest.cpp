// The compass window: fonts that follow its height, the depth unit, its
// placement in "FormStates.ini", the split of its panels, and screenshots
// with a station on the compass at its designed and at a large size.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>

#include <gtest/gtest.h>

#include "core/DataModels/CompassStation.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/common/IniFile.h"
#include "gui/Forms/Compass.h"
#include "gui/Presenters/CompassPresenter.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/PaintBox.h"
#include "tests/gui/Painters/CompassGeometry.h"
#include "tests/gui/Painters/PainterFixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace CompassGeometry;

// Points at 96 pixels per inch, rounded: the form font's pixel size.
int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

class CompassWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PinPlotFonts(); }
    void TearDown() override { ResetCompassStation(); }

    // Shown at a client size, its layout settled.
    void ShowAt(TCompass& window, int width, int height)
    {
        window.show();
        window.resize(width, height);
        QApplication::processEvents();
    }

    TTempDir dir;
};

}  // namespace

TEST_F(CompassWindowTest, DesignedAsTheDataWindow)
{
    TCompass window(nullptr, dir.Path().string());
    EXPECT_EQ(window.objectName(), "Compass");
    EXPECT_EQ(window.windowTitle(), "Quovane Data");
    EXPECT_EQ(window.size(), QSize(480, 458));
    EXPECT_EQ(window.minimumSize(), QSize(450, 458));
    EXPECT_TRUE(window.isWindow());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.SurveyTimeLeft->text(), "Survey:");
    EXPECT_EQ(window.SurveyTimeLabel->text(), "00:00:00");
    EXPECT_EQ(window.MeasurementTimeTop->text(), "Measurement:");
    EXPECT_EQ(window.MeasurementTimePanel->text(), "00:00:00");
    EXPECT_EQ(window.CurrentDepthLabel->text(), "Current Depth:");
    EXPECT_EQ(window.DepthIncrementLabel->text(), "Depth Increment:");
    EXPECT_EQ(window.CurrentDepthEdit->text(), "30");
    EXPECT_EQ(window.DepthIncrementEdit->text(), "30");
    EXPECT_TRUE(window.CurrentDepthEdit->isReadOnly());
    EXPECT_TRUE(window.DepthIncrementEdit->isReadOnly());
    EXPECT_EQ(window.CurrentDepthEdit->maxLength(), 13);
    EXPECT_EQ(window.DepthIncrementEdit->maxLength(), 11);
    EXPECT_EQ(window.CurrentDepthUnitPanel->text(), "m");
    EXPECT_EQ(window.DepthIncrementUnitPanel->text(), "m");
    EXPECT_EQ(window.LogoImage->width(), 0);

    // Its close button only hides it; the main window frees it.
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(CompassWindowTest, FontSizeFollowsTheHeight)
{
    TCompass window(nullptr, dir.Path().string());
    struct Case {
        int height, size;
    } const cases[] = {
        {458, 8}, {515, 8}, {516, 9}, {700, 12}, {1030, 17}, {1031, 18}, {1400, 18},
    };
    for (const auto& c : cases) {
        ShowAt(window, 480, c.height);
        ASSERT_EQ(window.height(), c.height);
        EXPECT_EQ(window.FontSize(), c.size) << "height " << c.height;
        EXPECT_EQ(window.font().pixelSize(), PointsToPixels(c.size)) << "height " << c.height;
        EXPECT_EQ(window.SurveyTimeLeft->font().pixelSize(), PointsToPixels(c.size)) << "the labels follow";
    }
}

TEST_F(CompassWindowTest, FontSizeBelowTheSmallestIsIgnoredAndLargeOnesAreCapped)
{
    TCompass window(nullptr, dir.Path().string());
    ShowAt(window, 480, 700);
    ASSERT_EQ(window.FontSize(), 12);
    window.SetFontSize(7);
    EXPECT_EQ(window.FontSize(), 12);
    EXPECT_EQ(window.font().pixelSize(), PointsToPixels(12));
    window.SetFontSize(40);
    EXPECT_EQ(window.FontSize(), 18);
    EXPECT_EQ(window.font().pixelSize(), PointsToPixels(18));
}

TEST_F(CompassWindowTest, ReadoutsTakeAFontAsHighAsTheControl)
{
    TCompass window(nullptr, dir.Path().string());
    for (const QSize size : {QSize(480, 458), QSize(1000, 1031)}) {
        ShowAt(window, size.width(), size.height());
        for (const QLineEdit* edit : {window.CurrentDepthEdit, window.DepthIncrementEdit})
            EXPECT_EQ(edit->font().pixelSize(), edit->height()) << edit->objectName().toStdString();
        // The clock is as high as its panel unless its text would not fit the
        // panel's width; either way it shows whole.
        const QLabel* clock = window.MeasurementTimePanel;
        const QFontMetrics metrics(clock->font());
        EXPECT_LE(clock->font().pixelSize(), clock->height());
        EXPECT_LE(metrics.horizontalAdvance(clock->text()), clock->width() - 2 * clock->frameWidth());
        EXPECT_GE(clock->font().pixelSize(), clock->height() / 2);
    }
}

// The depth presenter writes the longest depths it shows (10,000 m and an
// increment of 9,999 m, in feet at five decimals) into the window once it
// is open; both read whole at its designed and at a large size: the ink
// inside each edit's frame is clear of both sides and as wide as the text.
// A scrolled text loses its leading digits at the left side.
TEST_F(CompassWindowTest, TheLongestDepthsReadWhole)
{
    TCompass window(nullptr, dir.Path().string());
    ShowAt(window, 480, 458);
    window.CurrentDepthEdit->setText(QStringLiteral("32808.39895"));
    window.DepthIncrementEdit->setText(QStringLiteral("32805.11811"));
    for (const QSize size : {QSize(480, 458), QSize(1000, 1031)}) {
        ShowAt(window, size.width(), size.height());
        const QImage shot = window.grab().toImage();
        SaveArtefact(shot, "compass-window-long-depths-" + std::to_string(size.width()));
        for (const QLineEdit* edit : {window.CurrentDepthEdit, window.DepthIncrementEdit}) {
            SCOPED_TRACE(edit->objectName().toStdString() + " at " + std::to_string(size.width()));
            const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) + 1;
            const QRect inner =
                QRect(edit->mapTo(&window, QPoint(0, 0)), edit->size()).adjusted(frame, frame, -frame, -frame);
            ASSERT_TRUE(shot.rect().contains(inner));
            const int background = qGray(edit->palette().color(QPalette::Base).rgb());
            QRect ink;
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                for (int x = inner.left(); x <= inner.right(); ++x)
                    if (std::abs(qGray(shot.pixel(x, y)) - background) > 40) ink |= QRect(x, y, 1, 1);
            ASSERT_FALSE(ink.isEmpty()) << "no text drawn";
            EXPECT_GE(ink.left() - inner.left(), 1);
            EXPECT_GE(inner.right() - ink.right(), 1);
            const QRect tight = QFontMetrics(edit->font()).tightBoundingRect(edit->text());
            EXPECT_GE(ink.width(), tight.width() - 3) << "text " << tight.width() << " px, drawn " << ink.width();
            // Still a read-out: its digits at least as high as the window's own.
            const int digits = QFontMetrics(window.font()).tightBoundingRect(QStringLiteral("0123456789")).height();
            EXPECT_GE(ink.height(), digits);
        }
    }
}

TEST_F(CompassWindowTest, PanelsSplitSeventyThirtyAndTheBottomByTheTimeAndDepthColumns)
{
    TCompass window(nullptr, dir.Path().string());
    ShowAt(window, 480, 458);
    EXPECT_NEAR(window.CompassPanel->height(), 458 * 0.70, 1.0);
    EXPECT_NEAR(window.BottomGridPanel->height(), 458 * 0.30, 1.0);
    EXPECT_EQ(window.CompassPaintBox->size(), window.CompassPanel->size());
    EXPECT_NEAR(window.TimeGridPanel->width(), 480 * 0.5714, 1.0);
    EXPECT_NEAR(window.DepthGridPanel->width(), 480 * 0.4286, 1.0);
    EXPECT_NEAR(window.CurrentTimeGridPanel->height(), window.TimeGridPanel->height() * 0.15, 1.0);
    EXPECT_NEAR(window.MeasurementTimePanel->height(), window.MeasurementGridPanel->height() * 0.60, 1.0);
}

TEST_F(CompassWindowTest, DepthUnitsFollowTheDisplayUnits)
{
    TCompass window(nullptr, dir.Path().string());
    window.SetDepthUnits(false);
    EXPECT_EQ(window.CurrentDepthUnitPanel->text(), "ft");
    EXPECT_EQ(window.DepthIncrementUnitPanel->text(), "ft");
    window.SetDepthUnits(true);
    EXPECT_EQ(window.CurrentDepthUnitPanel->text(), "m");
    EXPECT_EQ(window.DepthIncrementUnitPanel->text(), "m");
}

TEST_F(CompassWindowTest, PlacementIsRestoredAndStoredUnderCompass)
{
    // Places on the test's screen (800 x 600): a window is kept on it.
    WriteFileBytes(dir.Path() / "FormStates.ini", "[Compass]\nLeft=40\nTop=30\nHeight=500\nWidth=600\n");
    {
        QWidget owner;
        owner.setGeometry(100, 50, 600, 500);
        owner.show();
        TCompass window(&owner, dir.Path().string());
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(window.pos(), QPoint(40, 30)) << "a stored place wins over centring";
        EXPECT_EQ(window.size(), QSize(600, 500));
        window.move(60, 70);
        window.resize(640, 500);
    }
    const TIniFile ini(dir.Path() / "FormStates.ini");
    EXPECT_EQ(ini.ReadInteger("Compass", "Left", 0), 60);
    EXPECT_EQ(ini.ReadInteger("Compass", "Top", 0), 70);
    EXPECT_EQ(ini.ReadInteger("Compass", "Width", 0), 640);
    EXPECT_EQ(ini.ReadInteger("Compass", "Height", 0), 500);
}

TEST_F(CompassWindowTest, WithoutAStoredPlaceItOpensCentredOnItsOwner)
{
    QWidget owner;
    owner.setGeometry(100, 50, 600, 500);
    owner.show();
    TCompass window(&owner, dir.Path().string());
    window.show();
    QApplication::processEvents();
    EXPECT_LE(std::abs(window.frameGeometry().center().x() - owner.frameGeometry().center().x()), 1);
    EXPECT_LE(std::abs(window.frameGeometry().center().y() - owner.frameGeometry().center().y()), 1);
}

TEST_F(CompassWindowTest, ScreenshotsWithAStationOnTheCompass)
{
    TDisplaySettingsEx display;
    TCompass window(nullptr, dir.Path().string());
    TCompassPresenter presenter(window.CompassPaintBox, display);
    TCompassStation::Instance().SetAccelResult(30 * Deg, 0, 250 * Deg, 0, 52.5);
    TCompassStation::Instance().SetGyroResult(60 * Deg, 0, 100 * Deg);
    window.CurrentDepthEdit->setText(QStringLiteral("1234.56"));
    window.DepthIncrementEdit->setText(QStringLiteral("30.00"));
    window.MeasurementProgressBar->setValue(40);
    window.SetDepthUnits(false);

    for (const QSize size : {QSize(480, 458), QSize(1000, 1031)}) {
        ShowAt(window, size.width(), size.height());
        const QImage shot = window.grab().toImage();
        SaveArtefact(shot, "compass-window-" + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        // The compass fills the upper panel: its inclination wedge (30° from
        // the top) on the outer band, worked out from the panel's size.
        const QRect panel(window.CompassPaintBox->mapTo(&window, QPoint(0, 0)), window.CompassPaintBox->size());
        const TLayout layout = LayoutFor(panel.width(), panel.height());
        const QPoint at = panel.topLeft() +
                          PointAt(panel.width(), panel.height(), 15, layout.Radius(layout.rings - 0.5));
        EXPECT_EQ(PixelColour(shot, at.x(), at.y()), 0xB06C38u) << size.width() << "x" << size.height();
    }
}
