#pragma once
// The tool thread as the settings presenter sees it, for its tests: counts
// each request and records the thread it came from.
#include <atomic>
#include <thread>

#include "core/MainServices/SettingsCommandQueue.h"

class TRecordingSettingsQueue : public ISettingsCommandQueue {
public:
    void QueueUpdateSurveySettings() override { ++Updates; }
    void QueueInclinationOffset() override { ++InclinationWizards; }
    void QueueToolFaceOffset() override { ++ToolFaceWizards; }
    void QueueAutoWirelineMeasurement() override { ++WirelineStarts; }
    void StartMemoryMeasurement() override
    {
        ++MemoryStarts;
        MemoryStartThread = std::this_thread::get_id();
    }
    void RefreshConnectionViews() override { ++ConnectionRefreshes; }

    int Total() const
    {
        return Updates + InclinationWizards + ToolFaceWizards + WirelineStarts + MemoryStarts;
    }

    std::atomic<int> Updates = 0, InclinationWizards = 0, ToolFaceWizards = 0, WirelineStarts = 0, MemoryStarts = 0,
                     ConnectionRefreshes = 0;
    std::thread::id MemoryStartThread;
};
