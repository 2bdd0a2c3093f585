// TDisplaySettingsEx::ShowDialog against a fake dialog: which thread runs
// it, the remembered page and the stored result.
#include <thread>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettingsDialog.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "platform/UiServices.h"
#include "tests/support/FakeUiThread.h"

namespace {

// Stands in for the real dialog and records how it was run. The test sets CloseOn and Result
// beforehand and reads the other fields once the worker has been joined.
class TFakeDialog : public IDisplaySettingsDialog {
public:
    std::int32_t Execute(TDisplaySettingsEx& settings, std::int32_t& page) override
    {
        ++Runs;
        Thread = std::this_thread::get_id();
        OpenedOn = page;
        // Only OK changes the settings, to 4 decimals and imperial units, so a cancelled run can
        // be told from a stored one.
        if (Result == ResultOk) settings.SetDisplayOptions(4, true, false, false);
        // The page goes in and out through the same reference, so OpenedOn has to be taken before
        // this overwrites it.
        page = CloseOn;
        return Result;
    }
    int Runs = 0;
    std::thread::id Thread;
    std::int32_t OpenedOn = -1;
    std::int32_t CloseOn = 0;
    std::int32_t Result = ResultOk;
};

// Keeps a dialog installed for one scope. Declare it after the dialog it points to, so that it is
// destroyed first and the installed pointer never outlives its object.
class TInstalledDialog {
public:
    explicit TInstalledDialog(IDisplaySettingsDialog* dialog) { InstallDisplaySettingsDialog(dialog); }
    ~TInstalledDialog() { InstallDisplaySettingsDialog(nullptr); }
};

}  // namespace

TEST(DisplaySettingsDialog, ShowDialogFromAWorkerRunsOnTheUiThreadAndRemembersThePage)
{
    TFakeUiThread ui;
    qvp::TUiServicesScope services(&ui, nullptr);
    TFakeDialog dialog;
    TInstalledDialog installed(&dialog);
    TDisplaySettingsEx settings;

    dialog.CloseOn = 1;
    dialog.Result = IDisplaySettingsDialog::ResultCancel;
    bool saved = true;
    // The join makes it sound to read saved and the fake's plain fields here without a lock.
    std::thread([&] { saved = settings.ShowDialog(); }).join();
    EXPECT_FALSE(saved);
    EXPECT_EQ(dialog.Thread, ui.ThreadId());
    EXPECT_EQ(dialog.OpenedOn, 0);
    // The page is remembered even though the dialog was cancelled, while the units stay metric.
    EXPECT_EQ(settings.GetDialogPage(), 1);
    EXPECT_EQ(settings.GetDialogResult(), 2);
    EXPECT_TRUE(settings.IsMetric());

    dialog.CloseOn = 0;
    dialog.Result = IDisplaySettingsDialog::ResultOk;
    std::thread([&] { saved = settings.ShowDialog(); }).join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(dialog.OpenedOn, 1) << "reopens on the page shown last";
    EXPECT_EQ(settings.GetDialogResult(), 1);
    EXPECT_FALSE(settings.IsMetric());
    EXPECT_EQ(settings.GetPrecision(), 4);

    settings.SetDialogPage(1);
    settings.ResetDefaults();
    EXPECT_EQ(settings.GetDialogPage(), 0);
}

TEST(DisplaySettingsDialog, WithoutADialogOrAtShutdownNothingIsShownAndNothingChanges)
{
    TFakeUiThread ui;
    qvp::TUiServicesScope services(&ui, nullptr);
    TDisplaySettingsEx settings;
    // A page other than the default 0 shows that the failed call leaves it alone. The result still
    // becomes 2, the same value as a cancel.
    settings.SetDialogPage(1);
    EXPECT_FALSE(settings.ShowDialog());
    EXPECT_EQ(settings.GetDialogResult(), 2);
    EXPECT_EQ(settings.GetDialogPage(), 1);

    TFakeDialog dialog;
    TInstalledDialog installed(&dialog);
    // The dialog is installed by now, so only the stopped UI thread can keep Runs at 0.
    ui.Shutdown();
    bool saved = true;
    std::thread([&] { saved = settings.ShowDialog(); }).join();
    EXPECT_FALSE(saved);
    EXPECT_EQ(dialog.Runs, 0);
    EXPECT_EQ(settings.GetPrecision(), 2);
}
