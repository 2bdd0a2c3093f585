#include "core/Settings/SurveyFileOwnership.h"

#include <utility>

void TSurveyFileOwnership::TookWholeFile(const std::string& path)
{
    const std::optional<TIdentity> file = qvp::TSeenFiles::IdentityAt(path);
    TMXLock lock(mutex_);
    if (file) wholeFiles_[path] = *file;
    else wholeFiles_.erase(path);
}

void TSurveyFileOwnership::SurveySaved(const std::string& path)
{
    TookWholeFile(path);
    TMXLock lock(mutex_);
    surveySaved_ = path;
}

void TSurveyFileOwnership::DroppedFiles()
{
    TMXLock lock(mutex_);
    wholeFiles_.clear();
}

void TSurveyFileOwnership::AgreedToReplace(const std::string& path, const std::optional<TIdentity>& there)
{
    TMXLock lock(mutex_);
    agreed_[path] = there;
}

bool TSurveyFileOwnership::HoldsAllOf(const std::string& path) const
{
    const std::optional<TIdentity> file = qvp::TSeenFiles::IdentityAt(path);
    if (!file) return false;
    TMXLock lock(mutex_);
    // By the file, under whichever of its paths it was taken.
    for (const auto& [taken, identity] : wholeFiles_)
        if (identity == *file) return true;
    return false;
}

std::string TSurveyFileOwnership::SurveySavedTo() const
{
    TMXLock lock(mutex_);
    return surveySaved_;
}

bool TSurveyFileOwnership::Agreed(const std::string& path, const std::optional<TIdentity>& now) const
{
    TMXLock lock(mutex_);
    const auto found = agreed_.find(path);
    return found != agreed_.end() && found->second == now;
}

TSurveyFileOwnership::TVerdict TSurveyFileOwnership::Judge(EWrite write, const TTarget& target) const
{
    TVerdict verdict;
    verdict.surveys = target.surveys;
    const std::optional<TIdentity> now = qvp::TSeenFiles::IdentityAt(target.path);
    verdict.fileThere = now && now->size > 0;
    verdict.holdsAllOfFile = !verdict.fileThere || HoldsAllOf(target.path);
    verdict.holdsOtherSurveys = target.holdsStations && IsAnother(target.surveys, target.surveyWritten);
    // A file this program last saw otherwise is asked about by the write
    // itself, under the file's lock, saying what changed.
    const bool notAllHeld =
        !verdict.holdsAllOfFile && qvp::TSeenFiles::Compare(target.path) == qvp::TSeenFiles::ESeen::AsSeen;
    const std::string notAllHeldText = NotAllHeldText(target.path);
    const std::string& path = target.path;
    switch (write) {
    case EWrite::SurveySave:
        // A file another program changed since is left by the write itself,
        // under the file's lock.
        if (verdict.holdsAllOfFile || Agreed(path, now) ||
            qvp::TSeenFiles::Compare(path) != qvp::TSeenFiles::ESeen::AsSeen)
            break;
        verdict.mustAsk = path + " holds stations the survey data does not. The survey was not saved into "
                                 "it, so that they are not lost.\n\nChoose Data > Save Survey Data to replace "
                                 "it with this survey, or save the survey under another name.";
        break;
    case EWrite::OperatorSave:
        // Every survey the file would carry is named before it is written.
        if (target.holdsStations && target.surveys.size() > 1) {
            verdict.mustAsk = "The survey data holds the stations of " + SurveysText(target.surveys) +
                              ": all of them would be saved into " + path + " as the survey \"" +
                              target.surveyWritten + "\".";
            if (notAllHeld) verdict.mustAsk += " " + notAllHeldText;
            verdict.mustAsk += "\n\nDo you want to save them all there?";
        } else if (notAllHeld) {
            verdict.mustAsk = notAllHeldText + "\n\nDo you want to replace it?";
        }
        break;
    case EWrite::SaveBeforeNextSurvey:
        // Its question named the surveys already.
        if (notAllHeld) verdict.mustAsk = notAllHeldText + "\n\nDo you want to replace it?";
        break;
    case EWrite::CloseUnasked:
        if (target.surveyWritten.empty() || !target.lockedForSurvey)
            verdict.mustAsk = "no survey of this program runs into a file of its own";
        else if (SurveySavedTo() != path)
            verdict.mustAsk = path + " is not the file this program's survey saved the survey data into";
        else if (!verdict.fileThere)
            verdict.mustAsk = path + " is not there any more";
        else if (!verdict.holdsAllOfFile)
            verdict.mustAsk = "the survey data does not hold all of " + path;
        else if (verdict.holdsOtherSurveys)
            // The name may be only the next survey's, set in the settings.
            verdict.mustAsk = "the stations the survey data last took are of " +
                              SurveysText(target.surveys.empty() ? target.surveys
                                                                 : std::vector<std::string>{target.surveys.back()}) +
                              ", not of \"" + target.surveyWritten + "\", whose file " + path + " is";
        break;
    }
    return verdict;
}

std::string TSurveyFileOwnership::NotAllHeldText(const std::string& path)
{
    return path + " already exists, and the survey data does not hold all of it.";
}

std::string TSurveyFileOwnership::ChangedElsewhereText(const std::string& path)
{
    return path +
           " was changed by another program since this program last saved it. The survey was not saved into "
           "it, so that what the other program wrote is not lost.\n\nChoose Data > Save Survey Data to replace "
           "it with this survey, or save the survey under another name.";
}

bool TSurveyFileOwnership::IsAnother(const std::vector<std::string>& surveys, const std::string& name)
{
    return surveys.empty() ? !name.empty() : surveys.back() != name;
}

std::string TSurveyFileOwnership::SurveysText(const std::vector<std::string>& surveys)
{
    // Every survey whose stations would be cleared, kept or written, not only the last.
    std::vector<std::string> names;
    bool unnamed = surveys.empty();
    for (const std::string& survey : surveys) {
        if (survey.empty()) unnamed = true;
        else names.push_back("\"" + survey + "\"");
    }
    if (unnamed) names.push_back(names.empty() ? "another survey" : "another without a name");
    return ListedInProse(names);
}

std::string TSurveyFileOwnership::ListedInProse(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}
