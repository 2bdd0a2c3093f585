#include "core/DataModels/SurveyWriteQuestions.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/DataModels/TimeDepthLog.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SurveyFileOwnership.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SeenFiles.h"

namespace {

// The surveys of the sources, each once, in their order.
std::vector<std::string> OtherSurveys(const std::vector<TSurveyFileOwnership::TOther>& others)
{
    std::vector<std::string> surveys;
    for (const TSurveyFileOwnership::TOther& other : others)
        if (std::find(surveys.begin(), surveys.end(), other.source.survey) == surveys.end())
            surveys.push_back(other.source.survey);
    return surveys;
}

}  // namespace

std::string TSurveyWriteQuestions::UnsavedPartsText(const std::vector<std::string>& parts)
{
    std::vector<std::string> named;
    for (const std::string& part : parts) named.push_back("the " + part);
    return TSurveyFileOwnership::ListedInProse(named);
}

std::string TSurveyWriteQuestions::DeclinedWrite(const std::string& path, bool heldSurvey) const
{
    const TSurveyFileOwnership::TVerdict verdict = data_.JudgeWrite(
        heldSurvey ? TSurveyData::EWrite::SaveBeforeNextSurvey : TSurveyData::EWrite::OperatorSave, path);
    if (verdict.question.empty() ||
        TUserResponse().Ask(TSurveyData::MessageCaption, verdict.question,
                            qvp::mb::YesNo | qvp::mb::IconWarning | qvp::mb::DefaultButton2) == qvp::answer::Yes)
        return {};
    return verdict.question;
}

std::int32_t TSurveyWriteQuestions::AskClose(const std::vector<std::string>& unsaved, const std::string& question,
                                             const std::string& inNoFile)
{
    const std::string parts = UnsavedPartsText(unsaved);
    const std::string text =
        (inNoFile.empty() ? "The survey data has changes that are not saved in a survey file: " + parts
                          : "The survey data may be in no survey file: " + inNoFile + ". Held only here: " + parts) +
        ".\n\n" + question;
    return TUserResponse().Ask("Are you sure?", text, qvp::mb::YesNoCancel | qvp::mb::IconWarning);
}

bool TSurveyWriteQuestions::MayReprocess(const std::string& path) const
{
    const std::vector<std::string> unsaved = data_.UnsavedParts();
    // Saved is no comfort once another program rewrote the file the data was
    // saved into: what the data holds may then be in no file at all.
    const bool changedElsewhere = data_.HasData() && qvp::TSeenFiles::Compare(path) == qvp::TSeenFiles::ESeen::Changed;
    // Nor when the files it came from changed or went, another file reprocessed.
    const std::vector<std::string> gone =
        unsaved.empty() && !changedElsewhere ? data_.FileOwnership().InNoFileAsSeen() : std::vector<std::string>{};
    if (unsaved.empty() && !changedElsewhere && gone.empty()) return true;
    const std::string why =
        !unsaved.empty()   ? UnsavedPartsText(unsaved) + " hold changes that are not saved in a survey file."
        : changedElsewhere ? "another program changed the file since this program loaded or saved it, so what the "
                             "survey data holds may be in no file."
                           : TSurveyFileOwnership::ListedInProse(gone) + (gone.size() == 1 ? " was" : " were") +
                                 " changed or removed since this program loaded or saved the survey data, so what it "
                                 "holds may be in no file.";
    const std::int32_t answer = TUserResponse().Ask(
        TSurveyData::MessageCaption,
        "Reprocessing " + path + " replaces the survey data held now, and " + why +
            (unsaved.empty() ? "\n\nClick 'Yes' to replace the survey data or 'No' to keep it."
                             : "\n\nClick 'Yes' to replace the survey data and lose these changes or 'No' to keep it."),
        qvp::mb::YesNo | qvp::mb::IconWarning | qvp::mb::DefaultButton2);
    return answer == qvp::answer::Yes;
}

TSurveyWriteQuestions::TStartCheck TSurveyWriteQuestions::MayStart(
    bool download, const std::function<bool(const std::string& proposed)>& saveHeld) const
{
    TStartCheck check = MayKeepOrClearOtherSurveys(download, saveHeld);
    if (check.mayStart) check.mayStart = MayReplaceSurveysFile(check.notReplaced);
    return check;
}

bool TSurveyWriteQuestions::MayReplaceSurveysFile(std::string& declined) const
{
    // The survey's saves replace its file unasked only while the survey data
    // holds all of it or the operator agreed: a survey started again after
    // Clear All, a reprocess or a load of an older copy would otherwise lose
    // what only the file holds, at its first station.
    if (options_.GetSurveyName().empty()) return true;
    const std::string path = options_.SurveyFilePath();
    const std::optional<qvp::TSeenFiles::TIdentity> there = qvp::TSeenFiles::IdentityAt(path);
    if (!data_.JudgeWrite(TSurveyData::EWrite::SurveySave, path).replacesUnheld) return true;
    const std::string what = TSurveyFileOwnership::NotAllHeldText(path);
    if (TUserResponse().Ask(NewSurveyCaption, what + "\n\nDo you want to replace it?",
                            qvp::mb::YesNo | qvp::mb::IconWarning | qvp::mb::DefaultButton2) != qvp::answer::Yes) {
        declined = what;
        return false;
    }
    data_.FileOwnership().AgreedToReplace(path, there);
    return true;
}

TSurveyWriteQuestions::TStartCheck TSurveyWriteQuestions::MayKeepOrClearOtherSurveys(
    bool download, const std::function<bool(const std::string& proposed)>& saveHeld) const
{
    TStartCheck check;
    const std::string name = options_.GetSurveyName();
    const std::string path = name.empty() ? std::string() : options_.SurveyFilePath();
    TSurveyFileOwnership::TVerdict verdict = data_.JudgeWrite(TSurveyData::EWrite::SurveySave, path);
    // What did not come from the survey's file nor was measured into it:
    // another survey's stations, another file's, an import.
    if (verdict.others.empty()) return check;
    const std::string before = download ? "the download" : "the new survey starts";
    std::string inNoFile;
    if (const std::vector<std::string> unsaved = data_.UnsavedParts(inNoFile); !unsaved.empty()) {
        const std::string what = inNoFile.empty() ? " has changes that are not saved in a survey file: "
                                                  : " may be in no survey file: " + inNoFile + ". Held only here: ";
        // The save writes the last survey held, under its name: the offer says
        // so, and the dialog offers that name, whatever file the operator picks.
        const std::string writtenAs = data_.HeldSurveyWrittenAs();
        const std::int32_t answer = TUserResponse().Ask(
            NewSurveyCaption,
            "The survey data of " + TSurveyFileOwnership::SurveysText(verdict.surveys) + what +
                UnsavedPartsText(unsaved) + ".\n\nSave them as " +
                (writtenAs.empty() ? std::string("a survey without a name") : "the survey \"" + writtenAs + "\"") +
                " before " + before + "?",
            qvp::mb::YesNoCancel | qvp::mb::IconWarning);
        // The save asks what Data > Save asks (every other source named, No the default).
        if (answer == qvp::answer::Cancel || (answer == qvp::answer::Yes && !saveHeld(writtenAs))) {
            check.mayStart = false;
            return check;
        }
        // What the save left to clear: saved into the survey's own file, nothing.
        if (answer == qvp::answer::Yes) {
            verdict = data_.JudgeWrite(TSurveyData::EWrite::SurveySave, path);
            if (verdict.others.empty()) return check;
        }
    }
    // A clear removes only what did not come from the survey's file: the
    // download's time/depth entries and its survey's stations stay, and so
    // do the settings: the question names only what a clear would remove,
    // and its Yes carries only that; what stays is asked about after it.
    const std::vector<TSurveyFileOwnership::TOther> removable =
        TSurveyFileOwnership::Removable(verdict.others, download ? name : std::string());
    if (!removable.empty()) {
        const std::string other = TSurveyFileOwnership::OthersText(removable);
        // The download's question keeps them only on Yes, No the default: a
        // Return carries no other survey into the survey's file.
        const std::string question = download
                                         ? "The survey data holds, beside what \"" + name +
                                               "\" holds, the stations of " + other + ".\n\nKeep them in \"" + name +
                                               "\"'s file with the downloaded stations? 'No' removes "
                                               "them before the download; what \"" +
                                               name + "\" holds stays, its time/depth entries too."
                                         : "The survey data holds the stations of " +
                                               TSurveyFileOwnership::SurveysText(OtherSurveys(removable)) +
                                               ".\n\nThey came from " + other + ". Clear them before \"" + name +
                                               "\" starts? 'No' keeps those stations in the new survey and "
                                               "its file.";
        // Not saved since: either answer may lose what only this program holds, so a Return does neither.
        data_.UnsavedParts(inNoFile);
        const std::int32_t answer = TUserResponse().Ask(
            NewSurveyCaption,
            inNoFile.empty()
                ? question
                : question + "\n\nThey may be in no survey file: " + inNoFile + ". 'Cancel' keeps them as they are.",
            qvp::mb::YesNoCancel |
                (!inNoFile.empty() ? qvp::mb::IconWarning | qvp::mb::DefaultButton3
                                   : qvp::mb::IconQuestion | (download ? qvp::mb::DefaultButton2 : 0)));
        if (answer == qvp::answer::Cancel) {
            check.mayStart = false;
            return check;
        }
        if (answer == (download ? qvp::answer::Yes : qvp::answer::No)) {
            data_.FileOwnership().AgreedToCarry(path, removable);
            check.kept = other;
        } else {
            check.removed = data_.RemoveWhatIsNotOf(path, download);
            check.cleared = true;
        }
    }
    // What the download keeps that came from elsewhere, kept or cleared
    // beside it: its settings, its own entries.
    if (download) AskToSaveWhatItKeeps(name, path, check);
    return check;
}

void TSurveyWriteQuestions::AskToSaveWhatItKeeps(const std::string& name, const std::string& path,
                                                 TStartCheck& check) const
{
    using EPart = TSurveyFileOwnership::EPart;
    // Settings read elsewhere would compute the downloaded stations and go
    // into the survey's file with them; its own entries read from another
    // file make its save refused. Each is named, with how many, before a Yes
    // agrees to carry exactly those.
    std::vector<TSurveyFileOwnership::TOther> settings, entries;
    std::size_t fromElsewhere = 0;
    for (const TSurveyFileOwnership::TOther& other : data_.JudgeWrite(TSurveyData::EWrite::SurveySave, path).others)
        for (EPart part : other.parts) {
            const auto counted = other.counts.find(part);
            const std::size_t count = counted == other.counts.end() ? 0 : counted->second;
            if (part == EPart::Settings) settings.push_back({other.source, {part}, {{part, 1}}});
            if (part != EPart::TimeDepthEntry) continue;
            entries.push_back({other.source, {part}, {{part, count}}});
            fromElsewhere += count;
        }
    if (settings.empty() && entries.empty()) return;
    std::string entriesFrom;
    if (!entries.empty()) {
        // Out of the survey's own: another survey's kept beside them are not its.
        std::vector<std::int32_t> times;
        data_.GetTimeDepthLog()->GetTimestamps(times);
        const std::size_t held = std::max<std::size_t>(
            fromElsewhere, static_cast<std::size_t>(std::count_if(times.begin(), times.end(), [&](std::int32_t time) {
                return data_.FileOwnership().IsOfSurvey(EPart::TimeDepthEntry, std::to_string(time), path, name);
            })));
        const std::string of = " of \"" + name + "\" came from ";
        entriesFrom = fromElsewhere < held ? std::to_string(fromElsewhere) + " of the " + std::to_string(held) +
                                                 " time/depth entries" + of
                      : held == 1 ? "The time/depth entry" + of
                                  : "All " + std::to_string(held) + " time/depth entries" + of;
        if (entries.size() == 1) {
            entriesFrom += TSurveyFileOwnership::OthersText(entries);
        } else {
            std::vector<std::string> each;
            for (const TSurveyFileOwnership::TOther& from : entries)
                each.push_back(std::to_string(from.counts.at(EPart::TimeDepthEntry)) + " from " +
                               TSurveyFileOwnership::OthersText({from}));
            entriesFrom += "other files: " + TSurveyFileOwnership::ListedInProse(each);
        }
    }
    const std::string settingsFrom = settings.empty() ? std::string()
                                                      : "The settings of the survey data came from " +
                                                            TSurveyFileOwnership::OthersText(settings) + ".";
    const std::string question =
        settings.empty()
            ? entriesFrom + ".\n\nSave them into " + path +
                  " with the downloaded stations? 'No' downloads without saving the survey data into that file."
        : entries.empty()
            ? settingsFrom + "\n\nCompute the downloaded stations of \"" + name + "\" with them and save them into " +
                  path + "? 'No' downloads nothing."
            : settingsFrom + " " + entriesFrom + ".\n\nCompute the downloaded stations of \"" + name +
                  "\" with those settings and save them into " + path + " with those entries? 'No' downloads nothing.";
    std::vector<TSurveyFileOwnership::TOther> named = settings;
    named.insert(named.end(), entries.begin(), entries.end());
    const std::string namedText = TSurveyFileOwnership::OthersText(named);
    if (TUserResponse().Ask(NewSurveyCaption, question,
                            qvp::mb::YesNo | qvp::mb::IconQuestion | qvp::mb::DefaultButton2) == qvp::answer::Yes) {
        data_.FileOwnership().AgreedToCarry(path, named);
        check.kept = check.kept.empty() ? namedText : check.kept + "; " + namedText;
    } else if (!settings.empty()) {
        // The readings would be computed with settings the operator did not take.
        check.mayStart = false;
    } else {
        check.notSaved = namedText;
    }
}
