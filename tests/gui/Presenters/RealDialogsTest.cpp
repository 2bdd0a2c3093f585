// The settings presenter with the program's own dialogs, shown offscreen; a
// timer plays the operator on each modal dialog as it opens.
#include <functional>
#include <string>

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Tool/QVTool.h"
#include "gui/Presenters/SettingsPresenter.h"
#include "gui/Settings/QtSettingsDialogs.h"
#include "gui/Settings/Settings.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/RecordingSettingsQueue.h"
#include "tests/support/RecordingSurveyViews.h"
#include "tests/support/TempDir.h"

namespace {

// Runs `act` on each modal TSettings dialog as it opens, in turn.
class TSettingsOperator {
public:
    explicit TSettingsOperator(std::function<void(TSettings&, int)> act) : act_(std::move(act))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<TSettings*>(QApplication::activeModalWidget());
            // A dialog made again may lie at the same address: mark each one.
            if (!dialog || dialog->property("acted").toBool()) return;
            dialog->setProperty("acted", true);
            act_(*dialog, count_++);
        });
        timer_.start(2);
    }
    int Count() const { return count_; }

private:
    std::function<void(TSettings&, int)> act_;
    QTimer timer_;
    int count_ = 0;
};

TEST(SettingsPresenterRealDialogs, TheCombinedDialogsCloseBoxCancelsAndItsPageIsKept)
{
    TTempDir folder;
    TCapturedLog log;
    TSettingsManager settings{folder.Path().string()};
    // Settings without faults: a fault would open the dialog on its page.
    ASSERT_TRUE(settings.GetOptionSettings().SetSurveyName("Well 7"));
    settings.GetOptionSettings().SetSurveyDataDirectory(folder.Path().string());
    ASSERT_TRUE(settings.GetSurveySettings().SetLatitude(0.9));
    settings.SaveIni();
    const std::string before = ReadFileBytes(settings.IniFilePath());
    TQVTool tool{(folder.Path() / "data").string()};
    tool.StartSurvey(true);
    TRecordingSettingsQueue queue;
    TRecordingSurveyViews views;
    TQtSettingsDialogs dialogs;
    TSettingsPresenter presenter(settings, tool, views, queue, dialogs, log.Log());

    int pageOnSecondShow = -1;
    bool resetLocked = false;
    TSettingsOperator user([&](TSettings& dialog, int count) {
        if (count == 0) {
            dialog.MainPageControl->setCurrentIndex(TSettings::TimersPage);
        } else {
            pageOnSecondShow = dialog.GetPageIndex();
            resetLocked = !dialog.ResetAllBtn->isEnabled();
        }
        dialog.close();  // the close box
    });
    EXPECT_FALSE(presenter.ShowSettings());
    EXPECT_FALSE(presenter.ShowSettings());

    ASSERT_EQ(user.Count(), 2);
    EXPECT_EQ(pageOnSecondShow, TSettings::TimersPage);
    EXPECT_TRUE(resetLocked) << "a running survey locks the survey controls";
    EXPECT_EQ(presenter.SettingsResultCode(), TSettings::Cancelled);
    EXPECT_EQ(ReadFileBytes(settings.IniFilePath()), before);
    EXPECT_EQ(queue.Total(), 0);
    EXPECT_EQ(views.Reapplied + views.Refreshed, 0);
}

}  // namespace
