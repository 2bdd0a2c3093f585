#pragma once
// What the tool thread, the connection manager and the survey communicator
// are built with in these tests: a fake user-interface thread with scripted
// questions, settings and a survey in a temporary data folder, the tool
// object, a recording main presenter with its depth and dialogs, captured
// logs, a beep counter, and the simulated tool behind the USB device or a
// pseudo-terminal.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/CommActions/ICommAction.h"
#include "core/DataModels/SurveyData.h"
#include "core/MainServices/TerminalSink.h"
#include "core/Settings/SettingsManager.h"
#include "core/Tool/QVTool.h"
#include "platform/Clock.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/ProgressRecorder.h"
#include "tests/support/RecordingDepthPresenter.h"
#include "tests/support/RecordingMainPresenter.h"
#include "tests/support/ScriptedMainDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"

using TBytes = std::vector<std::uint8_t>;

bool HasSequence(const TBytes& haystack, const TBytes& needle, std::size_t from = 0);
// Where `needle` starts at or after `from`, or haystack.size().
std::size_t FindSequence(const TBytes& haystack, const TBytes& needle, std::size_t from = 0);

// An intermediate gyro packet's contents: 2 flips done, below the tests' 3.
qvsim::TSimGyro Intermediate(std::uint16_t station);

// Counts the beeps the program gives while it lives.
class TBeepCounter {
public:
    TBeepCounter();
    ~TBeepCounter();
    std::vector<std::pair<int, int>> Beeps() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, int>> beeps_;
};

// The terminal window's part: what it was given, and on which thread.
class TRecordingTerminal : public ITerminalSink {
public:
    void AppendToolText(const std::string& text) override;
    std::string Text() const;
    std::vector<std::thread::id> Threads() const;

private:
    mutable std::mutex mutex_;
    std::string text_;
    std::vector<std::thread::id> threads_;
};

// Runs a function of the test as an action on the tool thread; a clone
// shares the function.
class TTestAction : public ICommAction {
public:
    explicit TTestAction(std::function<bool()> work) : ICommAction(nullptr, nullptr, nullptr), work_(std::move(work)) {}
    bool Execute() override { return work_(); }
    bool CanExecute(TQVTool*, TProgressView*) override { return true; }
    ICommAction* Clone() const override { return new TTestAction(*this); }

private:
    std::function<bool()> work_;
};

// Runs `work` as a queued action on `queue`'s thread, then `wait`s (a bool
// function taking the condition: WaitUntil, or one that serves the
// user-interface thread meanwhile) until it has run and been popped.
template <class TQueue, class TWait>
bool RunAsQueuedAction(TQueue& queue, const std::function<void()>& work, TWait wait)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    queue.Push(std::make_unique<TTestAction>([work, done] {
        work();
        *done = true;
        return true;
    }));
    return wait([&] { return done->load() && !queue.HasItems(); });
}

struct TToolHarness {
    TToolHarness();
    ~TToolHarness();

    TProgressRecorder progress;  // the user-interface thread, the scripted questions, the progress view
    TTempDir folder;
    TCapturedLog log, packetsLog, commLog;
    TSettingsManager settings{folder.Path().string()};
    TQVTool tool{(folder.Path() / "data").string()};
    TSurveyData survey{settings, tool.Calibration(), log};
    TRecordingDepthPresenter depth{100.0, 10.0};
    TScriptedMainDialogs mainDialogs;
    TRecordingMainPresenter main;
    TBeepCounter beeps;

    std::string SurveyFile() const;
    std::string TimeDepthFile() const;
    std::vector<IMainPresenter::EEvent> EventCodes() const { return main.EventCodes(); }
    std::size_t CountEvents(IMainPresenter::EEvent event) const;
    std::vector<std::string> ProgressTexts() const { return progress.Texts(); }
    // Raw stations in the survey file on disk (0 without one), read into a document of its own.
    std::int32_t StationsInFile();
    bool ProgressHas(const std::string& text) const;
};

// The simulated tool behind the program's USB link or a pseudo-terminal,
// directly or behind the simulated wireline modems.
struct TSimToolLink {
    explicit TSimToolLink(ELink link, bool withModems = false);

    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool sim;
    std::unique_ptr<qvsim::TSimModems> modems;
    std::unique_ptr<TSimLink> served;

    // The serial port to choose, or "" for the USB link the program starts on.
    std::string PortName() const { return served->PortName(); }
    TBytes HostBytes() const { return served->HostBytes(); }
};
