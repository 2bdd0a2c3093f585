// The combined settings dialog offscreen on a real settings manager in a
// temporary folder: focus rule, store chain, Cancel, Reset All, the
// rest-time arrows, the query-window sliders and the measurement colours.
#include <functional>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTabBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/MovementThresholdSettings.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/Settings/TimerSettings.h"
#include "core/common/IniFile.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/Settings/DisplayPages.h"
#include "gui/Settings/OffsetsPanel.h"
#include "gui/Settings/Settings.h"
#include "gui/Settings/SettingsDisplay.h"
#include "gui/Settings/SettingsSurvey.h"
#include "gui/Settings/SurveyPages.h"
#include "gui/Settings/TimersPanel.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/gui/Forms/WindowChecks.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the combined settings dialog, and further down the survey dialog that shares its survey
// page, on a settings manager whose ini file lies in a temporary folder. Most tests call MakeReady
// for the values a save needs, edit controls, click a button and compare the settings groups and
// the file with their earlier state. Message boxes go to the scripted dialogs, whose answer has to
// be queued with Press before the click. Snapshots of the groups show whether a refused or
// cancelled save stored anything. Helper templates run the same checks over both dialogs, and a
// last group of helpers fires signals while a dialog is being destroyed.
class SettingsDialog : public ::testing::Test {
protected:
    // A survey that could start: name, writable folder, latitude.
    void MakeReady()
    {
        // An existing temporary folder that can be written to, separate from the one that holds
        // the ini file.
        manager->GetOptionSettings().SetSurveyDataDirectory(data.Path().string() + "/");
        ASSERT_TRUE(manager->GetOptionSettings().SetSurveyName("Run1"));
        ASSERT_TRUE(manager->GetSurveySettings().SetLatitudeText("45"));
    }
    // The raw bytes of the file, so that a test can show that a refused save or a No left it
    // exactly as it was.
    std::string IniBytes() const { return ReadFileBytes(manager->IniFilePath()); }

    TTempDir dir;
    TTempDir data;
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    // Points to the two members above, so it has to be declared after them and is destroyed before
    // them.
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    // Works in dir, which is declared earlier and so outlives it. It is held by pointer so that a
    // test can put a new manager in its place.
    std::unique_ptr<TSettingsManager> manager = std::make_unique<TSettingsManager>(dir.Path().string() + "/");
};

// Each case leaves out one value that a survey start needs. Showing the dialog then has to
// override the page chosen beforehand: it comes up on the survey page with the focus in the edit
// that needs filling.
TEST_F(SettingsDialog, OpensOnTheFirstInputThatKeepsASurveyFromStarting)
{
    struct TCase {
        const char* what;
        bool named;
        bool latitude;
        bool horizontal;
        const char* focused;
    };
    const TCase cases[] = {
        {"no name", false, true, false, "SurveyNameEdit"},
        {"no latitude", true, false, false, "LatitudeEdit"},
        {"horizontal without starting azimuth", true, true, true, "StartingAzimuthEdit"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case, so that the name, latitude or orientation set for an
        // earlier case is not carried over in memory.
        manager = std::make_unique<TSettingsManager>(dir.Path().string() + "/");
        manager->GetOptionSettings().SetSurveyDataDirectory(data.Path().string() + "/");
        if (c.named) manager->GetOptionSettings().SetSurveyName("Run1");
        if (c.latitude) manager->GetSurveySettings().SetLatitudeText("45");
        manager->GetSurveySettings().SetHorizontal(c.horizontal);
        TSettings dialog(nullptr, *manager);
        dialog.SetPageIndex(TSettings::PlanningPage);  // as a presenter remembering another page would
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
        EXPECT_EQ(dialog.GetPageIndex(), TSettings::SurveyPage);
        ASSERT_NE(dialog.focusWidget(), nullptr);
        EXPECT_EQ(dialog.focusWidget()->objectName().toStdString(), c.focused);
        dialog.close();
    }
}

TEST_F(SettingsDialog, WithNothingMissingTheRememberedPageStays)
{
    // With folder, name and latitude in place there is no input to point at, so showing the dialog
    // leaves the chosen page alone.
    MakeReady();
    TSettings dialog(nullptr, *manager);
    dialog.SetPageIndex(TSettings::PlanningPage);
    dialog.show();
    EXPECT_EQ(dialog.GetPageIndex(), TSettings::PlanningPage);
    // The dialog has eight pages, numbered 0 to 7, so 8 is the first index past the end.
    dialog.SetPageIndex(8);
    EXPECT_EQ(dialog.GetPageIndex(), TSettings::PlanningPage) << "no such page: nothing changes";
}

// Makes valid changes on several pages and one bad entry on a page that is not on show. Save has
// to check the fields before it stores any: the message names the bad one, the dialog turns to its
// page and focuses it, and the groups and the file stay as they were, both after the refusal and
// after Cancel.
TEST_F(SettingsDialog, AFailedSaveNamesTheFieldStoresNothingAndCancelPutsEverythingBack)
{
    MakeReady();
    // Puts the current settings in the file, so that the later byte comparison has a known
    // starting state.
    manager->SaveIni();
    const std::string iniBefore = IniBytes();
    TSurveySettings& survey = manager->GetSurveySettings();
    const std::string latitudeBefore = survey.LatitudeText();
    // Remembers the state of all five groups the dialog edits. Matches() compares them again
    // later, which also catches a change in a value that the test does not check by name.
    const TSettingsSnapshot atShow({&manager->GetDisplaySettings(), &survey, &manager->GetOptionSettings(),
                                    &manager->GetTimerSettings(), &manager->GetOffsetSettings()});

    TSettings dialog(nullptr, *manager);
    dialog.show();
    TSurveyPages& s = *dialog.Survey;
    s.SurveyNameEdit->setText("Run2");
    s.LatitudeEdit->setText("12.5");
    s.IncreaseTimeBtnClick();
    const int precisionBefore = manager->GetDisplaySettings().GetPrecision();
    // Chooses a precision that differs from the current one: 4 becomes 3, and anything else
    // becomes 4. Setting the same value again would make the later check pass without showing
    // anything.
    dialog.Display->DisplayedPrecisionUpDown->setValue(precisionBefore == 4 ? 3 : 4);
    dialog.Timers->AccelTimerUpDown->setValue(42);
    dialog.Offsets->AzimuthProcessSelect->SetItemIndex(1);
    s.BackwardsTrackBar->setValue(s.BackwardsTrackBar->minimum());
    s.GVarianceEdit->setText("1.5");
    // Not a number. This is the field the message has to name, although the timers page is on show
    // when Save is clicked.
    s.ZMeanEdit->setText("abc");
    dialog.SetPageIndex(TSettings::TimersPage);
    dialogs.Press(qvp::answer::Ok);
    QTest::mouseClick(dialog.SaveBtn, Qt::LeftButton);

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ResultCode(), TSettings::Cancelled);
    ASSERT_EQ(dialogs.AskedCount(), 1u) << "the field is named";
    EXPECT_EQ(dialogs.Asked()[0].Caption, "Settings");
    // rfind with position 0 can only match at the very start, so this checks the field's name in
    // front and leaves the wording of the reason open.
    EXPECT_EQ(dialogs.Asked()[0].Text.rfind("Z Accel Mean: ", 0), 0u) << dialogs.Asked()[0].Text;
    EXPECT_EQ(dialog.GetPageIndex(), TSettings::ThresholdsPage);
    EXPECT_EQ(dialog.focusWidget(), s.ZMeanEdit);
    // Nothing of it stored.
    EXPECT_TRUE(atShow.Matches());
    EXPECT_EQ(IniBytes(), iniBefore);

    QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.ResultCode(), TSettings::Cancelled);
    EXPECT_EQ(manager->GetOptionSettings().GetSurveyName(), "Run1");
    EXPECT_EQ(survey.LatitudeText(), latitudeBefore);
    EXPECT_EQ(manager->GetDisplaySettings().GetPrecision(), precisionBefore);
    EXPECT_NE(manager->GetTimerSettings().GetAccelTimer(), 42);
    EXPECT_EQ(IniBytes(), iniBefore);
    // Every group is as the dialog found it.
    EXPECT_TRUE(atShow.Matches());
}

TEST_F(SettingsDialog, TheCloseBoxIsCancelAndOnlyASaveGivesZero)
{
    MakeReady();
    {
        TSettings dialog(nullptr, *manager);
        dialog.show();
        dialog.Survey->SurveyNameEdit->setText("Other");
        dialog.close();
        EXPECT_EQ(dialog.ResultCode(), TSettings::Cancelled);
        EXPECT_EQ(manager->GetOptionSettings().GetSurveyName(), "Run1");
    }
    TSettings dialog(nullptr, *manager);
    dialog.show();
    dialog.Survey->SurveyNameEdit->setText("Other");
    // The backward slider runs in reverse: its lowest position stands for 180 seconds, while for
    // the forward slider the highest one does. Both ends therefore give 180 in the checks below.
    dialog.Survey->BackwardsTrackBar->setValue(dialog.Survey->BackwardsTrackBar->minimum());
    dialog.Survey->ForwardsTrackBar->setValue(dialog.Survey->ForwardsTrackBar->maximum());
    QTest::mouseClick(dialog.SaveBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.ResultCode(), TSettings::Saved);
    EXPECT_EQ(manager->GetOptionSettings().GetSurveyName(), "Other");
    EXPECT_EQ(manager->GetSurveySettings().GetSearchBack(), 180);
    EXPECT_EQ(manager->GetSurveySettings().GetSearchForward(), 180);
}

// Save gives up at the first step it cannot do. A refused name puts its reason in the red label,
// brings the survey page back and focuses the edit, and the timer value typed on another page is
// not stored either.
TEST_F(SettingsDialog, ARefusedSurveyNameStopsTheSaveAtTheName)
{
    MakeReady();
    TSettings dialog(nullptr, *manager);
    // Starting on another page makes the return to the survey page visible.
    dialog.SetPageIndex(TSettings::TimersPage);
    dialog.show();
    dialog.Survey->SurveyNameEdit->setText("a/b");
    dialog.Timers->AccelTimerUpDown->setValue(42);
    dialogs.Press(qvp::answer::Ok);
    QTest::mouseClick(dialog.SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(manager->GetOptionSettings().GetSurveyName(), "Run1");
    EXPECT_EQ(dialog.Survey->SurveyNameErrorLabel->text().toStdString(),
              "Survey name may not contain '/', '\\' or \"..\".");
    EXPECT_FALSE(dialog.Survey->SurveyNameErrorLabel->text().isEmpty());
    EXPECT_EQ(dialog.GetPageIndex(), TSettings::SurveyPage);
    EXPECT_EQ(dialog.focusWidget(), dialog.Survey->SurveyNameEdit);
    EXPECT_NE(manager->GetTimerSettings().GetAccelTimer(), 42) << "the chain stopped before the timers";
}

// Reset All has to put the reset groups back to their defaults, in memory, in the dialog and in
// the file, without touching other content of that file. The test plants entries in other
// sections, answers Yes, and then compares the file key by key with one written by newly built
// groups.
TEST_F(SettingsDialog, ResetAllResetsTheGroupsAndKeepsTheRestOfTheFile)
{
    MakeReady();
    // Values for the reset to undo. Without them the comparison with the defaults could pass even
    // if nothing had been reset.
    manager->GetTimerSettings().Set(42, true, 600, true, true);
    manager->GetDisplaySettings().SetDisplayOptions(4, false, true, false);
    manager->GetSurveySettings().SetSearchWindow(150, 20);
    // This entry is in the option settings' section, yet it has to survive. That is why the option
    // settings are left out of the reference file below and checked one by one.
    manager->GetOptionSettings().SetAccessRuleFile("/opt/rules.json");
    manager->SaveIni();
    {
        TIniFile ini(manager->IniFilePath());
        ini.WriteString("Report", "Logo", "logo.png");
        ini.WriteString("StringGridColumns", "Widths", "10,20,30");
        // The testing settings' section is in the same file but is not among the groups that this
        // button resets.
        ini.WriteInteger(TTestingSettings::Section, "RetryCount", 7);
    }
    TSettings dialog(nullptr, *manager);
    dialog.show();
    dialogs.Press(qvp::answer::Yes);
    QTest::mouseClick(dialog.ResetAllBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    const auto asked = dialogs.Asked().front();
    EXPECT_EQ(asked.Caption, "Are you sure?");
    EXPECT_EQ(asked.Text,
              "Are you sure you want to restore all default settings? \rThis cannot be undone. Click 'Yes' to continue.");
    EXPECT_EQ(asked.Flags, qvp::mb::YesNo | qvp::mb::IconQuestion);

    const TIniFile ini(manager->IniFilePath());
    EXPECT_EQ(ini.ReadString("Report", "Logo", ""), "logo.png");
    EXPECT_EQ(ini.ReadString("StringGridColumns", "Widths", ""), "10,20,30");
    EXPECT_EQ(ini.ReadInteger(TTestingSettings::Section, "RetryCount", 0), 7);
    EXPECT_EQ(ini.ReadString(TOptionSettings::Section, "AccessRuleFile", ""), "/opt/rules.json");

    // The reset groups' keys hold what fresh groups write.
    TTempDir fresh;
    {
        // Newly built groups write their defaults here, and the keys found in this file drive the
        // loop below. A key added to one of the three groups is therefore checked without a change
        // to this test.
        TIniFile reference(fresh / "reference.ini");
        TTimerSettings().WriteIni(reference);
        TDisplaySettingsEx().WriteIni(reference);
        TSurveySettings().WriteIni(reference);
    }
    const TIniFile reference(fresh / "reference.ini");
    // Counts the compared keys, because an empty reference file would let the loop pass without a
    // single check.
    int keys = 0;
    for (const std::string& section : reference.ReadSections()) {
        for (const std::string& key : reference.ReadSection(section)) {
            ++keys;
            // The two fallbacks differ on purpose: a key absent from the dialog's file reads as
            // "<missing>" and fails, even where the default written to the reference file is an
            // empty text.
            EXPECT_EQ(ini.ReadString(section, key, "<missing>"), reference.ReadString(section, key, ""))
                << section << "/" << key;
        }
    }
    EXPECT_GT(keys, 5);
    EXPECT_EQ(ini.ReadString(TOptionSettings::Section, "SurveyDataDirectory", ""),
              TOptionSettings::DocumentsDirectory());
    EXPECT_EQ(manager->GetOptionSettings().GetSurveyName(), "");
    // The controls have to show the defaults as well. With the old texts left in them, a following
    // Save would store the old values again.
    EXPECT_EQ(dialog.Survey->SurveyNameEdit->text(), "");
    EXPECT_EQ(dialog.Timers->AccelTimerUpDown->value(), TTimerSettings().GetAccelTimer());

    // The reset is what Cancel now returns to.
    QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    EXPECT_EQ(manager->GetTimerSettings().GetAccelTimer(), TTimerSettings().GetAccelTimer());
    EXPECT_EQ(manager->GetSurveySettings().GetSearchBack(), TSurveySettings().GetSearchBack());
}

TEST_F(SettingsDialog, ResetAllAnsweredNoChangesNothing)
{
    MakeReady();
    manager->SaveIni();
    const std::string before = IniBytes();
    TSettings dialog(nullptr, *manager);
    dialog.show();
    dialogs.Press(qvp::answer::No);
    QTest::mouseClick(dialog.ResetAllBtn, Qt::LeftButton);
    EXPECT_EQ(IniBytes(), before);
    EXPECT_EQ(manager->GetOptionSettings().GetSurveyName(), "Run1");
}

TEST_F(SettingsDialog, RestTimeArrowsStepBetweenFiveFifteenAndThirty)
{
    TSettings dialog(nullptr, *manager);
    QSpinBox* arrows = dialog.Survey->MinRestTimeUpDown;
    arrows->setValue(5);
    std::vector<int> seen{arrows->value()};
    // From 5, two steps up and two down visit 15, 30, 15 and 5, so one step is worth 10 or 15
    // depending on where it starts. A step beyond either end leaves the value alone, as the checks
    // after the loop show.
    for (int step : {1, 1, -1, -1}) {
        if (step > 0)
            arrows->stepUp();
        else
            arrows->stepDown();
        seen.push_back(arrows->value());
    }
    EXPECT_EQ(seen, (std::vector<int>{5, 15, 30, 15, 5}));
    arrows->stepDown();
    EXPECT_EQ(arrows->value(), 5);
    arrows->setValue(30);
    arrows->stepUp();
    EXPECT_EQ(arrows->value(), 30);
}

// Position and seconds run in opposite directions: the seconds are 190 minus the position. The
// lowest position, 10, gives 180 seconds, the highest, 180, gives 10, and a stored window of 150
// seconds puts the slider at 40.
TEST_F(SettingsDialog, TheBackwardSliderRunsFromOneHundredEightyDownToTen)
{
    TSettings dialog(nullptr, *manager);
    TSurveyPages& s = *dialog.Survey;
    s.BackwardsTrackBar->setValue(s.BackwardsTrackBar->minimum());
    EXPECT_EQ(s.BackwardSeconds(), 180);
    EXPECT_EQ(s.BackwardsTrackbarLabel->text(), "Backward 180 seconds.");
    s.BackwardsTrackBar->setValue(s.BackwardsTrackBar->maximum());
    EXPECT_EQ(s.BackwardSeconds(), 10);
    s.ForwardsTrackBar->setValue(50);
    EXPECT_EQ(s.ForwardsTrackbarLabel->text(), "Forward 50 seconds.");
    // The text of the bar is the sum of both sides: 10 seconds back and 50 forward.
    EXPECT_EQ(s.WindowBackLabel->text(), "60 Seconds");
    s.ShowSearchWindow(150, 20);
    EXPECT_EQ(s.BackwardsTrackBar->value(), 40);
    EXPECT_EQ(s.BackwardSeconds(), 150);
}

TEST_F(SettingsDialog, TheQueryBarSpansTheSearchWindow)
{
    MakeReady();
    manager->GetSurveySettings().SetSearchWindow(150, 40);
    TSettings dialog(nullptr, *manager);
    dialog.show();
    // The memory page has to be on show and laid out, or the panel would not be in the picture and
    // its width could not be relied on.
    dialog.SetPageIndex(TSettings::MemoryPage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    QApplication::processEvents();
    TSurveyPages& s = *dialog.Survey;
    const QImage image = SaveScreenshot(dialog, "settings_query_window");
    // Backward position 190 - 150 = 40, forward position 40, on a 10..180 scale.
    const int w = s.WindowBackPanel->width() / 2;
    // Each half of the panel has its own 180-unit scale, and the bar's ends are counted from the
    // panel's outer edges. In a panel 360 pixels wide, w is 180, the left end is at 30 and the
    // right end at 360 - 140 = 220.
    const int left = (40 - 10) * w / 180;
    const int right = s.WindowBackPanel->width() - (180 - 40) * w / 180;
    const int y = s.WindowBackPanel->height() / 2;
    // Takes x within the panel. mapTo turns the point into dialog coordinates, because the picture
    // shows the whole dialog.
    const auto at = [&](int x) { return image.pixelColor(s.WindowBackPanel->mapTo(&dialog, QPoint(x, y))); };
    const QColor skyBlue(166, 202, 240);
    // The probes keep two or three pixels away from the computed ends, so a rounding difference of
    // one pixel in the integer divisions does not decide the result.
    EXPECT_EQ(at(left + 2), skyBlue);
    EXPECT_NE(at(left - 3), skyBlue);
    EXPECT_EQ(at(right - 3), skyBlue);
    EXPECT_NE(at(right + 2), skyBlue);
    EXPECT_EQ(s.WindowBackLabel->text(), "190 Seconds");
}

TEST_F(SettingsDialog, MeasurementTimeButtonsStopAtTheEnds)
{
    TSettings dialog(nullptr, *manager);
    TSurveyPages& s = *dialog.Survey;
    // Index 0 shows "None" and index 9 shows "8 Minutes", the two ends of the list. A click beyond
    // either end keeps the text, while one step down from the upper end goes to "4 Minutes", so
    // the steps are not even.
    s.ShowMeasurementTime(0);
    s.DecreaseTimeBtnClick();
    EXPECT_EQ(s.MeasurementTimeEdit->text(), "None");
    s.ShowMeasurementTime(9);
    s.IncreaseTimeBtnClick();
    EXPECT_EQ(s.MeasurementTimeEdit->text(), "8 Minutes");
    s.DecreaseTimeBtnClick();
    EXPECT_EQ(s.MeasurementTimeEdit->text(), "4 Minutes");
}

// The measurement time's background, probed just inside the display's
// left edge, half-way down, where no text is drawn.
QColor MeasurementTimeBackground(QWidget& dialog, TSurveyPages& s, const std::string& name)
{
    const QImage image = SaveScreenshot(dialog, name);
    const QPoint probe = s.MeasurementTimeEdit->mapTo(&dialog, QPoint(4, s.MeasurementTimeEdit->height() / 2));
    return image.pixelColor(probe);
}

TEST_F(SettingsDialog, MeasurementTimeShadesFromLightToDarkGreen)
{
    MakeReady();
    TSettings dialog(nullptr, *manager);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    dialog.SetPageIndex(TSettings::SurveyPage);
    TSurveyPages& s = *dialog.Survey;
    s.ShowMeasurementTime(0);
    EXPECT_EQ(MeasurementTimeBackground(dialog, s, "settings_time_0"), QColor(119, 191, 101));
    s.ShowMeasurementTime(9);
    EXPECT_EQ(MeasurementTimeBackground(dialog, s, "settings_time_9"), QColor(79, 126, 67));
    // Green is 127 here against the 126 painted by this dialog. The difference of one is expected:
    // the survey dialog's own test further down looks for 127 at the same index.
    EXPECT_EQ(TSurveyPages::MeasurementTimeColour(9, 64), QColor(79, 127, 67));
}

TEST_F(SettingsDialog, EveryPageIsReadableAtItsDesignedSize)
{
    MakeReady();
    // The starting azimuth's panel is shown for a horizontal survey only, so this brings it into
    // the readability check.
    manager->GetSurveySettings().SetHorizontal(true);
    TSettings dialog(nullptr, *manager);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    EXPECT_EQ(dialog.windowTitle(), "Settings");
    EXPECT_GE(dialog.width(), TSettings::ClientWidth);
    EXPECT_GE(dialog.height(), TSettings::ClientHeight);
    const char* captions[] = {"Survey", "Movement Thresholds", "Memory", "Display", "Planning", "Offsets",
                              "Auto Timers", "Bearing"};
    // The loop below uses this number for tabs and captions alike, so another count ends the test
    // here.
    ASSERT_EQ(dialog.MainPageControl->count(), 8);
    // Red texts on show, so their room is checked too.
    dialog.Survey->SurveyNameErrorLabel->setText(QString::fromStdString(TOptionSettings::SurveyNameSafetyError("a/b")));
    dialog.Survey->StartingAzimuthErrorLabel->setText("Please set a starting azimuth");
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(dialog.MainPageControl->tabText(i), captions[i]);
        dialog.SetPageIndex(i);
        // Without this the check and the picture could still meet the page before its layout has
        // been done.
        QApplication::processEvents();
        ExpectReadable(dialog);
        SaveScreenshot(dialog, "settings_page_" + std::to_string(i));
    }
}

TEST_F(SettingsDialog, LockingDisablesTheSurveyInputsOnly)
{
    TSettings dialog(nullptr, *manager);
    dialog.LockSurveyControls();
    TSurveyPages& s = *dialog.Survey;
    // The element type is written out because the entries have different widget classes, from
    // which the compiler could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.ResetAllBtn, s.SurveyNameEdit, s.LatitudeEdit,
                                                      s.StartingAzimuthEdit, s.ZMeanEdit, s.GHVarianceEdit,
                                                      s.ResetThresholdsBtn, s.MinRestTimeEdit(), s.MaxRestReadingsEdit()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The lock is not a lock of the whole survey page: the folder, the measurement time and the
    // orientation stay usable, as do Save and the timers.
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.SaveBtn, s.SurveyDirectoryEdit, s.IncreaseTimeBtn,
                                                      s.OrientationSelect, dialog.Timers->AccelTimerUpDown})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    dialog.UnlockSurveyControls();
    EXPECT_TRUE(s.SurveyNameEdit->isEnabled());
    EXPECT_TRUE(dialog.ResetAllBtn->isEnabled());
}

// Fires a control's signal while its dialog goes; true when nothing but
// what still lives answered it.
using TFiredWhileGoing = std::function<bool()>;

// The survey and display pages of the dialogs that carry them.
TSurveyPages& SurveyPagesOf(QDialog& dialog)
{
    if (auto* survey = dynamic_cast<TSettingsSurvey*>(&dialog)) return *survey->Survey;
    // A dialog that is not the survey dialog has to be the combined one. Casting to a reference
    // throws std::bad_cast for anything else, so a wrong pairing in the case table fails at once.
    return *dynamic_cast<TSettings&>(dialog).Survey;
}

TDisplayPages& DisplayPagesOf(QDialog& dialog)
{
    if (auto* display = dynamic_cast<TSettingsDisplay*>(&dialog)) return *display->Pages;
    return *dynamic_cast<TSettings&>(dialog).Display;
}

// Another item of `group`: the one that shows `shown` when it is hidden
// now, else the one that hides it, so that an answer to it would show.
TFiredWhileGoing RadioFlip(TRadioGroup* group, QWidget* shown)
{
    // Captures the two widgets and not the pages object, because the function is called when the
    // pages have already gone and only the controls are left.
    return [group, shown] {
        // isHidden() tells whether the widget itself has been hidden. isVisible() would not do,
        // since it also depends on the window around the widget.
        const bool hidden = shown->isHidden();
        // Item 1 is the one that shows the widget and item 0 the one that hides it. Choosing the
        // opposite of the present state means that a handler still at work would flip it, so an
        // unchanged state is the proof that none was.
        group->SetItemIndex(hidden ? 1 : 0);
        return shown->isHidden() == hidden;
    };
}

TFiredWhileGoing OrientationFlip(QDialog& dialog)
{
    TSurveyPages& s = SurveyPagesOf(dialog);
    return RadioFlip(s.OrientationSelect, s.StartingAzimuthPanel);
}

TFiredWhileGoing ZeroConventionFlip(QDialog& dialog)
{
    TDisplayPages& d = DisplayPagesOf(dialog);
    return RadioFlip(d.ZeroConventionSelect, d.PositiveDownCheckBox);
}

// The query window's slider moved, then its bar resized: an answer would
// write the new window into the bar's text.
TFiredWhileGoing QueryBarResize(QDialog& dialog)
{
    TSurveyPages& s = SurveyPagesOf(dialog);
    return [slider = s.BackwardsTrackBar, bar = s.WindowBackPanel, label = s.WindowBackLabel] {
        const QString text = label->text();
        // Goes to the end where the slider is not yet, so its value is sure to change and the
        // signal is sure to be sent.
        slider->setValue(slider->value() == slider->minimum() ? slider->maximum() : slider->minimum());
        // The event is made by hand, as the bar's real size does not change here. sendEvent
        // delivers it before returning, so the label can be compared straight away.
        QResizeEvent resized(bar->size() + QSize(10, 0), bar->size());
        QCoreApplication::sendEvent(bar, &resized);
        return label->text() == text;
    };
}

// The rest time typed: its red text, which outlives the pages, is cleared.
TFiredWhileGoing RestTimeTyped(QDialog& dialog)
{
    TSurveyPages& s = SurveyPagesOf(dialog);
    return [edit = s.MinRestTimeEdit(), red = s.MinRestTimeErrorLabel] {
        // Here an answer is wanted, unlike in the other helpers. The label gets a text first, so
        // finding it empty afterwards shows that typing still cleared it.
        red->setText(QStringLiteral("red"));
        edit->setText(edit->text() + QStringLiteral("1"));
        return red->text().isEmpty();
    };
}

// A dialog's pages go before its controls, which its window's destructor
// removes: a control's signal that comes in between (fired here as the
// dialog's layout goes, the first thing that destructor removes, every
// control still there) reaches nothing of the pages.
TEST_F(SettingsDialog, ASignalWhileTheDialogGoesReachesNothingOfItsPages)
{
    MakeReady();
    enum class EDialog { Survey, Combined, Display };
    const struct {
        const char* what;
        EDialog dialog;
        // Called while the dialog is still whole, to collect the widget pointers. What it returns
        // is the part that runs during destruction.
        TFiredWhileGoing (*arm)(QDialog&);
    } cases[] = {
        {"Survey Settings: the orientation", EDialog::Survey, &OrientationFlip},
        {"Survey Settings: the query bar's size", EDialog::Survey, &QueryBarResize},
        {"Survey Settings: the rest time", EDialog::Survey, &RestTimeTyped},
        {"Settings: the orientation", EDialog::Combined, &OrientationFlip},
        {"Settings: the query bar's size", EDialog::Combined, &QueryBarResize},
        {"Settings: the zero convention", EDialog::Combined, &ZeroConventionFlip},
        {"Display Settings: the zero convention", EDialog::Display, &ZeroConventionFlip},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QDialog> dialog;
        switch (c.dialog) {
            case EDialog::Survey:
                dialog = std::make_unique<TSettingsSurvey>(nullptr, manager->GetOptionSettings(),
                                                           manager->GetSurveySettings());
                break;
            case EDialog::Combined: dialog = std::make_unique<TSettings>(nullptr, *manager); break;
            case EDialog::Display:
                dialog = std::make_unique<TSettingsDisplay>(nullptr, manager->GetDisplaySettings());
                break;
        }
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 60000));
        const TFiredWhileGoing fire = c.arm(*dialog);
        // Two flags, so that a layout signal that did not arrive can be told from one that arrived
        // and was answered wrongly.
        bool fired = false, sound = false;
        // The lambda refers to variables of this round of the loop. They are still there when it
        // runs, because reset() below destroys the dialog, and the layout with it, inside the same
        // round.
        QObject::connect(dialog->layout(), &QObject::destroyed, [&] {
            fired = true;
            sound = fire();
        });
        dialog.reset();
        EXPECT_TRUE(fired);
        EXPECT_TRUE(sound);
    }
}

}  // namespace

namespace {

// Takes over the combined dialog's fixture and adds short access to the two groups that the survey
// dialog is built on. Both go through the manager on each call, so they would also follow a
// manager that a test puts in place of the first.
class SurveySettingsDialog : public SettingsDialog {
protected:
    TOptionSettings& options() { return manager->GetOptionSettings(); }
    TSurveySettings& survey() { return manager->GetSurveySettings(); }
};

// Both rounds start from a stored 10 and type 123.5. With orientation 0 the save succeeds but
// leaves the typed azimuth out, so "10.00" remains; with orientation 1 it stores "123.50" along
// with the horizontal setting.
TEST_F(SurveySettingsDialog, StoresTheStartingAzimuthOnlyWhenHorizontal)
{
    struct TCase {
        int orientation;
        bool stored;
    };
    for (const TCase c : {TCase{0, false}, TCase{1, true}}) {
        SCOPED_TRACE(c.orientation);
        MakeReady();
        ASSERT_TRUE(survey().SetStartingAzimuthText("10"));
        TSettingsSurvey dialog(nullptr, options(), survey());
        dialog.show();
        dialog.Survey->OrientationSelect->SetItemIndex(c.orientation);
        dialog.Survey->StartingAzimuthEdit->setText("123.5");
        QTest::mouseClick(dialog.SaveBtn, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(survey().StartingAzimuthText(), c.stored ? "123.50" : "10.00");
        EXPECT_EQ(survey().IsHorizontal(), c.stored);
    }
}

TEST_F(SurveySettingsDialog, ARefusedNameShowsWhyAndKeepsTheStoredName)
{
    MakeReady();
    TSettingsSurvey dialog(nullptr, options(), survey());
    dialog.show();
    // Moves to the last of the three pages, so that the return to page 0 after the refusal can be
    // seen.
    dialog.SetPageIndex(2);
    dialog.Survey->SurveyNameEdit->setText("a/b");
    dialogs.Press(qvp::answer::Ok);
    QTest::mouseClick(dialog.SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(options().GetSurveyName(), "Run1");
    EXPECT_EQ(dialog.Survey->SurveyNameErrorLabel->text().toStdString(),
              "Survey name may not contain '/', '\\' or \"..\".");
    EXPECT_EQ(dialog.GetPageIndex(), 0);
    EXPECT_EQ(dialog.focusWidget(), dialog.Survey->SurveyNameEdit);
}

TEST_F(SurveySettingsDialog, AFailedSaveThenCancelLeavesTheSettingsAsShown)
{
    MakeReady();
    const std::string latitude = survey().LatitudeText();
    // The null entries stand for the groups that this dialog is not given. The snapshot then
    // covers the survey and option settings alone.
    const TSettingsSnapshot atShow({nullptr, &survey(), &options(), nullptr, nullptr});
    TSettingsSurvey dialog(nullptr, options(), survey());
    dialog.show();
    dialog.Survey->LatitudeEdit->setText("-33");
    dialog.Survey->SurveyNameEdit->setText("Run9");
    dialog.Survey->OrientationSelect->SetItemIndex(1);
    dialog.Survey->StartingAzimuthEdit->setText("10");
    // One bad text on the thresholds page, after four valid changes on the survey page. It has to
    // keep those four from being stored as well.
    dialog.Survey->XYVarianceEdit->setText("x");
    dialogs.Press(qvp::answer::Ok);
    QTest::mouseClick(dialog.SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Caption, "Survey Settings");
    EXPECT_EQ(dialogs.Asked()[0].Text.rfind("XY Accel Variance: ", 0), 0u) << dialogs.Asked()[0].Text;
    EXPECT_EQ(dialog.focusWidget(), dialog.Survey->XYVarianceEdit);
    EXPECT_TRUE(atShow.Matches()) << "nothing stored before every field can be";
    dialog.close();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(options().GetSurveyName(), "Run1");
    EXPECT_EQ(survey().LatitudeText(), latitude);
    EXPECT_FALSE(survey().IsHorizontal());
    EXPECT_TRUE(atShow.Matches());
}

// The survey dialog's Reset All has a narrower reach than the combined one's. Each group is given
// values to recognise it by, and after the reset the timer, display, offset and testing values
// have to be still there, in memory and, for timers and display, in the file.
TEST_F(SurveySettingsDialog, ResetAllTouchesOnlyTheSurveyAndOptionSettings)
{
    MakeReady();
    manager->GetTimerSettings().Set(42, true, 600, true, true);
    manager->GetDisplaySettings().SetDisplayOptions(4, false, true, false);
    manager->GetOffsetSettings().SetAzimuthOffsetText("2.5");
    // The testing settings hold survey settings of their own, so this flip count is a different
    // one from that of the group being reset.
    manager->GetTestingSettings().GetSurveySettings().GetMeasurementSettings().SetFlipCount(7);
    survey().SetSearchWindow(150, 20);
    manager->SaveIni();
    {
        TIniFile ini(manager->IniFilePath());
        ini.WriteString("Report", "Logo", "logo.png");
    }
    // Writes the timer and display groups to a file of their own and keeps its bytes. At the end
    // the same two groups are read from the manager's file and written again in the same order, so
    // equal bytes mean that the reset left their values alone.
    const std::string timersBefore = [&] {
        TTempDir t;
        TIniFile ini(t / "t.ini");
        manager->GetTimerSettings().WriteIni(ini);
        manager->GetDisplaySettings().WriteIni(ini);
        return ReadFileBytes(t / "t.ini");
    }();
    TSettingsSurvey dialog(nullptr, options(), survey());
    dialog.show();
    dialogs.Press(qvp::answer::Yes);
    QTest::mouseClick(dialog.ResetAllBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(options().GetSurveyName(), "");
    EXPECT_EQ(survey().GetSearchBack(), TSurveySettings().GetSearchBack());
    EXPECT_EQ(manager->GetTimerSettings().GetAccelTimer(), 42);
    EXPECT_EQ(manager->GetDisplaySettings().GetPrecision(), 4);
    EXPECT_EQ(manager->GetOffsetSettings().GetAzimuth().OffsetText(), "2.50");
    EXPECT_EQ(manager->GetTestingSettings().GetSurveySettings().GetMeasurementSettings().GetFlipCount(), 7);
    const TIniFile ini(manager->IniFilePath());
    EXPECT_EQ(ini.ReadString("Report", "Logo", ""), "logo.png");
    // The search window belongs to the survey settings but is filed under the memory section.
    EXPECT_EQ(ini.ReadInteger(TMemorySettings::Section, "SearchBack", 0), TSurveySettings().GetSearchBack());
    // The timer and display keys in the file are as they were.
    TTempDir t;
    {
        TIniFile copy(t / "t.ini");
        TTimerSettings timers;
        timers.ReadIni(ini);
        timers.WriteIni(copy);
        TDisplaySettingsEx display;
        display.ReadIni(ini);
        display.WriteIni(copy);
    }
    EXPECT_EQ(ReadFileBytes(t / "t.ini"), timersBefore);
}

TEST_F(SurveySettingsDialog, TheRedTextsFollowWhatIsTyped)
{
    // Only the folder is given. Name and latitude are left unset, so their red texts are there as
    // soon as the dialog opens.
    options().SetSurveyDataDirectory(data.Path().string() + "/");
    TSettingsSurvey dialog(nullptr, options(), survey());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    TSurveyPages& s = *dialog.Survey;
    const auto red = [](QLabel* label) { return label->text().toStdString(); };
    EXPECT_EQ(red(s.SurveyNameErrorLabel), "Please set a survey name");
    EXPECT_EQ(red(s.LatitudeErrorLabel), "Please set a latitude");

    struct TStep {
        const char* what;
        QLineEdit* edit;
        const char* typed;  // replaces the edit's text
        QLabel* label;
        std::string shown;
    };
    // The steps run in this order on one dialog and build on each other: "taken back" means
    // emptying what an earlier step typed.
    const TStep steps[] = {
        {"a name", s.SurveyNameEdit, "Run5", s.SurveyNameErrorLabel, ""},
        {"a name the tool reads as a command", s.SurveyNameEdit, "!Run", s.SurveyNameErrorLabel,
         "Survey name may not start with a '!'"},
        {"the name taken back", s.SurveyNameEdit, "", s.SurveyNameErrorLabel, "Please set a survey name"},
        {"a latitude", s.LatitudeEdit, "45.5", s.LatitudeErrorLabel, ""},
        {"no number", s.LatitudeEdit, "north", s.LatitudeErrorLabel, "The latitude must be a number of degrees."},
        {"beyond the pole", s.LatitudeEdit, "91", s.LatitudeErrorLabel,
         "The latitude must be between -90 and 90 degrees."},
        {"the latitude taken back", s.LatitudeEdit, "", s.LatitudeErrorLabel, "Please set a latitude"},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        // Selecting and deleting first makes the typed text replace the old one through real key
        // events. An empty text to type then simply leaves the edit empty.
        step.edit->selectAll();
        QTest::keyClick(step.edit, Qt::Key_Delete);
        QTest::keyClicks(step.edit, QString::fromLatin1(step.typed));
        EXPECT_EQ(red(step.label), step.shown);
    }

    // The starting azimuth is asked for once "Horizontal" is chosen.
    EXPECT_EQ(red(s.StartingAzimuthErrorLabel), "");
    // Clicks the button itself instead of setting the index, so the red text has to follow from
    // the user's own action.
    s.OrientationSelect->Button(1)->click();
    ASSERT_EQ(s.OrientationSelect->ItemIndex(), 1);
    EXPECT_EQ(red(s.StartingAzimuthErrorLabel), "Please set a starting azimuth");
    QTest::keyClicks(s.StartingAzimuthEdit, "12.5");
    EXPECT_EQ(red(s.StartingAzimuthErrorLabel), "");
    // The last steps left the name and latitude edits empty, so the keys typed here make up their
    // whole text.
    QTest::keyClicks(s.SurveyNameEdit, "Run6");
    QTest::keyClicks(s.LatitudeEdit, "-33");
    EXPECT_EQ(red(s.SurveyNameErrorLabel), "");
    EXPECT_EQ(red(s.LatitudeErrorLabel), "");
    EXPECT_EQ(red(s.SurveyDirectoryErrorLabel), "");
    QApplication::processEvents();
    SaveScreenshot(dialog, "survey_settings_typed");
    // Nothing typed is stored before Save.
    EXPECT_EQ(options().GetSurveyName(), "");
    EXPECT_FALSE(survey().IsLatitudeSet());
    dialog.close();
}

// Both dialogs store the names through the same survey page.
template <class TDialog>
std::unique_ptr<TDialog> OpenDialog(TSettingsManager& manager);
// The survey dialog is built on two groups and the combined one on the whole manager. These
// specialisations hide the difference from the templates below. The general template is only
// declared, so another dialog type needs a specialisation of its own before it links.
template <>
std::unique_ptr<TSettingsSurvey> OpenDialog(TSettingsManager& manager)
{
    return std::make_unique<TSettingsSurvey>(nullptr, manager.GetOptionSettings(), manager.GetSurveySettings());
}
template <>
std::unique_ptr<TSettings> OpenDialog(TSettingsManager& manager)
{
    return std::make_unique<TSettings>(nullptr, manager);
}

// Types a folder that does not exist yet, saves, and checks one of two outcomes. Where the folder
// can be made, the dialog closes and the path is stored; where it cannot, the dialog stays open
// with the reason in red and the earlier path remains in the settings.
template <class TDialog>
void SaveWithDataFolder(TSettingsManager& manager, const std::filesystem::path& folder, bool made)
{
    const std::string before = manager.GetOptionSettings().GetSurveyDataDirectory();
    std::unique_ptr<TDialog> dialog = OpenDialog<TDialog>(manager);
    dialog->show();
    TSurveyPages& s = *dialog->Survey;
    s.SurveyDirectoryEdit->setText(QString::fromStdString(folder.string()));
    // Read before the click, because a failed save replaces this hint with the actual reason.
    const std::string shown = s.SurveyDirectoryErrorLabel->text().toStdString();
    QTest::mouseClick(dialog->SaveBtn, Qt::LeftButton);
    // The filesystem calls that take an error code report a system error through it and do not
    // throw, so trouble with the path ends in a failed check and not in an exception.
    std::error_code error;
    if (made) {
        EXPECT_EQ(shown, "This folder does not exist yet: saving the settings creates it.");
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(std::filesystem::is_directory(folder, error));
        EXPECT_EQ(manager.GetOptionSettings().GetSurveyDataDirectory(), folder.string());
        EXPECT_TRUE(manager.GetOptionSettings().CanWriteSurveyFile(false)) << "the next start can write its file";
    } else {
        EXPECT_EQ(shown, "Can't save file. Please select a different location.");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(s.SurveyDirectoryErrorLabel->text().toStdString(),
                  "Could not create the folder " + folder.string() + ": Not a directory.");
        EXPECT_EQ(dialog->focusWidget(), s.SurveyDirectoryEdit);
        EXPECT_EQ(manager.GetOptionSettings().GetSurveyDataDirectory(), before);
        EXPECT_FALSE(std::filesystem::exists(folder, error));
        dialog->close();
    }
}

TEST_F(SurveySettingsDialog, SavingMakesAMissingDataFolderOrSaysWhyItCannot)
{
    MakeReady();
    // A plain file used as a parent folder: nothing can be created below it, which gives the
    // failing case.
    WriteFileBytes(data / "a file", "x");
    struct TCase {
        const char* what;
        std::filesystem::path folder;
        bool made;
    };
    const TCase cases[] = {
        {"two levels missing", data.Path() / "new" / "Surveys", true},
        {"below a file", data.Path() / "a file" / "Surveys", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each dialog gets a last folder level of its own. The first save really creates its
        // folder, and the second dialog would otherwise find it there and not show the hint about
        // a folder that does not exist yet.
        SaveWithDataFolder<TSettingsSurvey>(*manager, c.folder / "survey dialog", c.made);
        SaveWithDataFolder<TSettings>(*manager, c.folder / "settings dialog", c.made);
    }
}

// Each red field refuses Save in both dialogs: the dialog stays open, says
// which field and why, focuses it and stores nothing; the mended field saves.
template <class TDialog>
void SaveRefusedUntilMended(TSettingsManager& manager, TScriptedDialogs& dialogs, const char* caption)
{
    struct TCase {
        const char* what;
        const char* name;
        const char* latitude;
        bool horizontal;
        const char* azimuth;
        const char* field;  // the message's start
        const char* edit;   // focused
    };
    // Each row has one field that cannot be saved, so the message can only be about that one.
    // Where the expected start ends after the colon, just the field's name is checked; in the
    // other rows the beginning of the reason is checked too.
    const TCase cases[] = {
        {"no name", "", "52", false, "", "Survey Name: Please set a survey name", "SurveyNameEdit"},
        {"a name the tool would take as a command", "!Run", "52", false, "", "Survey Name: ", "SurveyNameEdit"},
        {"a typo in the latitude", "Run4", "x1", false, "", "Survey Latitude: The latitude must be a number",
         "LatitudeEdit"},
        {"letters for the latitude", "Run4", "abc", false, "", "Survey Latitude: ", "LatitudeEdit"},
        {"beyond the pole", "Run4", "91", false, "", "Survey Latitude: The latitude must be between", "LatitudeEdit"},
        {"the latitude taken out", "Run4", "", false, "", "Survey Latitude: Please set a latitude", "LatitudeEdit"},
        {"horizontal without a starting azimuth", "Run4", "52", true, "east", "Starting Azimuth: ",
         "StartingAzimuthEdit"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken again for each row, before the dialog opens, so Matches() speaks for this refusal
        // alone.
        const TSettingsSnapshot before({&manager.GetDisplaySettings(), &manager.GetSurveySettings(),
                                        &manager.GetOptionSettings(), &manager.GetTimerSettings(),
                                        &manager.GetOffsetSettings()});
        // The scripted dialogs belong to the fixture and keep counting over all rows and both
        // dialog types. The check is therefore for one more than before, and the newest message is
        // the last in the list.
        const std::size_t asked = dialogs.AskedCount();
        std::unique_ptr<TDialog> dialog = OpenDialog<TDialog>(manager);
        dialog->show();
        TSurveyPages& s = *dialog->Survey;
        s.SurveyNameEdit->setText(QString::fromLatin1(c.name));
        s.LatitudeEdit->setText(QString::fromLatin1(c.latitude));
        // Clicked in each row, also for a survey that is not horizontal, so the row does not
        // depend on the orientation stored before.
        s.OrientationSelect->Button(c.horizontal ? 1 : 0)->click();
        s.StartingAzimuthEdit->setText(QString::fromLatin1(c.azimuth));
        // Leaves the survey page, so that finding it current after the refusal shows that the
        // dialog turned back to it.
        dialog->MainPageControl->setCurrentIndex(1);
        dialogs.Press(qvp::answer::Ok);
        QTest::mouseClick(dialog->SaveBtn, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(dialogs.AskedCount(), asked + 1);
        const auto message = dialogs.Asked().back();
        EXPECT_EQ(message.Caption, caption);
        EXPECT_EQ(message.Text.rfind(c.field, 0), 0u) << message.Text;
        // The message has to say in words that the valid fields were held back too.
        EXPECT_NE(message.Text.find("Nothing was saved."), std::string::npos) << message.Text;
        ASSERT_NE(dialog->focusWidget(), nullptr);
        EXPECT_EQ(dialog->focusWidget()->objectName().toStdString(), c.edit);
        EXPECT_EQ(dialog->MainPageControl->currentWidget(), s.SurveyTabSheet);
        EXPECT_TRUE(before.Matches()) << "nothing stored";
        dialog->close();
    }
    // Mended, the same dialog saves.
    std::unique_ptr<TDialog> dialog = OpenDialog<TDialog>(manager);
    dialog->show();
    dialog->Survey->SurveyNameEdit->setText("Run4");
    dialog->Survey->LatitudeEdit->setText("-12.5");
    QTest::mouseClick(dialog->SaveBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(manager.GetOptionSettings().GetSurveyName(), "Run4");
    // Stored from "-12.5" and given back with two decimals.
    EXPECT_EQ(manager.GetSurveySettings().LatitudeText(), "-12.50");
}

TEST_F(SurveySettingsDialog, SaveRefusesARedFieldNamesItAndStoresNothing)
{
    MakeReady();
    SaveRefusedUntilMended<TSettingsSurvey>(*manager, dialogs, "Survey Settings");
    // The first run ended with a save of name "Run4" and latitude -12.5. This puts the starting
    // values back for the second dialog.
    MakeReady();
    SaveRefusedUntilMended<TSettings>(*manager, dialogs, "Settings");
}

TEST_F(SurveySettingsDialog, MeasurementTimeIsAShadeLighterAtEightMinutes)
{
    MakeReady();
    TSettingsSurvey dialog(nullptr, options(), survey());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    dialog.Survey->ShowMeasurementTime(9);
    // Green is 127 at the darkest step, one more than in the combined dialog. At index 0 both
    // dialogs paint the same colour.
    EXPECT_EQ(MeasurementTimeBackground(dialog, *dialog.Survey, "survey_settings_time_9"), QColor(79, 127, 67));
    dialog.Survey->ShowMeasurementTime(0);
    EXPECT_EQ(MeasurementTimeBackground(dialog, *dialog.Survey, "survey_settings_time_0"), QColor(119, 191, 101));
}

TEST_F(SurveySettingsDialog, EveryPageIsReadableAtItsDesignedSize)
{
    MakeReady();
    survey().SetHorizontal(true);
    TSettingsSurvey dialog(nullptr, options(), survey());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    EXPECT_EQ(dialog.windowTitle(), "Survey Settings");
    EXPECT_GE(dialog.width(), TSettingsSurvey::ClientWidth);
    EXPECT_GE(dialog.height(), TSettingsSurvey::ClientHeight);
    const char* captions[] = {"Survey", "Movement Thresholds", "Memory Survey"};
    ASSERT_EQ(dialog.MainPageControl->count(), 3);
    // Filled in by hand, since valid settings leave the red labels empty and the readability check
    // would then pass over them.
    dialog.Survey->SurveyNameErrorLabel->setText(QString::fromStdString(TOptionSettings::SurveyNameSafetyError("a/b")));
    dialog.Survey->MinRestTimeErrorLabel->setText("Rest time");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(dialog.MainPageControl->tabText(i), captions[i]);
        dialog.SetPageIndex(i);
        QApplication::processEvents();
        ExpectReadable(dialog);
        SaveScreenshot(dialog, "survey_settings_page_" + std::to_string(i));
    }
    // Typing a rest time clears its red text.
    QTest::keyClicks(dialog.Survey->MinRestTimeEdit(), "1");
    EXPECT_TRUE(dialog.Survey->MinRestTimeErrorLabel->text().isEmpty());
}

}  // namespace
