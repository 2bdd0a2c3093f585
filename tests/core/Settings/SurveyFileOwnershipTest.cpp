#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Settings/SurveyFileOwnership.h"
#include "platform/SeenFiles.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using EWrite = TSurveyFileOwnership::EWrite;

// How the survey data and the file at the path came to stand.
enum class EFile { None, Taken, TakenThenChanged, TakenThenDropped, AgreedAtStart, SeenOnly };

void Arrange(TSurveyFileOwnership& ownership, const fs::path& file, EFile how, bool surveySaved)
{
    const std::string path = file.string();
    if (how == EFile::None) return;
    if (how == EFile::AgreedAtStart) ownership.AgreedToReplace(path, qvp::TSeenFiles::IdentityAt(path));
    WriteFileBytes(file, "{\"Raw Stations\":[1,2]}");
    qvp::TSeenFiles::NoteNow(path);
    if (how == EFile::SeenOnly) return;
    if (how == EFile::AgreedAtStart) {
        ownership.AgreedToReplace(path, qvp::TSeenFiles::IdentityAt(path));
        return;
    }
    if (surveySaved) ownership.SurveySaved(path);
    else ownership.TookWholeFile(path);
    if (how == EFile::TakenThenChanged) WriteFileBytes(file, "{\"Raw Stations\":[1]}");
    if (how == EFile::TakenThenDropped) ownership.DroppedFiles();
}

}  // namespace

// Each write of survey data, after each way the file and the data stand:
// whether it may go unasked, and the words of the question or the reason.
TEST(SurveyFileOwnership, EachWriteGoesUnaskedOnlyIntoAFileTheDataHoldsAllOf)
{
    struct TCase {
        const char* name;
        EWrite write;
        EFile file;
        std::vector<std::string> surveys;
        bool surveySaved = false;
        bool locked = true;
        // "" for unasked, else a part of what is said.
        const char* said = "";
    };
    const std::vector<std::string> own = {"Run"};
    const std::vector<std::string> two = {"Well A", "Run"};
    const TCase cases[] = {
        {"a station's save, no file yet", EWrite::SurveySave, EFile::None, own},
        {"a station's save into its own file", EWrite::SurveySave, EFile::Taken, own, true},
        {"a station's save after Clear All", EWrite::SurveySave, EFile::TakenThenDropped, own, true, true,
         "holds stations the survey data does not"},
        {"a station's save into the file the start agreed to", EWrite::SurveySave, EFile::AgreedAtStart, own},
        // Left to the write's own check under the file's lock, which says what changed.
        {"a station's save into a file another program changed", EWrite::SurveySave, EFile::TakenThenChanged, own},
        {"Data > Save into the file loaded", EWrite::OperatorSave, EFile::Taken, own},
        {"Data > Save into a file seen but no longer held", EWrite::OperatorSave, EFile::TakenThenDropped, own,
         false, true, "already exists, and the survey data does not hold all of it.\n\nDo you want to replace it?"},
        {"Data > Save of two surveys into one's file", EWrite::OperatorSave, EFile::Taken, two, false, true,
         "holds the stations of \"Well A\" and \"Run\": all of them would be saved into"},
        {"Data > Save of two surveys into a new file", EWrite::OperatorSave, EFile::None, two, false, true,
         "Do you want to save them all there?"},
        {"the save before the next survey, whose question named them", EWrite::SaveBeforeNextSurvey, EFile::None,
         two},
        {"the save before the next survey into a file seen, not held", EWrite::SaveBeforeNextSurvey,
         EFile::SeenOnly, two, false, true, "does not hold all of it"},
        {"a signal's close into the survey's own file", EWrite::CloseUnasked, EFile::Taken, own, true},
        {"a signal's close into a file only loaded", EWrite::CloseUnasked, EFile::Taken, own, false, true,
         "is not the file this program's survey saved the survey data into"},
        {"a signal's close after Clear All and a load of a copy", EWrite::CloseUnasked, EFile::TakenThenDropped,
         own, true, true, "the survey data does not hold all of"},
        {"a signal's close after another program wrote it", EWrite::CloseUnasked, EFile::TakenThenChanged, own,
         true, true, "the survey data does not hold all of"},
        {"a signal's close with another survey's stations last", EWrite::CloseUnasked, EFile::Taken,
         {"Run", "Well A"}, true, true, "last took are of \"Well A\", not of \"Run\""},
        {"a signal's close with the file not locked", EWrite::CloseUnasked, EFile::Taken, own, true, false,
         "no survey of this program runs into a file of its own"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        const fs::path file = dir / "Run.qvd";
        TSurveyFileOwnership ownership;
        Arrange(ownership, file, c.file, c.surveySaved);
        TSurveyFileOwnership::TTarget target;
        target.path = file.string();
        target.surveyWritten = "Run";
        target.surveys = c.surveys;
        target.holdsStations = true;
        target.lockedForSurvey = c.locked;
        const TSurveyFileOwnership::TVerdict verdict = ownership.Judge(c.write, target);
        if (std::string(c.said).empty()) EXPECT_EQ(verdict.mustAsk, "");
        else EXPECT_NE(verdict.mustAsk.find(c.said), std::string::npos) << verdict.mustAsk;
        EXPECT_EQ(verdict.surveys, c.surveys);
    }
}

// Whose stations: the last survey taken decides whether the data is another's.
TEST(SurveyFileOwnership, TheDataIsAnotherSurveysWhenItsLastStationsWereTakenUnderAnotherName)
{
    TSurveyFileOwnership ownership;
    TSurveyFileOwnership::TTarget target;
    target.surveyWritten = "Run";
    target.holdsStations = true;
    for (const auto& [surveys, another] : std::vector<std::pair<std::vector<std::string>, bool>>{
             {{"Run"}, false}, {{"Well A", "Run"}, false}, {{"Run", "Well A"}, true}, {{""}, true}, {{}, true}}) {
        target.surveys = surveys;
        EXPECT_EQ(ownership.Judge(EWrite::SurveySave, target).holdsOtherSurveys, another)
            << ::testing::PrintToString(surveys);
    }
    target.holdsStations = false;
    target.surveys = {"Well A"};
    EXPECT_FALSE(ownership.Judge(EWrite::SurveySave, target).holdsOtherSurveys);
    EXPECT_EQ(TSurveyFileOwnership::SurveysText({"Well A", "", "ct1"}), "\"Well A\", \"ct1\" and another without a name");
    EXPECT_EQ(TSurveyFileOwnership::SurveysText({}), "another survey");
}
