#include "gui/MainWindowForm/CloseQuestion.h"

#include <string>
#include <vector>

#include "core/DataModels/SurveyData.h"
#include "core/DataModels/SurveyWriteQuestions.h"
#include "core/Logging/LogFile.h"
#include "core/ViewFramework/UserResponse.h"
#include "gui/MainPresenter/MainPresenter.h"
#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "platform/MessageBoxCodes.h"

bool TCloseQuestion::MayClose(TMainPresenter& presenter, TLogFile& log, const char* plainQuestion,
                              const char* unsavedQuestion)
{
    std::string inNoFile;
    const std::vector<std::string> unsaved = presenter.GetSurveyData().UnsavedParts(inNoFile);
    if (unsaved.empty())
        return TUserResponse().Ask("Are you sure?", plainQuestion, qvp::mb::OkCancel | qvp::mb::IconQuestion) ==
               qvp::answer::Ok;
    // Stations deleted or added to a log, logs made or imported reach the
    // file only through a save: closing is the last chance to keep them.
    // So do those whose file another program replaced or removed since.
    const std::string parts = TMainPresenter::UnsavedPartsText(unsaved);
    const std::string why = inNoFile.empty() ? parts : parts + "; " + inNoFile;
    log.Info("Close With Unsaved Changes: " + why, PageWidgets::LogSource, __LINE__);
    switch (TSurveyWriteQuestions::AskClose(unsaved, unsavedQuestion, inNoFile)) {
    case qvp::answer::Yes:
        // Closed only once they are on disk; a cancelled or failed save keeps the program open.
        return presenter.SaveSurveyData();
    case qvp::answer::No: log.Warn("Closed Without Saving: " + why, PageWidgets::LogSource, __LINE__); return true;
    default:
        return false;
    }
}
