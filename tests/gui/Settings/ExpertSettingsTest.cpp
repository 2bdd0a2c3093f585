// The expert options dialog offscreen on its own testing settings and log.
#include <QApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/Logging/LogFile.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/MovementThresholdSettings.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/Settings/ExpertSettings.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/gui/Forms/WindowChecks.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

// Drives the expert options dialog through its widgets and checks what each way of leaving it
// stores in the testing settings and the log. The fixture installs a dispatcher and scripted
// dialogs as the UI services, so a message box raised by the dialog is answered by the test and
// recorded for it. A test sets widget values, clicks a button and reads the settings back; some
// then open a second dialog on the same settings to see what was kept. The answer to a message box
// has to be queued before the click that raises it.
class ExpertSettings : public ::testing::Test {
protected:
    TMeasurementSettings& Copy() { return settings.GetSurveySettings().GetMeasurementSettings(); }

    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    // Takes the addresses of the two members above. Members are destroyed in reverse order, so
    // declaring it after them makes the scope end before what it points to.
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    TTestingSettings settings;
    TLogFile log;
};

TEST_F(ExpertSettings, ABadThresholdKeepsItOpenWithTheEarlierStepsStored)
{
    // A copy of the whole set, so the later comparison shows that the bad mean changed none of the
    // thresholds, not just that one.
    const auto thresholds = settings.GetSurveySettings().GetMovementThresholds().GetAll();
    TExpertSettings dialog(nullptr, settings, log);
    dialog.show();
    dialog.OverrideFlipCountCheckbox->setChecked(true);
    dialog.GyroDebugDataCheckbox->setChecked(true);
    dialog.FlipCountEdit->setText("5");
    dialog.FilterSelect->SetItemIndex(3);
    // Not a number, so the store stops at the thresholds. Flip count 5 and filter 3 belong to
    // earlier steps and are kept, while the logging level chosen below comes later and is not
    // applied.
    dialog.GMeanEdit->setText("fast");
    dialog.LoggingLevelComboBox->setCurrentIndex(4);
    const auto levelBefore = log.GetLevel();
    // Queued first, because the box opens and is answered while mouseClick is still running.
    dialogs.Press(qvp::answer::Ok);
    QTest::mouseClick(dialog.SaveParamsBtn, Qt::LeftButton);

    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked().front().Text, "Set valid movement abort values!");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ResultCode(), TExpertSettings::Cancelled);
    EXPECT_TRUE(settings.OverrideFlipCount());
    EXPECT_TRUE(settings.GyroDebugPackets());
    EXPECT_EQ(Copy().GetFlipCount(), 5);
    EXPECT_EQ(Copy().GetFilter(), 3);
    EXPECT_EQ(settings.GetSurveySettings().GetMovementThresholds().GetAll(), thresholds);
    EXPECT_EQ(log.GetLevel(), levelBefore) << "the store stopped before the log level";

    // Reopening shows what that store kept.
    QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    TExpertSettings again(nullptr, settings, log);
    again.show();
    EXPECT_EQ(again.FlipCountEdit->text(), "5");
    EXPECT_TRUE(again.OverrideFlipCountCheckbox->isChecked());
}

TEST_F(ExpertSettings, EachButtonGivesItsCode)
{
    struct TCase {
        const char* button;
        std::uint16_t code;
        int result;
    };
    // Saved and Sent both end in QDialog::Accepted, so result() cannot tell them apart;
    // ResultCode() can.
    for (const TCase c : {TCase{"SaveParamsBtn", TExpertSettings::Saved, QDialog::Accepted},
                          TCase{"SendParamsToToolBtn", TExpertSettings::Sent, QDialog::Accepted},
                          TCase{"CancelBtn", TExpertSettings::Cancelled, QDialog::Rejected}}) {
        SCOPED_TRACE(c.button);
        // New settings for each button: the 250 stored by one case would otherwise still be there
        // when the cancel case expects the untouched limit of 999.
        TTestingSettings fresh;
        TExpertSettings dialog(nullptr, fresh, log);
        dialog.show();
        dialog.DataAcceptanceEdit->setText("250");
        QTest::mouseClick(dialog.findChild<QPushButton*>(c.button), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.ResultCode(), c.code);
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_EQ(fresh.GetDataAcceptanceLimit(), c.code == TExpertSettings::Cancelled ? 999 : 250);
    }
    TExpertSettings closed(nullptr, settings, log);
    closed.show();
    closed.close();
    EXPECT_EQ(closed.ResultCode(), TExpertSettings::Cancelled);
}

TEST_F(ExpertSettings, NoLevelSelectedSetsLevelZero)
{
    TExpertSettings dialog(nullptr, settings, log);
    dialog.show();
    EXPECT_EQ(dialog.LoggingLevelComboBox->currentIndex(), log.GetLevelIndex());
    // Index -1 is how a QComboBox says that no item is selected. Saving in that state sets level 0
    // and does not keep the previous level.
    dialog.LoggingLevelComboBox->setCurrentIndex(-1);
    QTest::mouseClick(dialog.SaveParamsBtn, Qt::LeftButton);
    EXPECT_EQ(log.GetLevel(), 0);
}

TEST_F(ExpertSettings, OneEmptyBinTextChangesNoneOfTheFourCounts)
{
    ASSERT_TRUE(Copy().SetBinCounts(10, 20, 30, 40));
    TExpertSettings dialog(nullptr, settings, log);
    dialog.show();
    dialog.Bin0CountEdit->setText("11");
    // The save still closes with Saved, but the four counts are taken together or not at all: with
    // this one empty, the valid 11, 33 and 44 are dropped too and 10, 20, 30, 40 remain.
    dialog.Bin1CountEdit->setText("");
    dialog.Bin2CountEdit->setText("33");
    dialog.Bin6CountEdit->setText("44");
    QTest::mouseClick(dialog.SaveParamsBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.ResultCode(), TExpertSettings::Saved);
    EXPECT_EQ(Copy().GetBin0Count(), 10);
    EXPECT_EQ(Copy().GetBin1Count(), 20);
    EXPECT_EQ(Copy().GetBin2Count(), 30);
    EXPECT_EQ(Copy().GetOptimalBin(), 40);

    TExpertSettings again(nullptr, settings, log);
    again.show();
    again.Bin1CountEdit->setText("22");
    again.Bin0CountEdit->setText("11");
    QTest::mouseClick(again.SaveParamsBtn, Qt::LeftButton);
    EXPECT_EQ(Copy().GetBin0Count(), 11);
    EXPECT_EQ(Copy().GetBin1Count(), 22);
}

TEST_F(ExpertSettings, EveryPageIsReadable)
{
    TExpertSettings dialog(nullptr, settings, log);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    EXPECT_EQ(dialog.windowTitle(), "Expert Options");
    EXPECT_GE(dialog.width(), TExpertSettings::ClientWidth);
    EXPECT_GE(dialog.height(), TExpertSettings::ClientHeight);
    const char* captions[] = {"Survey Options", "Processing Options", "Testing Options", "Movement Abort"};
    ASSERT_EQ(dialog.MainPageControl->count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(dialog.MainPageControl->tabText(i), captions[i]);
        dialog.SetPageIndex(i);
        // Lets the layout and paint events of the page change run before the page is checked and
        // grabbed.
        QApplication::processEvents();
        ExpectReadable(dialog);
        SaveScreenshot(dialog, "expert_page_" + std::to_string(i));
    }
}

}  // namespace
