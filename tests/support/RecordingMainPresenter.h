#pragma once
// The main window's controller for tests of the tool operations: records
// every posted event and forced refresh with the thread it came from, and
// hands out the objects the test gave it. Asking for one it was not given
// throws std::logic_error.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/MainServices/IMainPresenter.h"

class TRecordingMainPresenter : public IMainPresenter {
public:
    struct TEvent {
        EEvent Code;
        std::thread::id Thread;
    };

    void PostEvent(EEvent event) override;
    void RefreshViewsForced() override;

    TSurveyData& GetSurveyData() override { return Need(SurveyData); }
    TSettingsManager& GetSettingsManager() override { return Need(SettingsManager); }
    TQVTool& GetTool() override { return Need(Tool); }
    TProgressView& GetProgressView() override { return Need(ProgressView); }
    IDepthPresenter& GetDepthPresenter() override { return Need(DepthPresenter); }
    TLogFile& GetSoftwareLog() override;
    IMainDialogs& GetDialogs() override { return Need(Dialogs); }

    std::vector<TEvent> Events() const;
    std::vector<EEvent> EventCodes() const;
    // Threads the forced refreshes ran on.
    std::vector<std::thread::id> Refreshes() const;
    // Waits until `count` events were posted; false after `limit` of real
    // time (a safety net against a hung test, never an oracle).
    bool WaitForEvents(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(90)) const;

    // What the test hands in; the presenter owns none of it. Without a
    // software log the process's is used.
    TSurveyData* SurveyData = nullptr;
    TSettingsManager* SettingsManager = nullptr;
    TQVTool* Tool = nullptr;
    TProgressView* ProgressView = nullptr;
    IDepthPresenter* DepthPresenter = nullptr;
    TLogFile* SoftwareLog = nullptr;
    IMainDialogs* Dialogs = nullptr;

private:
    template <class T>
    static T& Need(T* member)
    {
        if (!member) throw std::logic_error("the test gave the main presenter no such object");
        return *member;
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable posted_;
    std::vector<TEvent> events_;
    std::vector<std::thread::id> refreshes_;
};
