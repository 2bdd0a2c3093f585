#pragma once
// Loading a survey file as a long operation: the worker
// TLoadSurveyFileThread reads the file into the open document while the
// window shows the load's steps and the count of stations read; Stop gives
// up the reading and nothing of the file is taken. The window closes when
// the load has ended, taken or refused: a refusal is told afterwards by
// whoever asked for the load, with the document's reason.
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>

#include "core/DataModels/LoadProgress.h"
#include "core/LongProgress/LongProgress.h"

class TSurveyData;

class TLoadSurveyFileForm : public TLongProgress, public ILoadProgress {
public:
    static constexpr const char* Title = "Load Survey File";
    static constexpr const char* StopText = "Stop Loading";
    static constexpr const char* LoadedText = "Survey file loaded.";
    static constexpr const char* NotLoadedText = "Survey file not loaded.";

    TLoadSurveyFileForm(TSurveyData& survey, std::string path, TLogFile& softwareLog);

    // True whatever the load's outcome, so the window closes (see above).
    bool Run() override;
    void Stop() override;

    // After the run: the document took the file.
    bool Loaded() const { return LoadedFile; }
    // After the run: what escaped the load, thrown again here.
    void RethrowFailure();

    // ILoadProgress, from the worker (StopAsked from any thread).
    void Step(const std::string& text, std::int32_t count) override;
    bool StopAsked() const override { return StopFlag; }

    // The worker's.
    TSurveyData& SurveyData() { return Survey; }
    const std::string& Path() const { return FilePath; }
    void SetLoaded(bool loaded) { LoadedFile = loaded; }
    void SetFailure(std::exception_ptr failure);

private:
    TSurveyData& Survey;
    const std::string FilePath;
    std::atomic<bool> StopFlag{false};
    std::atomic<bool> LoadedFile{false};
    std::mutex FailureMutex;
    std::exception_ptr Failure;
    // The worker's: the counter line shown last.
    std::string CounterText;
};
