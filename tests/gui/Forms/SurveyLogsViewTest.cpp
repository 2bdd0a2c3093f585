// The survey logs manager: adding (with its options answered), deleting,
// activating and renaming logs, the colour swatches of the list, the report
// opened modally, and the window's look.
#include <regex>
#include <sstream>
#include <set>

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/Logging/LogFileLine.h"
#include "core/common/IniFile.h"
#include "gui/Forms/SurveyLogOptions.h"
#include "gui/Forms/SurveyLogsView.h"
#include "gui/Presenters/QualityControlGridPresenter.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/Presenters/SurveyLogGridPresenter.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/Reports/TableReport.h"
#include "gui/ViewFramework/SaveFormState.h"
#include "platform/MessageBoxCodes.h"
#include "tests/gui/Forms/SurveyLogsWindowSupport.h"
#include "tests/gui/Forms/WindowChecks.h"
#include "tests/support/CapturedLog.h"

using namespace slwtest;

namespace {

// The table report throws as it is shown.
class TThrowingReportView : public TSurveyLogsView {
public:
    using TSurveyLogsView::TSurveyLogsView;

protected:
    // The exception leaves from inside the Create Report click, so the view's own handler has to
    // deal with it. The message text matters: the report test expects this same string in the
    // dialog the operator sees.
    int RunReport() override { throw std::runtime_error("The report engine failed."); }
};

// GoogleTest builds a new fixture for each test, so the survey, the presenter and the manager
// start fresh and nothing one test adds to the logs reaches the next. The manager is built but not
// shown; a test calls show() itself, usually after putting its logs in place.
class SurveyLogsManager : public ::testing::Test {
protected:
    TSurveyLogs& Logs() { return s.survey.Logs(); }

    // Reads the rows of the list widget, not the logs behind it, so a comparison checks what the
    // operator sees, in display order.
    std::vector<std::string> ListNames() const
    {
        std::vector<std::string> names;
        for (int n = 0; n < view->SurveyNameList->count(); ++n)
            names.push_back(view->SurveyNameList->item(n)->text().toStdString());
        return names;
    }
    // "Add Survey" with its options answered by `answer`; the manager must be
    // hidden while they are up.
    void AddSurvey(const std::function<void(TSurveyLogOptions&)>& answer)
    {
        // Counts how often the options were answered. Without it the expectations inside the
        // lambda would be skipped silently if the options never opened.
        int answered = 0;
        // The answer has to be set up before the click below: the options run modally inside that
        // click, which returns after they have been closed.
        AnswerModal<TSurveyLogOptions>(
            [&](TSurveyLogOptions& options) {
                EXPECT_FALSE(view->isVisible());
                // The geometry was stored before the window went.
                EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(s.survey.settings.SettingsFolder()) /
                                                    TSaveFormState::FileName));
                answer(options);
            },
            &answered);
        view->AddSurveyBtn->click();
        EXPECT_EQ(answered, 1);
        EXPECT_TRUE(view->isVisible());
    }
    static void PressDone(TSurveyLogOptions& options) { options.DoneBtn->click(); }
    static void PressCancel(TSurveyLogOptions& options) { options.CancelBtn->click(); }

    // The order of these three members matters. The presenter is built from the document and
    // settings in `s`, and the view from the presenter and the logs, so they are constructed top
    // to bottom and destroyed the other way round, with the view going first.
    TSurveyWithDialogs s;
    TSurveyDataPresenter presenter{s.survey.doc, s.survey.settings};
    std::unique_ptr<TSurveyLogsView> view = std::make_unique<TSurveyLogsView>(
        nullptr, presenter, s.survey.settings, s.survey.Logs());
};

TEST_F(SurveyLogsManager, AddingACancelledLogLeavesNothingAndADoneOneBecomesActive)
{
    view->show();
    EXPECT_TRUE(ListNames().empty());
    AddSurvey([](TSurveyLogOptions& options) {
        EXPECT_EQ(options.SurveyNameEdit->text(), "SurveyLog");
        PressCancel(options);
    });
    EXPECT_TRUE(ListNames().empty());
    EXPECT_TRUE(Logs().IsEmpty());

    // The cancelled attempt must have freed its name: the second add is offered plain "SurveyLog"
    // again, not a numbered one.
    AddSurvey(PressDone);
    EXPECT_EQ(ListNames(), std::vector<std::string>{"SurveyLog"});
    EXPECT_EQ(Logs().GetActiveSurveyLogName(), "SurveyLog");
    EXPECT_EQ(view->ActiveSurveyLabel->text(), "SurveyLog");

    // With "SurveyLog" present each new one is numbered below 1000 and unique.
    std::set<std::string> names{"SurveyLog"};
    for (int n = 0; n < 4; ++n) {
        std::string offered;
        AddSurvey([&](TSurveyLogOptions& options) {
            offered = options.SurveyNameEdit->text().toStdString();
            PressDone(options);
        });
        // One to three digits after the space allow 0 to 999, which is the "below 1000" of the
        // comment above.
        EXPECT_TRUE(std::regex_match(offered, std::regex("^SurveyLog \\d{1,3}$"))) << offered;
        // insert() reports false in `second` when the name is already in the set, so a repeated
        // offer fails here.
        EXPECT_TRUE(names.insert(offered).second) << offered;
        EXPECT_EQ(Logs().GetActiveSurveyLogName(), offered);
        EXPECT_EQ(view->ActiveSurveyLabel->text().toStdString(), offered);
    }
    // A std::set iterates in string order, so this also requires the list to be sorted as text:
    // "SurveyLog 12" stands before "SurveyLog 7", whatever order they were added in.
    EXPECT_EQ(ListNames(), std::vector<std::string>(names.begin(), names.end()));
}

TEST_F(SurveyLogsManager, ACancelledNewLogGivesTheActiveLogBack)
{
    // A log that is already active before the add, so that cancelling has something to go back to;
    // the previous test starts from an empty survey.
    ASSERT_TRUE(Logs().AddSurveyLog("Well 7"));
    ASSERT_TRUE(Logs().SetActiveSurveyLog("Well 7"));
    view->show();
    AddSurvey([](TSurveyLogOptions& options) {
        // The new log is the one being set up meanwhile.
        EXPECT_EQ(options.SurveyNameEdit->text(), "SurveyLog");
        PressCancel(options);
    });
    EXPECT_EQ(ListNames(), std::vector<std::string>{"Well 7"});
    EXPECT_EQ(Logs().GetActiveSurveyLogName(), "Well 7");
    EXPECT_EQ(view->ActiveSurveyLabel->text(), "Well 7");
}

TEST_F(SurveyLogsManager, TheListHighlightsTheLogThatIsActiveAfterAnAdd)
{
    for (const char* name : {"Alpha", "Beta"}) ASSERT_TRUE(Logs().AddSurveyLog(name));
    ASSERT_TRUE(Logs().SetActiveSurveyLog("Alpha"));
    view->show();
    view->SurveyNameList->setCurrentRow(0);
    ASSERT_EQ(view->SurveyNameList->currentItem()->text(), "Alpha");

    struct TCase {
        const char* what;
        const char* name;  // typed in the options; null: cancelled
        const char* active;
    };
    // The cases run in order on the same logs. "Gamma", made active by the first, is still the
    // expected active log when the second is cancelled, though the test began with "Alpha".
    const TCase cases[] = {{"added with Done", "Gamma", "Gamma"}, {"cancelled", nullptr, "Gamma"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        AddSurvey([&c](TSurveyLogOptions& options) {
            if (!c.name) return PressCancel(options);
            options.SurveyNameEdit->setText(QString::fromLatin1(c.name));
            PressDone(options);
        });
        EXPECT_EQ(Logs().GetActiveSurveyLogName(), c.active);
        EXPECT_EQ(view->ActiveSurveyLabel->text().toStdString(), c.active);
        // currentItem() is null when no row is current, so this has to stop the test before the
        // lines below dereference it.
        ASSERT_NE(view->SurveyNameList->currentItem(), nullptr);
        EXPECT_EQ(view->SurveyNameList->currentItem()->text().toStdString(), c.active);
        EXPECT_TRUE(view->SurveyNameList->currentItem()->isSelected());
    }

    // Probed in the picture: the highlight colour lies on the active log's row.
    const QImage list = view->SurveyNameList->viewport()->grab().toImage();
    const QColor highlight = view->SurveyNameList->palette().color(QPalette::Highlight);
    for (int row = 0; row < view->SurveyNameList->count(); ++row) {
        const QRect r = view->SurveyNameList->visualItemRect(view->SurveyNameList->item(row));
        // The probe sits 6 pixels in from the row's right end, well away from the colour swatch
        // and the start of the name at the left.
        const bool shown = CountNear(list, r.right() - 6, r.center().y(), 2, highlight) > 0;
        // Compared both ways: the highlight must be on Gamma's row and must be missing from the
        // others, so a highlight left behind on Alpha fails too.
        EXPECT_EQ(shown, view->SurveyNameList->item(row)->text() == "Gamma") << row;
    }
    SaveScreenshot(*view, "survey_logs_manager_after_add");
}

// Data > Load replaces the logs behind the manager: shown again, its list
// highlights the loaded survey's active log, not the row it had before.
TEST_F(SurveyLogsManager, TheListHighlightsTheActiveLogOfASurveyLoadedMeanwhile)
{
    for (const char* name : {"Alpha", "Beta", "Gamma"}) ASSERT_TRUE(Logs().AddSurveyLog(name));
    ASSERT_TRUE(Logs().SetActiveSurveyLog("Gamma"));
    view->show();
    // Nothing has selected a row here; showing the window alone must move the list to the active
    // log, which is the third row.
    ASSERT_EQ(view->SurveyNameList->currentRow(), 2);
    view->DoneBtn->click();

    // As a loaded survey file replaces them: other logs, the first one active.
    Logs().Clear();
    // Again three logs, so the old row 2 still exists and would now be "West". With "North" active
    // in row 0, a list that merely kept its row is told apart from one that follows the active
    // log.
    for (const char* name : {"North", "South", "West"}) ASSERT_TRUE(Logs().AddSurveyLog(name));
    ASSERT_TRUE(Logs().SetActiveSurveyLog("North"));
    view->show();
    ASSERT_NE(view->SurveyNameList->currentItem(), nullptr);
    EXPECT_EQ(view->SurveyNameList->currentItem()->text(), "North");
    EXPECT_EQ(view->ActiveSurveyLabel->text(), "North");
    const QImage list = view->SurveyNameList->viewport()->grab().toImage();
    const QColor highlight = view->SurveyNameList->palette().color(QPalette::Highlight);
    for (int row = 0; row < view->SurveyNameList->count(); ++row) {
        const QRect r = view->SurveyNameList->visualItemRect(view->SurveyNameList->item(row));
        const bool shown = CountNear(list, r.right() - 6, r.center().y(), 2, highlight) > 0;
        EXPECT_EQ(shown, row == 0) << row;
    }
    SaveScreenshot(*view, "survey_logs_manager_after_load");
}

TEST_F(SurveyLogsManager, WhenEveryNumberIsTakenTheNextFreeOneIsUsed)
{
    ASSERT_TRUE(Logs().AddSurveyLog("SurveyLog"));
    // Takes 0 to 1000 inclusive besides the plain name, 1002 logs in all. No number of up to three
    // digits is left, and 1000 is gone as well, so the first free name is "SurveyLog 1001".
    for (int n = 0; n <= 1000; ++n) ASSERT_TRUE(Logs().AddSurveyLog("SurveyLog " + std::to_string(n)));
    view->show();
    AddSurvey([](TSurveyLogOptions& options) {
        EXPECT_EQ(options.SurveyNameEdit->text(), "SurveyLog 1001");
        PressDone(options);
    });
    EXPECT_EQ(Logs().GetActiveSurveyLogName(), "SurveyLog 1001");
}

TEST_F(SurveyLogsManager, NamedOptionsRenameAfterDoneOnlyAndShowTheNewNameEverywhere)
{
    AddLog(Logs(), {"Alpha", TSurveyLogSettings::ActiveSurvey, 0x1E64B4, 10, {0, 0, 0, 0},
                    {{100, 10, 20}, {200, 12, 22}, {300, 14, 24}}});
    AddLog(Logs(), {"Beta", TSurveyLogSettings::CollisionDetectSurvey, 0x28B41E, 10, {0, 0, 0, 0}, {{50, 1, 2}}});
    view->show();
    ASSERT_EQ(Logs().GetActiveSurveyLogName(), "Alpha");
    // Row 0 is the heading and row 1 the tie-in, then come the three stations: 1 + 1 + 3 = 5 rows.
    EXPECT_EQ(view->SurveyLogStringGrid->RowCount(), 5);
    view->SurveyNameList->setCurrentRow(0);

    // A changed name and "Cancel": nothing is renamed.
    int answered = 0;
    AnswerModal<TSurveyLogOptions>(
        [](TSurveyLogOptions& options) {
            options.SurveyNameEdit->setText("Gamma");
            options.CancelBtn->click();
        },
        &answered);
    view->SurveyLogOptionsAction->trigger();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Alpha", "Beta"}));

    AnswerModal<TSurveyLogOptions>(
        [](TSurveyLogOptions& options) {
            options.SurveyNameEdit->setText("Gamma");
            options.DoneBtn->click();
        },
        &answered);
    view->SurveyLogLogOptionsBtn->click();
    EXPECT_EQ(answered, 2);
    // The rename also moves the log: "Gamma" sorts after "Beta", so the renamed log goes from row
    // 0 to row 1.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Beta", "Gamma"}));
    EXPECT_EQ(view->ActiveSurveyLabel->text(), "Gamma");
    EXPECT_EQ(Logs().GetActiveSurveyLogName(), "Gamma");
    // The grid still shows the renamed active log: tie-in and three stations.
    EXPECT_EQ(view->SurveyLogStringGrid->RowCount(), 5);
    // Row 4 is the last station: heading 0, tie-in 1, then depths 100, 200 and 300 in rows 2, 3
    // and 4.
    EXPECT_EQ(view->SurveyLogStringGrid->Cell(TSurveyLogGridPresenter::ColDepth, 4), "300.00");

    // The options of the non-active log count that log's stations.
    view->SurveyNameList->setCurrentRow(0);
    AnswerModal<TSurveyLogOptions>(
        [](TSurveyLogOptions& options) {
            EXPECT_EQ(options.SurveyName(), "Beta");
            // Beta has one station and the active log three, so a count taken from the wrong log
            // would show as 3.
            EXPECT_EQ(options.StationCount(), 1);
            options.CancelBtn->click();
        },
        &answered);
    view->QualityControlLogOptionsBtn->click();
    EXPECT_EQ(answered, 3);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(SurveyLogsManager, DeletingTheLastItemSelectsTheNewLastAndClicksActivate)
{
    for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(Logs().AddSurveyLog(name));
    view->show();
    // No log was activated explicitly: the first one added is expected to be the active one.
    ASSERT_EQ(Logs().GetActiveSurveyLogName(), "A");
    view->SurveyNameList->setCurrentRow(2);
    // A real mouse event at the row's centre, sent to the viewport, which is where an item view
    // receives its clicks. Setting the current row from code is not the same as the operator's
    // click, and it is the click that is expected to activate "C".
    QTest::mouseClick(view->SurveyNameList->viewport(), Qt::LeftButton, {},
                      view->SurveyNameList->visualItemRect(view->SurveyNameList->item(2)).center());
    EXPECT_EQ(Logs().GetActiveSurveyLogName(), "C");
    EXPECT_EQ(view->ActiveSurveyLabel->text(), "C");
    view->DeleteSurveyBtn->click();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"A", "B"}));
    // "C" was in row 2, which no longer exists, so the selection moves up to "B" in row 1 and the
    // next click on Delete has a row to work on.
    EXPECT_EQ(view->SurveyNameList->currentRow(), 1);
    // Deleting the active log leaves none active.
    EXPECT_EQ(Logs().GetActiveSurveyLogName(), "");
    EXPECT_EQ(view->ActiveSurveyLabel->text(), "");
    view->DeleteSurveyBtn->click();
    view->DeleteSurveyBtn->click();
    EXPECT_TRUE(ListNames().empty());
    // The two clicks before this removed "B" and "A", so this one meets an empty list. It must not
    // ask anything: the dialog count of 1 below belongs to the options action alone.
    view->DeleteSurveyBtn->click();
    // The answer is queued before the action that brings up the message, as that message is
    // answered while the action is still running.
    s.dialogs.Press(qvp::answer::Ok);
    view->SurveyLogOptionsAction->trigger();
    // Asserted, not just expected, because the next line indexes the first entry and would read
    // past the end of an empty list.
    ASSERT_EQ(s.dialogs.AskedCount(), 1u);
    EXPECT_EQ(s.dialogs.Asked()[0].Text, "Add a survey before you can change that survey's parameters.");
}

TEST_F(SurveyLogsManager, TheReportIsModalAndTheManagerComesBackAlsoWhenItThrows)
{
    AddLog(Logs(), {"Alpha", TSurveyLogSettings::ActiveSurvey, 0x1E64B4, 10, {0, 0, 0, 0}, {{100, 10, 20}}});
    view->show();
    int answered = 0;
    AnswerModal<TTableReport>(
        [&](TTableReport& report) {
            EXPECT_FALSE(view->isVisible());
            EXPECT_TRUE(report.isVisible());
            // The two buttons open the same report window and differ in the mode they give it:
            // quality control here, data for the button on the survey log page.
            EXPECT_EQ(report.Mode(), EReportMode::QualityControl);
            report.reject();
        },
        &answered);
    view->QualityControlCreateReportBtn->click();
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(view->isVisible());
    AnswerModal<TTableReport>(
        [&](TTableReport& report) {
            EXPECT_EQ(report.Mode(), EReportMode::Data);
            report.reject();
        },
        &answered);
    view->SurveyLogCreateReportBtn->click();
    EXPECT_EQ(answered, 2);
    EXPECT_TRUE(view->isVisible());

    // A second manager on the same presenter and logs. As a local it is destroyed before the
    // fixture's presenter, which it refers to.
    TThrowingReportView throwing(nullptr, presenter, s.survey.settings, Logs());
    throwing.show();
    s.dialogs.Press(qvp::answer::Ok);
    throwing.SurveyLogCreateReportBtn->click();
    EXPECT_TRUE(throwing.isVisible());
    // The count covers the whole test, so 1 also means that the two reports opened normally before
    // this raised no message.
    ASSERT_EQ(s.dialogs.AskedCount(), 1u);
    EXPECT_EQ(s.dialogs.Asked()[0].Text, "The report engine failed.");
}

TEST_F(SurveyLogsManager, TheListShowsEachLogsColourAndDoneStoresTheGeometry)
{
    // The low byte is red, as the maroon 0x000080 further down shows: 0x1E64B4 is red 180, green
    // 100, blue 30. ToQColor makes that conversion before the pixels are compared.
    const std::uint32_t colours[] = {0x1E64B4, 0x28B41E, 0xB4281E};
    AddLog(Logs(), {"Alpha", TSurveyLogSettings::ActiveSurvey, colours[0], 10, {0, 0, 0, 0},
                    {{100, 10, 20}, {200, 12, 22}}});
    AddLog(Logs(), {"Beta", TSurveyLogSettings::CollisionDetectSurvey, colours[1], 10, {0, 0, 0, 0}, {}});
    AddLog(Logs(), {"Gamma", TSurveyLogSettings::ProposedPlan, colours[2], 10, {0, 0, 0, 0}, {}});
    view->show();
    view->move(40, 30);
    const QImage list = view->SurveyNameList->viewport()->grab().toImage();
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const QRect row = view->SurveyNameList->visualItemRect(view->SurveyNameList->item(n));
        EXPECT_EQ(row.height(), 19);
        // The swatch is sampled at x = 5, at mid height and at the row's top edge, so it must
        // reach the top of the row; x = 25 must already lie beyond it.
        EXPECT_EQ(list.pixelColor(5, row.center().y()), ToQColor(colours[n]));
        EXPECT_EQ(list.pixelColor(5, row.top()), ToQColor(colours[n]));
        EXPECT_NE(list.pixelColor(25, row.center().y()), ToQColor(colours[n]));
        EXPECT_EQ(view->SurveyNameList->item(n)->toolTip(), view->SurveyNameList->item(n)->text());
    }
    const QImage window = SaveScreenshot(*view, "survey_logs_manager");
    // The designed client area, scrolled where the screen is narrower.
    QWidget* client = view->findChild<QWidget*>(QStringLiteral("ClientArea"));
    ASSERT_NE(client, nullptr);
    ExpectReadable(*client);
    EXPECT_EQ(client->size(), QSize(TSurveyLogsView::ClientWidth, TSurveyLogsView::ClientHeight));
    // The active name in white on maroon.
    const QPoint label = view->ActiveSurveyLabel->mapTo(view.get(), QPoint(2, 2));
    EXPECT_EQ(window.pixelColor(label), ToQColor(0x000080));
    EXPECT_GT(CountNear(window, view->ActiveSurveyLabel->mapTo(view.get(), view->ActiveSurveyLabel->rect().center()).x(),
                        view->ActiveSurveyLabel->mapTo(view.get(), view->ActiveSurveyLabel->rect().center()).y(), 20,
                        QColor(Qt::white)),
              0);
    EXPECT_EQ(view->DoneBtn->width(), 410);
    // Centred: the margins either side differ by the odd pixel at most.
    const int leftMargin = view->DoneBtn->x();
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1. A 410 pixel button
    // at x = 100 has right() = 509, and its right margin starts at pixel 510.
    const int rightMargin = TSurveyLogsView::ClientWidth - view->DoneBtn->geometry().right() - 1;
    EXPECT_LE(std::abs(leftMargin - rightMargin), 1);
    EXPECT_TRUE(view->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(view->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(view->windowFlags() & Qt::WindowCloseButtonHint);
    view->SurveyLogPageControl->setCurrentIndex(1);
    SaveScreenshot(*view, "survey_logs_manager_quality_control");
    EXPECT_EQ(view->QualityControlStringGrid->ColumnCount(), 15);

    view->DoneBtn->click();
    EXPECT_FALSE(view->isVisible());
    const TIniFile ini((std::filesystem::path(s.survey.settings.SettingsFolder()) / TSaveFormState::FileName).string());
    // The default of 0 is returned when the key is missing, and it cannot equal the width of a
    // real window, so a geometry that was never written fails here.
    EXPECT_EQ(ini.ReadInteger("SurveyLogsView", "Width", 0), view->width());
}

// Both grids of the window head their angle columns as the zero convention
// counts them, whole, and a file exported from either says the same.
TEST_F(SurveyLogsManager, TheAngleColumnsOfBothGridsAreHeadedAsTheZeroConventionCounts)
{
    using Q = TQualityControlGridPresenter;
    using L = TSurveyLogGridPresenter;
    AddLog(Logs(), {"Alpha", TSurveyLogSettings::ActiveSurvey, 0x1E64B4, 10, {0, 0, 0, 0}, {{100, 0.3, 20}}});
    struct TCase {
        const char* name;
        bool oilGas, positiveDown;
        const char *inclination, *offset, *quality, *qualityOffset;
    };
    // The two grids have separate expected texts because they differ under oil and gas: the log
    // grid shortens the heading to "Offset Inclin", the quality-control grid writes it out.
    const TCase cases[] = {
        {"reverse", false, true, "Dip (+ down)", "Offset Dip (+ down)", "Dip (+ down)", "Offset Dip (+ down)"},
        {"mining", false, false, "Dip (- down)", "Offset Dip (- down)", "Dip (- down)", "Offset Dip (- down)"},
        {"oil and gas", true, false, "Inclination", "Offset Inclin", "Inclination", "Offset Inclination"}};
    view->show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        s.survey.settings.GetDisplaySettings().SetZeroConvention(c.oilGas, c.positiveDown);
        // The refresh has to come after the new convention is set, as the headings read below are
        // expected to reflect it.
        presenter.RefreshViewsForced();
        // A grid is filled when its page shows, so both pages are visited before either is read.
        // Page 1 comes last and stays in front, which the quality-control screenshot below needs.
        for (const int page : {0, 1}) {
            view->SurveyLogPageControl->setCurrentIndex(page);
            QApplication::processEvents();
        }
        TDataGrid& log = *view->SurveyLogStringGrid;
        TDataGrid& quality = *view->QualityControlStringGrid;
        EXPECT_EQ(log.Cell(L::ColInclination, 0), c.inclination);
        EXPECT_EQ(log.Cell(L::ColOffsetInclination, 0), c.offset);
        EXPECT_EQ(quality.Cell(Q::ColInclination, 0), c.quality);
        EXPECT_EQ(quality.Cell(Q::ColOffsetInclination, 0), c.qualityOffset);
        const std::string csv = quality.CsvText(',');
        // The commas on both sides make this match a whole field: ",Dip (+ down)," is not found
        // inside ",Offset Dip (+ down),", where a space stands before "Dip".
        EXPECT_NE(csv.find(std::string(",") + c.quality + ","), std::string::npos) << csv.substr(0, 200);
        const QFontMetrics metrics(quality.horizontalHeader()->font());
        // The column must be at least as wide as its heading drawn in the header's own font,
        // otherwise the text would be cut off on screen.
        for (int column : {Q::ColInclination, Q::ColOffsetInclination})
            EXPECT_GE(quality.columnWidth(column),
                      metrics.horizontalAdvance(QString::fromStdString(quality.Cell(column, 0))))
                << column;
        if (c.oilGas) continue;
        // Brings the offset column into view before the picture is taken; model row 0 is the first
        // row under the heading.
        quality.scrollTo(quality.model()->index(0, Q::ColOffsetInclination));
        QApplication::processEvents();
        SaveScreenshot(*view, std::string("survey_logs_manager_quality_control_") + c.name);
    }
}

TEST_F(SurveyLogsManager, EachHandlerWritesItsDebugLineWithItsSourceAndLine)
{
    TCapturedLog captured;
    // The expected lines are debug lines, so the level must be set before the view is built and
    // starts to write.
    captured.Log().SetLevel(LogDebug);
    for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(Logs().AddSurveyLog(name));
    // The fixture's own view is built without this log, so a separate manager is used that writes
    // to the captured one.
    TSurveyLogsView logged(nullptr, presenter, s.survey.settings, Logs(), &captured.Log());
    logged.show();
    // Forces the list to paint, so that the "Draw Item" line is written without waiting for the
    // window system to ask for a repaint.
    logged.SurveyNameList->grab();
    QTest::mouseClick(logged.SurveyNameList->viewport(), Qt::LeftButton, {},
                      logged.SurveyNameList->visualItemRect(logged.SurveyNameList->item(1)).center());
    logged.DeleteSurveyBtn->click();
    AnswerModal<TSurveyLogOptions>([](TSurveyLogOptions& options) { options.CancelBtn->click(); });
    logged.SurveyLogOptionsAction->trigger();
    AnswerModal<TTableReport>([](TTableReport& report) { report.reject(); });
    logged.SurveyLogCreateReportBtn->click();
    AnswerModal<TTableReport>([](TTableReport& report) { report.reject(); });
    logged.QualityControlCreateReportBtn->click();
    logged.DoneBtn->click();
    const std::string text = captured.Text();
    // The message and the line number it must carry in the log. The number is part of the match,
    // so an entry with the right text but another number is not accepted.
    const std::pair<const char*, int> lines[] = {
        {"Fill Survey List", 124},          {"Done Button Click", 144},
        {"Create Data Report Button Click", 152}, {"Create QC Report Button Click", 163},
        {"Delete Survey Click", 215},       {"Survey Name List Draw Item", 237},
        {"Survey Name List Click", 258},    {"Survey Log Options Click", 289},
    };
    for (const auto& [what, line] : lines) {
        SCOPED_TRACE(what);
        // Matches a row ending such as "(00124)SurveyLogsViewForm :Debu:Fill Survey List": zeros
        // may pad the number and spaces the source name. getline() cuts at the line feed only, so
        // a carriage return may be left before the end.
        const std::regex pattern("\\(0*" + std::to_string(line) + "\\)SurveyLogsViewForm *:Debu:" + what + "\\r?$");
        bool found = false;
        std::istringstream in(text);
        // One matching row is enough. The text is read from the start for each expected line, so
        // their order in the log is not checked.
        for (std::string row; std::getline(in, row);) found = found || std::regex_search(row, pattern);
        EXPECT_TRUE(found) << text;
    }
}

}  // namespace

// The window opens when the operator asks for it: until then a refresh
// leaves its grids as they are, and each grid fills as it shows (the
// quality-control grid when its page is chosen).
TEST_F(SurveyLogsManager, ItsGridsFillOnlyOnceShown)
{
    AddLog(Logs(), {"Alpha", TSurveyLogSettings::ActiveSurvey, 0x1E64B4, 10, {0, 0, 0, 0},
                    {{100, 10, 20}, {200, 12, 22}, {300, 14, 24}}});
    presenter.RefreshViewsForced();
    TDataGrid& log = *view->SurveyLogStringGrid;
    TDataGrid& quality = *view->QualityControlStringGrid;
    // An unfilled grid has two rows, the heading and one below it. Even the forced refresh must
    // not add the three stations while the window is hidden.
    EXPECT_EQ(log.RowCount(), 2) << "the window is hidden";
    EXPECT_EQ(quality.RowCount(), 2);

    view->show();
    QApplication::processEvents();
    ASSERT_EQ(view->SurveyLogPageControl->currentIndex(), 0);
    EXPECT_EQ(log.RowCount(), 5);
    EXPECT_EQ(log.Cell(TSurveyLogGridPresenter::ColDepth, 4), "300.00");
    EXPECT_EQ(quality.RowCount(), 2) << "its page is not chosen";
    view->SurveyLogPageControl->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_EQ(quality.RowCount(), 5);
    // Qt paints nothing in a widget whose updates are switched off, so a fill that left them off
    // would have the right cells but an undrawn grid. The pixel count below checks the same thing
    // in the picture.
    EXPECT_TRUE(quality.updatesEnabled()) << "a fill as the page shows leaves the grid drawn";
    EXPECT_EQ(quality.Cell(0, 4), "300.00");
    const QImage shot = SaveScreenshot(*view, "survey_logs_manager_quality_control");
    // The deepest station's depth is drawn: dark text pixels inside its cell.
    const QRect cell = quality.visualRect(quality.model()->index(3, 0));
    // visualRect() is relative to the grid's viewport and the screenshot to the window, so the
    // cell's corner is mapped before pixels are read.
    const QPoint origin = quality.viewport()->mapTo(view.get(), cell.topLeft());
    int dark = 0, light = 0;
    // Leaves out the cell's outermost pixels so that grid lines are not counted as dark text.
    for (int y = 1; y < cell.height() - 1; ++y)
        for (int x = 1; x < cell.width() - 1; ++x) {
            const int grey = qGray(shot.pixel(origin.x() + x, origin.y() + y));
            // Greys from 128 to 200 count as neither, which keeps the soft edges of the letters
            // out of both totals.
            dark += grey < 128 ? 1 : 0;
            light += grey > 200 ? 1 : 0;
        }
    EXPECT_GT(dark, 10);
    EXPECT_GT(light, dark) << "text on the cell's light ground";

    // Hidden again, a new station waits for the next showing.
    view->hide();
    ASSERT_TRUE(Logs().EditSurveyLog("Alpha", [](TSurveyLog& l) { l.AddStation(TSurveyLogStation(400, 0, 0)); }));
    presenter.RefreshViews();
    // The refresh after the edit finds the window hidden, so the grid keeps its 5 rows until it is
    // shown again. The quality-control page is still the chosen one, so showing the window fills
    // this grid: 5 + 1 = 6.
    EXPECT_EQ(quality.RowCount(), 5);
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(quality.RowCount(), 6);
}
