#pragma once
// The one thread that talks to the tool outside the long operations. Each
// turn of its loop clears the stop flag, runs at most one queued action (or,
// with none queued, sleeps until one is queued, the tool sends something or
// the running measurement's time is up), and then, by the tool's survey
// state, shows what the tool sends on its own in the terminal, or watches a
// running wireline measurement: its time-out and the gyro packets that arrive. It also records memory measurements (called
// on the user-interface thread) and offers to reset a surveying tool when
// the program closes.
//
// Shutdown: the owner calls Terminate on the user-interface thread and keeps
// serving user-interface calls until IsFinished, so the closing question can
// be shown; only then the dispatcher shuts down and the thread is freed.
#include <cstdint>
#include <string>

#include "core/ToolThread/QVToolActions.h"

class ICommunicator;
class ITerminalSink;
class TQVTool;

namespace qvp {
class IDeviceWatcher;
}

class TQVToolThread : public TQVToolActions {
public:
    static constexpr const char* ThreadName = "QVToolThread";
    static constexpr std::uint64_t BurstWaitMs = 50;
    static constexpr int BeepFrequencyHz = 432;
    static constexpr int BeepDurationMs = 500;

    // Built on the user-interface thread; the loop starts before the
    // constructor returns. `terminal` (may be absent) receives the tool's
    // text on the user-interface thread and must outlive the thread.
    TQVToolThread(IMainPresenter& main, ITerminalSink* terminal);
    TQVToolThread(IMainPresenter& main, ITerminalSink* terminal, TLogFile& packetsLog, TLogFile& communicationLog);
    ~TQVToolThread() override;

    // The connection options dialog and its command, queued (the main
    // presenter's EventConnectionCommand); the command gets the expert
    // settings' number of tries.
    void QueueConnectionCommand();
    // A key typed in the terminal window, sent raw through the queue.
    void SendKey(std::uint8_t byte);
    // The offset wizard for one offset, then the offset settings again.
    void QueueInclinationOffset();
    void QueueToolFaceOffset();
    // Follows serial devices plugged in and pulled out (user-interface
    // thread; `watcher` outlives this thread or is replaced first; nullptr ends it).
    void WatchDevices(qvp::IDeviceWatcher* watcher);
    // User-interface thread, from the device watcher. A serial device that
    // arrives while no link is open starts the auto-connect after it
    // settled; the open link's device pulled out stops the running read at
    // once and is closed by this thread next.
    void DeviceArrival(const std::string& devicePath);
    void DeviceRemoved(const std::string& devicePath);
    // Synchronised call: the status window shown (not modal).
    void ShowStatusWindow();
    // User-interface thread: the program notes when a memory measurement
    // starts and finishes; nothing is sent to the tool.
    void StartMemoryMeasurement();
    void FinishMemoryMeasurement();

protected:
    void Execute() override;

private:
    void Construct();
    void Turn();
    void WaitWhenIdle(ICommunicator& communicator, TQVTool& tool);
    void PumpTerminalText(ICommunicator& communicator);
    void AppendTerminalText(const std::string& text);
    void CheckMeasurementTimeout(ICommunicator& communicator, TQVTool& tool, IMainPresenter& main);
    void ProcessMeasurementData(ICommunicator& communicator, TQVTool& tool, IMainPresenter& main);
    void WriteTimeDepthLog();
    void OnExit();

    void QueueOffsetWizard(bool toolFace);

    ITerminalSink* Terminal;
    qvp::IDeviceWatcher* Watcher = nullptr;
    int Subscription = 0;
};
