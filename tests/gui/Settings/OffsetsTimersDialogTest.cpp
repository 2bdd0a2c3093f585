// The offsets and auto timers dialogs offscreen on their settings groups.
#include <numbers>

#include <QApplication>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/Settings/OffsetSettings.h"
#include "core/Settings/TimerSettings.h"
#include "gui/Settings/OffsetsPanel.h"
#include "gui/Settings/SettingsOffsets.h"
#include "gui/Settings/SettingsTimers.h"
#include "gui/Settings/TimersPanel.h"
#include "tests/gui/Forms/WindowChecks.h"

namespace {

// Exercises two small dialogs, each on a settings object that the test creates itself, and checks
// what reaches that object when the dialog is accepted, cancelled or closed. The tests edit the
// panel's controls directly, leave the dialog through a button click or the close box, and then
// read the settings back. An offset is typed in degrees but its applied value is in radians, and
// this factor converts the expected angle for that comparison. Each dialog is also shown once to
// check its title, its least size and that its texts can be read.
constexpr double RadiansPerDegree = std::numbers::pi / 180.0;

TEST(SettingsOffsets, TheCloseBoxIsCancelAndStoresNothing)
{
    TOffsetSettings settings;
    TSettingsOffsets dialog(nullptr, settings);
    EXPECT_EQ(dialog.ResultCode(), TSettingsOffsets::Cancelled);
    dialog.show();
    dialog.Offsets->AzimuthEdit->setText("3");
    // Item 1 stands for grid azimuth, so the test covers a discarded choice as well as a discarded
    // text.
    dialog.Offsets->AzimuthProcessSelect->SetItemIndex(1);
    dialog.close();
    EXPECT_EQ(dialog.ResultCode(), TSettingsOffsets::Cancelled);
    EXPECT_EQ(settings.GetAzimuth().OffsetText(), "Not Set");
    EXPECT_FALSE(settings.UseGridAzimuth());
}

TEST(SettingsOffsets, EveryAcceptingButtonStoresFirstAndGivesItsCode)
{
    struct TCase {
        const char* button;
        std::uint16_t code;
    };
    // The wizard buttons store and accept just as Done does. The result code alone tells the
    // caller which button was pressed, so the values have to be in the settings by then.
    for (const TCase c : {TCase{"DoneBtn", TSettingsOffsets::Done}, TCase{"SetToolFaceBtn", TSettingsOffsets::ToolFaceWizard},
                          TCase{"SetInclinBtn", TSettingsOffsets::InclinationWizard}}) {
        SCOPED_TRACE(c.button);
        TOffsetSettings settings;
        TSettingsOffsets dialog(nullptr, settings);
        dialog.show();
        dialog.Offsets->AzimuthEdit->setText("-1.5");
        dialog.Offsets->AzimuthProcessSelect->SetItemIndex(1);
        dialog.Offsets->InclinProcessSelect->SetItemIndex(1);
        auto* button = dialog.findChild<QPushButton*>(c.button);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.ResultCode(), c.code);
        EXPECT_EQ(settings.GetAzimuth().OffsetText(), "-1.50");
        EXPECT_TRUE(settings.UseGridAzimuth());
        EXPECT_TRUE(settings.UseOffsetInclination());
    }
}

TEST(SettingsOffsets, DoneWithoutEditingKeepsAnUnsetAzimuthUnsetAndRoundsASetOne)
{
    // The edit shows the words "Not Set" for an unset offset. Saving that text untouched has to
    // give NotSet again and not an angle of zero.
    TOffsetSettings unset;
    {
        TSettingsOffsets dialog(nullptr, unset);
        dialog.show();
        EXPECT_EQ(dialog.Offsets->AzimuthEdit->text(), "Not Set");
        QTest::mouseClick(dialog.DoneBtn, Qt::LeftButton);
    }
    EXPECT_EQ(unset.GetAzimuth().GetAppliedValue(), TOffsetValue::NotSet);

    TOffsetSettings set;
    // The edit shows 1.23 for this offset, and Done stores the shown text. That is about 0.021468
    // radians, where the unrounded angle would be about 0.021547, and the tolerance below tells
    // them apart.
    ASSERT_TRUE(set.SetAzimuthOffsetText("1.23456"));
    TSettingsOffsets dialog(nullptr, set);
    dialog.show();
    QTest::mouseClick(dialog.DoneBtn, Qt::LeftButton);
    // The edit shows two decimals, and what it shows is what is stored.
    EXPECT_NEAR(set.GetAzimuth().GetAppliedValue(), 1.23 * RadiansPerDegree, 1e-12);
}

TEST(SettingsOffsets, ReadableAtItsDesignedSize)
{
    TOffsetSettings settings;
    TSettingsOffsets dialog(nullptr, settings);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    EXPECT_EQ(dialog.windowTitle(), "Offsets");
    EXPECT_GE(dialog.width(), TSettingsOffsets::ClientWidth);
    EXPECT_GE(dialog.height(), TSettingsOffsets::ClientHeight);
    ExpectReadable(dialog);
    SaveScreenshot(dialog, "offsets");
}

TEST(SettingsTimers, ThePeriodsStopAtTheirRanges)
{
    TTimerSettings settings;
    TSettingsTimers dialog(nullptr, settings);
    struct TCase {
        QSpinBox* box;
        int low, high;
    };
    // For the range 1 to 99, a step down at 1 stays at 1, a step up gives 2, and a step up at 99
    // stays at 99.
    for (const TCase c : {TCase{dialog.Timers->AccelTimerUpDown, 1, 99},
                          TCase{dialog.Timers->MeasurementTimerUpDown, 20, 1800}}) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        c.box->setValue(c.low);
        c.box->stepDown();
        EXPECT_EQ(c.box->value(), c.low);
        c.box->stepUp();
        EXPECT_EQ(c.box->value(), c.low + 1);
        c.box->setValue(c.high);
        c.box->stepUp();
        EXPECT_EQ(c.box->value(), c.high);
        auto* edit = c.box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // Typing is limited to as many characters as the upper end has digits: 2 for 99 and 4 for
        // 1800.
        EXPECT_EQ(edit->maxLength(), QString::number(c.high).size());
    }
}

TEST(SettingsTimers, SaveStoresAndCancelChangesNothing)
{
    TTimerSettings settings;
    // Accelerometer period 5 and measurement period 100, with the three switches off. The second
    // half of the test moves all five values away from these, so a control that Save left out
    // would show.
    settings.Set(5, false, 100, false, false);
    {
        TSettingsTimers dialog(nullptr, settings);
        dialog.show();
        EXPECT_EQ(dialog.Timers->MeasurementTimerUpDown->value(), 100);
        dialog.Timers->AccelTimerUpDown->setValue(9);
        dialog.Timers->MeasurementTimerContinuousCheckbox->setChecked(true);
        QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(settings.GetAccelTimer(), 5);
    EXPECT_FALSE(settings.IsContinuous());

    TSettingsTimers dialog(nullptr, settings);
    dialog.show();
    dialog.Timers->AccelTimerUpDown->setValue(9);
    dialog.Timers->AccelTimerEnableCheckbox->setChecked(true);
    dialog.Timers->MeasurementTimerUpDown->setValue(1200);
    dialog.Timers->MeasurementTimerEnableCheckbox->setChecked(true);
    dialog.Timers->MeasurementTimerContinuousCheckbox->setChecked(true);
    QTest::mouseClick(dialog.SaveBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings.GetAccelTimer(), 9);
    EXPECT_TRUE(settings.IsAccelEnabled());
    // The period edited in MeasurementTimerUpDown is the one the settings call the gyro timer.
    EXPECT_EQ(settings.GetGyroTimer(), 1200);
    EXPECT_TRUE(settings.IsGyroEnabled());
    EXPECT_TRUE(settings.IsContinuous());
}

TEST(SettingsTimers, ReadableAtItsDesignedSize)
{
    TTimerSettings settings;
    TSettingsTimers dialog(nullptr, settings);
    dialog.show();
    // Sizes and screenshot are taken only once the window is exposed, with up to 60 seconds
    // allowed for a slow machine.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    EXPECT_EQ(dialog.windowTitle(), "Auto Timers");
    EXPECT_GE(dialog.width(), TSettingsTimers::ClientWidth);
    EXPECT_GE(dialog.height(), TSettingsTimers::ClientHeight);
    ExpectReadable(dialog);
    SaveScreenshot(dialog, "auto_timers");
}

}  // namespace
