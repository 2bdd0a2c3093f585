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
    // Event codes of PostEvent.
    static constexpr std::int32_t EventConnectionCommand = 3;  // queue the connection options
    static constexpr std::int32_t EventShowTerminal = 4;
    static constexpr std::int32_t EventShowStatusWindow = 6;
    static constexpr std::int32_t EventAutoConnect = 7;
    static constexpr std::int32_t EventReconnect = 8;
    static constexpr std::int32_t EventRefreshViews = 9;  // survey views and survey-action buttons

    virtual ~IMainPresenter() = default;

    // Appends the code to the event queue; any thread, never waits for the
    // event to be handled.
    virtual void PostEvent(std::int32_t code) = 0;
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
