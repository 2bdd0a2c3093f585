/*
 * Loads the file on its own thread and hands the window either the result or the exception, so
 * nothing escapes Execute.
 */
#include "core/LongProgress/LoadSurveyFile/LoadSurveyFileThread.h"

#include <exception>

#include "core/DataModels/SurveyData.h"
#include "core/LongProgress/LoadSurveyFile/LoadSurveyFileForm.h"

TLoadSurveyFileThread::TLoadSurveyFileThread(TLoadSurveyFileForm& window) : Window(window) { Start(); }

TLoadSurveyFileThread::~TLoadSurveyFileThread()
{
    Terminate();
    WaitFor();
}

void TLoadSurveyFileThread::Execute()
{
    qvp::SetCurrentThreadName("LoadSurveyFile");
    try {
        Window.SetLoaded(Window.SurveyData().LoadFromFile(Window.Path(), &Window));
    } catch (...) {
        // Told by whoever asked for the load, once the window has closed.
        Window.SetFailure(std::current_exception());
    }
    // Reached after a failed load too, since the catch above takes every exception.
    Window.WorkerEnding();
}
