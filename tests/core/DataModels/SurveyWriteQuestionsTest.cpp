// The questions asked before a write of the survey data, as the main
// presenter and the survey-writes model ask them: here the reprocess's, by
// where what the data holds came from and what became of those files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/DataModels/SurveyWriteQuestions.h"
#include "core/DataModels/TimeDepthLog.h"
#include "platform/MessageBoxCodes.h"
#include "tests/core/DataModels/DataModelsFixture.h"
#include "tests/core/DataModels/DocumentFixture.h"

using namespace doctest;
namespace fs = std::filesystem;

namespace {

// Survey "Well 7"'s file at `path`, loaded into `d`.
void LoadAnotherSurveysFile(TOpenDocument& d, const fs::path& path)
{
    TOpenDocument w("Well 7");
    AddStations(w, 1, 2);
    EXPECT_TRUE(w.doc.SaveToFile(path));
    EXPECT_TRUE(d.doc.LoadFromFile(path));
}

TEST_F(Document, AReprocessAsksWhenWhatTheDataHoldsIsInNoFileAsThisProgramSawIt)
{
    struct TCase {
        const char* name;
        // Makes the data hold something (or not), then does to its files
        // what the case says; gives the file no longer as seen ("" none).
        std::function<std::string(TOpenDocument&, const fs::path& folder)> then;
    };
    const TCase cases[] =
        {
            {"read from a file as it is",
             [](TOpenDocument& d, const fs::path& folder) {
        LoadAnotherSurveysFile(d, folder / "read.qvd");
        return std::string();
             }},
            {"read from a file since removed",
             [](TOpenDocument& d, const fs::path& folder) {
        LoadAnotherSurveysFile(d, folder / "gone.qvd");
        fs::remove(folder / "gone.qvd");
        return (folder / "gone.qvd").string();
             }},
                {"measured into the survey's file, which another program replaced",
                 [](TOpenDocument& d, const fs::path&) {
        AddStations(d, 1, 2);
        EXPECT_TRUE(d.doc.SaveToSurveyFile());
        const std::string own = d.settings.GetOptionSettings().SurveyFilePath();
        std::ofstream(own + ".new") << "{\"Raw Stations\": []}";
        fs::rename(own + ".new", own);
        return own;
                 }},
        {"read from a file since removed, but saved into another",
         [](TOpenDocument& d, const fs::path& folder) {
        LoadAnotherSurveysFile(d, folder / "first.qvd");
        EXPECT_TRUE(d.doc.SaveToFile(folder / "second.qvd"));
        fs::remove(folder / "first.qvd");
        return std::string();
         }},
        {"nothing held, its file removed",
         [](TOpenDocument& d, const fs::path& folder) {
        LoadAnotherSurveysFile(d, folder / "cleared.qvd");
        d.doc.ClearAll();
        fs::remove(folder / "cleared.qvd");
        return std::string();
         }},
        };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOpenDocument d("KT");
        TScriptedUser user({qvp::answer::No});
        const fs::path folder = files.Path() / c.name;
        fs::create_directories(folder);
        const std::string gone = c.then(d, folder);
        TOpenDocument r("Well 9");
        AddStations(r, 20, 1);
        const std::string reprocessed = (folder / "reprocessed.qvd").string();
        ASSERT_TRUE(r.doc.SaveToFile(reprocessed));
        ASSERT_TRUE(d.doc.UnsavedParts().empty());

        const bool mayGoOn = TSurveyWriteQuestions(d.doc, d.settings.GetOptionSettings()).MayReprocess(reprocessed);
        if (gone.empty()) {
            EXPECT_TRUE(mayGoOn);
            EXPECT_TRUE(user.Shown().empty()) << user.Shown().front().Text;
            continue;
        }
        EXPECT_FALSE(mayGoOn) << "No, the default, keeps the data";
        ASSERT_EQ(user.Shown().size(), 1u);
        EXPECT_EQ(user.Shown()[0].Text,
                  "Reprocessing " + reprocessed + " replaces the survey data held now, and " + gone +
                      " was changed or removed since this program loaded or saved the survey data, so what it holds "
                      "may be in no file.\n\nClick 'Yes' to replace the survey data or 'No' to keep it.");
    }
}

}  // namespace

namespace {

// The download's start check of `d`, the offer to save first declined.
TSurveyWriteQuestions::TStartCheck DownloadsStartCheck(TOpenDocument& d)
{
    return TSurveyWriteQuestions(d.doc, d.settings.GetOptionSettings()).MayStart(true, [](const std::string&) {
        ADD_FAILURE() << "the offer was declined";
        return false;
    });
}

// Survey "KT" `d` saved with its entry; another file of KT (latitude 10) written at `elsewhere`, loaded,
// then Clear All: only the settings read from it stay.
void SettingsFromAnotherFileAfterClearAll(TOpenDocument& d, const qvsim::TSynthCalibration& cal,
                                          const std::string& elsewhere)
{
    d.holder.Activate(ItemOf(cal));
    ASSERT_TRUE(d.doc.AddTimeDepthEntry(1000, 10, 500.0));
    ASSERT_TRUE(d.doc.SaveToSurveyFile());
    TOpenDocument e("KT");
    e.settings.GetSurveySettings().SetLatitude(10 * Deg);
    AddStations(e, 1, 1);
    ASSERT_TRUE(e.doc.SaveToFile(elsewhere));
    ASSERT_TRUE(d.doc.LoadFromFile(elsewhere));
    d.doc.ClearAll();
}

// Memory survey `d` at latitude 52 with its entry at 500 m, saved into its file.
void SavedWithItsEntry(TOpenDocument& d, const qvsim::TSynthCalibration& cal)
{
    d.holder.Activate(ItemOf(cal));
    d.settings.GetSurveySettings().SetLatitude(52 * Deg);
    ASSERT_TRUE(d.doc.AddTimeDepthEntry(1000, 10, 500.0));
    ASSERT_TRUE(d.doc.SaveToSurveyFile());
}

// Another copy of survey M's file at `path`, with one entry at `depth`, loaded into `d`.
void LoadRigsCopy(TOpenDocument& d, const std::string& path, double depth)
{
    TOpenDocument rig("M");
    rig.settings.GetSurveySettings().SetLatitude(52 * Deg);
    ASSERT_TRUE(rig.doc.AddTimeDepthEntry(1000 + static_cast<std::int32_t>(depth), 10, depth));
    ASSERT_TRUE(rig.doc.SaveToFile(path));
    ASSERT_TRUE(d.doc.LoadFromFile(path));
}

// Every question `user` was shown, one after another.
std::string ShownTexts(const TScriptedUser& user)
{
    std::string told;
    for (const auto& asked : user.Shown()) told += asked.Text + "\n";
    return told;
}

// Settings read from another copy of the survey's file stay after Clear All:
// a download would compute the survey's readings with them and save them
// into its file, so it asks first, naming where they came from; No (the
// default) downloads nothing.
TEST_F(Document, ADownloadWithSettingsFromAnotherFileAsksFirst)
{
    TOpenDocument d("KT");
    TScriptedUser user({qvp::answer::No});
    const std::string elsewhere = (files.Path() / "KT elsewhere.qvd").string();
    SettingsFromAnotherFileAfterClearAll(d, calA, elsewhere);
    if (HasFatalFailure()) return;

    const TSurveyWriteQuestions::TStartCheck check =
        TSurveyWriteQuestions(d.doc, d.settings.GetOptionSettings()).MayStart(true, [](const std::string&) {
            ADD_FAILURE() << "nothing to save";
            return false;
        });
    EXPECT_FALSE(check.mayStart);
    ASSERT_EQ(user.Shown().size(), 1u);
    EXPECT_EQ(user.Shown()[0].Text, "The settings of the survey data came from \"KT\" (settings; read from " +
                                        elsewhere +
                                        ").\n\nCompute the downloaded stations of \"KT\" with them and "
                                        "save them into " +
                                        d.settings.GetOptionSettings().SurveyFilePath() + "? 'No' downloads nothing.");
    EXPECT_EQ(user.Shown()[0].Flags & qvp::mb::DefaultButton2, qvp::mb::DefaultButton2) << "No the default";
}

// The same question, answered No: the download does not run, and the
// question said so beforehand, as its form naming the entries too says
// ("'No' downloads nothing"); the operator is not left wondering why
// nothing was downloaded.
TEST_F(Document, ADownloadsQuestionOnSettingsFromAnotherFileSaysWhatItsNoDoes)
{
    TOpenDocument d("KT");
    TScriptedUser user({qvp::answer::No});
    const std::string elsewhere = (files.Path() / "KT elsewhere.qvd").string();
    SettingsFromAnotherFileAfterClearAll(d, calA, elsewhere);
    if (HasFatalFailure()) return;

    const TSurveyWriteQuestions::TStartCheck check = DownloadsStartCheck(d);
    ASSERT_FALSE(check.mayStart);
    ASSERT_EQ(user.Shown().size(), 1u);
    EXPECT_NE(user.Shown()[0].Text.find("'No' downloads nothing"), std::string::npos) << user.Shown()[0].Text;
}

// Memory survey "M" saved with its entry at 500 m; Data > Load of the rig's
// copy of M (an entry at 700 m the survey's file lacks); a memory measurement
// of M at 900 m. Download Data offers the save first (No); the entries are
// M's own, so none is removed, but the rig's would make the download's save
// into M.qvd refused: it asks, naming the rig's copy, whether to save them
// there with the download (No the default). Yes: the save writes them. No:
// the download may still run, and its save is refused for them.
TEST_F(Document, ADownloadAsksBeforeItsSaveIsRefusedForItsEntriesFromAnotherFile)
{
    for (const bool agreed : {true, false}) {
        SCOPED_TRACE(agreed ? "Yes" : "No");
        TOpenDocument d("M");
        TScriptedUser user({qvp::answer::No, agreed ? qvp::answer::Yes : qvp::answer::No});
        d.holder.Activate(ItemOf(calA));
        ASSERT_TRUE(d.doc.AddTimeDepthEntry(1000, 10, 500.0));
        ASSERT_TRUE(d.doc.SaveToSurveyFile());
        TOpenDocument rig("M");
        ASSERT_TRUE(rig.doc.AddTimeDepthEntry(1100, 10, 700.0));
        const std::string copy = (files.Path() / (agreed ? "M from the rig.qvd" : "M from the rig 2.qvd")).string();
        ASSERT_TRUE(rig.doc.SaveToFile(copy));
        ASSERT_TRUE(d.doc.LoadFromFile(copy));
        ASSERT_TRUE(d.doc.AddTimeDepthEntry(1200, 10, 900.0));

        const TSurveyWriteQuestions::TStartCheck check = DownloadsStartCheck(d);
        const std::string told = ShownTexts(user);
        ASSERT_TRUE(check.mayStart) << told;
        const std::string path = d.settings.GetOptionSettings().SurveyFilePath();
        ASSERT_EQ(user.Shown().size(), 2u) << told;
        const TScriptedDialogs::TAsked asked = user.Shown()[1];
        EXPECT_NE(asked.Text.find("\"M\""), std::string::npos) << asked.Text;
        EXPECT_NE(asked.Text.find(copy), std::string::npos) << asked.Text;
        EXPECT_NE(asked.Text.find(path), std::string::npos) << asked.Text;
        EXPECT_EQ(asked.Flags & qvp::mb::DefaultButton2, qvp::mb::DefaultButton2) << "No the default";
        EXPECT_EQ(check.kept.empty(), !agreed) << check.kept;
        EXPECT_EQ(check.notSaved.empty(), agreed) << check.notSaved;
        // A reading the download stores, then its save into the survey's file.
        d.doc.AddRawStation(Packet(1), 1000, 500.0);
        EXPECT_EQ(d.doc.JudgeWrite(TSurveyData::EWrite::SurveySave, path).leftBecause.empty(), agreed) << told;
        EXPECT_EQ(d.doc.SaveToSurveyFile(), agreed) << told;
    }
}

}  // namespace

namespace {

// As above, but the rig's copy of M was also made with another latitude:
// the download asks only whether to compute its stations with the rig's
// settings and save them into M.qvd, naming the settings alone. Its Yes
// agrees to carry all the rig's copy holds, so the rig's entry at 700 m goes
// into M.qvd with the download's save, though no question named an entry.
TEST_F(Document, ADownloadsYesToTheRigsSettingsCarriesNoEntryItDidNotName)
{
    TOpenDocument d("M");
    TScriptedUser user({qvp::answer::No, qvp::answer::Yes, qvp::answer::Yes});
    d.holder.Activate(ItemOf(calA));
    ASSERT_TRUE(d.doc.AddTimeDepthEntry(1000, 10, 500.0));
    ASSERT_TRUE(d.doc.SaveToSurveyFile());
    TOpenDocument rig("M");
    rig.settings.GetSurveySettings().SetLatitude(10 * Deg);
    ASSERT_TRUE(rig.doc.AddTimeDepthEntry(1100, 10, 700.0));
    const std::string copy = (files.Path() / "M from the rig.qvd").string();
    ASSERT_TRUE(rig.doc.SaveToFile(copy));
    ASSERT_TRUE(d.doc.LoadFromFile(copy));
    ASSERT_EQ(d.doc.GetTimeDepthLog()->GetCount(), 2);

    const TSurveyWriteQuestions::TStartCheck check = DownloadsStartCheck(d);
    const std::string told = ShownTexts(user);
    ASSERT_TRUE(check.mayStart) << told;
    const std::string path = d.settings.GetOptionSettings().SurveyFilePath();
    d.doc.AddRawStation(Packet(1), 1000, 500.0);
    ASSERT_TRUE(d.doc.JudgeWrite(TSurveyData::EWrite::SurveySave, path).leftBecause.empty()) << told;
    // The save carries the rig's entry at 700 m: a question said so before the Yes that let it.
    bool named = false;
    for (const auto& asked : user.Shown())
        named = named || (asked.Text.find("time/depth entr") != std::string::npos &&
                          asked.Text.find(copy) != std::string::npos && asked.Text.find(path) != std::string::npos);
    EXPECT_TRUE(named) << told;
}

}  // namespace

namespace {

// "M" saved with its entry at 500 m; Data > Load of the rig's copy adds one
// at 700 m, then Data > Load of M.qvd. The download's question about saving its entries read from
// another file must not say that all of M's entries came from the rig's copy:
// one of its two did.
TEST_F(Document, TheDownloadsQuestionSaysWhichOfItsEntriesCameFromElsewhere)
{
    TOpenDocument d("M");
    TScriptedUser user({qvp::answer::No, qvp::answer::No});
    d.holder.Activate(ItemOf(calA));
    ASSERT_TRUE(d.doc.AddTimeDepthEntry(1000, 10, 500.0));
    ASSERT_TRUE(d.doc.SaveToSurveyFile());
    TOpenDocument rig("M");
    ASSERT_TRUE(rig.doc.AddTimeDepthEntry(1100, 10, 700.0));
    const std::string copy = (files.Path() / "M from the rig.qvd").string();
    ASSERT_TRUE(rig.doc.SaveToFile(copy));
    ASSERT_TRUE(d.doc.LoadFromFile(copy));
    // Then M.qvd again: the settings are its own.
    ASSERT_TRUE(d.doc.LoadFromFile(d.settings.GetOptionSettings().SurveyFilePath()));
    ASSERT_EQ(d.doc.GetTimeDepthLog()->GetCount(), 2);

    const TSurveyWriteQuestions::TStartCheck check = DownloadsStartCheck(d);
    const std::string told = ShownTexts(user);
    ASSERT_TRUE(check.mayStart) << told;
    ASSERT_FALSE(check.notSaved.empty()) << told;
    const std::string question = user.Shown().back().Text;
    ASSERT_NE(question.find(copy), std::string::npos) << question;
    EXPECT_NE(question.rfind("The time/depth entries of \"M\" came from", 0), 0u) << "1 of the 2 did\n" << question;
}

}  // namespace

namespace {

// "M" (latitude 52) saved with its entry at 500 m; Data > Load, in one case
// of the rig's copy of M (an entry at 700 m), then of another survey's file
// (Well C, latitude 30, one station), and the survey named "M" again. The
// download clears Well C's station (No to keeping it). The settings are
// still Well C's: the downloaded stations would be computed at latitude 30
// and saved so into M.qvd, so the question after the clear names Well C's
// settings (and the rig's entry, 1 of the 2) before a Yes carries them; its
// No (the default) downloads nothing and M.qvd keeps latitude 52.
TEST_F(Document, ADownloadAfterAClearSavesAnotherSurveysSettingsOnlyNamed)
{
    for (const bool rigCopy : {true, false})
        for (const bool agreed : {true, false}) {
            SCOPED_TRACE(std::string(rigCopy ? "with the rig's copy" : "without") + (agreed ? ", Yes" : ", No"));
            TOpenDocument d("M");
            TScriptedUser user({qvp::answer::No, qvp::answer::No, agreed ? qvp::answer::Yes : qvp::answer::No});
            SavedWithItsEntry(d, calA);
            if (HasFatalFailure()) return;
            const fs::path folder = files.Path() / (std::string(rigCopy ? "rig" : "none") + (agreed ? " yes" : " no"));
            fs::create_directories(folder);
            const std::string rig = (folder / "M from the rig.qvd").string();
            if (rigCopy) LoadRigsCopy(d, rig, 700.0);
            if (HasFatalFailure()) return;
            TOpenDocument w("Well C");
            w.settings.GetSurveySettings().SetLatitude(30 * Deg);
            AddStations(w, 21, 1);
            const std::string wellC = (folder / "Well C.qvd").string();
            ASSERT_TRUE(w.doc.SaveToFile(wellC));
            ASSERT_TRUE(d.doc.LoadFromFile(wellC));
            ASSERT_TRUE(d.settings.GetOptionSettings().SetSurveyName("M"));

            const TSurveyWriteQuestions::TStartCheck check = DownloadsStartCheck(d);
            const std::string told = ShownTexts(user);
            ASSERT_TRUE(check.cleared) << told;
            ASSERT_EQ(user.Shown().size(), 3u) << told;
            // The question the last answer went to named Well C's settings, and the rig's entry.
            const std::string last = user.Shown()[2].Text;
            EXPECT_NE(last.find("settings; read from " + wellC), std::string::npos) << last;
            EXPECT_EQ(last.find(rig) != std::string::npos, rigCopy) << last;
            if (rigCopy) {
                EXPECT_NE(last.find("1 of the 2 time/depth entries of \"M\""), std::string::npos) << last;
            }
            EXPECT_EQ(user.Shown()[2].Flags & qvp::mb::DefaultButton2, qvp::mb::DefaultButton2) << "No the default";
            const std::string path = d.settings.GetOptionSettings().SurveyFilePath();
            ASSERT_NEAR(d.settings.GetSurveySettings().GetLatitude(), 30 * Deg, 1e-9) << "Well C's latitude is live";
            TOpenDocument r("M");
            if (!agreed) {
                EXPECT_FALSE(check.mayStart) << "stations computed with settings not taken";
                ASSERT_TRUE(r.doc.LoadFromFile(path));
                EXPECT_NEAR(r.settings.GetSurveySettings().GetLatitude(), 52 * Deg, 1e-9);
                continue;
            }
            ASSERT_TRUE(check.mayStart) << told;
            // What the download's save then writes, as agreed: M.qvd read back.
            d.doc.AddRawStation(Packet(1), 1000, 500.0);
            ASSERT_TRUE(d.doc.JudgeWrite(TSurveyData::EWrite::SurveySave, path).leftBecause.empty()) << told;
            ASSERT_TRUE(d.doc.SaveToSurveyFile());
            ASSERT_TRUE(r.doc.LoadFromFile(path));
            EXPECT_NEAR(r.settings.GetSurveySettings().GetLatitude(), 30 * Deg, 1e-9) << "the settings agreed to";
            EXPECT_EQ(r.doc.GetTimeDepthLog()->GetCount(), rigCopy ? 2 : 1);
        }
}

}  // namespace

namespace {

// As above, but Yes to keeping Well C's station in M's file: that Yes named
// Well C's stations alone, so it carries them and not Well C's settings,
// which the next question names; its No (the default) downloads nothing,
// and Yes then saves what both questions named into M.qvd.
TEST_F(Document, ADownloadsYesToKeepingAnotherSurveysStationsCarriesNotItsSettings)
{
    for (const bool agreed : {true, false}) {
        SCOPED_TRACE(agreed ? "Yes" : "No");
        TOpenDocument d("M");
        TScriptedUser user({qvp::answer::No, qvp::answer::Yes, agreed ? qvp::answer::Yes : qvp::answer::No});
        SavedWithItsEntry(d, calA);
        if (HasFatalFailure()) return;
        TOpenDocument w("Well C");
        w.settings.GetSurveySettings().SetLatitude(30 * Deg);
        AddStations(w, 21, 1);
        const std::string wellC = (files.Path() / (agreed ? "Well C.qvd" : "Well C 2.qvd")).string();
        ASSERT_TRUE(w.doc.SaveToFile(wellC));
        ASSERT_TRUE(d.doc.LoadFromFile(wellC));
        ASSERT_TRUE(d.settings.GetOptionSettings().SetSurveyName("M"));

        const TSurveyWriteQuestions::TStartCheck check = DownloadsStartCheck(d);
        const std::string told = ShownTexts(user);
        ASSERT_EQ(user.Shown().size(), 3u) << told;
        EXPECT_EQ(user.Shown()[1].Text.find("settings"), std::string::npos) << "the keep question names stations";
        const std::string path = d.settings.GetOptionSettings().SurveyFilePath();
        EXPECT_EQ(user.Shown()[2].Text, "The settings of the survey data came from \"Well C\" (settings; read from " +
                                            wellC +
                                            ").\n\nCompute the downloaded stations of \"M\" with them and "
                                            "save them into " +
                                            path + "? 'No' downloads nothing.");
        EXPECT_EQ(check.mayStart, agreed) << told;
        EXPECT_FALSE(check.cleared);
        TOpenDocument r("M");
        if (!agreed) {
            ASSERT_TRUE(r.doc.LoadFromFile(path));
            EXPECT_NEAR(r.settings.GetSurveySettings().GetLatitude(), 52 * Deg, 1e-9);
            EXPECT_EQ(r.doc.GetRawStations()->GetCount(), 0);
            continue;
        }
        d.doc.AddRawStation(Packet(1), 1000, 500.0);
        ASSERT_TRUE(d.doc.SaveToSurveyFile()) << told;
        ASSERT_TRUE(r.doc.LoadFromFile(path));
        EXPECT_NEAR(r.settings.GetSurveySettings().GetLatitude(), 30 * Deg, 1e-9);
        EXPECT_EQ(r.doc.GetRawStations()->GetCount(), 2) << "Well C's and the download's";
    }
}

}  // namespace

namespace {

// M's entries read from two copies of its file, one each, beside its own:
// the question counts them, and names each copy with its own count. Yes
// carries both into M.qvd with the download's save.
TEST_F(Document, TheDownloadsQuestionCountsItsEntriesFromEachOtherFile)
{
    TOpenDocument d("M");
    TScriptedUser user({qvp::answer::No, qvp::answer::Yes});
    SavedWithItsEntry(d, calA);
    std::vector<std::string> copies;
    for (const int at : {700, 800}) {
        copies.push_back((files.Path() / ("M at " + std::to_string(at) + ".qvd")).string());
        LoadRigsCopy(d, copies.back(), at);
    }
    if (HasFatalFailure()) return;
    const std::string path = d.settings.GetOptionSettings().SurveyFilePath();
    ASSERT_TRUE(d.doc.LoadFromFile(path));
    ASSERT_EQ(d.doc.GetTimeDepthLog()->GetCount(), 3);

    const TSurveyWriteQuestions::TStartCheck check = DownloadsStartCheck(d);
    const std::string told = ShownTexts(user);
    ASSERT_TRUE(check.mayStart) << told;
    ASSERT_EQ(user.Shown().size(), 2u) << told;
    EXPECT_EQ(user.Shown()[1].Text,
              "2 of the 3 time/depth entries of \"M\" came from other files: 1 from \"M\" (time/depth entries; read "
              "from " +
                  copies[0] + ") and 1 from \"M\" (time/depth entries; read from " + copies[1] +
                  ").\n\nSave them into " + path +
                  " with the downloaded stations? 'No' downloads without saving the survey data into that file.");
    d.doc.AddRawStation(Packet(1), 1000, 500.0);
    ASSERT_TRUE(d.doc.SaveToSurveyFile()) << told;
    TOpenDocument r("M");
    ASSERT_TRUE(r.doc.LoadFromFile(path));
    EXPECT_EQ(r.doc.GetTimeDepthLog()->GetCount(), 3);
}

}  // namespace

namespace {

// Another survey's entry kept in M's file beside M's own (Yes to keeping
// Well C's): the count is out of M's entries, not of every entry held.
TEST_F(Document, TheDownloadsQuestionCountsOnlyTheSurveysOwnEntries)
{
    TOpenDocument d("M");
    TScriptedUser user({qvp::answer::No, qvp::answer::Yes, qvp::answer::No});
    SavedWithItsEntry(d, calA);
    const std::string rig = (files.Path() / "M from the rig.qvd").string();
    LoadRigsCopy(d, rig, 700.0);
    if (HasFatalFailure()) return;
    TOpenDocument w("Well C");
    AddStations(w, 21, 1);
    ASSERT_TRUE(w.doc.AddTimeDepthEntry(5000, 10, 300.0));
    const std::string wellC = (files.Path() / "Well C.qvd").string();
    ASSERT_TRUE(w.doc.SaveToFile(wellC));
    ASSERT_TRUE(d.doc.LoadFromFile(wellC));
    ASSERT_TRUE(d.settings.GetOptionSettings().SetSurveyName("M"));
    ASSERT_EQ(d.doc.GetTimeDepthLog()->GetCount(), 3);

    const TSurveyWriteQuestions::TStartCheck check = DownloadsStartCheck(d);
    const std::string told = ShownTexts(user);
    ASSERT_EQ(user.Shown().size(), 3u) << told;
    const std::string last = user.Shown()[2].Text;
    EXPECT_NE(last.find(" 1 of the 2 time/depth entries of \"M\" came from \"M\" (time/depth entries; read from " +
                        rig + ")"),
              std::string::npos)
        << last;
    EXPECT_FALSE(check.mayStart) << "No: Well C's settings are not taken";
}

}  // namespace
