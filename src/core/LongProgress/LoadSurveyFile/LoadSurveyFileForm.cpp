/*
 * Runs the load through RunWorker and turns the document's step calls into window lines or counter
 * updates; an exception is stored by the worker and thrown again for the caller.
 */
#include "core/LongProgress/LoadSurveyFile/LoadSurveyFileForm.h"

#include <memory>
#include <utility>

#include "core/LongProgress/LoadSurveyFile/LoadSurveyFileThread.h"

TLoadSurveyFileForm::TLoadSurveyFileForm(TSurveyData& survey, std::string path, TLogFile& softwareLog)
    : TLongProgress(softwareLog), Survey(survey), FilePath(std::move(path))
{
    SetCaption(Title);
    SetStopCaption(StopText);
}

bool TLoadSurveyFileForm::Run()
{
    // Reset before the worker starts, or the Stop of an earlier run would end this load too.
    StopFlag = false;
    LoadedFile = false;
    CounterText.clear();
    RunWorker([this] { return std::make_unique<TLoadSurveyFileThread>(*this); }, [this] { return Loaded(); },
              LoadedText, NotLoadedText);
    return true;
}

void TLoadSurveyFileForm::Stop() { StopFlag = true; }

void TLoadSurveyFileForm::Step(const std::string& text, std::int32_t count)
{
    // A negative count marks a step without a number.
    if (count < 0) {
        CounterText.clear();
        AddProgress(text);
    } else if (text == CounterText) {
        // The same text again changes only the number, so 200 stations make one line.
        SetCounterValue(count);
    } else {
        CounterText = text;
        SetCounterLine(text, count);
    }
}

void TLoadSurveyFileForm::SetFailure(std::exception_ptr failure)
{
    const std::lock_guard<std::mutex> lock(FailureMutex);
    Failure = std::move(failure);
}

void TLoadSurveyFileForm::RethrowFailure()
{
    std::exception_ptr failure;
    {
        const std::lock_guard<std::mutex> lock(FailureMutex);
        failure = Failure;
    }
    if (failure) std::rethrow_exception(failure);
}
