#pragma once
// The program's queue of tool actions: owns the connection manager, holds
// what every action is built with, and runs one queued action per step.
// The thread body comes from TQVToolThread.
#include <cstdint>
#include <memory>
#include <string>

#include "core/CommActions/CommActionsQueue.h"
#include "core/QVCommunicators/ConnectionManager.h"

class IMainPresenter;
class TLogFile;
class TSettingsManager;
class TSurveyData;

class TQVToolActions : public ICommActionsQueue {
public:
    // Takes the survey document, settings, tool, progress view and software
    // log from the main presenter. The connection manager uses the log
    // manager's packets and communication logs.
    explicit TQVToolActions(IMainPresenter& main);
    // The same with logs of the caller's.
    TQVToolActions(IMainPresenter& main, TLogFile& packetsLog, TLogFile& communicationLog);
    ~TQVToolActions() override;

    // One step of the loop: runs a clone of the front action, then pops it
    // and posts the refresh event; false, at once, when nothing is queued.
    // An exception that leaves the action is reported (log and progress
    // line) and the element popped as after any other end.
    bool ProcessNext();

    bool IsConnected();
    // "NOT CONNECTED", or type, kind and port, for the status bar.
    std::string GetConnectionDescription();
    // Framing switches of the terminal window: flags only, nothing is sent,
    // outside the queue.
    void EnableOnesComplement();
    void DisableOnesComplement();
    void SetAsciiReadMode();
    void SetBinaryReadMode();
    bool IsAsciiReadMode();
    // One raw byte through the current link, queued.
    void QueueSendChar(std::uint8_t byte);
    // The tool's state and maintenance actions, queued on the current link.
    void QueueToolReset();
    void QueueToolResync();
    void QueueToolDigest();
    void QueueToolSystemInfo();
    void QueueClearToolFlags();
    void QueueClearToolMemory();
    void QueueToolLog();
    void QueueSendMCProgram();
    // Wireline measurements and live data of a running survey. The
    // accelerometer request is dropped while one is queued or running.
    void QueueStartWirelineMeasurement();
    // A start no one pressed for (auto-timer, continuous mode): the depth
    // when it runs, so one a measurement's end stepped meanwhile.
    void QueueAutoWirelineMeasurement();
    void QueueStopWirelineMeasurement();
    void QueueAccelData();
    void QueueLastGyroData();
    // The survey controls, queued on the current link: start (wireline or
    // memory), stop, memory download and the settings of a running survey.
    void QueueStartWirelineSurvey();
    void QueueStartMemorySurvey();
    void QueueStopSurvey();
    void QueueDownloadSurveyData();
    void QueueUpdateSurveySettings();
    // The link and the wireline modems, queued on the current link.
    void QueueReconnect();
    void QueueModemStatus();
    void QueueModemReset();
    // The auto-connect window (at start and on request).
    void QueueAutoConnect();
    // Any thread: the running action's reads and command sends give up.
    void CancelCurrentAction();
    // The survey views refreshed on the user-interface thread; the caller waits.
    void RefreshConnectionViews();

    TConnectionManager& ConnectionManager() { return *Manager; }

protected:
    // An error line naming what failed and the message, and one finish line
    // for the operator.
    void ReportFailure(const std::string& what, const std::string& message);
    template <class TAction>
    void QueueToolAction();

    TSurveyData& SurveyData;
    IMainPresenter& MainPresenter;
    TSettingsManager& SettingsManager;
    TLogFile& SoftwareLog;
    std::unique_ptr<TConnectionManager> Manager;
};
