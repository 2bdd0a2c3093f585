/*
 * Checks which survey names TOptionSettings takes, when it agrees to replace a file already at the
 * survey's path, and which texts it gives when it refuses. Tests that touch the disk work in a
 * temporary folder of their own, put files there, question the settings object, and often list the
 * folder afterwards to see what the question itself left behind. Consent to overwrite lives in the
 * settings object and is dropped when the name changes, while the file lock belongs to one
 * process-wide object and must be given back before the next test. Dialog answers are queued
 * before the call that asks.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "core/Settings/SurveyFileOwnership.h"
#include "core/Settings/OptionSettings.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SurveyFileLock.h"
#include "platform/UiServices.h"
#include "tests/core/Settings/TestIni.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Every file below `root`, relative to it.
std::vector<std::string> FilesUnder(const fs::path& root)
{
    // The directory iterator gives entries in no fixed order, so the sort is what lets callers
    // compare the result with a literal list. Folders below the root are listed as well, which
    // lets an empty result also prove that no folder was made.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) files.push_back(fs::relative(entry.path(), root));
    std::sort(files.begin(), files.end());
    return files;
}

// Gives text whose byte length is three times its character count, to tell a limit counted in
// bytes from one counted in characters.
std::string Euros(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += "\xe2\x82\xac";
    return text;
}

}  // namespace

// A filter has a shown part and a pattern part divided by '|', and the extension list must be the
// same in both. Two extensions are joined by ';' without a space.
TEST(SurveyFileNames, FiltersAreBuiltFromTypeNameAndExtensions)
{
    EXPECT_EQ(SurveyFileFilter, "QV Data (*.qvd)|*.qvd");
    EXPECT_EQ(SurveyOpenFilter, "QV Data (*.qvd;*.zdpr)|*.qvd;*.zdpr");
    EXPECT_EQ(ReprocessFilter, "QV Data (*.qvd;*.zdrw)|*.qvd;*.zdrw");
}

// A refusal must change nothing, so a good name is stored first and looked for again after each
// refused one. The static check and the setter are asked separately because both must reach the
// same verdict.
TEST(OptionSettings, HostileSurveyNamesAreRefusedAndKeepTheStoredName)
{
    TOptionSettings options("/tmp/settings");
    ASSERT_TRUE(options.SetSurveyName("Well 7"));
    // The length in std::string("a\0b", 3) is needed: built from the bare literal, the string
    // would end at the zero byte and become the harmless "a". The 33 bytes of Euros(11), set
    // against the 32-letter name the padding test accepts, place the limit at exactly 32 bytes.
    for (const std::string& name : std::vector<std::string>{"../x", "a/b", "a\\b", "..", "x\n", "x\r", std::string("a\0b", 3), "tab\tname",
                                   "!start", "mid!dle", "what?", "[x]", "a>b", std::string(40, 'a'),
                                   // 11 three-byte letters: 11 characters but 33 bytes
                                   Euros(11)}) {
        EXPECT_FALSE(TOptionSettings::SurveyNameSafetyError(name).empty()) << name;
        EXPECT_FALSE(options.SetSurveyName(name)) << name;
        EXPECT_EQ(options.GetSurveyName(), "Well 7");
    }
}

TEST(OptionSettings, ToolTextIsPaddedToThirtyTwoBytes)
{
    TOptionSettings options("/tmp/settings");
    ASSERT_TRUE(options.SetSurveyName("Well-7"));
    // "Well-7" takes 6 bytes, so 26 spaces fill it up to 32.
    EXPECT_EQ(options.SurveyNameToolText(), "Well-7" + std::string(26, ' '));
    // Padding counts bytes: 6 bytes need 26 spaces, where counting the 5 letters would add 27 and
    // give 33. The hex escape ends before the 'r' because that is no hex digit; a letter from a to
    // f in its place would be swallowed by the escape.
    ASSERT_TRUE(options.SetSurveyName("P\xc3\xa9rez"));  // 5 letters, 6 bytes
    EXPECT_EQ(options.SurveyNameToolText().size(), 32u);
    // The longest name allowed fills the field, so no space is added and nothing is cut off.
    ASSERT_TRUE(options.SetSurveyName(std::string(32, 'z')));
    EXPECT_EQ(options.SurveyNameToolText(), std::string(32, 'z'));
}

// The name in a JSON block passes the same kind of check as a typed one, and a refusal shows as a
// false result with the old name kept. The good block read afterwards shows that a refusal does
// not stop later reads.
TEST(OptionSettings, ReadJsonRefusesAnUnsafeName)
{
    TOptionSettings options("/tmp/settings");
    ASSERT_TRUE(options.SetSurveyName("Keep"));
    const TJson bad = TJson::parse(R"({"Name":"../../etc/x"})");
    EXPECT_FALSE(options.ReadJson(&bad));
    EXPECT_EQ(options.GetSurveyName(), "Keep");
    const TJson good = TJson::parse(R"({"Name":"Run 2"})");
    EXPECT_TRUE(options.ReadJson(&good));
    EXPECT_EQ(options.GetSurveyName(), "Run 2");
}

TEST(OptionSettings, ChangingNameOrFolderWithdrawsOverwriteConsent)
{
    TTempDir dir;
    WriteFileBytes(dir / "Run.qvd", "data");
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services(&ui, &dialogs);
    TOptionSettings options(dir.Path().string());
    options.SetSurveyDataDirectory(dir.Path().string());
    ASSERT_TRUE(options.SetSurveyName("Run"));
    // With false the question is not put to the user: the answer is a plain no, and the count of
    // one dialog checked further down covers this call too.
    EXPECT_FALSE(options.ConfirmOverwrite(false));
    // The press is queued first because ConfirmOverwrite(true) asks and waits for the answer
    // inside the call.
    dialogs.Press(6);
    EXPECT_TRUE(options.ConfirmOverwrite(true));
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Caption, "File already exists!");
    // The second button is the default, so pressing Enter without reading picks No and keeps the
    // file.
    EXPECT_EQ(dialogs.Asked()[0].Flags, qvp::mb::YesNo | qvp::mb::IconQuestion | qvp::mb::DefaultButton2);
    EXPECT_TRUE(options.ConfirmOverwrite(false));  // asked once per path
    // Setting the name it already has is no change, so the consent stays.
    ASSERT_TRUE(options.SetSurveyName("Run"));
    EXPECT_TRUE(options.GetOverwriteAccepted());
    // Going to another name and back ends at the same path, yet the consent is gone: it is
    // withdrawn at the change and not remembered per path.
    ASSERT_TRUE(options.SetSurveyName("Other"));
    ASSERT_TRUE(options.SetSurveyName("Run"));
    EXPECT_FALSE(options.ConfirmOverwrite(false));

    // A name read from a file (a survey file, a time/depth log) the same way.
    options.SetOverwriteAccepted(true);
    const TJson same = TJson::parse(R"({"Name":"Run"})");
    ASSERT_TRUE(options.ReadJson(&same));
    EXPECT_TRUE(options.GetOverwriteAccepted());
    const TJson other = TJson::parse(R"({"Name":"Other"})");
    ASSERT_TRUE(options.ReadJson(&other));
    EXPECT_FALSE(options.GetOverwriteAccepted());
}

TEST(OptionSettings, ErrorTextsCreateNoFile)
{
    TTempDir dir;
    TOptionSettings options(dir.Path().string());
    options.SetSurveyDataDirectory(dir.Path().string());
    // An empty text means no fault. The name and the folder are judged separately, so a missing
    // name is told by SurveyNameError while the folder check still passes.
    EXPECT_EQ(options.SurveyNameError(), "Please set a survey name");
    EXPECT_EQ(options.SurveyDataDirectoryError(), "");
    ASSERT_TRUE(options.SetSurveyName("Run"));
    EXPECT_EQ(options.SurveyDataDirectoryError(), "");
    // Asking whether the folder can be written must not leave a trial file there, even after a
    // name is set and the path is complete.
    EXPECT_TRUE(FilesUnder(dir.Path()).empty());

    // Three different faults follow, each with its own text: data already at the path, a folder
    // that does not exist, and no folder chosen at all.
    WriteFileBytes(dir / "Run.qvd", "data");
    EXPECT_EQ(options.SurveyDataDirectoryError(), "Select a different location to avoid overwriting data.");
    options.SetSurveyDataDirectory((dir.Path() / "missing").string());
    EXPECT_EQ(options.SurveyDataDirectoryError(), "Can't save file. Please select a different location.");
    options.SetSurveyDataDirectory("");
    EXPECT_EQ(options.SurveyDataDirectoryError(), "Select a location to save survey data.");
}

// The start check leaves no survey file where the survey will be: an empty
// file there is what a crash during the first save would leave, and it
// cannot be loaded. An empty file an older version left needs no consent.
// Only the survey's lock stands beside it, until the program lets it go.
TEST(OptionSettings, StartCheckLeavesNoFileBehind)
{
    // A failing ASSERT returns from the test at once, so the release sits in a destructor;
    // otherwise the process-wide lock would stay held into later tests. Being declared first, it
    // is destroyed last, after the settings and the folder.
    struct TProcessClaim {
        ~TProcessClaim() { qvp::TSurveyFileLock::Process().Release(); }
    } releaseAtEnd;
    TTempDir dir;
    TOptionSettings options(dir.Path().string());
    options.SetSurveyDataDirectory(dir.Path().string());
    ASSERT_TRUE(options.SetSurveyName("Run"));
    // A passing check also takes the survey's lock, which is why the lock file appears although
    // nothing was saved.
    EXPECT_TRUE(options.IsValid(false));
    EXPECT_EQ(FilesUnder(dir.Path()), std::vector<std::string>{"Run.qvd.lock"});

    WriteFileBytes(dir / "Run.qvd", "");
    EXPECT_TRUE(options.IsValid(false));
    EXPECT_EQ(FilesUnder(dir.Path()), (std::vector<std::string>{"Run.qvd", "Run.qvd.lock"}));
    // No consent was given here, yet the answer is yes: a file of zero bytes holds nothing to
    // lose. The same call in the consent test says no, because the file there holds "data".
    EXPECT_TRUE(options.ConfirmOverwrite(false));
    // Letting go removes the lock file and leaves the survey file beside it alone.
    qvp::TSurveyFileLock::Process().Release();
    EXPECT_EQ(FilesUnder(dir.Path()), std::vector<std::string>{"Run.qvd"});
}

// A survey file the survey data read or wrote whole is no other survey's to
// warn of only while it is that file as it was: another survey's put in its
// place, by a rename or written into it, is warned of again; a save of the
// survey data's own, noted again, is not.
TEST(OptionSettings, MayOverwriteTheHeldFileOnlyAsItWasNoted)
{
    const std::string held = "{\"Settings\":{\"Name\":\"Run\"}}";
    const std::string other = "{\"Settings\":{\"Name\":\"Bay\"}}";
    // Equal sizes matter for the case that writes over the file in place: there a comparison of
    // sizes would notice nothing.
    ASSERT_EQ(held.size(), other.size());
    // One thing that happens to the file between noting it and asking again. The step also gets
    // the ownership object, so that it can note the file anew or drop the note.
    struct TCase {
        const char* name;
        std::function<void(TSurveyFileOwnership&, const fs::path&)> then;
        bool mayOverwrite;
    };
    const TCase cases[] = {
        {"left as it was", [](TSurveyFileOwnership&, const fs::path&) {}, true},
        {"another survey's file renamed into its place",
         [&](TSurveyFileOwnership&, const fs::path& file) {
             // Writing beside the file and renaming puts a different file at the same path, where
             // writing into it would keep the file and change its content.
             WriteFileBytes(file.string() + ".new", other);
             fs::rename(file.string() + ".new", file);
         },
         false},
        {"another survey's longer file written into it",
         [&](TSurveyFileOwnership&, const fs::path& file) { WriteFileBytes(file, other + "\n"); }, false},
        {"another survey's file of its size written into it, a minute later",
         [&](TSurveyFileOwnership&, const fs::path& file) {
             // The time is moved by a full minute because two writes in quick succession may get
             // the same time stamp on a coarse clock, and the size is no help here.
             const auto written = fs::last_write_time(file);
             WriteFileBytes(file, other);
             fs::last_write_time(file, written + std::chrono::minutes(1));
         },
         false},
        {"saved again by the survey data, by a rename, and noted",
         [&](TSurveyFileOwnership& ownership, const fs::path& file) {
             WriteFileBytes(file.string() + ".new", held + "\n");
             fs::rename(file.string() + ".new", file);
             // The note has to come after the rename; taken before, it would describe the file
             // that was just replaced.
             ownership.TookWholeFile(file.string());
         },
         true},
        {"the survey data cleared", [](TSurveyFileOwnership& ownership, const fs::path&) { ownership.DroppedAll(); },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        TOptionSettings options(dir.Path().string());
        TSurveyFileOwnership ownership;
        options.SetFileOwnership(&ownership);
        const fs::path file = dir / "Run.qvd";
        WriteFileBytes(file, held);
        WriteFileBytes(dir / "Bay.qvd", other);
        // Nothing is noted yet, so even the survey's own name is refused while a file stands at
        // its path.
        EXPECT_FALSE(options.MayOverwrite(dir.Path().string(), "Run"));
        ownership.TookWholeFile(file.string());
        EXPECT_TRUE(options.MayOverwrite(dir.Path().string(), "Run"));
        // Bay.qvd is never noted, so it stays refused both before and after the step: noting one
        // file must not open up its neighbours.
        EXPECT_FALSE(options.MayOverwrite(dir.Path().string(), "Bay"));
        c.then(ownership, file);
        EXPECT_EQ(options.MayOverwrite(dir.Path().string(), "Run"), c.mayOverwrite);
        EXPECT_FALSE(options.MayOverwrite(dir.Path().string(), "Bay"));
    }
}

// What is at the survey's path and is no file a save could replace; a pipe
// there is not opened (that would wait for a reader).
TEST(OptionSettings, StartCheckRefusesWhatIsNoFile)
{
    TTempDir dir;
    TOptionSettings options(dir.Path().string());
    options.SetSurveyDataDirectory(dir.Path().string());
    std::filesystem::create_directory(dir / "Folder.qvd");
    ASSERT_EQ(::mkfifo((dir / "Pipe.qvd").c_str(), 0600), 0);
    for (const char* name : {"Folder", "Pipe"}) {
        ASSERT_TRUE(options.SetSurveyName(name));
        EXPECT_FALSE(options.CanWriteSurveyFile(false)) << name;
        EXPECT_EQ(options.SurveyDataDirectoryError(), "Can't save file. Please select a different location.") << name;
    }
    // Both things are still there after the refusals, and no lock or trial file has joined them.
    EXPECT_EQ(FilesUnder(dir.Path()), (std::vector<std::string>{"Folder.qvd", "Pipe.qvd"}));
}

TEST(OptionSettings, UnwritableSurveyFileIsReportedToTheUser)
{
    TTempDir dir;
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services(&ui, &dialogs);
    TOptionSettings options(dir.Path().string());
    // The folder does not exist, so no file can be made at the survey's path, and this time the
    // refusal is also shown in a dialog.
    options.SetSurveyDataDirectory((dir.Path() / "missing").string());
    ASSERT_TRUE(options.SetSurveyName("Run"));
    dialogs.Press(1);
    EXPECT_FALSE(options.CanWriteSurveyFile(true));
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Caption, "Can't open file!");
    EXPECT_EQ(dialogs.Asked()[0].Flags, 48);
    // The listing includes folders, so this also proves that the missing folder was not created
    // along the way.
    EXPECT_TRUE(FilesUnder(dir.Path()).empty());
}

// The start check refuses a survey whose file's lock cannot be taken (every
// save of it would be refused): the operator hears why and what to do, and
// what stands where the lock goes is left as it was.
TEST(OptionSettings, StartCheckRefusesASurveyFileWhoseLockCannotBeTaken)
{
    struct TProcessClaim {
        ~TProcessClaim() { qvp::TSurveyFileLock::Process().Release(); }
    } releaseAtEnd;
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder where the lock goes" : "another program's file where the lock goes");
        TTempDir dir;
        TFakeUiThread ui;
        TScriptedDialogs dialogs;
        qvp::TUiServicesScope services(&ui, &dialogs);
        TOptionSettings options(dir.Path().string());
        options.SetSurveyDataDirectory(dir.Path().string());
        ASSERT_TRUE(options.SetSurveyName("Run"));
        const std::string path = options.SurveyFilePath();
        const std::string lockPath = qvp::TSurveyFileLock::LockPathFor(path);
        // Either obstacle stands exactly where the lock file would go, so the lock cannot be taken
        // although the survey's own path is free.
        if (folder) fs::create_directory(lockPath);
        else WriteFileBytes(lockPath, "kept\n");
        dialogs.Press(1);
        EXPECT_FALSE(options.IsValid(true));
        ASSERT_EQ(dialogs.AskedCount(), 1u);
        const auto asked = dialogs.Asked()[0];
        EXPECT_EQ(asked.Caption, TOptionSettings::InUseCaption);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for a prefix. The reason in the brackets is left out of the comparison.
        EXPECT_EQ(asked.Text.rfind("This survey file cannot be locked for writing (", 0), 0u) << asked.Text;
        EXPECT_NE(asked.Text.find(lockPath), std::string::npos) << asked.Text;
        EXPECT_NE(asked.Text.find(path + "\r\n\r\nEnter a new survey name or select a different location."),
                  std::string::npos)
            << asked.Text;
        if (!folder) {
            EXPECT_EQ(ReadFileBytes(lockPath), "kept\n");
        }
        // The listing shows the one name the test put there itself, so the refused check made no
        // survey file.
        EXPECT_EQ(FilesUnder(dir.Path()), std::vector<std::string>{"Run.qvd.lock"});
    }
}

TEST(OptionSettings, IniEmptyFolderMeansDataFolderAndMissingKeyKeepsDocuments)
{
    TOptionSettings options("/tmp/settings");
    // The starting folder is read from the object instead of being spelled out, as the test needs
    // only that it stays the same.
    const std::string documents = options.GetSurveyDataDirectory();
    TTestIni without("[OptionSettings]\n");
    options.ReadIni(without);
    EXPECT_EQ(options.GetSurveyDataDirectory(), documents);
    // A key that is there but empty is a choice of its own and selects the default data folder,
    // while an absent key leaves the current folder alone.
    TTestIni empty("[OptionSettings]\nSurveyDataDirectory=\n");
    options.ReadIni(empty);
    EXPECT_EQ(options.GetSurveyDataDirectory(), TOptionSettings::DefaultDataDirectory());
}
