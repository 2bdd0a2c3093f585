// The time/depth log in its grid: order, texts and colours, edits through
// the grid's own editors, and ".tdlg" files saved and loaded again.
#include <sys/resource.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <memory>
#include <numbers>

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include "core/DataModels/SurveyFile.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/SurveySettings.h"
#include "core/Stations/LocalTimeOffset.h"
#include "gui/Presenters/MemoryGridPresenter.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/QtUserDialogs.h"
#include "platform/Clock.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SurveyFileLock.h"
#include "platform/UiServices.h"
#include "tests/gui/Painters/PainterFixture.h"
#include "tests/gui/Presenters/SurveyDataFixture.h"
#include "tests/support/EnvironmentOverride.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

using namespace sdtest;

namespace {

using M = TMemoryGridPresenter;
constexpr std::int32_t T0 = 1700000000;  // 2023-11-14 22:13:20 UTC
constexpr double Deg = std::numbers::pi / 180;

// The process's time zone for a scope; the previous zone is read again
// once the variable is back.
class TTimeZone {
public:
    explicit TTimeZone(const std::string& zone) : override_("TZ", zone) { tzset(); }

private:
    struct TReread {
        ~TReread() { tzset(); }
    } reread_;  // destroyed after the override below
    TEnvironmentOverride override_;
};

class MemoryGrid : public ::testing::Test {
protected:
    void Make()
    {
        presenter = std::make_unique<M>(view.grid, survey.TimeDepth(), survey.settings, survey.doc.FileOwnership(),
                                        softwareLog.Log());
        presenter->BindStationActions(&add, &remove, &load, &save);
    }

    QWidget* OpenEditor(int column, int row) { return OpenCellEditor(*presenter, on, off, column, row); }

    void Accept(QWidget* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    TMemoryStation Entry(std::int32_t timestamp)
    {
        TMemoryStation e;
        EXPECT_TRUE(survey.TimeDepth().GetEntry(timestamp, e)) << timestamp;
        return e;
    }

    std::vector<std::int32_t> Timestamps()
    {
        std::vector<std::int32_t> t;
        survey.TimeDepth().GetTimestamps(t);
        return t;
    }

    TOpenSurvey survey;
    TCapturedLog softwareLog;
    TGridWindow view;
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    std::unique_ptr<M> presenter;
    QAction add, remove, load, save;
    QToolButton on, off;
};

}  // namespace

TEST_F(MemoryGrid, EmptyLogOneEmptyRowNothingEditableOnlyAddAndLoadEnabled)
{
    Make();
    EXPECT_EQ(view.grid->RowCount(), 2);
    EXPECT_EQ(view.grid->Cell(M::ColDate, 1), "");
    for (int column = 0; column < M::ColumnCount; ++column)
        EXPECT_FALSE(view.grid->Handlers().CanEditCell(1, column)) << column;
    EXPECT_TRUE(add.isEnabled());
    EXPECT_TRUE(load.isEnabled());
    EXPECT_FALSE(remove.isEnabled());
    EXPECT_FALSE(save.isEnabled());
    EXPECT_EQ(add.text(), "&Add Station");
    EXPECT_EQ(save.text(), "&Save Log");

    // Two presses within one second give one entry.
    qvp::TManualClock clock;
    qvp::TClockOverride useClock(clock);
    clock.SetUnixSeconds(T0);
    add.trigger();
    add.trigger();
    EXPECT_EQ(Timestamps(), std::vector<std::int32_t>{T0});
    EXPECT_TRUE(remove.isEnabled());
    EXPECT_TRUE(save.isEnabled());
    for (int column = 0; column < M::ColumnCount; ++column)
        EXPECT_EQ(view.grid->Handlers().CanEditCell(1, column), column <= M::ColDepth) << column;

    clock.SetUnixSeconds(T0 + 60);
    add.trigger();
    ASSERT_EQ(presenter->ItemIndexOfRow(1), T0 + 60);
    view.grid->SetSelectedRow(2);
    remove.trigger();
    EXPECT_EQ(Timestamps(), std::vector<std::int32_t>{T0 + 60});
    EXPECT_EQ(view.grid->RowCount(), 2);
}

TEST_F(MemoryGrid, NewestFirstWithUnsetDepthsAsZeroAndTheSearchStateColoured)
{
    survey.TimeDepth().AddEntry(T0, 90, 0);
    survey.TimeDepth().AddEntry(T0 + 600, 120, 0);
    survey.TimeDepth().SetEntryDepth(T0 + 600, 250.5);
    survey.TimeDepth().AddFoundStation(T0, 4);
    Make();
    ASSERT_EQ(view.grid->RowCount(), 3);
    EXPECT_EQ(presenter->ItemIndexOfRow(1), T0 + 600);
    EXPECT_EQ(view.grid->Cell(M::ColDepth, 1), "250.50");
    EXPECT_EQ(view.grid->Cell(M::ColDuration, 1), "00:02:00");
    EXPECT_EQ(view.grid->Cell(M::ColState, 1), "NOT SEARCHED");
    EXPECT_FALSE(view.grid->CellColour(M::ColState, 1).isValid());
    EXPECT_EQ(view.grid->Cell(M::ColDepth, 2), "0.00");
    EXPECT_EQ(view.grid->Cell(M::ColState, 2), "FOUND ONE");
    EXPECT_EQ(view.grid->CellColour(M::ColState, 2), ToQColor(0x41D900));
    EXPECT_EQ(view.grid->Cell(M::ColFound, 2), "4");
    EXPECT_EQ(view.grid->Cell(M::ColDepth, 0), "Depth (m)");

    view.window.show();
    QApplication::processEvents();
    SaveArtefact(view.grid->grab().toImage(), "time_depth_grid");
}

TEST_F(MemoryGrid, DepthTypedInFeetIsStoredInMetresAndNonsenseChangesNothing)
{
    survey.TimeDepth().AddEntry(T0, 0, 0);
    survey.TimeDepth().SetEntryDepth(T0, 100);
    survey.settings.GetDisplaySettings().SetMetric(false);
    Make();
    auto* editor = qobject_cast<QLineEdit*>(OpenEditor(M::ColDepth, 1));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "328.08");
    editor->setText(QStringLiteral("abc"));
    Accept(editor);
    EXPECT_NEAR(Entry(T0).GetDepth(), 100, 1e-9);
    EXPECT_EQ(view.grid->Cell(M::ColDepth, 1), "328.08");

    editor = qobject_cast<QLineEdit*>(OpenEditor(M::ColDepth, 1));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("12.5"));
    Accept(editor);
    EXPECT_NEAR(Entry(T0).GetDepth(), 3.81, 1e-9);
    EXPECT_EQ(view.grid->Cell(M::ColDepth, 1), "12.50");
}

TEST_F(MemoryGrid, DateAndTimeEditsUseTheOffsetTheEntryWasRecordedUnder)
{
    // Recorded five hours west of Greenwich; the computer now runs on UTC.
    TTimeZone utc("UTC0");
    ASSERT_EQ(GetLocalTimeOffset(), 0);
    TMemoryStation recorded(T0, 30, 1);
    recorded.SetTimeOffset(5 * 3600);
    survey.TimeDepth().InsertEntry(T0, recorded);
    Make();
    EXPECT_EQ(view.grid->Cell(M::ColTime, 1), "17:13:20");

    auto* picker = qobject_cast<QDateTimeEdit*>(OpenEditor(M::ColDate, 1));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->displayFormat(), "yy-MM-dd");
    EXPECT_EQ(picker->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), "2023-11-14 17:13:20");
    Accept(picker);
    // Read back under the computer's offset instead, the entry would move by five hours.
    EXPECT_EQ(Timestamps(), std::vector<std::int32_t>{T0});
    EXPECT_EQ(view.grid->Cell(M::ColDate, 1), "23-11-14");

    picker = qobject_cast<QDateTimeEdit*>(OpenEditor(M::ColTime, 1));
    ASSERT_NE(picker, nullptr);
    picker->setTime(QTime(18, 13, 20));
    Accept(picker);
    EXPECT_EQ(Timestamps(), std::vector<std::int32_t>{T0 + 3600});
    EXPECT_EQ(view.grid->Cell(M::ColTime, 1), "18:13:20");

    picker = qobject_cast<QDateTimeEdit*>(OpenEditor(M::ColDate, 1));
    ASSERT_NE(picker, nullptr);
    picker->setDate(QDate(2023, 11, 16));
    Accept(picker);
    EXPECT_EQ(Timestamps(), std::vector<std::int32_t>{T0 + 3600 + 2 * 86400});

    picker = qobject_cast<QDateTimeEdit*>(OpenEditor(M::ColDuration, 1));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->time(), QTime(0, 0, 30));
    picker->setTime(QTime(0, 2, 5));
    Accept(picker);
    EXPECT_EQ(Entry(T0 + 3600 + 2 * 86400).GetDuration(), 125);
}

TEST_F(MemoryGrid, EditTextsRoundTripAndRefuseImpossibleDates)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "1970-01-01T00:00:00"}, {T0, "2023-11-14T22:13:20"}, {951782400, "2000-02-29T00:00:00"}};
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(M::EditText(seconds), text);
        std::int64_t back = -1;
        EXPECT_TRUE(M::ParseEditText(text, back)) << text;
        EXPECT_EQ(back, seconds) << text;
    }
    std::int64_t ignored = 0;
    for (const char* bad : {"2023-02-30T00:00:00", "2023-11-14 22:13:20", "2023-11-14T22:13:20x", ""})
        EXPECT_FALSE(M::ParseEditText(bad, ignored)) << bad;
}

class MemoryGridFiles : public MemoryGrid {
protected:
    void SetUp() override
    {
        survey.settings.GetSurveySettings().SetLatitude(52 * Deg);
        survey.TimeDepth().AddEntry(T0, 60, 0);
        survey.TimeDepth().AddEntry(T0 + 600, 60, 0);
        Make();
    }

    std::string FileWithName(const std::string& name)
    {
        const std::string path = survey.folder / (name.empty() ? "empty.tdlg" : "named.tdlg");
        survey.settings.GetOptionSettings().SetSurveyName("Well 7");
        EXPECT_TRUE(presenter->SaveFile(path));
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string live = "\"Name\": \"Well 7\"";
        const auto at = text.find(live);
        EXPECT_NE(at, std::string::npos) << text;
        if (at != std::string::npos) text.replace(at, live.size(), "\"Name\": \"" + name + "\"");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    // "Well 8.qvd": another survey's data file, its raw stations and the
    // time/depth entries `entries` (timestamp, depth in metres).
    std::string OtherSurveysFile(const std::vector<std::pair<std::int32_t, double>>& entries)
    {
        TOpenSurvey other;
        other.settings.GetOptionSettings().SetSurveyName("Well 8");
        other.AddRawStations();
        for (const auto& [timestamp, depth] : entries) other.TimeDepth().AddEntry(timestamp, 60, depth);
        const std::string path = survey.folder / "Well 8.qvd";
        EXPECT_TRUE(other.doc.SaveToFile(path));
        return path;
    }
    // Load Log of `path`, Yes to a question and Ok to what was taken; the
    // count of dialogs before it.
    std::size_t LoadLogAgreeing(const std::string& path)
    {
        const std::size_t count = dialogs.AskedCount();
        dialogs.Choose(path);
        dialogs.Press(qvp::answer::Yes);
        dialogs.Press(qvp::answer::Ok);
        load.trigger();
        return count;
    }
};

TEST_F(MemoryGridFiles, ALoadedLogJoinsTheEntriesAndItsSettingsReplaceTheLiveOnesOnlyOnYes)
{
    const std::string path = survey.folder / "saved.tdlg";
    dialogs.Choose(path);
    save.trigger();
    ASSERT_EQ(dialogs.Asked()[0].Caption, "Save Time/Depth Log");
    EXPECT_EQ(dialogs.Asked()[0].File.DefaultExtension, "tdlg");
    // It asks before it replaces a file that is there.
    EXPECT_EQ(dialogs.Asked()[0].File.Options & qvp::fd::OverwritePrompt, qvp::fd::OverwritePrompt);

    // The log moves on, and so do the settings.
    survey.TimeDepth().RemoveEntry(T0 + 600);
    survey.TimeDepth().AddEntry(T0 + 1200, 60, 0);
    survey.settings.GetSurveySettings().SetLatitude(10 * Deg);
    survey.settings.GetOptionSettings().SetSurveyName("Well 8");

    dialogs.Choose(path);
    dialogs.Press(qvp::answer::No);
    load.trigger();
    ASSERT_EQ(dialogs.AskedCount(), 3u);
    const std::string question = dialogs.Asked()[2].Text;
    EXPECT_NE(question.find("Survey Name: Well 7"), std::string::npos) << question;
    EXPECT_NE(question.find("Latitude: 52.00"), std::string::npos) << question;
    EXPECT_NE(question.find("Orientation: Vertical"), std::string::npos) << question;
    EXPECT_EQ(Timestamps(), (std::vector<std::int32_t>{T0, T0 + 600, T0 + 1200}));
    EXPECT_EQ(view.grid->RowCount(), 4);
    EXPECT_EQ(survey.settings.GetOptionSettings().GetSurveyName(), "Well 8");
    EXPECT_NEAR(survey.settings.GetSurveySettings().GetLatitude(), 10 * Deg, 1e-12);

    dialogs.Choose(path);
    dialogs.Press(qvp::answer::Yes);
    load.trigger();
    EXPECT_EQ(Timestamps(), (std::vector<std::int32_t>{T0, T0 + 600, T0 + 1200}));
    EXPECT_EQ(survey.settings.GetOptionSettings().GetSurveyName(), "Well 7");
    EXPECT_NEAR(survey.settings.GetSurveySettings().GetLatitude(), 52 * Deg, 1e-9);
}

TEST_F(MemoryGridFiles, AFileNamingAnUnsafeSurveyOrNotJsonIsRefusedWholeWithAMessage)
{
    const std::string unsafe = FileWithName("../x");
    const std::string garbage = survey.folder / "garbage.tdlg";
    std::ofstream(garbage) << "Memory Stations, not JSON";
    survey.TimeDepth().RemoveEntry(T0);
    survey.settings.GetOptionSettings().SetSurveyName("Well 8");
    for (const std::string& path : {unsafe, garbage, survey.folder / "absent.tdlg"}) {
        SCOPED_TRACE(path);
        const std::size_t before = dialogs.AskedCount();
        dialogs.Press(qvp::answer::Ok);
        EXPECT_FALSE(presenter->LoadFile(path));
        ASSERT_EQ(dialogs.AskedCount(), before + 1);
        const std::string message = dialogs.Asked().back().Text;
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_EQ(Timestamps(), std::vector<std::int32_t>{T0 + 600});
        EXPECT_EQ(survey.settings.GetOptionSettings().GetSurveyName(), "Well 8");
    }
    const std::string logged = softwareLog.Text();
    for (const std::string& path : {unsafe, garbage})
        EXPECT_NE(logged.find("Time/Depth Log Refused: " + path), std::string::npos) << logged;
}

TEST_F(MemoryGridFiles, TheFileIsUtf8AndAFolderThatCannotBeMadeIsTold)
{
    survey.settings.GetOptionSettings().SetSurveyName("Brønn 7");
    const std::string path = survey.folder / "utf8.tdlg";
    ASSERT_TRUE(presenter->SaveFile(path));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("\"Br\xC3\xB8nn 7\""), std::string::npos) << bytes;
    survey.settings.GetOptionSettings().SetSurveyName("Well 8");
    dialogs.Press(qvp::answer::Yes);
    EXPECT_TRUE(presenter->LoadFile(path));
    EXPECT_EQ(survey.settings.GetOptionSettings().GetSurveyName(), "Brønn 7");

    const std::string blocker = survey.folder / "plain-file";
    std::ofstream(blocker) << "x";
    dialogs.Press(qvp::answer::Ok);
    EXPECT_FALSE(presenter->SaveFile(blocker + "/log.tdlg"));
    ASSERT_EQ(dialogs.AskedCount(), 2u);
    EXPECT_EQ(dialogs.Asked()[1].Text, "Cannot create the folder " + blocker + ": Not a directory.");
}

// A save that fails on the disk says why, in the system's words (a file
// that may not grow, as on a full disk; room enough for the lock beside it),
// and leaves the file as it was.
TEST_F(MemoryGridFiles, ASaveThatFailsOnTheDiskSaysWhy)
{
    const std::string path = survey.folder / "log.tdlg";
    std::ofstream(path) << "before";
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    dialogs.Press(qvp::answer::Ok);
    const bool written = presenter->SaveFile(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Text, "Cannot write " + path + ": File too large; the file is as it was before.");
    EXPECT_EQ(ReadFileBytes(path), "before");
}

// Save Log with the name of the survey file this program surveys into: the
// save is refused and told, and the survey file stays as it was.
TEST_F(MemoryGridFiles, SavingOverTheRunningSurveysFileIsRefusedAndTold)
{
    struct TProcessClaim {
        ~TProcessClaim() { qvp::TSurveyFileLock::Process().Release(); }
    } releaseAtEnd;
    const std::string surveyFile = survey.folder / "Well 7.qvd";
    std::ofstream(surveyFile) << "{\"Raw Stations\": []}";
    std::string holder, reason;
    ASSERT_EQ(qvp::TSurveyFileLock::Process().Claim(surveyFile, holder, reason),
              qvp::TSurveyFileLock::EClaim::Held)
        << reason;
    dialogs.Choose(surveyFile);
    dialogs.Press(qvp::answer::Ok);
    save.trigger();
    ASSERT_EQ(dialogs.AskedCount(), 2u);
    const std::string told = dialogs.Asked()[1].Text;
    EXPECT_EQ(told.rfind("This program saves its survey into this file:", 0), 0u) << told;
    EXPECT_NE(told.find(surveyFile), std::string::npos) << told;
    EXPECT_EQ(ReadFileBytes(surveyFile), "{\"Raw Stations\": []}");
    EXPECT_NE(softwareLog.Text().find("Time/Depth Log Not Saved: This program saves its survey into this file"),
              std::string::npos)
        << softwareLog.Text();
}

// Save Log into a file that holds more than a time/depth log (another
// survey's data file, another survey's log): the question names what the
// file would lose, No (the default) leaves its bytes, and the software log
// says which; a log of the survey's own goes as before.
TEST_F(MemoryGridFiles, SavingIntoAFileHoldingMoreThanTheLogAsksNamingWhatItWouldLose)
{
    // Another survey's data file, written by the program itself: raw
    // stations, a survey log, its settings and calibration.
    TOpenSurvey other;
    other.settings.GetOptionSettings().SetSurveyName("Well 8");
    other.settings.GetSurveySettings().SetLatitude(10 * Deg);
    other.AddRawStations();
    other.Logs().AddSurveyLog("Plan A");
    other.TimeDepth().AddEntry(T0 + 1800, 60, 900);
    const std::string dataFile = survey.folder / "Well 8.qvd";
    ASSERT_TRUE(other.doc.SaveToFile(dataFile));
    ASSERT_EQ(ReadFileBytes(dataFile).find("\"Raw Stations\": []"), std::string::npos);
    // Another survey's log, and a log of the survey's own.
    const std::string otherLog = FileWithName("Well 8");
    survey.settings.GetOptionSettings().SetSurveyName("Well 7");
    const std::string ownLog = survey.folder / "own.tdlg";
    ASSERT_TRUE(presenter->SaveFile(ownLog));
    // The survey's own data file, not surveyed into now.
    survey.AddRawStations();
    const std::string ownData = survey.folder / "Well 7.qvd";
    ASSERT_TRUE(survey.doc.SaveToFile(ownData));
    // A log's file with a member of its own, one with the older name of the
    // settings block, one without a survey name, and empty lists.
    std::string text = ReadFileBytes(ownLog);
    const std::string withComment = survey.folder / "comment.tdlg";
    WriteFileBytes(withComment, text.substr(0, text.rfind('}')) + ",\n  \"Comment\": \"kept\"\n}");
    const std::string olderBlock = survey.folder / "older.qvd";
    WriteFileBytes(olderBlock, "{\"Memory Stations\": [], \"Survey Parameters\": {\"Name\": \"Well 9\"}}");
    const std::string unnamed = FileWithName("");
    survey.settings.GetOptionSettings().SetSurveyName("Well 7");
    const std::string emptyLists = survey.folder / "empty-lists.qvd";
    WriteFileBytes(emptyLists, "{\"Raw Stations\": [], \"Survey Logs\": {}, \"Memory Stations\": []}");

    struct TCase {
        std::string path;
        std::vector<std::string> named;  // in the question
    };
    const TCase asked[] = {
        {dataFile, {"3 raw stations", "\"Plan A\"", "\"Well 8\"", "1 time/depth entry", "survey settings"}},
        {otherLog, {"\"Well 8\""}},
        {ownData, {"3 raw stations", "the tool calibration", "\"Well 7\""}},
        {withComment, {"\"Comment\""}},
        {olderBlock, {"\"Well 9\"", "survey settings"}},
    };
    for (const TCase& c : asked) {
        SCOPED_TRACE(c.path);
        const std::string before = ReadFileBytes(c.path);
        const std::size_t count = dialogs.AskedCount();
        dialogs.Choose(c.path);
        dialogs.Press(qvp::answer::No);
        save.trigger();
        EXPECT_EQ(dialogs.AskedCount(), count + 2);
        const TScriptedDialogs::TAsked question = dialogs.Asked().back();
        EXPECT_EQ(question.Kind, TScriptedDialogs::EKind::MessageBox);
        EXPECT_EQ(question.Flags & qvp::mb::ButtonMask, qvp::mb::YesNo);
        EXPECT_EQ(question.Flags & qvp::mb::DefaultButtonMask, qvp::mb::DefaultButton2);
        EXPECT_NE(question.Text.find(c.path), std::string::npos) << question.Text;
        for (const std::string& word : c.named) EXPECT_NE(question.Text.find(word), std::string::npos) << word;
        EXPECT_EQ(ReadFileBytes(c.path), before);
        // Shown whole on an 800x600 screen.
        auto shown = qvp::TQtUserDialogs::BuildMessageBox(question.Text, question.Caption, question.Flags, nullptr);
        shown->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get(), 60000));
        const auto* label = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_LE(shown->frameGeometry().width(), 800);
        SaveArtefact(shown->grab().toImage(), "memory_grid_save_question_" + std::to_string(&c - asked));
    }
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);

    // Yes replaces the data file with the log, as the question said.
    dialogs.Choose(dataFile);
    dialogs.Press(qvp::answer::Yes);
    save.trigger();
    TJson written;
    std::string error;
    ASSERT_EQ(TSurveyFile::Parse(ReadFileBytes(dataFile), written, error), TSurveyFile::EParse::Done) << error;
    EXPECT_FALSE(written.contains("Raw Stations"));
    EXPECT_EQ(written["Memory Stations"].size(), 2u);
    EXPECT_EQ(JsonReadString("Name", &written), "Well 7");

    // The survey's own log, one without a name, empty lists: the dialog's
    // own question alone, and the log is written.
    survey.TimeDepth().AddEntry(T0 + 1200, 60, 0);
    for (const std::string& path : {ownLog, unnamed, emptyLists}) {
        SCOPED_TRACE(path);
        const std::size_t count = dialogs.AskedCount();
        dialogs.Choose(path);
        save.trigger();
        EXPECT_EQ(dialogs.AskedCount(), count + 1);
        ASSERT_EQ(TSurveyFile::Parse(ReadFileBytes(path), written, error), TSurveyFile::EParse::Done) << error;
        EXPECT_EQ(written["Memory Stations"].size(), 3u);
        EXPECT_FALSE(written.contains("Raw Stations"));
        // The bytes a log's file always had.
        EXPECT_EQ(ReadFileBytes(path), TSurveyFile::Text(written));
    }
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);

    const std::string logged = softwareLog.Text();
    for (const TCase& c : asked)
        EXPECT_NE(logged.find("Time/Depth Log Not Saved: Not replaced: " + c.path), std::string::npos) << logged;
    for (const std::string& path : {dataFile, ownLog, unnamed, emptyLists})
        EXPECT_NE(logged.find("Time/Depth Log Saved: " + path), std::string::npos) << logged;
}

// Load Log of another survey's data file: asked first, naming that survey
// and the file (No the default: nothing taken). On Yes its time/depth
// entries join the log and nothing else of it is taken, neither offered as
// blank settings nor taken; the operator is told what was left and the
// software log says so.
TEST_F(MemoryGridFiles, LoadingASurveyDataFileTakesItsEntriesAloneAndSaysSo)
{
    TOpenSurvey other;
    other.settings.GetOptionSettings().SetSurveyName("Well 8");
    other.settings.GetSurveySettings().SetLatitude(10 * Deg);
    other.AddRawStations();
    other.TimeDepth().AddEntry(T0 + 1800, 60, 900);
    const std::string dataFile = survey.folder / "Well 8.qvd";
    ASSERT_TRUE(other.doc.SaveToFile(dataFile));
    const std::string before = ReadFileBytes(dataFile);

    // Whatever is answered, at most the entry is taken.
    for (const std::int32_t answer : {qvp::answer::Yes, qvp::answer::No}) {
        SCOPED_TRACE(answer);
        survey.TimeDepth().RemoveEntry(T0 + 1800);
        const std::size_t count = dialogs.AskedCount();
        dialogs.Choose(dataFile);
        dialogs.Press(answer);
        if (answer == qvp::answer::Yes) dialogs.Press(qvp::answer::Ok);
        load.trigger();
        // The file dialog, the question, and on Yes what was taken.
        ASSERT_EQ(dialogs.AskedCount(), count + (answer == qvp::answer::Yes ? 3 : 2));
        const TScriptedDialogs::TAsked asked = dialogs.Asked()[count + 1];
        for (const std::string& word : {dataFile, std::string("\"Well 8\""), std::string("\"Well 7\"")})
            EXPECT_NE(asked.Text.find(word), std::string::npos) << word << "\n" << asked.Text;
        EXPECT_EQ(asked.Flags & qvp::mb::DefaultButton2, qvp::mb::DefaultButton2) << "No the default";
        if (answer == qvp::answer::No) {
            EXPECT_EQ(Timestamps(), (std::vector<std::int32_t>{T0, T0 + 600}));
            EXPECT_EQ(ReadFileBytes(dataFile), before);
            continue;
        }
        const TScriptedDialogs::TAsked told = dialogs.Asked().back();
        EXPECT_EQ(told.Flags & qvp::mb::ButtonMask, qvp::mb::Ok) << told.Text;
        for (const std::string& word : {dataFile, std::string("\"Well 8\""), std::string("1 time/depth entry"),
                                        std::string("3 raw stations"), std::string("survey settings")})
            EXPECT_NE(told.Text.find(word), std::string::npos) << word << "\n" << told.Text;
        EXPECT_EQ(Timestamps(), (std::vector<std::int32_t>{T0, T0 + 600, T0 + 1800}));
        EXPECT_EQ(Entry(T0 + 1800).GetDepth(), 900);
        EXPECT_EQ(survey.settings.GetOptionSettings().GetSurveyName(), "Well 7");
        EXPECT_NEAR(survey.settings.GetSurveySettings().GetLatitude(), 52 * Deg, 1e-9);
        EXPECT_EQ(ReadFileBytes(dataFile), before);
    }
    EXPECT_NE(softwareLog.Text().find("Time/Depth Log Entries Loaded From Survey Data File: " + dataFile),
              std::string::npos);
}

// "Well 7" saved into its own file; Load Log of another file of the survey
// itself (the rig's copy of "Well 7": its stations and an entry at 900 m the
// log lacks). Its entry carries no
// record of the file it came from, so the survey's next save writes it into
// the survey's own file with nothing asked; Data > Load of the same file
// would record it as the copy's, and the download's save would ask, naming it.
TEST_F(MemoryGridFiles, EntriesLoadedFromAnotherCopyOfTheSurveysFileGoIntoItOnlyAsked)
{
    ASSERT_EQ(survey.settings.GetOptionSettings().GetSurveyName(), "Well 7");
    // The survey's own file is there, holding its two entries.
    ASSERT_TRUE(survey.doc.SaveToSurveyFile());
    TOpenSurvey rig;
    rig.settings.GetSurveySettings().SetLatitude(10 * Deg);
    rig.AddRawStations();
    rig.TimeDepth().AddEntry(T0 + 1800, 60, 900);
    const std::string copy = survey.folder / "Well 7 from the rig.qvd";
    ASSERT_TRUE(rig.doc.SaveToFile(copy));

    const std::size_t count = LoadLogAgreeing(copy);
    ASSERT_EQ(Timestamps(), (std::vector<std::int32_t>{T0, T0 + 600, T0 + 1800}));
    bool askedNamingIt = false;
    for (std::size_t i = count + 1; i < dialogs.AskedCount(); ++i) {
        const TScriptedDialogs::TAsked asked = dialogs.Asked()[i];
        askedNamingIt = askedNamingIt || ((asked.Flags & qvp::mb::ButtonMask) == qvp::mb::YesNo &&
                                          asked.Text.find(copy) != std::string::npos);
    }
    const std::string own = survey.settings.GetOptionSettings().SurveyFilePath();
    const std::string refused = survey.doc.JudgeWrite(TSurveyData::EWrite::SurveySave, own).leftBecause;
    EXPECT_TRUE(askedNamingIt || refused.find(copy) != std::string::npos)
        << "nothing asked, and the survey's own save takes the rig's entry into " << own;
}

// Load Log of another survey's data file ("Well 8") holding an entry at the
// time of one the log holds (T0, at 900 m) and one it lacks: only the one it
// lacks can be taken (the log keeps its own at T0), so the question must not
// offer to load both.
TEST_F(MemoryGridFiles, LoadLogsQuestionCountsOnlyTheEntriesItWouldTake)
{
    TOpenSurvey other;
    other.settings.GetOptionSettings().SetSurveyName("Well 8");
    other.AddRawStations();
    other.TimeDepth().AddEntry(T0, 60, 900);
    other.TimeDepth().AddEntry(T0 + 1800, 60, 950);
    const std::string dataFile = survey.folder / "Well 8.qvd";
    ASSERT_TRUE(other.doc.SaveToFile(dataFile));

    const std::size_t count = LoadLogAgreeing(dataFile);
    ASSERT_EQ(dialogs.AskedCount(), count + 3);
    EXPECT_EQ(Timestamps(), (std::vector<std::int32_t>{T0, T0 + 600, T0 + 1800}));
    EXPECT_NE(Entry(T0).GetDepth(), 900) << "the log's own entry at T0 stays";
    const std::string question = dialogs.Asked()[count + 1].Text;
    EXPECT_EQ(question.find("Load its 2 entries"), std::string::npos) << "1 is taken\n" << question;
}

// Load Log of a survey data file records each entry it takes as read from
// that file, as Data > Load does, so what every write may do follows from
// the record: taken from the survey's own file, the survey's save goes on
// unasked; from a copy elsewhere, the survey's save is left and Data > Save
// asks, naming the copy. While a survey runs, a copy is refused whole (the
// survey's saves after each station would be left), its own file is not.
TEST_F(MemoryGridFiles, EntriesTakenFromASurveyDataFileAreRecordedAsItsForEveryWrite)
{
    struct TCase {
        const char* name;
        bool fromOwnFile;
        bool running;
    };
    for (const TCase& c : {TCase{"copy", false, false}, TCase{"own file", true, false},
                           TCase{"copy while running", false, true}, TCase{"own file while running", true, true}}) {
        SCOPED_TRACE(c.name);
        survey.doc.ClearAll();
        survey.TimeDepth().AddEntry(T0, 60, 0);
        survey.TimeDepth().AddEntry(T0 + 600, 60, 0);
        const std::string own = survey.settings.GetOptionSettings().SurveyFilePath();
        std::filesystem::remove(own);
        std::string path = own;
        if (c.fromOwnFile) {
            // The survey's own file holds an entry the log no longer does.
            survey.TimeDepth().AddEntry(T0 + 1800, 60, 900);
            ASSERT_TRUE(survey.doc.SaveToSurveyFile());
            survey.TimeDepth().RemoveEntry(T0 + 1800);
        } else {
            ASSERT_TRUE(survey.doc.SaveToSurveyFile());
            TOpenSurvey rig;
            rig.AddRawStations();
            rig.TimeDepth().AddEntry(T0 + 1800, 60, 900);
            path = survey.folder / "Well 7 from the rig.qvd";
            ASSERT_TRUE(rig.doc.SaveToFile(path));
        }
        presenter->SetSurveyRunning([&c] { return c.running; });
        const std::size_t count = dialogs.AskedCount();
        dialogs.Choose(path);
        dialogs.Press(qvp::answer::Ok);
        load.trigger();
        // The file dialog and one message, nothing to agree to: the entries are the survey's.
        ASSERT_EQ(dialogs.AskedCount(), count + 2);
        const TScriptedDialogs::TAsked told = dialogs.Asked().back();
        EXPECT_EQ(told.Flags & qvp::mb::ButtonMask, qvp::mb::Ok) << told.Text;
        EXPECT_NE(told.Text.find(path), std::string::npos) << told.Text;

        const TSurveyFileOwnership::TVerdict surveySave = survey.doc.JudgeWrite(TSurveyData::EWrite::SurveySave, own);
        const TSurveyFileOwnership::TVerdict dataSave = survey.doc.JudgeWrite(TSurveyData::EWrite::OperatorSave, own);
        if (c.running && !c.fromOwnFile) {
            EXPECT_EQ(Timestamps(), (std::vector<std::int32_t>{T0, T0 + 600})) << "refused whole";
            EXPECT_NE(told.Text.find("survey is running"), std::string::npos) << told.Text;
            EXPECT_EQ(surveySave.leftBecause, "");
            continue;
        }
        EXPECT_EQ(Timestamps(), (std::vector<std::int32_t>{T0, T0 + 600, T0 + 1800}));
        if (c.fromOwnFile) {
            EXPECT_EQ(surveySave.leftBecause, "");
            EXPECT_EQ(dataSave.question, "");
        } else {
            EXPECT_NE(told.Text.find("only when asked"), std::string::npos) << told.Text;
            EXPECT_NE(surveySave.leftBecause.find(path), std::string::npos) << surveySave.leftBecause;
            EXPECT_NE(dataSave.question.find(path), std::string::npos) << dataSave.question;
        }
    }
}

// Another survey's data file whose entries are all at times the log holds:
// nothing would be taken, so nothing is asked; the message says the log
// kept its own, and nothing is recorded as that file's.
TEST_F(MemoryGridFiles, LoadLogOfAnotherSurveysFileWithNothingToTakeAsksNothing)
{
    const std::string dataFile = OtherSurveysFile({{T0, 900}, {T0 + 600, 950}});
    ASSERT_TRUE(survey.doc.SaveToSurveyFile());

    const std::size_t count = dialogs.AskedCount();
    dialogs.Choose(dataFile);
    dialogs.Press(qvp::answer::Ok);
    load.trigger();
    ASSERT_EQ(dialogs.AskedCount(), count + 2);
    const TScriptedDialogs::TAsked told = dialogs.Asked().back();
    EXPECT_EQ(told.Flags & qvp::mb::ButtonMask, qvp::mb::Ok) << told.Text;
    for (const std::string& words : {std::string("0 time/depth entries were added"), std::string("2 entries at times")})
        EXPECT_NE(told.Text.find(words), std::string::npos) << words << "\n" << told.Text;
    EXPECT_EQ(Timestamps(), (std::vector<std::int32_t>{T0, T0 + 600}));
    EXPECT_EQ(Entry(T0).GetDepth(), 0);
    const std::string own = survey.settings.GetOptionSettings().SurveyFilePath();
    EXPECT_EQ(survey.doc.JudgeWrite(TSurveyData::EWrite::SurveySave, own).leftBecause, "");
}
