#pragma once
// The worker of a survey file's load (TLoadSurveyFileForm): the document
// reads the file, telling the window its steps.
#include "platform/Thread.h"

class TLoadSurveyFileForm;

class TLoadSurveyFileThread : public qvp::TThread {
public:
    // Starts at once.
    explicit TLoadSurveyFileThread(TLoadSurveyFileForm& window);
    ~TLoadSurveyFileThread() override;

protected:
    void Execute() override;

private:
    TLoadSurveyFileForm& Window;
};
