// A field engineer's day on the survey program's main window, offscreen,
// with real key presses and mouse clicks on the window's own controls,
// against the simulated tool behind its wireline modems over a
// pseudo-terminal given as --serial-port. The window connects by itself;
// the operator enters the survey's name and latitude, starts a wireline
// survey, takes stations down the hole, deletes a bad one with the Delete
// key, adds the others to the survey log, imports an offset well's stations
// from a CSV file into a new log, exports the grids as CSV and the survey
// log as LAS and as a report PDF, stops the survey, saves it, closes the
// program and opens the file again in a new window.
//
// Then every file written is read back against what the operator saw: the
// grids' texts before the close, the exported files and the reopened
// window's grids agree, numbers at their printed precision, and the deleted
// station is nowhere. The program writes only into its data folder and the
// documents folder. The message boxes and file dialogs are answered by the
// scripted dialogs of the platform layer; the close box, which has no
// widget offscreen, is the window's close().
#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/Tool/QVTool.h"
#include "core/common/JsonHelper.h"
#include "gui/Forms/SurveyLogOptions.h"
#include "gui/Forms/SurveyLogsView.h"
#include "gui/MainWindowForm/MainWindow.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/QtPlatform/ReportPreview.h"
#include "gui/Reports/TableReport.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Regional.h"
#include "tests/gui/MainWindowForm/MainWindowWorld.h"
#include "tests/gui/MainWindowForm/ProgramHome.h"
#include "tests/gui/Reports/ReportTestSupport.h"
#include "tests/sim/lib/SimPtyServer.h"
#include "tests/sim/serve/SimServe.h"
#include "tests/sim/synth/SimSynthGyro.h"
#include "tests/support/ScriptedDialogs.h"

namespace fs = std::filesystem;

namespace {

using mwtest::Serve;
using TGridTexts = std::vector<std::vector<std::string>>;

// The operator's hands while a modal loop runs: each step waits until its
// window is the active modal one, then acts on it with keys and clicks. A
// timer on the window's thread plays them, so they act inside nested modal
// loops too; a step that opens another modal loop leaves the timer free for
// the next step.
class TOperatorHands {
public:
    TOperatorHands()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(5);
    }
    // When the active modal window is a T (and visible), `act` on it.
    template <class T>
    void Then(std::string what, std::function<void(T&)> act)
    {
        steps_.push_back({std::move(what), [] { return dynamic_cast<T*>(QApplication::activeModalWidget()); },
                          [act = std::move(act)](QWidget& w) { act(static_cast<T&>(w)); }});
    }
    bool Done() const { return steps_.empty() && acting_ == 0; }
    std::string Waiting() const { return steps_.empty() ? std::string() : steps_.front().what; }

private:
    struct TStep {
        std::string what;
        std::function<QWidget*()> find;
        std::function<void(QWidget&)> act;
    };
    void Tick()
    {
        if (steps_.empty()) {
            since_ = {};
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (since_ == std::chrono::steady_clock::time_point{}) since_ = now;
        QWidget* window = steps_.front().find();
        if (!window || !window->isVisible()) {
            // A safety net for a window that never comes: the test goes on and fails.
            if (now - since_ > std::chrono::seconds(30)) {
                ADD_FAILURE() << "never came: " << steps_.front().what;
                steps_.clear();
                if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            }
            return;
        }
        since_ = {};
        TStep step = std::move(steps_.front());
        steps_.pop_front();
        // Acted on from a call of its own: a modal loop it opens keeps this timer going.
        ++acting_;
        QTimer::singleShot(0, window, [this, step = std::move(step), target = QPointer<QWidget>(window)] {
            if (target) step.act(*target);
            --acting_;
        });
    }

    QTimer timer_;
    std::deque<TStep> steps_;
    int acting_ = 0;
    std::chrono::steady_clock::time_point since_{};
};

void Click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible() && widget->isEnabled()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Clicks into the edit, selects what it holds and types over it.
void Type(QLineEdit* edit, const QString& text)
{
    Click(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// The tool bar's button of the action captioned so.
void ClickToolButton(QWidget& window, const QString& caption)
{
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->defaultAction() && button->defaultAction()->text() == caption) return Click(button);
    ADD_FAILURE() << "no tool button " << caption.toStdString();
}

template <class T = QWidget>
T* Named(QWidget& root, const char* name)
{
    return root.findChild<T*>(QString::fromLatin1(name));
}

void ClickTab(QTabWidget* pages, const QString& caption)
{
    QTabBar* bar = pages->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == caption) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    EXPECT_EQ(pages->tabText(pages->currentIndex()), caption);
}

// Clicks an entry of a shown popup menu, opening submenus on the way.
void ClickMenuPath(qvp::TQtUiDispatcher& dispatcher, QMenu* menu, const std::vector<QString>& path)
{
    for (const QString& entry : path) {
        ASSERT_TRUE(Serve(dispatcher, [menu] { return menu->isVisible(); })) << entry.toStdString();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().remove(QLatin1Char('&')) == entry) chosen = action;
        ASSERT_NE(chosen, nullptr) << entry.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        if (chosen->menu()) menu = chosen->menu();
    }
}

void ChooseFromMenuBar(qvp::TQtUiDispatcher& dispatcher, QMainWindow& window, const QString& title,
                       const QString& entry)
{
    QMenuBar* bar = window.menuBar();
    for (QAction* action : bar->actions()) {
        if (action->text() != title) continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
        ClickMenuPath(dispatcher, action->menu(), {entry});
        return;
    }
    ADD_FAILURE() << "no menu " << title.toStdString();
}

void ClickListItem(QListWidget& list, const QString& text)
{
    const QList<QListWidgetItem*> items = list.findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(items.front()).center());
    EXPECT_EQ(list.currentItem(), items.front());
}

// A click on a data row's cell, scrolled into view first.
void ClickRow(TDataGrid& grid, int row, int column = 0)
{
    const QModelIndex index = grid.model()->index(row - 1, column);
    grid.scrollTo(index);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
    EXPECT_EQ(grid.SelectedRow(), row);
}

int RowOf(const TDataGrid& grid, int column, const std::string& text)
{
    for (int row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(column, row) == text) return row;
    return -1;
}

TGridTexts Texts(const TDataGrid& grid)
{
    TGridTexts rows(static_cast<std::size_t>(grid.RowCount()));
    for (int row = 0; row < grid.RowCount(); ++row)
        for (int column = 0; column < grid.ColumnCount(); ++column) rows[row].push_back(grid.Cell(column, row));
    return rows;
}

// The header's column of a title (the text before a unit in brackets).
int ColumnTitled(const TGridTexts& grid, const std::string& title)
{
    for (std::size_t c = 0; c < grid.front().size(); ++c) {
        const std::string& header = grid.front()[c];
        if (header == title || header.rfind(title + " (", 0) == 0) return static_cast<int>(c);
    }
    ADD_FAILURE() << "no column " << title;
    return 0;
}

// RFC 4180 fields, lines ended by CR LF or LF.
TGridTexts ReadCsv(const std::string& text)
{
    TGridTexts rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field)), field.clear();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            row.push_back(std::move(field)), field.clear();
            rows.push_back(std::move(row)), row.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

double Number(const std::string& text)
{
    double value = NAN;
    EXPECT_TRUE(qvp::TryParseDouble(text, value)) << "'" << text << "'";
    return value;
}

// Two printed numbers agree when each is the other rounded to its digits.
void ExpectSameAtPrecision(const std::string& shown, const std::string& written, const std::string& where)
{
    const auto decimals = [](const std::string& t) {
        const std::size_t dot = t.find('.');
        return dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
    };
    const double tolerance = 0.5 * std::pow(10.0, -std::min(decimals(shown), decimals(written))) + 1e-9;
    EXPECT_NEAR(Number(shown), Number(written), tolerance) << where << ": shown " << shown << ", written " << written;
}

// A LAS 2.0 file's curve mnemonics and data rows, as a reader splits them.
struct TLasData {
    std::vector<std::string> mnemonics;
    TGridTexts rows;
    std::string nullValue;
};

TLasData ReadLas(const std::string& text)
{
    TLasData las;
    std::istringstream lines(text);
    std::string line, section;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '~') {
            section = line.substr(0, 2);
            continue;
        }
        const std::size_t dot = line.find('.');
        if (section == "~C" && dot != std::string::npos) {
            std::istringstream name(line.substr(0, dot));
            std::string mnemonic;
            name >> mnemonic;
            las.mnemonics.push_back(mnemonic);
        } else if (section == "~W" && line.find("NULL") != std::string::npos && dot != std::string::npos) {
            // "NULL.  -999.25: NULL VALUE": the unit ends at the first blank
            // after the dot, the value at the last colon.
            const std::size_t unitEnd = line.find(' ', dot);
            std::istringstream value(line.substr(unitEnd, line.rfind(':') - unitEnd));
            value >> las.nullValue;
        } else if (section == "~A") {
            std::istringstream values(line);
            las.rows.emplace_back();
            for (std::string v; values >> v;) las.rows.back().push_back(v);
        }
    }
    return las;
}

class OperatorDay : public ::testing::Test, protected mwtest::TMainWindowWorld {
protected:
    OperatorDay()
    {
        server.Start();
        fs::create_directories(home.DocumentsFolder());
        // The pty hands bytes over late by a few scaled milliseconds: the
        // modems measure the escape guard with room for that (the exact guard
        // is checked over USB on the manual clock).
        sim.Modems()->SetGuardMs(2000);
    }

    // The main window as the program opens it, shown once it connected by itself.
    std::unique_ptr<TMainWindow> OpenWindow()
    {
        auto window = std::make_unique<TMainWindow>(Options(server.SlavePath()));
        window->setWindowState(Qt::WindowNoState);
        window->resize(1280, 860);
        window->show();
        const std::size_t before = software.Count(":Info:Connection established.");
        EXPECT_TRUE(Serve(dispatcher, [&] {
            return software.Count(":Info:Connection established.") > before &&
                   window->SurveyActionsPage->WirelineSurveyAction->isEnabled();
        })) << software.Text();
        return window;
    }

    // The tool lowered to the next station: the simulator measures this pose.
    void MoveToolTo(const qvsim::TSynthPose& pose)
    {
        sim.Tool().SetGyroSource(std::make_shared<qvsim::TSimSynthGyro>(calibration, pose));
        sim.Tool().SetAccel(qvsim::SynthAccel(calibration, pose));
    }

    void SaveArtefact(QWidget& widget, const std::string& name)
    {
        fs::create_directories(QV_ARTEFACT_DIR);
        widget.grab().save(QString::fromStdString((fs::path(QV_ARTEFACT_DIR) / (name + ".png")).string()));
    }

    std::string Document(const std::string& name) const { return (home.DocumentsFolder() / name).string(); }

    const qvsim::TSynthCalibration calibration = qvsim::ExampleToolCalibration();
    // The tool behind the uphole and downhole modems, measuring the synthetic poses.
    qvsim::TSimServe sim{[] {
        qvsim::TSimServe::TOptions options;
        options.syntheticGyro = true;
        return options;
    }()};
    qvsim::TSimPtyServer server{sim.Endpoint()};
    TOperatorHands hands;
};

// The stations down the hole: depth in metres, the pose the tool measures there.
struct TStationPlan {
    double depth;
    double inclination;
    double azimuth;
};

constexpr const char* SurveyName = "North 7";
constexpr const char* OffsetName = "Offset 3";
constexpr int DeletedStation = 2;

}  // namespace

TEST_F(OperatorDay, ConnectSurveyEditExportSaveAndOpenAgain)
{
    const std::vector<TStationPlan> plan{{250, 12.5, 47.0}, {280, 14.0, 48.5}, {310, 15.5, 50.0}, {340, 17.0, 51.5}};
    // An offset well's listing as another company sends it: md, inc, azi under a heading.
    const std::string offsetCsv =
        "MD,Inc,Azi\r\n"
        "0,0,0\r\n"
        "150.456,2.25,118.4\r\n"
        "300,4.5,121.75\r\n"
        "450.25,7.1,125.6\r\n";
    WriteFileBytes(Document("Offset 3.csv"), offsetCsv);

    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    EXPECT_EQ(dialogs.AskedCount(), 0u) << "the modems answered: no question how the tool is connected";

    // "Start Wireline Survey" before the survey has a name: the settings
    // come up; the operator names it, gives the latitude, picks the
    // shortest measurement and saves, and the survey starts without a
    // second press.
    hands.Then<QDialog>("Settings", [](QDialog& settings) {
        EXPECT_EQ(settings.objectName(), QStringLiteral("Settings"));
        auto* time = Named<QLabel>(settings, "MeasurementTimeEdit");
        for (int i = 0; i < 9 && time->text() != QStringLiteral("5 Seconds"); ++i)
            Click(Named<QPushButton>(settings, "DecreaseTimeBtn"));
        EXPECT_EQ(time->text(), QStringLiteral("5 Seconds"));
        Type(Named<QLineEdit>(settings, "SurveyNameEdit"), QString::fromLatin1(SurveyName));
        Type(Named<QLineEdit>(settings, "LatitudeEdit"), QStringLiteral("52"));
        Click(Named<QPushButton>(settings, "SaveBtn"));
    });
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done(); })) << hands.Waiting();
    TQVTool& tool = window->Presenter()->GetTool();
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return tool.IsWirelineSurvey() && window->SurveyActionsPage->WirelineMeasurementAction->isEnabled();
    })) << software.Text();
    EXPECT_EQ(window->SurveyActionsPage->WirelineSurveyBtn->text(), QStringLiteral("Stop Wireline Survey"));

    // The first station's depth typed in; each station steps it up by the increment.
    Type(window->DepthTimersPanel->CurrentDepthEdit, QStringLiteral("250"));
    Type(window->DepthTimersPanel->DepthIncrementEdit, QStringLiteral("30"));
    EXPECT_TRUE(window->DepthTimersPanel->IncrementUpBtn->isChecked());
    TDataGrid& raw = *window->RawDataPage->RawDataStringGrid;
    for (std::size_t n = 0; n < plan.size(); ++n) {
        qvsim::TSynthPose pose = qvsim::TSimServe::SyntheticPose();
        pose.inclinationDeg = plan[n].inclination;
        pose.azimuthDeg = plan[n].azimuth;
        MoveToolTo(pose);
        Click(window->SurveyActionsPage->WirelineMeasurementBtn);
        ASSERT_TRUE(Serve(dispatcher,
                          [&] {
                              return RowOf(raw, 0, std::to_string(n + 1)) > 0 && !tool.IsWirelineMeasurementRunning() &&
                                     window->SurveyActionsPage->WirelineMeasurementBtn->isEnabled() &&
                                     window->SurveyActionsPage->WirelineMeasurementBtn->text() == QStringLiteral("Start Measurement");
                          }))
            << "station " << n + 1 << ": " << window->StatusCaption->ProgressCaption->text().toStdString() << "; the tool heard "
            << ::testing::PrintToString(sim.Tool().Commands());
    }
    const TGridTexts taken = Texts(raw);
    SaveArtefact(*window, "1-stations-taken");
    // One row a station, newest on top, each at its depth and pose.
    for (std::size_t n = 0; n < plan.size(); ++n) {
        const int row = RowOf(raw, 0, std::to_string(n + 1));
        ASSERT_GT(row, 0) << n + 1;
        SCOPED_TRACE("station " + std::to_string(n + 1));
        ExpectSameAtPrecision(raw.Cell(ColumnTitled(taken, "Depth"), row), std::to_string(plan[n].depth), "depth");
        ExpectSameAtPrecision(raw.Cell(ColumnTitled(taken, "Inclination"), row), std::to_string(plan[n].inclination),
                              "inclination");
        ExpectSameAtPrecision(raw.Cell(ColumnTitled(taken, "True Azimuth"), row), std::to_string(plan[n].azimuth),
                              "azimuth");
        EXPECT_EQ(raw.Cell(ColumnTitled(taken, "Station Type"), row), "FINISHED");
    }

    // The second station was taken while the tool still moved: a click on
    // its row and the Delete key.
    ClickRow(raw, RowOf(raw, 0, std::to_string(DeletedStation)), 2);
    QTest::keyClick(window->windowHandle(), Qt::Key_Delete);
    ASSERT_TRUE(Serve(dispatcher, [&] { return raw.RowCount() - 1 == static_cast<int>(plan.size()) - 1; }));
    EXPECT_EQ(RowOf(raw, 0, std::to_string(DeletedStation)), -1);

    // The others into the survey log, each selected and added.
    for (int station = 1; station <= static_cast<int>(plan.size()); ++station) {
        if (station == DeletedStation) continue;
        ClickRow(raw, RowOf(raw, 0, std::to_string(station)));
        Click(window->RawDataPage->AddStationToSurveyBtn);
    }
    ClickTab(window->MainPageControl, QStringLiteral("Survey Log"));
    TDataGrid& log = *window->SurveyLogPage->SurveyLogStringGrid;
    ASSERT_TRUE(Serve(dispatcher, [&] { return log.RowCount() - 2 == static_cast<int>(plan.size()) - 1; }))
        << log.RowCount();
    EXPECT_EQ(window->SurveyLogPage->ActiveSurveyLogLabel->text(), QString::fromLatin1(SurveyName));
    SaveArtefact(*window, "2-survey-log");

    // The survey logs manager: a new log for the offset well, its stations
    // imported from the file (its first line taken as the columns' titles),
    // then the survey's own log active again.
    Click(window->SurveyLogPage->SurveyLogManageDataBtn);
    ASSERT_TRUE(Serve(dispatcher, [] {
        auto* manager = mwtest::TopLevel<TSurveyLogsView>();
        return manager && manager->isVisible();
    }));
    TSurveyLogsView& manager = *mwtest::TopLevel<TSurveyLogsView>();
    dialogs.Choose(Document("Offset 3.csv"));
    dialogs.Press(qvp::answer::Ok);  // "Data imported to table."
    dialogs.Press(qvp::answer::Ok);  // "Finished adding stations"
    hands.Then<TSurveyLogOptions>("Survey Log Options", [](TSurveyLogOptions& options) {
        Type(options.SurveyNameEdit, QString::fromLatin1(OffsetName));
        Click(options.SurveyLogTypeSelect);
        QTest::keyClick(options.SurveyLogTypeSelect, Qt::Key_Down);
        ClickTab(options.PageControl, QStringLiteral("Import/Export Stations"));
        Click(options.ImportStationsBtn);
        Click(options.CreateStationsBtn);
        Click(options.DoneBtn);
    });
    Click(manager.AddSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done() && manager.isVisible(); })) << hands.Waiting();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    const TGridTexts offsetShown = Texts(*manager.SurveyLogStringGrid);
    ClickListItem(*manager.SurveyNameList, QString::fromLatin1(SurveyName));
    EXPECT_EQ(manager.ActiveSurveyLabel->text(), QString::fromLatin1(SurveyName));

    // The survey log's report: every data column, a title, the LAS file and the PDF.
    dialogs.Choose(Document("North 7.las"));
    dialogs.Choose(Document("North 7.pdf"));
    hands.Then<TTableReport>("Report Generator", [this](TTableReport& report) {
        Click(Named<QPushButton>(report, "Move>>_4"));
        Click(Named<QPushButton>(*report.MainPage->currentWidget(), "NextBtn"));
        Click(Named<QPushButton>(*report.MainPage->currentWidget(), "NextBtn"));
        Type(report.CompanyNameEdit, QStringLiteral("Velmora Wireline"));
        Type(report.ReportTitleEdit, QStringLiteral("North 7 Gyro Survey"));
        Click(Named<QPushButton>(*report.MainPage->currentWidget(), "NextBtn"));
        Click(report.CreateLASBtn);
        SaveArtefact(report, "3-report-generator");
        Click(report.CreateReportBtn);
    });
    hands.Then<TReportPreview>("Preview", [this](TReportPreview& preview) {
        SaveArtefact(preview, "4-report-preview");
        EXPECT_EQ(preview.PageCount(), 1);
        ClickToolButton(preview, QStringLiteral("PDF..."));
        ClickToolButton(preview, QStringLiteral("Close"));
    });
    hands.Then<TTableReport>("Report Generator again", [](TTableReport& report) {
        Click(Named<QPushButton>(*report.MainPage->currentWidget(), "DoneBtn"));
    });
    Click(manager.SurveyLogCreateReportBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done() && manager.isVisible(); })) << hands.Waiting();
    Click(manager.DoneBtn);
    EXPECT_FALSE(manager.isVisible());

    // The grids as CSV files: the raw data from its "More Actions" menu's
    // export, the survey log from its own.
    dialogs.Choose(Document("North 7 raw.csv"));
    Click(window->RawDataPage->RawDataMoreActionsBtn);
    ClickMenuPath(dispatcher, window->RawDataPage->RawDataPopupMenu, {QStringLiteral("Export"), QStringLiteral("Export To Csv")});
    dialogs.Choose(Document("North 7 log.csv"));
    Click(window->SurveyLogPage->SurveyLogMoreActionsBtn);
    ClickMenuPath(dispatcher, window->SurveyLogPage->SurveyLogPopupMenu, {QStringLiteral("Export To Csv")});
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; }));

    // End of the run: the survey stopped, saved under its name, the program closed.
    dialogs.Press(qvp::answer::Yes);  // "Stop Survey?"
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return !tool.IsInSurvey() && window->SurveyActionsPage->WirelineSurveyBtn->text() == QStringLiteral("Start Wireline Survey");
    })) << software.Text();
    const TGridTexts rawShown = Texts(raw);
    const TGridTexts logShown = Texts(log);
    dialogs.Choose(Document("North 7.qvd"));
    ChooseFromMenuBar(dispatcher, *window, QStringLiteral("Data"), QStringLiteral("Save Survey Data"));
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; }));
    EXPECT_EQ(dialogs.Asked().back().File.InitialName, SurveyName);
    EXPECT_EQ(window->StatusCaption->ProgressCaption->text(), QStringLiteral("Survey data saved."));
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    window.reset();

    // The next morning: the program again, the file opened from the "Data" menu.
    window = OpenWindow();
    if (HasFatalFailure()) return;
    dialogs.Choose(Document("North 7.qvd"));
    ChooseFromMenuBar(dispatcher, *window, QStringLiteral("Data"), QStringLiteral("Load Survey Data"));
    ClickTab(window->MainPageControl, QStringLiteral("Survey Log"));
    // Every text of both grids as the operator left them, station numbers included.
    EXPECT_TRUE(Serve(dispatcher,
                      [&] {
                          return Texts(*window->RawDataPage->RawDataStringGrid) == rawShown &&
                                 Texts(*window->SurveyLogPage->SurveyLogStringGrid) == logShown;
                      }))
        << ::testing::PrintToString(Texts(*window->RawDataPage->RawDataStringGrid)) << "\n"
        << ::testing::PrintToString(Texts(*window->SurveyLogPage->SurveyLogStringGrid));
    SaveArtefact(*window, "5-opened-again");
    EXPECT_EQ(window->SurveyLogPage->ActiveSurveyLogLabel->text(), QString::fromLatin1(SurveyName));
    Click(window->SurveyLogPage->SurveyLogManageDataBtn);
    ASSERT_TRUE(Serve(dispatcher, [] {
        auto* manager = mwtest::TopLevel<TSurveyLogsView>();
        return manager && manager->isVisible();
    }));
    TSurveyLogsView& managerAgain = *mwtest::TopLevel<TSurveyLogsView>();
    ClickListItem(*managerAgain.SurveyNameList, QString::fromLatin1(OffsetName));
    // Imported stations carry no station number ("0") until the file is
    // read again, when the survey logs number them: the rest is as it was.
    const auto withoutNumbers = [](TGridTexts grid) {
        for (std::size_t row = 2; row < grid.size(); ++row) grid[row][0].clear();
        return grid;
    };
    EXPECT_TRUE(Serve(dispatcher, [&] {
        return withoutNumbers(Texts(*managerAgain.SurveyLogStringGrid)) == withoutNumbers(offsetShown);
    })) << ::testing::PrintToString(Texts(*managerAgain.SurveyLogStringGrid));
    Click(managerAgain.DoneBtn);
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    window.reset();

    // What the operator saw, as every file has it.
    const double deleted = plan[DeletedStation - 1].depth;
    const std::string deletedDepth = std::to_string(static_cast<int>(deleted)) + ".00";
    SCOPED_TRACE("the files");
    // The grids' CSV files: every text of every row.
    EXPECT_EQ(ReadCsv(ReadFileBytes(Document("North 7 raw.csv"))), rawShown);
    EXPECT_EQ(ReadCsv(ReadFileBytes(Document("North 7 log.csv"))), logShown);
    // The imported offset well: its file's numbers at the grid's precision, in order.
    const TGridTexts offsetFile = ReadCsv(offsetCsv);
    ASSERT_EQ(offsetShown.size(), offsetFile.size() + 1) << "the tie-in, and a row per line but the heading";
    for (std::size_t line = 1; line < offsetFile.size(); ++line) {
        const std::vector<std::string>& shown = offsetShown[line + 1];
        const std::string where = "offset line " + std::to_string(line + 1);
        ExpectSameAtPrecision(shown[ColumnTitled(offsetShown, "Depth")], offsetFile[line][0], where + " depth");
        ExpectSameAtPrecision(shown[ColumnTitled(offsetShown, "Inclination")], offsetFile[line][1],
                              where + " inclination");
        ExpectSameAtPrecision(shown[ColumnTitled(offsetShown, "True Azimuth")], offsetFile[line][2],
                              where + " azimuth");
    }

    // The LAS file: a curve for each report column, a row for the tie-in and
    // each station, each value the survey log grid's at its precision.
    const TLasData las = ReadLas(ReadFileBytes(Document("North 7.las")));
    const std::map<std::string, std::string> gridColumnOfCurve{{"MD", "Depth"},
                                                               {"AZIM", "True Azimuth"},
                                                               {"CLDIR", "Closure Direction"},
                                                               {"CLDIS", "Closure Distance"},
                                                               {"COMM", "Comment"},
                                                               {"CL", "Course Length"},
                                                               {"DLS", "Dog Leg"},
                                                               {"EW", "E[+]/W[-]"},
                                                               {"GRAVTF", "Grav TF"},
                                                               {"GYROTF", "Gyro TF"},
                                                               {"INCLIN", "Inclination"},
                                                               {"NS", "N[+]/S[-]"},
                                                               {"RL", "R[+]/L[-]"},
                                                               {"TVD", "True Vert Depth"},
                                                               {"VSEC", "Vertical Section"}};
    std::vector<std::string> curves = las.mnemonics, expected;
    for (const auto& [mnemonic, title] : gridColumnOfCurve) expected.push_back(mnemonic);
    std::sort(curves.begin(), curves.end());
    EXPECT_EQ(curves, expected);
    EXPECT_EQ(las.mnemonics.front(), "MD");
    ASSERT_EQ(las.rows.size(), logShown.size() - 1);
    for (std::size_t row = 0; row < las.rows.size(); ++row) {
        ASSERT_EQ(las.rows[row].size(), las.mnemonics.size()) << "LAS row " << row;
        for (std::size_t c = 0; c < las.mnemonics.size(); ++c) {
            const std::string& mnemonic = las.mnemonics[c];
            if (mnemonic == "COMM") {
                EXPECT_EQ(las.rows[row][c], las.nullValue) << "a comment is no number";
                continue;
            }
            const std::string shown = logShown[row + 1][ColumnTitled(logShown, gridColumnOfCurve.at(mnemonic))];
            ExpectSameAtPrecision(shown.substr(0, shown.find('/')), las.rows[row][c],
                                  "LAS row " + std::to_string(row) + " " + mnemonic);
        }
    }
    EXPECT_EQ(las.nullValue, "-999.25");

    // The report PDF: one page with the headings and a line per station.
    const std::string pdf = ReadFileBytes(Document("North 7.pdf"));
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    const std::vector<std::string> pages = PdfPages(Document("North 7.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    std::string missing;
    EXPECT_TRUE(InOrder(pages[0], {"Velmora Wireline", "North 7 Gyro Survey", "Inclin", "Tie In"}, &missing))
        << missing << "\n"
        << pages[0];
    // Each station's line: its azimuth, inclination, depth and vertical
    // depth as the grid shows them, in the report's column order.
    for (std::size_t row = 2; row < logShown.size(); ++row) {
        const std::string depth = logShown[row][ColumnTitled(logShown, "Depth")] + " m";
        const std::size_t at = pages[0].find(depth);
        ASSERT_NE(at, std::string::npos) << depth;
        const std::size_t start = pages[0].rfind('\n', at) + 1;
        const std::string line = pages[0].substr(start, pages[0].find('\n', at) - start);
        EXPECT_TRUE(InOrder(line,
                            {logShown[row][ColumnTitled(logShown, "True Azimuth")],
                             logShown[row][ColumnTitled(logShown, "Inclination")], depth,
                             logShown[row][ColumnTitled(logShown, "True Vert Depth")] + " m"},
                            &missing))
            << missing << " in " << line;
    }
    EXPECT_EQ(pages[0].find(deletedDepth), std::string::npos);

    // The survey file: the stations left, both logs with their stations.
    const TJson saved = TJson::parse(ReadFileBytes(Document("North 7.qvd")));
    std::vector<std::string> numbers, depths;
    for (const TJson& station : saved.at("Raw Stations")) {
        numbers.push_back(station.at("Station Number").get<std::string>());
        depths.push_back(station.at("Depth").get<std::string>());
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(depths, (std::vector<std::string>{"250", "310", "340"}));
    EXPECT_EQ(saved.at("Survey Logs").at(SurveyName).at("Selected Stations").size(), 3u);
    EXPECT_EQ(saved.at("Survey Logs").at(OffsetName).at("Selected Stations").size(), 4u);

    // The deleted station is in no row of any grid or file (the reopened
    // grids are the grids shown, the CSV files too).
    for (const TGridTexts* grid : {&rawShown, &logShown})
        for (const auto& row : *grid) EXPECT_NE(row.at(ColumnTitled(*grid, "Depth")), deletedDepth);
    for (const auto& row : las.rows) EXPECT_NE(Number(row.front()), deleted);

    // Written only where the operator chose and where the program keeps its
    // data: the documents and the data folder (the logs are the test's own).
    std::vector<std::string> documents = mwtest::FilesUnder(home.DocumentsFolder());
    EXPECT_EQ(documents, (std::vector<std::string>{"North 7 log.csv", "North 7 raw.csv", "North 7.las", "North 7.pdf",
                                                   "North 7.qvd", "Offset 3.csv"}));
    for (const std::string& file : mwtest::FilesUnder(home.Path())) {
        const fs::path path = home.Path() / file;
        if (!fs::is_regular_file(fs::symlink_status(path))) continue;
        EXPECT_TRUE(mwtest::IsBelow(path, home.DataFolder()) || mwtest::IsBelow(path, home.DocumentsFolder()) ||
                    mwtest::IsBelow(path, home.Path() / "logs"))
            << file;
    }
    EXPECT_EQ(mwtest::FilesUnder(home.StartFolder()), std::vector<std::string>{});
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    EXPECT_EQ(sim.Modems()->GuardFaults(), 0);
    EXPECT_TRUE(sim.Tool().FramingErrors().empty());
}
