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
using EPart = TSurveyFileOwnership::EPart;
using TSource = TSurveyFileOwnership::TSource;
using EKind = TSource::EKind;

// The survey "KT" measured into its own file, another survey's file, an
// older copy of KT's, a second file of the same survey, and an import.
struct TFiles {
    TTempDir dir;
    std::string own = dir / "KT.qvd";
    std::string other = dir / "Well 7.qvd";
    std::string copy = dir / "KT copy.qvd";
    std::string second = dir / "KT second.qvd";
    std::string imported = dir / "KT.zdrw";
    std::string renamed = dir / "KT2.qvd";
};

// What the program does to the record, step by step.
struct TRun {
    TSurveyFileOwnership ownership;
    TFiles& files;
    int written = 0;

    void Put(const std::string& path)
    {
        // Each write of a file has its own bytes and size.
        WriteFileBytes(path, std::string(static_cast<std::size_t>(10 + ++written), 'x'));
        qvp::TSeenFiles::NoteNow(path);
    }
    void Measure(const std::string& key, const std::string& path = {}, const std::string& survey = "KT")
    {
        const TSource source{EKind::Measured, path.empty() ? files.own : path, survey};
        ownership.TookNew(EPart::RawStation, key, source);
        ownership.Took(EPart::Settings, "", source);
    }
    void SurveySaves()
    {
        const std::uint64_t mark = ownership.Mark();
        Put(files.own);
        ownership.Wrote(files.own, mark, true);
        ownership.SurveySaved(files.own);
    }
    // A load: new stations, stations held already, entries, the settings.
    void Load(const std::string& path, const std::string& survey, const std::vector<std::string>& newKeys,
              const std::vector<std::string>& heldKeys = {}, bool shadowed = false)
    {
        Put(path);
        const TSource source{EKind::Read, path, survey};
        for (const std::string& key : newKeys) ownership.TookNew(EPart::RawStation, key, source);
        for (const std::string& key : heldKeys) ownership.Took(EPart::RawStation, key, source);
        ownership.SettingsFrom(source);
        if (shadowed) ownership.NotWhole(path);
        else ownership.TookWholeFile(path);
    }
};

}  // namespace

// Each write of survey data after each way the data can come to differ from
// the file: whether it goes unasked, and what the question or the reason names.
TEST(SurveyFileOwnership, EachWriteGoesUnaskedOnlyIntoAFileEverythingHeldCameFrom)
{
    struct TCase {
        const char* name;
        std::function<void(TRun&)> arrange;
        EWrite write;
        // The file written: the survey's own unless named.
        std::string TFiles::*target = &TFiles::own;
        // "" for unasked; else parts of what is asked or why the file is left.
        std::vector<std::string> said = {};
        bool locked = true;
    };
    const auto measured = [](TRun& r) {
        r.Measure("1");
        r.Measure("2");
        r.SurveySaves();
    };
    const auto otherLoaded = [&](TRun& r) {
        measured(r);
        r.Load(r.files.other, "Well 7", {"3"});
    };
    const auto ownReloaded = [&](TRun& r) {
        otherLoaded(r);
        r.Load(r.files.own, "KT", {}, {"1", "2"});
    };
    const auto copyReloaded = [&](TRun& r) {
        otherLoaded(r);
        r.Load(r.files.copy, "KT", {}, {"1"});
    };
    const auto secondFile = [](TRun& r) {
        r.Load(r.files.own, "KT", {"1"});
        // The second file's entry at the same time is shadowed by the first's.
        r.Load(r.files.second, "KT", {"2"}, {}, true);
    };
    const auto clearedThenCopy = [&](TRun& r) {
        measured(r);
        r.ownership.DroppedAll();
        r.Load(r.files.copy, "KT", {"1"});
    };
    const auto cleared = [&](TRun& r) {
        measured(r);
        r.ownership.DroppedAll();
    };
    const auto reprocessed = [&](TRun& r) {
        measured(r);
        r.ownership.DroppedAll();
        r.Put(r.files.imported);
        const TSource source{EKind::Imported, r.files.imported, "KT"};
        r.ownership.TookNew(EPart::RawStation, "1", source);
        r.ownership.SettingsFrom(source);
        r.ownership.TookWholeFile(r.files.imported);
    };
    const auto rewritten = [&](TRun& r) {
        measured(r);
        WriteFileBytes(r.files.own, "{\"Raw Stations\":[]}");
    };
    const auto keptAtStart = [&](TRun& r) {
        r.Load(r.files.other, "Well 7", {"1"});
        r.ownership.AgreedToCarry(r.files.own);
        r.Measure("2");
    };
    const auto keptAndSaved = [&](TRun& r) {
        keptAtStart(r);
        r.SurveySaves();
    };
    const auto measuredOnly = [](TRun& r) { r.Measure("1"); };
    const auto copyToGoOn = [](TRun& r) {
        r.Load(r.files.copy, "KT", {"1"});
        r.Measure("2");
    };
    const auto otherToGoOn = [](TRun& r) {
        r.Load(r.files.other, "Well 7", {"1"});
        r.Measure("2");
    };
    // Another file of the survey there, not read: Data > Save would replace it.
    const auto secondThere = [](TRun& r) {
        r.Load(r.files.own, "KT", {"1"});
        r.Put(r.files.second);
    };
    const auto otherThenSecondThere = [](TRun& r) {
        r.Load(r.files.other, "Well 7", {"1"});
        r.Put(r.files.second);
    };
    const std::string agreedText = "Do you want to save them all there?";
    const std::string wellRead = "\"Well 7\" (raw stations, settings; read from ";
    const TCase cases[] = {
        {"measured and saved: the station's save", measured, EWrite::SurveySave},
        {"measured and saved: the signal's close", measured, EWrite::CloseUnasked},
        {"measured and saved: Data > Save into its file", measured, EWrite::OperatorSave},
        {"measured, no file yet", measuredOnly, EWrite::SurveySave},
        {"a copy of the survey loaded to go on with it, no file of its own yet", copyToGoOn, EWrite::SurveySave},
        {"another survey's file loaded, no file of the survey's own yet",
         otherToGoOn,
         EWrite::SurveySave,
         &TFiles::own,
         {"\"Well 7\" (raw stations; read from "}},
        {"another survey's file merged: the station's save",
         otherLoaded,
         EWrite::SurveySave,
         &TFiles::own,
         {wellRead, "Well 7.qvd", "was not saved into it"}},
        {"another survey's file merged: the close",
         otherLoaded,
         EWrite::CloseUnasked,
         &TFiles::own,
         {"did not come from", wellRead}},
        {"another survey's file merged: Data > Save into the survey's file",
         otherLoaded,
         EWrite::OperatorSave,
         &TFiles::own,
         {wellRead, "did not come from", agreedText}},
        {"another survey's file merged: Data > Save into the other's file",
         otherLoaded,
         EWrite::OperatorSave,
         &TFiles::other,
         {"\"KT\" (raw stations; measured into ", "KT.qvd", agreedText}},
        {"another survey's file merged: the save before the next survey",
         otherLoaded,
         EWrite::SaveBeforeNextSurvey,
         &TFiles::other,
         {"\"KT\" (raw stations; measured into ", agreedText}},
        {"another's merged, then the own file reloaded: the close",
         ownReloaded,
         EWrite::CloseUnasked,
         &TFiles::own,
         {"\"Well 7\" (raw stations; read from "}},
        {"another's merged, then the own file reloaded: the station's save",
         ownReloaded,
         EWrite::SurveySave,
         &TFiles::own,
         {"\"Well 7\" (raw stations; read from "}},
        {"another's merged, then an older copy loaded: the close",
         copyReloaded,
         EWrite::CloseUnasked,
         &TFiles::own,
         {"\"Well 7\" (raw stations; read from ", "\"KT\" (settings; read from ", "KT copy.qvd"}},
        {"settings replaced by a second file: the station's save into the first",
         secondFile,
         EWrite::SurveySave,
         &TFiles::own,
         {"\"KT\" (raw stations, settings; read from ", "KT second.qvd"}},
        {"settings replaced by a second file: Data > Save into the first",
         secondFile,
         EWrite::OperatorSave,
         &TFiles::own,
         {"(raw stations, settings; read from ", "KT second.qvd", agreedText}},
        {"settings replaced by a second file: Data > Save into the second",
         secondFile,
         EWrite::OperatorSave,
         &TFiles::second,
         {"\"KT\" (raw stations; read from ", "KT.qvd", "already exists, and the survey data does not hold all",
          agreedText}},
        {"the survey's file loaded: Data > Save over a second file of the survey",
         secondThere,
         EWrite::OperatorSave,
         &TFiles::second,
         {"already exists, and the survey data does not hold all",
          "It would be replaced by \"KT\" (raw stations, "
          "settings; read from ",
          "KT.qvd", "Do you want to replace it?"}},
        {"another survey's file loaded: Data > Save over a file of the survey",
         otherThenSecondThere,
         EWrite::OperatorSave,
         &TFiles::second,
         {"already exists", "It would be replaced by " + wellRead, "Well 7.qvd"}},
        {"Clear All and an older copy: the station's save",
         clearedThenCopy,
         EWrite::SurveySave,
         &TFiles::own,
         {"\"KT\" (raw stations, settings; read from ", "KT copy.qvd"}},
        {"Clear All and an older copy: the close",
         clearedThenCopy,
         EWrite::CloseUnasked,
         &TFiles::own,
         {"the survey data does not hold all of"}},
        {"Clear All: the station's save",
         cleared,
         EWrite::SurveySave,
         &TFiles::own,
         {"holds stations the survey data does not"}},
        {"Clear All: Data > Save into the file",
         cleared,
         EWrite::OperatorSave,
         &TFiles::own,
         {"already exists, and the survey data does not hold all of it.\n\nDo you want to replace it?"}},
        {"reprocessed: the station's save",
         reprocessed,
         EWrite::SurveySave,
         &TFiles::own,
         {"\"KT\" (raw stations, settings; imported from ", "KT.zdrw"}},
        {"reprocessed: the close",
         reprocessed,
         EWrite::CloseUnasked,
         &TFiles::own,
         {"the survey data does not hold all of"}},
        {"reprocessed: Data > Save into a new file", reprocessed, EWrite::OperatorSave, &TFiles::renamed},
        {"renamed in the settings: the station's save into the new name's file",
         measured,
         EWrite::SurveySave,
         &TFiles::renamed,
         {"\"KT\" (raw stations, settings; measured into ", "KT.qvd"}},
        // Left to the write's own check under the file's lock, which says what changed.
        {"another program rewrote the file: the station's save", rewritten, EWrite::SurveySave},
        {"another program rewrote the file: the close",
         rewritten,
         EWrite::CloseUnasked,
         &TFiles::own,
         {"the survey data does not hold all of"}},
        {"another survey's kept at the start: the station's save", keptAtStart, EWrite::SurveySave},
        {"another survey's kept at the start: the close before a save",
         keptAtStart,
         EWrite::CloseUnasked,
         &TFiles::own,
         {"is not the file this program's survey saved"}},
        {"another survey's kept and saved: the close", keptAndSaved, EWrite::CloseUnasked},
        {"a close with the file not locked",
         measured,
         EWrite::CloseUnasked,
         &TFiles::own,
         {"no survey of this program runs into a file of its own"},
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFiles files;
        TRun run{{}, files};
        c.arrange(run);
        const std::string target = files.*c.target;
        const TSurveyFileOwnership::TVerdict verdict =
            run.ownership.Judge(c.write, {target, target == files.renamed ? "KT2" : "KT", c.locked});
        const bool asks = c.write == EWrite::OperatorSave || c.write == EWrite::SaveBeforeNextSurvey;
        const std::string& said = asks ? verdict.question : verdict.leftBecause;
        // One meaning per field: a question is never a reason, and the other way round.
        EXPECT_EQ(asks ? verdict.leftBecause : verdict.question, "");
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
        }
        for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << said;
    }
}

// What a clear for the survey removes: the parts none of whose sources is
// its file; the survey's own entries and stations stay, and a part kept at
// the start stays with them.
TEST(SurveyFileOwnership, AClearForTheSurveyRemovesOnlyWhatCameFromElsewhere)
{
    TFiles files;
    TRun run{{}, files};
    const TSource own{EKind::Measured, files.own, "M"};
    run.ownership.TookNew(EPart::TimeDepthEntry, "100", own);
    run.SurveySaves();
    // A check survey run meanwhile, into its own file, with M's entry in it.
    const TSource check{EKind::Measured, files.other, "Well C"};
    run.ownership.TookNew(EPart::RawStation, "1", check);
    run.ownership.TookNew(EPart::SurveyLog, "Well C", check);
    const std::uint64_t mark = run.ownership.Mark();
    run.Put(files.other);
    run.ownership.Wrote(files.other, mark, true);
    using TParts = std::vector<TSurveyFileOwnership::TPart>;
    EXPECT_EQ(run.ownership.NotOf(files.own), (TParts{{EPart::RawStation, "1"}, {EPart::SurveyLog, "Well C"}}));
    EXPECT_EQ(run.ownership.NotOf(files.other), TParts{});
    const TSurveyFileOwnership::TVerdict verdict = run.ownership.Judge(EWrite::SurveySave, {files.own, "M", true});
    ASSERT_EQ(verdict.others.size(), 1u);
    EXPECT_EQ(verdict.others[0].source, check);
    EXPECT_TRUE(verdict.holdsOtherSurveys);
    EXPECT_EQ(verdict.surveys, (std::vector<std::string>{"M", "Well C"}));

    // A part the operator deleted counts for nothing.
    run.ownership.SetPresentParts([] { return std::set<TSurveyFileOwnership::TPart>{{EPart::TimeDepthEntry, "100"}}; });
    EXPECT_EQ(run.ownership.NotOf(files.own), TParts{});
    EXPECT_EQ(run.ownership.Judge(EWrite::SurveySave, {files.own, "M", true}).leftBecause, "");
    EXPECT_TRUE(run.ownership.HoldsAllOf(files.own));
    run.ownership.SetPresentParts({});

    // Kept at the start: the survey's file may carry them.
    run.ownership.AgreedToCarry(files.own);
    EXPECT_EQ(run.ownership.NotOf(files.own), TParts{});
    EXPECT_EQ(run.ownership.Judge(EWrite::SurveySave, {files.own, "M", true}).leftBecause, "");
    // The operator's own save still names them.
    EXPECT_NE(run.ownership.Judge(EWrite::OperatorSave, {files.own, "M", true}).question.find("\"Well C\""),
              std::string::npos);
}

TEST(SurveyFileOwnership, TheWordsForSurveysAndSources)
{
    EXPECT_EQ(TSurveyFileOwnership::SurveysText({"Well A", "", "ct1"}),
              "\"Well A\", \"ct1\" and another without a name");
    EXPECT_EQ(TSurveyFileOwnership::SurveysText({}), "another survey");
    EXPECT_EQ(TSurveyFileOwnership::OthersText(
                  {{{EKind::Read, "/d/W.qvd", "W"}, {EPart::RawStation, EPart::Settings}, {}},
                   {{EKind::Measured, "", ""}, {EPart::TimeDepthEntry}, {}}}),
              "\"W\" (raw stations, settings; read from /d/W.qvd) and a survey without a name (time/depth "
              "entries; taken without a survey file)");
}

// The download's question named "1 of the 2 time/depth entries of "M" came
// from" the second file and was answered Yes; before the survey's file is
// written (the download failed, or found nothing to save), the memory grid's
// Load Log of that file again takes an entry another program added to it.
// The agreement covered the one entry its question counted; the new one was
// never named, so the survey's save still names it.
TEST(SurveyFileOwnership, AnAgreementToCarryCoversOnlyTheEntriesItsQuestionCounted)
{
    TFiles files;
    TRun run{{}, files};
    run.ownership.TookNew(EPart::TimeDepthEntry, "100", {EKind::Measured, files.own, "M"});
    run.SurveySaves();
    const TSource second{EKind::Read, files.second, "M"};
    run.Put(files.second);
    run.ownership.TookNew(EPart::TimeDepthEntry, "200", second);
    const TSurveyFileOwnership::TVerdict asked = run.ownership.Judge(EWrite::SurveySave, {files.own, "M", true});
    ASSERT_EQ(asked.others.size(), 1u);
    ASSERT_EQ(asked.others[0].counts.at(EPart::TimeDepthEntry), 1u);
    run.ownership.AgreedToCarry(files.own, asked.others);
    ASSERT_TRUE(run.ownership.Judge(EWrite::SurveySave, {files.own, "M", true}).others.empty());

    run.Put(files.second);
    run.ownership.TookNew(EPart::TimeDepthEntry, "300", second);
    const TSurveyFileOwnership::TVerdict after = run.ownership.Judge(EWrite::SurveySave, {files.own, "M", true});
    ASSERT_EQ(after.others.size(), 1u) << "an entry no question named goes into the survey's file unasked";
    EXPECT_EQ(after.others[0].source, second);
    EXPECT_EQ(after.others[0].counts.at(EPart::TimeDepthEntry), 1u);
}
