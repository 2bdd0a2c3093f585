// The questions and warnings about the tool's system flags, asked from a
// worker thread and shown on the user-interface thread.
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/ToolState/QVToolInfo.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

// A flag counts as set when its bit is 0, so each constant is the all-ones word with bits cleared:
// ~0x00000001 is 0xFFFFFFFE.
constexpr std::uint32_t ClockCrystal = ~0x00000001u;    // fatal bit 0
constexpr std::uint32_t MotionSensor = ~0x00002000u;    // transient bit 13
// Bits 0 and 13 are both clear, giving 0xFFFFDFFE, so the word carries one fatal and one transient
// flag.
constexpr std::uint32_t Both = ~0x00002001u;

// The member order matters: services takes pointers to ui and dialogs, so it is declared after
// them and, since members are destroyed in reverse, ends before they do.
struct FlagQuestions : ::testing::Test {
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    TQVToolInfo info;

    void SetFlags(std::uint32_t word) { info.SetDigest("QV1", 1, 1, 10, 1, word, 0); }

    // Runs work on a new thread and waits for it, so the result is written before it is read. The
    // test thread is blocked in join meanwhile, which means a box can only be served by the fake
    // user-interface thread. The result is default-constructed first, so work must return a value
    // and not void.
    template <class F>
    auto OnWorker(F work)
    {
        decltype(work()) result{};
        std::thread([&] { result = work(); }).join();
        return result;
    }

    // An answer left over means that a box the test had scripted never opened.
    void TearDown() override { EXPECT_EQ(dialogs.UnusedAnswers(), 0u) << "scripted answers left over"; }
};

}  // namespace

TEST_F(FlagQuestions, NoFlagsContinuesWithoutAsking)
{
    // No digest has been set yet. The two questions differ here: without flags continuing is fine,
    // so the answer is true, but there is nothing to clear, so the other answer is false.
    EXPECT_TRUE(OnWorker([&] { return info.ConfirmContinueWithFlags(); }));
    EXPECT_FALSE(OnWorker([&] { return info.ConfirmClearTransientFlags(); }));
    SetFlags(ClockCrystal);
    EXPECT_FALSE(OnWorker([&] { return info.ConfirmClearTransientFlags(); })) << "fatal flags only: nothing to clear";
    EXPECT_EQ(dialogs.AskedCount(), 0u);
}

TEST_F(FlagQuestions, ContinueQuestionListsBothKindsAndTakesTheAnswer)
{
    SetFlags(Both);
    for (const auto& [pressed, expected] : {std::pair{qvp::answer::Yes, true}, std::pair{qvp::answer::No, false}}) {
        dialogs.Press(pressed);
        EXPECT_EQ(OnWorker([&] { return info.ConfirmContinueWithFlags(); }), expected);
        // The answer is also kept in the digest, where it can be read after the call has returned.
        EXPECT_EQ(info.Digest().GetLastAnswer(), expected);
    }
    const auto asked = dialogs.Asked().back();
    EXPECT_EQ(asked.Thread, ui.ThreadId());
    EXPECT_EQ(asked.Caption, "Continue With Flags Set?");
    EXPECT_EQ(asked.Flags, qvp::mb::YesNo | qvp::mb::IconQuestion);
    // Fatal lines come first, then a blank line, then the transient ones, with the question at the
    // end.
    EXPECT_EQ(asked.Text,
              "Flag(s) have been set on the tool which may mean that the tool is not fully operational!\r\n"
              "## Clock crystal failure. ##\r\n"
              "\r\n"
              "## Motion detection sensor has failed. May have been caused by temporary sensor error. ##\r\n"
              "\r\n\r\nAre you sure you want to continue?\r\n");
}

TEST_F(FlagQuestions, ClearQuestionShowsTheTransientQuestionText)
{
    SetFlags(MotionSensor);
    dialogs.Press(qvp::answer::Yes);
    EXPECT_TRUE(OnWorker([&] { return info.ConfirmClearTransientFlags(); }));
    const auto asked = dialogs.Asked().back();
    EXPECT_EQ(asked.Caption, "Continue With Flags Set?");
    EXPECT_EQ(asked.Flags, qvp::mb::YesNo | qvp::mb::IconQuestion);
    // The box must show the text exactly as the flag word composes it, so the two are compared
    // directly and the wording is not repeated here.
    EXPECT_EQ(asked.Text, info.Digest().SystemFlags().GetTransientQuestionText());
}

TEST_F(FlagQuestions, WarningsShowTransientThenFatal)
{
    SetFlags(Both);
    // One press for each expected box; a missing box would leave an answer over and fail in
    // TearDown.
    dialogs.Press(qvp::answer::Ok);
    dialogs.Press(qvp::answer::Ok);
    // The lambda returns 0 only because OnWorker needs a value to store.
    OnWorker([&] {
        info.ShowFlagWarnings();
        return 0;
    });
    const auto asked = dialogs.Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Caption, "Transient Flags Set!");
    EXPECT_EQ(asked[0].Flags, qvp::mb::Ok | qvp::mb::IconWarning);
    EXPECT_EQ(asked[0].Text, info.Digest().SystemFlags().GetTransientReportText());
    EXPECT_EQ(asked[1].Caption, "Fatal Flags Set!");
    EXPECT_EQ(asked[1].Flags, qvp::mb::Ok | qvp::mb::IconError);
    // Searching backwards from position 0 can match only at position 0, so a result of 0 means
    // that the text starts with this string.
    EXPECT_EQ(asked[1].Text.rfind("ERROR - Fatal System Flags Have Been Set:\r\n\r\n## Clock crystal failure. ##", 0),
              0u);
    for (const auto& a : asked) EXPECT_EQ(a.Thread, ui.ThreadId());
}

TEST_F(FlagQuestions, FlagsClearedBeforeTheBoxOpensShowNothing)
{
    SetFlags(Both);
    // The pause comes before the worker starts, so its box stays in the queue. Waiting for one
    // queued entry then ensures that the worker has already found flags and asked for a box before
    // the word changes. A plain thread is used because OnWorker would block the test here.
    ui.Pause();
    std::thread worker([&] { info.ShowFlagWarnings(); });
    ASSERT_TRUE(ui.WaitForQueued(1));
    SetFlags(0xFFFFFFFFu);  // a fresh digest arrived meanwhile
    ui.Resume();
    worker.join();
    EXPECT_EQ(dialogs.AskedCount(), 0u);

    SetFlags(MotionSensor);
    ui.Pause();
    // Starts as false, so true can only come from the call. It is read after the join, when the
    // asker can no longer write to it.
    bool goOn = false;
    std::thread asker([&] { goOn = info.ConfirmContinueWithFlags(); });
    ASSERT_TRUE(ui.WaitForQueued(1));
    SetFlags(0xFFFFFFFFu);
    ui.Resume();
    asker.join();
    EXPECT_TRUE(goOn) << "no flags left: nothing stands in the way";
    EXPECT_EQ(dialogs.AskedCount(), 0u);
}

TEST_F(FlagQuestions, NoQuestionWithoutAUserInterfaceIsConsent)
{
    // This inner scope replaces the fixture's services with none. With flags set and nobody to
    // ask, both questions must answer false, unlike the case without flags, where continuing needs
    // no question.
    qvp::TUiServicesScope none(nullptr, nullptr);
    SetFlags(Both);
    EXPECT_FALSE(OnWorker([&] { return info.ConfirmContinueWithFlags(); }));
    EXPECT_FALSE(OnWorker([&] { return info.ConfirmClearTransientFlags(); }));
}

namespace {

// A user who, while the box is open, lets the rest of the program read and
// write the record from another thread (a presenter refreshing, a new digest).
class TBusyWhileAsked : public qvp::IUserDialogs {
public:
    explicit TBusyWhileAsked(TQVToolInfo& info) : info_(info) {}
    std::int32_t MessageBox(const std::string&, const std::string&, std::int32_t) override
    {
        // The future is taken before the promise is moved into the thread; after the move, done
        // would have no state left to take it from.
        std::promise<void> done;
        auto finished = done.get_future();
        // The thread is kept in a member because it may outlive this call, and destroying a
        // joinable thread would end the program. The lambda is mutable so that it can call
        // set_value on the promise it owns.
        other = std::thread([this, done = std::move(done)]() mutable {
            info_.GetIdentityText();
            info_.HasTransientFlags();
            info_.SetSystemInfo(12, 12, 12, 100, 20);
            info_.SetDigest("QV2", 1, 1, 10, 1, ~0x00002000u, 0);
            info_.GetSystemInfoText();
            // Reached only after each read and write above has returned, so one call stuck on a
            // lock is enough to keep the future from becoming ready.
            done.set_value();
        });
        // A lock held by the asking thread stalls the other thread until the
        // box closes; the limit only keeps such a fault from hanging the run.
        otherFinished = finished.wait_for(std::chrono::seconds(90)) == std::future_status::ready;
        // Answers Yes whether or not the other thread finished, so the asking thread can go on and
        // release anything it holds.
        return qvp::answer::Yes;
    }
    std::string OpenFile(const qvp::TFileDialogRequest&) override { return {}; }
    std::string SaveFile(const qvp::TFileDialogRequest&) override { return {}; }
    bool otherFinished = false;
    std::thread other;

private:
    TQVToolInfo& info_;
};

}  // namespace

TEST_F(FlagQuestions, NoRecordLockIsHeldWhileTheUserIsAsked)
{
    TBusyWhileAsked busy(info);
    // The same fake thread shows the box, but the busy user takes the place of the scripted
    // dialogs.
    qvp::TUiServicesScope scope(&ui, &busy);
    SetFlags(Both);
    EXPECT_TRUE(OnWorker([&] { return info.ConfirmContinueWithFlags(); }));
    // Also shows that a box was opened, since MessageBox is what starts the thread; joining a
    // thread that never started would throw.
    ASSERT_TRUE(busy.other.joinable());
    busy.other.join();
    EXPECT_TRUE(busy.otherFinished);
    // SetFlags wrote "QV1", so "QV2" is the digest set while the box was open, and the answer has
    // not overwritten it.
    EXPECT_EQ(info.GetSerialNumberText(), "QV2");
}
