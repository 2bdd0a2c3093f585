/*
 * Asks questions and opens file dialogs from worker threads, and checks that they appear on the
 * user-interface thread while the answer lands in the asking object. A test scripts the answers
 * first, asks through OnWorker or ui.Run, then compares the recorded request with the response.
 * The remaining tests take away the text, the running thread or the dialogs and expect a refusal,
 * not a wait or a consent. File dialog errors differ by class: TUserResponse passes them on to the
 * asking thread, TFileSelect turns them into false.
 */
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/Logging/LogManager.h"
#include "core/ViewFramework/FileSelect.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace {

struct UserResponseFixture : ::testing::Test {
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    // Declared last because it takes the addresses of the two members above: it is built after
    // them and destroyed before them.
    qvp::TUiServicesScope services{&ui, &dialogs};

    // A leftover answer means that fewer dialogs were shown than the test scripted.
    void TearDown() override { EXPECT_EQ(dialogs.UnusedAnswers(), 0u) << "scripted answers left over"; }
};

// Runs `work` on a worker thread, as the tool thread would, and hands back
// any exception.
template <class F>
std::exception_ptr OnWorker(F work)
{
    // Written by the worker and read after the join, so it needs no lock.
    std::exception_ptr error;
    std::thread([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving a thread's function would end the program; the pointer keeps it
            // alive beyond the catch block.
            error = std::current_exception();
        }
    }).join();
    return error;
}

}  // namespace

TEST_F(UserResponseFixture, WorkerQuestionIsShownOnTheUiThreadAndGetsThePressedButton)
{
    struct Case {
        std::int32_t flags;
        std::int32_t pressed;
    };
    // The same flags, 36, are answered once with 6 and once with 7, so the result must follow the
    // button and not the flags.
    for (const Case c : {Case{36, 6}, Case{36, 7}, Case{52, 6}, Case{48, 1}, Case{33, 2}}) {
        dialogs.Press(c.pressed);
        TUserResponse response;
        std::int32_t returned = 0;
        // The exception OnWorker returns is dropped here; a failed Ask would show in the checks
        // below.
        OnWorker([&] { returned = response.Ask("Reset Tool?", "Click 'Yes' to reset the tool.", c.flags); });
        EXPECT_EQ(response.Result, c.pressed) << c.flags;
        EXPECT_EQ(returned, c.pressed);
        // The record grows with each pass of the loop, so the last entry belongs to this case.
        const auto asked = dialogs.Asked().back();
        EXPECT_EQ(asked.Kind, TScriptedDialogs::EKind::MessageBox);
        EXPECT_EQ(asked.Caption, "Reset Tool?");
        EXPECT_EQ(asked.Text, "Click 'Yes' to reset the tool.");
        EXPECT_EQ(asked.Flags, c.flags);
        EXPECT_EQ(asked.Thread, ui.ThreadId());
    }
}

TEST_F(UserResponseFixture, AskingConstructorAsksAtOnce)
{
    dialogs.Press(qvp::answer::Yes);
    std::int32_t result = 0;
    // Result is copied out before the temporary object dies at the end of the statement.
    OnWorker([&] { result = TUserResponse("Start Telvinar?", "Do you want to start the Telvinar?", 36).Result; });
    EXPECT_EQ(result, 6);
    EXPECT_EQ(dialogs.AskedCount(), 1u);
}

TEST_F(UserResponseFixture, EmptyQuestionIsRefusedWithoutShowingAnything)
{
    struct Case {
        std::int32_t flags;
        std::int32_t refusal;
    };
    // No button is scripted, so the answer must come from the flags: 36 and 52 give 7, 0x12 gives
    // 3 and the others 2, as in RefusalAnswer's own table.
    for (const Case c : {Case{36, 7}, Case{52, 7}, Case{48, 2}, Case{0x21, 2}, Case{0x23, 2}, Case{0x12, 3}}) {
        TUserResponse response;
        OnWorker([&] { response.Ask("Confirm", "", c.flags); });
        EXPECT_EQ(response.Result, c.refusal) << c.flags;
        EXPECT_NE(response.Result, qvp::answer::Yes);
    }
    EXPECT_EQ(dialogs.AskedCount(), 0u);
}

TEST_F(UserResponseFixture, QuestionOnTheUiThreadIsShownDirectly)
{
    dialogs.Press(qvp::answer::Ok);
    TUserResponse response;
    // Asked on the thread that shows dialogs, the question must not be queued and waited for, or
    // the thread would wait for itself.
    ASSERT_TRUE(ui.Run([&] { response.Ask("Are you sure?", "Close?", 0x21); }));
    EXPECT_EQ(response.Result, 1);
    EXPECT_EQ(dialogs.Asked().at(0).Thread, ui.ThreadId());
}

TEST_F(UserResponseFixture, WorkerBlockedInAskAtShutdownGetsARefusalAndTheProgramCanExit)
{
    ui.Pause();  // the user-interface thread is busy closing the main window
    TUserResponse response;
    std::thread worker([&] { response.Ask("Update tool calibration?", "Update?", 36); });
    // Makes sure that Ask is already waiting when Shutdown comes; otherwise the worker could
    // arrive afterwards and only the late path below would be tested.
    ASSERT_TRUE(ui.WaitForQueued(1));
    ui.Shutdown();
    // The join returns only if the shutdown has released Ask.
    worker.join();
    EXPECT_EQ(response.Result, qvp::answer::No);
    EXPECT_EQ(dialogs.AskedCount(), 0u);

    // Later questions do not wait at all.
    TUserResponse late;
    OnWorker([&] { late.Ask("Retry?", "Retry the connection?", 0x24); });
    EXPECT_EQ(late.Result, qvp::answer::No);
    ui.Resume();
}

TEST_F(UserResponseFixture, OpenFileAsksForAnExistingFile)
{
    dialogs.Choose("/data/mc/controller.mce");
    TUserResponse response;
    bool chosen = false;
    OnWorker([&] { chosen = response.AskOpenFile("Select the .mce motor controller program file.", "MCE (*.mce) | *.mce"); });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(response.FileName, "/data/mc/controller.mce");
    const auto asked = dialogs.Asked().at(0);
    EXPECT_EQ(asked.Kind, TScriptedDialogs::EKind::OpenFile);
    EXPECT_EQ(asked.File.Title, "Select the .mce motor controller program file.");
    // The filter reaches the dialog as it was given, blanks around the bar included; splitting it
    // is not the asker's job.
    EXPECT_EQ(asked.File.Filter, "MCE (*.mce) | *.mce");
    EXPECT_EQ(asked.File.Options, qvp::fd::ReadOnly | qvp::fd::PathMustExist | qvp::fd::FileMustExist);
    EXPECT_EQ(asked.Thread, ui.ThreadId());
}

TEST_F(UserResponseFixture, CancelledSaveClearsAnEarlierChoice)
{
    dialogs.Choose("/home/op/ToolLog.txt");
    // An empty path stands for a cancelled dialog.
    dialogs.Choose("");
    TUserResponse response;
    // Both start opposite to the expected value, so an assignment that was skipped would fail the
    // checks.
    bool first = false, second = true;
    OnWorker([&] {
        first = response.AskSaveFile("Tool Log", "Text File (*.txt)|*.txt", ".txt");
        second = response.AskSaveFile("Tool Log", "Text File (*.txt)|*.txt", ".txt");
    });
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(response.FileName, "");
    const auto asked = dialogs.Asked().at(0);
    EXPECT_EQ(asked.Kind, TScriptedDialogs::EKind::SaveFile);
    EXPECT_EQ(asked.File.DefaultExtension, ".txt");
    // Only CreatePrompt here; TFileSelect's dialog adds OverwritePrompt.
    EXPECT_EQ(asked.File.Options, qvp::fd::CreatePrompt);
}

TEST_F(UserResponseFixture, ErrorInsideAFileDialogReachesTheAskingThread)
{
    dialogs.Throw("dialog failed");
    TUserResponse response;
    // A path from an earlier choice must not survive a failed dialog, where it could be taken for
    // the new one.
    response.FileName = "stale";
    const auto error = OnWorker([&] { response.AskOpenFile("Open", "Any (*.*)|*.*"); });
    // Rethrowing a null exception pointer is undefined, so the test must stop here if nothing was
    // thrown.
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
    EXPECT_EQ(response.FileName, "");
}

TEST_F(UserResponseFixture, FileSelectSwallowsDialogErrors)
{
    // Three outcomes in the order the Execute calls meet them: a chosen file, an error and a
    // cancel.
    dialogs.Choose("/tmp/grid.csv");
    dialogs.Throw("dialog failed");
    dialogs.Choose("");
    TFileSelect select("Export To Csv", "CSV (*.csv)|*.csv");
    bool results[3] = {};
    const auto error = OnWorker([&] {
        results[0] = select.Execute();
        EXPECT_EQ(select.FileName, "/tmp/grid.csv");
        results[1] = select.Execute();
        results[2] = select.Execute();
    });
    // This is the check that proves the error was swallowed: had the second Execute thrown, the
    // last two results would still be false from their initial value.
    EXPECT_FALSE(error);
    EXPECT_TRUE(results[0]);
    EXPECT_FALSE(results[1]);
    EXPECT_FALSE(results[2]);
    EXPECT_EQ(select.FileName, "");
    // An export asks before it replaces a file that is there.
    EXPECT_EQ(dialogs.Asked().at(0).File.Options, qvp::fd::CreatePrompt | qvp::fd::OverwritePrompt);
    EXPECT_EQ(dialogs.Asked().at(0).File.Title, "Export To Csv");
}

TEST(UserResponse, WithoutDialogsEveryQuestionIsRefused)
{
    TFakeUiThread ui;
    // A dispatcher without dialogs: flags 0x34 are refused with No, while flags 48 further down
    // are refused with Cancel.
    qvp::TUiServicesScope onlyDispatcher(&ui, nullptr);
    TUserResponse response;
    response.Ask("Fatal Flag Set", "Tool has reported an error in operation.", 0x34);
    EXPECT_EQ(response.Result, qvp::answer::No);
    EXPECT_FALSE(response.AskSaveFile("Tool Log", "Text File (*.txt)|*.txt", ".txt"));

    qvp::TUiServicesScope nothing(nullptr, nullptr);
    response.Ask("Fatal Flag Set", "Tool has reported an error in operation.", 48);
    EXPECT_EQ(response.Result, qvp::answer::Cancel);
    TFileSelect select("Export To Text", "Text (*.txt)|*.txt");
    EXPECT_FALSE(select.Execute());
}

TEST(UserResponse, EmptyQuestionLeavesAWarningInTheSoftwareLog)
{
    TTempDir dir;
    TLogManager& logs = TLogManager::Instance();
    logs.StartLogs(dir.Path().string(), true, false, false);
    TUserResponse response;
    response.Ask("Overwrite?", "", 36);
    // Stopped before the files are read, so that the warning does not depend on a log still being
    // open.
    logs.StopLogs();

    std::string all;
    // Collects the files at any depth, which keeps the test free of the log's file and folder
    // names.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
        if (e.is_regular_file()) all += ReadFileBytes(e.path());
    EXPECT_NE(all.find("Empty Question Not Shown: Overwrite?"), std::string::npos) << all;
}
