#pragma once
// What the tool operations use of the main window's controller: its event
// queue, the forced refresh of the survey views and the objects it holds.
// The main window implements it; tests use a recording double.
#include <cstdint>

class IDepthPresenter;
class IMainDialogs;
class TLogFile;
class TProgressView;
class TQVTool;
class TSettingsManager;
class TSurveyData;

class IMainPresenter {
public:
    // What the main presenter is asked to do through its event queue. The
    // values are the queue's 16-bit codes and stay as they are; any other
    // code is taken off the queue without effect.
    enum EEvent : std::int32_t {
        // Not an event: what an empty queue shows.
        EventNone = 0,
        // "Manage Data": the survey logs window, on the user-interface thread.
        EventShowSurveyLogs = 1,
        // A motor-controller program sent to the tool, through the tool queue.
        EventSendMCProgram = 2,
        // "Configure Connection": the connection options dialog and the
        // command chosen in it, through the tool queue.
        EventConnectionCommand = 3,
        // The tool thread's terminal window, on the user-interface thread.
        EventShowTerminal = 4,
        // "Status": the tool's status window.
        EventShowStatusWindow = 6,
        // At the start: look for the tool on every link.
        EventAutoConnect = 7,
        // The modem utility handed the link back: connect again.
        EventReconnect = 8,
        // The survey data views refreshed, then the survey-action buttons.
        EventRefreshViews = 9,
        // A requested save of the survey file failed: the user is told once
        // for a run of failures (TSurveyData::TakeUntoldSaveFailure).
        EventSaveFailed = 11,
    };

    virtual ~IMainPresenter() = default;

    // Appends the event to the queue; any thread, never waits for the event
    // to be handled.
    virtual void PostEvent(EEvent event) = 0;
    // User-interface thread only (others reach it through a synchronised
    // call): every survey grid refilled, the survey-action buttons set by the
    // connection state.
    virtual void RefreshViewsForced() = 0;

    virtual TSurveyData& GetSurveyData() = 0;
    virtual TSettingsManager& GetSettingsManager() = 0;
    virtual TQVTool& GetTool() = 0;
    virtual TProgressView& GetProgressView() = 0;
    virtual IDepthPresenter& GetDepthPresenter() = 0;
    virtual TLogFile& GetSoftwareLog() = 0;
    // The modal dialogs the tool operations open.
    virtual IMainDialogs& GetDialogs() = 0;
};
