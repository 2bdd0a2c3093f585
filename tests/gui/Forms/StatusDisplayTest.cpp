// The status window offscreen with a tool, modem state and offsets the test
// fills: texts, alarm colours probed in the value labels, units, the refresh
// timer while visible, the kept position and the collapsible categories.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Lintrel/ModemState.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Tool/QVTool.h"
#include "gui/ConnectionPanel/ConnectionPresenter.h"
#include "gui/Forms/StatusDisplay.h"
#include "gui/QtPlatform/CategoryPanel.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/UiServices.h"
#include "tests/gui/Forms/WindowChecks.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/TempDir.h"

namespace {

// Drives a real status window against models the tests fill in memory, then reads back label
// texts, pixels and geometry. The fixture owns the models and the window. A test sets tool, modem,
// offset or display values first, then builds the window hidden or shown, and compares what its
// labels hold. Later model changes reach the labels only through a refresh, so tests either call
// the timer handler directly or hide and show the window. Colours are judged from a grabbed image
// of the window rather than from label properties.
const QColor AlarmRed(255, 0, 0);
const QColor White(255, 255, 255);

// A status listing of both modems, hardware 3.0 so that they report temperatures.
void FeedListings(TModemState& modem)
{
    // The case of the key picks the modem: upper-case keys fill the uphole one, lower-case keys
    // the downhole one. SN gives W12-3456 uphole and sn gives W12-3457 downhole, which the tests
    // later read from separate labels.
    for (const char* line : {"SW\t1.012*", "HW\t3.0*", "T\t23.5 C*", "V\t48.0 V*", "SN\tW12-3456*", "MOD\tFSK*",
                             "Line is LIVE*", "sw\t1.011*", "hw\t3.1*", "t\t25.0 C*", "sn\tW12-3457*", "u\t30.0 V*", "o\tON*",
                             "g\t26.4 V*"})
        modem.bParseStatusLine(line);
}

std::string Text(const QLabel* label) { return label->text().toStdString(); }

// Member order matters, since members are built top to bottom and destroyed in reverse. The
// dispatcher and driver come before the scopes that point to them, the folder before the tool that
// takes a path in it, and the window last. The window therefore goes first, while its models still
// exist and while the folder can still take the position it writes on destruction.
class StatusDisplay : public ::testing::Test {
protected:
    qvp::TQtUiDispatcher dispatcher;
    qvp::TUiServicesScope services{&dispatcher, nullptr};
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    TCapturedLog software;
    TCapturedLog comm;
    TActiveConnection active{comm, software};
    TTempDir folder;
    TQVTool tool{(folder.Path() / "data").string()};
    TDisplaySettingsEx display;
    TModemState modem;
    TOffsetSettings offsets;
    std::unique_ptr<TStatusDisplay> window;

    // Builds the window without showing it, so tests can look at the state before the first
    // refresh. The window gets the fixture's own models, so a change made later through the
    // fixture is what its next refresh reads.
    TStatusDisplay& Create()
    {
        window = std::make_unique<TStatusDisplay>(nullptr, folder.Path().string(), display, active, tool, modem,
                                                  offsets);
        return *window;
    }
    // Showing triggers the first refresh, so model values must be set before this call to appear
    // in it. Processing events lets pending layout and paint work finish before geometry or pixels
    // are read.
    TStatusDisplay& Open()
    {
        Create().show();
        QApplication::processEvents();
        return *window;
    }
    void SetTool(double systemVoltage, double temperature)
    {
        // The fixed arguments are the external supply, the battery and the current, which the
        // labels show as 24.00 V, 15.00 V and 120.00 mA. Only the first and last, system voltage
        // and temperature, vary between tests.
        tool.SetSystemInfo(systemVoltage, 24.0, 15.0, 120.0, temperature);
    }
    QImage Grab() { return window->grab().toImage(); }

    // A point inside the label, beside its centred text.
    static QPoint BesideText(const QLabel* label)
    {
        // Three pixels in from the left edge at half height falls on the label's background as
        // long as the centred text leaves that margin free. The point is in window coordinates, to
        // match the image from Grab.
        return label->mapTo(label->window(), QPoint(3, label->height() / 2));
    }
    // Counts pixels whose red, green and blue each lie within the tolerance, because smoothed
    // glyph edges seldom hit the exact colour. With white and a tolerance of 40, each channel must
    // be 215 or more.
    static int CountNearIn(const QImage& image, const QLabel* label, const QColor& colour, int tolerance)
    {
        const QRect area(label->mapTo(label->window(), QPoint(0, 0)), label->size());
        int count = 0;
        // QRect's bottom and right are the last row and column inside the rectangle, hence the
        // inclusive comparisons.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                    std::abs(c.blue() - colour.blue()) <= tolerance)
                    ++count;
            }
        }
        return count;
    }
    // The caption directly above a value label.
    static std::string CaptionAbove(const QLabel* value)
    {
        const QWidget* host = value->parentWidget();
        const QLabel* best = nullptr;
        for (const QLabel* label : host->findChildren<QLabel*>()) {
            // Labels that fill their own background are taken for value boxes, not captions, so a
            // value in the row above is never returned.
            if (label == value || label->autoFillBackground()) continue;
            const QRect g = label->geometry();
            // A candidate must end above the value's top edge and share its centre line to within
            // 2 pixels, which rules out captions of neighbouring columns.
            if (g.bottom() >= value->y() || std::abs(g.center().x() - value->geometry().center().x()) > 2) continue;
            // Among the labels left, the one with the lowest bottom edge is nearest to the value.
            // With none left the result is an empty string, which fails a caption comparison
            // instead of crashing.
            if (!best || g.bottom() > best->geometry().bottom()) best = label;
        }
        return best ? Text(best) : std::string();
    }
};

}  // namespace

TEST_F(StatusDisplay, BeforeTheFirstShowingTheValuesHoldTheirInitialTexts)
{
    TStatusDisplay& w = Create();
    EXPECT_EQ(w.objectName(), "StatusDisplay");
    EXPECT_TRUE(w.windowFlags() & Qt::Tool);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    for (QLabel* label : {w.FirmwareValue, w.HardwareValue, w.ModemTemperatureValue}) EXPECT_EQ(Text(label), "-/-");
    for (QLabel* label : {w.LineStatusValue, w.LinePowerValue, w.ToolPowerValue, w.UpholeSerialValue,
                          w.DownholeSerialValue})
        EXPECT_EQ(Text(label), "-");
    for (QLabel* label : {w.CurrentValue, w.TemperatureValue, w.SystemValue, w.BatteryValue, w.ExternalValue,
                          w.ToolFaceValue, w.GridAzimuthValue, w.InclinationValue})
        EXPECT_EQ(Text(label), "0.00");
    // The window is built but never shown here, and the refresh timer must wait for the first
    // showing.
    EXPECT_FALSE(w.DisplayTimer().isActive());
}

// One pair of tool readings with the texts and alarms it must give. The two flags are independent,
// so a case can raise one alarm and show that the other label keeps its normal colours.
struct TAlarmCase {
    double volts, celsius;
    const char* systemText;
    const char* temperatureText;
    bool lowVoltage, overTemperature;
};

class StatusDisplayAlarms : public StatusDisplay, public ::testing::WithParamInterface<TAlarmCase> {};

TEST_P(StatusDisplayAlarms, AlarmsAreRedWithWhiteTextOtherwiseTheWindowColours)
{
    const TAlarmCase& c = GetParam();
    SetTool(c.volts, c.celsius);
    TStatusDisplay& w = Open();
    EXPECT_EQ(Text(w.SystemValue), c.systemText);
    EXPECT_EQ(Text(w.TemperatureValue), c.temperatureText);
    const QImage image = Grab();
    const QColor base = w.palette().color(QPalette::Base);
    const QColor text = w.palette().color(QPalette::Text);
    const struct {
        QLabel* label;
        // The battery label never expects an alarm, so it shows that red does not spread to a
        // neighbouring value.
        bool alarm;
    } labels[] = {{w.SystemValue, c.lowVoltage}, {w.TemperatureValue, c.overTemperature}, {w.BatteryValue, false}};
    for (const auto& [label, alarm] : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(image.pixelColor(BesideText(label)), alarm ? AlarmRed : base);
        // The glyphs: white on red, the window's text colour otherwise.
        EXPECT_GT(CountNearIn(image, label, alarm ? White : text, 40), 10);
        if (alarm) {
            // Smoothing between white and red keeps the red channel at 255, so a pixel near a dark
            // text colour could only come from glyphs still drawn in the normal colour.
            EXPECT_EQ(CountNearIn(image, label, text, 40), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, StatusDisplayAlarms,
                         ::testing::Values(TAlarmCase{7.5, 20.0, "7.50 V", "20.0C", true, false},
                                           TAlarmCase{12.0, 20.0, "12.00 V", "20.0C", false, false},
                                           TAlarmCase{12.0, 65.5, "12.00 V", "65.5C", false, true}));

struct TUnitCase {
    bool metric;
    const char* tool;
    const char* modems;
};

class StatusDisplayUnits : public StatusDisplay, public ::testing::WithParamInterface<TUnitCase> {};

TEST_P(StatusDisplayUnits, TemperaturesInTheDisplayUnitsWithTheUnitLetter)
{
    // The last argument selects metric units. It is set before the window opens so that the first
    // refresh already converts.
    display.SetDisplayOptions(2, false, false, GetParam().metric);
    SetTool(12.0, 20.0);
    FeedListings(modem);
    TStatusDisplay& w = Open();
    EXPECT_EQ(Text(w.TemperatureValue), GetParam().tool);
    EXPECT_EQ(Text(w.ModemTemperatureValue), GetParam().modems);
}

// Fahrenheit is Celsius times 1.8 plus 32: 20.0 gives 68.0, 23.5 gives 74.3 and 25.0 gives 77.0.
// The modem pair reads uphole/downhole and carries no unit letter.
INSTANTIATE_TEST_SUITE_P(Units, StatusDisplayUnits,
                         ::testing::Values(TUnitCase{true, "20.0C", "23.5/25.0"},
                                           TUnitCase{false, "68.0F", "74.3/77.0"}));

TEST_F(StatusDisplay, ModemAndToolValuesFromTheirModels)
{
    SetTool(12.0, 20.0);
    FeedListings(modem);
    TStatusDisplay& w = Open();
    EXPECT_EQ(Text(w.FirmwareValue), "1.012/1.011");
    EXPECT_EQ(Text(w.HardwareValue), "3.0/3.1");
    EXPECT_EQ(Text(w.LineStatusValue), "LIVE");
    EXPECT_EQ(Text(w.ToolPowerValue), "On");
    EXPECT_EQ(Text(w.UpholeSerialValue), "W12-3456");
    EXPECT_EQ(Text(w.DownholeSerialValue), "W12-3457");
    EXPECT_EQ(Text(w.BatteryValue), "15.00 V");
    EXPECT_EQ(Text(w.ExternalValue), "24.00 V");
    EXPECT_EQ(Text(w.CurrentValue), "120.00 mA");
}

TEST_F(StatusDisplay, LineStatesBeyondTheTableAreUnknown)
{
    TStatusDisplay& w = Open();
    const struct {
        int code;
        const char* text;
    } cases[] = {{1, "LIVE"}, {5, "NO RESPONSE"}, {8, "-"}, {9, "UNKNOWN"}, {42, "UNKNOWN"}};
    for (const auto& c : cases) {
        modem.Uphole.SetLineState(c.code);
        // Calling the timer's handler directly refreshes the labels at once, without waiting out
        // the one-second interval.
        w.DisplayTimerTimer();
        EXPECT_EQ(Text(w.LineStatusValue), c.text) << c.code;
    }
}

TEST_F(StatusDisplay, TheInclinationOffsetIsShownUnderInclination)
{
    ASSERT_TRUE(offsets.SetToolFaceOffsetText("1.25"));
    ASSERT_TRUE(offsets.SetAzimuthOffsetText("-3.5"));
    ASSERT_TRUE(offsets.SetInclinationOffsetText("0.75"));
    TStatusDisplay& w = Open();
    EXPECT_EQ(Text(w.ToolFaceValue), "1.25");
    EXPECT_EQ(Text(w.GridAzimuthValue), "-3.50");
    EXPECT_EQ(Text(w.InclinationValue), "0.75");
    EXPECT_EQ(CaptionAbove(w.ToolFaceValue), "Tool Face");
    EXPECT_EQ(CaptionAbove(w.GridAzimuthValue), "Grid Azimuth");
    EXPECT_EQ(CaptionAbove(w.InclinationValue), "Inclination");
    for (const QLabel* label : w.findChildren<QLabel*>()) EXPECT_NE(Text(label), "Declination");

    // After a reset the offset counts as not set, which must read differently from a real offset
    // of 0.00.
    offsets.GetInclination().ResetDefaults();
    w.DisplayTimerTimer();
    EXPECT_EQ(Text(w.InclinationValue), "Not Set");
}

TEST_F(StatusDisplay, HidingStopsTheTimerAndShowingRebuildsAndRefreshesAtOnce)
{
    SetTool(12.0, 20.0);
    TStatusDisplay& w = Open();
    EXPECT_TRUE(w.DisplayTimer().isActive());
    EXPECT_EQ(w.DisplayTimer().interval(), 1000);
    // QPointer turns null when its widget is destroyed, which lets the test tell a rebuilt grid
    // from a reused one without touching a dangling pointer.
    const QPointer<QWidget> firstGrid = w.ConnectionPresenter().StatusGrid();
    ASSERT_FALSE(firstGrid.isNull());
    EXPECT_EQ(firstGrid->parentWidget(), w.ConnectionPanel);

    w.hide();
    EXPECT_FALSE(w.DisplayTimer().isActive());
    SetTool(7.25, 20.0);
    // The model now holds 7.25 V, but the hidden window must keep the text of its last refresh.
    EXPECT_EQ(Text(w.SystemValue), "12.00 V");

    w.show();
    // No events are processed after show, so the timer start, the new value and the replaced grid
    // must all happen within the call itself.
    EXPECT_TRUE(w.DisplayTimer().isActive());
    EXPECT_EQ(Text(w.SystemValue), "7.25 V");
    EXPECT_TRUE(firstGrid.isNull());
    ASSERT_NE(w.ConnectionPresenter().StatusGrid(), nullptr);
    EXPECT_EQ(w.ConnectionPresenter().StatusGrid()->parentWidget(), w.ConnectionPanel);
}

TEST_F(StatusDisplay, OnlyTheStoredPositionIsRestoredAndTheLastOneWritten)
{
    // The file must exist before the window is built, because the position is checked straight
    // after construction. The stored 900 by 700 differs from the designed size on purpose, to
    // prove that it is ignored.
    WriteFileBytes(folder.Path() / "FormStates.ini", "[StatusDisplay]\nLeft=140\nTop=95\nHeight=900\nWidth=700\n");
    TStatusDisplay& w = Create();
    EXPECT_EQ(w.pos(), QPoint(140, 95));
    EXPECT_EQ(w.size(), QSize(TStatusDisplay::DesignedWidth, TStatusDisplay::DesignedHeight));
    w.move(210, 160);
    // Destroying the window is what writes the file. The whole content is compared, so the key
    // order and the designed size count as well as the moved position.
    window.reset();
    EXPECT_EQ(ReadFileBytes(folder.Path() / "FormStates.ini"),
              "[StatusDisplay]\nLeft=210\nTop=160\nHeight=" + std::to_string(TStatusDisplay::DesignedHeight) +
                  "\nWidth=" + std::to_string(TStatusDisplay::DesignedWidth) + "\n");
}

TEST_F(StatusDisplay, ACategoryClosesAndOpensOnItsCaption)
{
    TStatusDisplay& w = Open();
    ASSERT_TRUE(w.SystemValue->isVisible());
    const int offsetsTop = w.OffsetsCategory->y();
    QTest::mouseClick(w.ToolSystemCategory->CaptionBar(), Qt::LeftButton);
    // Layout changes may be delivered as events, so they are processed before the positions below
    // are compared.
    QApplication::processEvents();
    EXPECT_FALSE(w.ToolSystemCategory->IsExpanded());
    EXPECT_FALSE(w.SystemValue->isVisible());
    // The categories below move up into the room.
    EXPECT_EQ(w.OffsetsCategory->y(), w.ToolSystemCategory->y() + TCategoryPanel::CaptionHeight);
    EXPECT_LT(w.OffsetsCategory->y(), offsetsTop);
    QTest::mouseClick(w.ToolSystemCategory->CaptionBar(), Qt::LeftButton);
    EXPECT_TRUE(w.SystemValue->isVisible());
}

TEST_F(StatusDisplay, AllCategoriesOpenWithAnAlarmFitTheWindow)
{
    SetTool(7.5, 21.3);
    FeedListings(modem);
    ASSERT_TRUE(offsets.SetInclinationOffsetText("0.75"));
    TStatusDisplay& w = Open();
    for (TCategoryPanel* category : {w.ConnectionCategory, w.ToolSystemCategory, w.OffsetsCategory, w.ModemCategory})
        EXPECT_TRUE(category->IsExpanded()) << category->CaptionBar()->text().toStdString();
    // Every control inside the window, in the program's font, with room for its text.
    ExpectReadable(w);
    for (const TLineList* list : {w.ConnectionPresenter().PcList(), w.ConnectionPresenter().ToolList()}) {
        // A line wider than its list would be cut off, so each text is measured in the list's own
        // font against the list's width.
        for (const std::string& line : list->Lines())
            EXPECT_LE(list->fontMetrics().horizontalAdvance(QString::fromStdString(line)), list->width()) << line;
    }
    SaveScreenshot(w, "StatusDisplay");
}
