#pragma once
// The questions asked before each write of survey data, and what each answer
// does: the unit's question before Data > Save, the close's Yes and the save
// before the next survey; the close's own; the reprocess's; and the survey
// start's and the download's (save, keep or clear what is not the survey's,
// replace the survey's file). The main presenter asks them, and so does the
// survey-writes model test: both decide as the program decides.
//
// Asked through TUserResponse on the caller's thread; the caller logs, says
// and refreshes what the outcome tells it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DataModels/SurveyData.h"

class TOptionSettings;

class TSurveyWriteQuestions {
public:
    static constexpr const char* NewSurveyCaption = "New Survey";

    TSurveyWriteQuestions(TSurveyData& data, const TOptionSettings& options) : data_(data), options_(options) {}

    // "the raw stations and the survey logs".
    static std::string UnsavedPartsText(const std::vector<std::string>& parts);

    // Before Data > Save or the close's Yes (`heldSurvey` false) or the save
    // before the next survey (true) writes into `path`: the unit's question,
    // No the default. "" to write; else the question the operator declined.
    std::string DeclinedWrite(const std::string& path, bool heldSurvey) const;

    // The close's question when the data holds `unsaved` changes; `question`
    // ends it. Yes, No or Cancel.
    // `inNoFile`: why what is held may be in no file (another program replaced
    // or removed it), or empty.
    static std::int32_t AskClose(const std::vector<std::string>& unsaved, const std::string& question,
                                 const std::string& inNoFile = {});

    // Data > Reprocess of `path` replaces the data: asked when it holds
    // changes no file has, or what it holds may be in no file. Whether to go on.
    bool MayReprocess(const std::string& path) const;

    // What the start's check did.
    struct TStartCheck {
        bool mayStart = true;
        // What the operator kept in the survey's file ("" none).
        std::string kept;
        // What was removed ("" none), and whether for a download.
        std::string removed;
        bool cleared = false;
        // The text of a replace the operator declined.
        std::string notReplaced;
        // What the operator did not let the download save into the survey's
        // file ("" none): the download runs, its save is refused.
        std::string notSaved;
    };
    // A survey's start (`download` false) or a download: what the data holds
    // that is not of the survey's file is offered for saving (`saveHeld`,
    // given the name to offer, true when saved), then kept or cleared as the
    // operator answers; then the survey's file, if the data does not hold all
    // of it, is replaced only as agreed.
    TStartCheck MayStart(bool download, const std::function<bool(const std::string& proposed)>& saveHeld) const;

private:
    TStartCheck MayKeepOrClearOtherSurveys(bool download,
                                           const std::function<bool(const std::string& proposed)>& saveHeld) const;
    bool MayReplaceSurveysFile(std::string& declined) const;
    void AskToSaveWhatItKeeps(const std::string& name, const std::string& path, TStartCheck& check) const;

    TSurveyData& data_;
    const TOptionSettings& options_;
};
