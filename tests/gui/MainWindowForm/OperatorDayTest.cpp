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
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <iomanip>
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
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "bench/SyntheticSurveyFile.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/DataModels/SurveyFile.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/MainServices/IDepthPresenter.h"
#include "core/Settings/DisplaySettingsDialog.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Stations/DepthKey.h"
#include "core/SurveyLogs/SurveyLog.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/Tool/QVTool.h"
#include "core/common/IniFile.h"
#include "core/common/JsonHelper.h"
#include "gui/Forms/Compass.h"
#include "gui/Forms/SurveyLogOptions.h"
#include "gui/Forms/SurveyLogsView.h"
#include "gui/MainPresenter/MainPresenter.h"
#include "gui/MainWindowForm/MainWindow.h"
#include "gui/MainWindowForm/MainWindowPages.h"
#include "gui/Presenters/DepthPresenter.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/QtPlatform/RadioGroup.h"
#include "gui/QtPlatform/ReportPreview.h"
#include "gui/Reports/TableReport.h"
#include "gui/Settings/DisplayPages.h"
#include "gui/Settings/QtDisplaySettingsDialog.h"
#include "gui/Settings/SettingsDisplay.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Regional.h"
#include "tests/gui/MainWindowForm/MainWindowWorld.h"
#include "tests/gui/MainWindowForm/ProgramHome.h"
#include "tests/gui/Reports/ReportTestSupport.h"
#include "tests/sim/serve/SimServe.h"
#include "tests/sim/synth/SimSynthGyro.h"
#include "tests/support/EnvironmentOverride.h"
#include "tests/support/LasioRuleLasReader.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimLink.h"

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
            if (now - since_ > std::chrono::seconds(90)) {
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

// The station numbers of a survey log grid, below its header and tie-in rows.
std::vector<std::string> LogStationNumbers(const TDataGrid& log)
{
    std::vector<std::string> numbers;
    for (int row = 2; row < log.RowCount(); ++row) numbers.push_back(log.Cell(0, row));
    return numbers;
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
        fs::create_directories(home.DocumentsFolder());
        // The pty hands bytes over late by a few scaled milliseconds: the
        // modems measure the escape guard with room for that (the exact guard
        // is checked over USB on the manual clock).
        sim.Modems()->SetGuardMs(1500);
    }

    // The main window as the program opens it, shown once it connected by itself.
    std::unique_ptr<TMainWindow> OpenWindow()
    {
        auto window = std::make_unique<TMainWindow>(Options(served.PortName()));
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

    // "Start Wireline Survey" on a survey without a name: the settings come
    // up; the operator names it, gives the latitude (52 degrees, the
    // simulator's), optionally picks the shortest measurement, and saves.
    void NameTheSurveyOnStart(TMainWindow& window, const char* name, bool shortestMeasurement)
    {
        hands.Then<QDialog>("Settings", [name, shortestMeasurement](QDialog& settings) {
            EXPECT_EQ(settings.objectName(), QStringLiteral("Settings"));
            auto* time = Named<QLabel>(settings, "MeasurementTimeEdit");
            for (int i = 0; shortestMeasurement && i < 9 && time->text() != QStringLiteral("5 Seconds"); ++i)
                Click(Named<QPushButton>(settings, "DecreaseTimeBtn"));
            if (shortestMeasurement) {
                EXPECT_EQ(time->text(), QStringLiteral("5 Seconds"));
            }
            Type(Named<QLineEdit>(settings, "SurveyNameEdit"), QString::fromLatin1(name));
            Type(Named<QLineEdit>(settings, "LatitudeEdit"), QStringLiteral("52"));
            Click(Named<QPushButton>(settings, "SaveBtn"));
        });
        Click(window.SurveyActionsPage->WirelineSurveyBtn);
        ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done(); })) << hands.Waiting();
    }

    // A metric wireline survey named `name`, started, at Current Depth 180 m;
    // null when it could not start (the failure is told).
    std::unique_ptr<TMainWindow> StartAt180Metres(const char* name)
    {
        std::unique_ptr<TMainWindow> window = OpenWindow();
        if (HasFailure()) return nullptr;
        NameTheSurveyOnStart(*window, name, true);
        if (HasFailure()) return nullptr;
        TQVTool& tool = window->Presenter()->GetTool();
        const bool ready = Serve(dispatcher, [&] {
            return tool.IsWirelineSurvey() && window->SurveyActionsPage->WirelineMeasurementAction->isEnabled();
        });
        EXPECT_TRUE(ready) << software.Text();
        const bool metric = window->Presenter()->GetSettingsManager().GetDisplaySettings().IsMetric();
        EXPECT_TRUE(metric);
        if (!ready || !metric) return nullptr;
        Type(window->DepthTimersPanel->CurrentDepthEdit, QStringLiteral("180"));
        return window;
    }

    // "Start Measurement" of the wireline survey: the first station it stores.
    void TakeFirstStation(TMainWindow& window, TRawStation& station)
    {
        TQVTool& tool = window.Presenter()->GetTool();
        Click(window.SurveyActionsPage->WirelineMeasurementBtn);
        TRawStations& raw = *window.Presenter()->GetSurveyData().GetRawStations();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return raw.GetCount() == 1 && !tool.IsWirelineMeasurementRunning() &&
                   window.SurveyActionsPage->WirelineMeasurementBtn->isEnabled();
        })) << window.StatusCaption->ProgressCaption->text().toStdString();
        ASSERT_TRUE(raw.GetLastStation(station));
    }

    // "Stop Survey", Yes to its question; done once the start button is back.
    void StopWirelineSurvey(TMainWindow& window)
    {
        TQVTool& tool = window.Presenter()->GetTool();
        ASSERT_TRUE(Serve(dispatcher, [&] { return window.SurveyActionsPage->WirelineSurveyBtn->isEnabled(); }));
        dialogs.Press(qvp::answer::Yes);  // "Stop Survey?"
        Click(window.SurveyActionsPage->WirelineSurveyBtn);
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return !tool.IsInSurvey() &&
                   window.SurveyActionsPage->WirelineSurveyBtn->text() == QStringLiteral("Start Wireline Survey");
        })) << software.Text();
    }

    // "Manage Data" of the survey log page: the survey logs manager, once shown.
    TSurveyLogsView* OpenSurveyLogsManager(TMainWindow& window)
    {
        Click(window.SurveyLogPage->SurveyLogManageDataBtn);
        const bool shown = Serve(dispatcher, [] {
            auto* manager = mwtest::TopLevel<TSurveyLogsView>();
            return manager && manager->isVisible();
        });
        EXPECT_TRUE(shown);
        return shown ? mwtest::TopLevel<TSurveyLogsView>() : nullptr;
    }

    const qvsim::TSynthCalibration calibration = qvsim::ExampleToolCalibration();
    // The tool behind the uphole and downhole modems, measuring the synthetic poses.
    qvsim::TSimServe sim{[] {
        qvsim::TSimServe::TOptions options;
        options.syntheticGyro = true;
        return options;
    }()};
    TSimLink served{sim.Endpoint()};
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
    NameTheSurveyOnStart(*window, SurveyName, true);
    if (HasFatalFailure()) return;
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
    // The station after it now counts its course from the one before it.
    const int courseColumn = ColumnTitled(taken, "Course Length");
    const double courseLength = plan[DeletedStation].depth - plan[DeletedStation - 2].depth;
    const std::string course = std::to_string(static_cast<int>(courseLength)) + ".00";
    EXPECT_TRUE(Serve(dispatcher, [&] {
        return raw.Cell(courseColumn, RowOf(raw, 0, std::to_string(DeletedStation + 1))) == course;
    })) << raw.Cell(courseColumn, RowOf(raw, 0, std::to_string(DeletedStation + 1)));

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
    TSurveyLogsView* shown = OpenSurveyLogsManager(*window);
    ASSERT_NE(shown, nullptr);
    TSurveyLogsView& manager = *shown;
    dialogs.Choose(Document("Offset 3.csv"));
    dialogs.Press(qvp::answer::Ok);   // "Data imported to table."
    dialogs.Press(qvp::answer::Yes);  // the 0 line is the tie-in's: "Create the 3 stations of the other lines?"
    dialogs.Press(qvp::answer::Ok);   // "Finished adding stations"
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
    dialogs.Press(qvp::answer::Ok);  // the LAS file written, and the texts it holds otherwise
    dialogs.Choose(Document("North 7.pdf"));
    hands.Then<TTableReport>("Report Generator", [this](TTableReport& report) {
        Click(Named<QPushButton>(report, "Move>>_4"));
        Click(Named<QPushButton>(*report.MainPage->currentWidget(), "NextBtn"));
        Click(Named<QPushButton>(*report.MainPage->currentWidget(), "NextBtn"));
        Type(report.CompanyNameEdit, QStringLiteral("Velmora Wireline"));
        Type(report.ReportTitleEdit, QStringLiteral("North 7: Gyro Survey ~ run 2"));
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
    ASSERT_EQ(offsetShown.size(), offsetFile.size()) << "a row per line but the heading, the 0 line the tie-in's";
    for (std::size_t line = 1; line < offsetFile.size(); ++line) {
        const std::vector<std::string>& shown = offsetShown[line];
        const std::string where = "offset line " + std::to_string(line + 1);
        ExpectSameAtPrecision(shown[ColumnTitled(offsetShown, "Depth")], offsetFile[line][0], where + " depth");
        ExpectSameAtPrecision(shown[ColumnTitled(offsetShown, "Inclination")], offsetFile[line][1],
                              where + " inclination");
        ExpectSameAtPrecision(shown[ColumnTitled(offsetShown, "True Azimuth")], offsetFile[line][2],
                              where + " azimuth");
    }

    // The LAS file: a curve for each report column, a row for the tie-in and
    // each station, each value the survey log grid's at its precision.
    const std::string lasBytes = ReadFileBytes(Document("North 7.las"));
    const TLasData las = ReadLas(lasBytes);
    // Read by lasio's rule (first colon that is no time's): the
    // same values and rows, the title's '~' as typed, its colon as the broken
    // bar the export told the operator of.
    EXPECT_EQ(lasread::LasReadCutShort(lasBytes, las.rows.size()), "");
    const lasread::TLasioRuleLas outside = lasread::ReadLasLasioRule(lasBytes);
    std::map<std::string, std::string> parameters;
    for (const lasread::TLasioRuleLine& line : outside.Lines('P')) parameters[line.mnemonic] = line.value;
    EXPECT_EQ(parameters["TITL"], "North 7\xA6 Gyro Survey ~ run 2");
    const auto asked = dialogs.Asked();
    const auto told = std::find_if(asked.begin(), asked.end(), [](const auto& question) {
        return question.Text.find("North 7.las was written.") != std::string::npos;
    });
    ASSERT_NE(told, asked.end());
    EXPECT_NE(told->Text.find("\rReport Title: \"North 7: Gyro Survey ~ run 2\" \u2192 "
                              "\"North 7\u00A6 Gyro Survey ~ run 2\""),
              std::string::npos)
        << told->Text;
    EXPECT_EQ(parameters["COMP"], "Velmora Wireline");
    EXPECT_EQ(outside.rows.size(), las.rows.size());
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
    EXPECT_TRUE(InOrder(pages[0], {"Velmora Wireline", "North 7: Gyro Survey ~ run 2", "Inclin", "Tie In"}, &missing))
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
    EXPECT_EQ(saved.at("Survey Logs").at(OffsetName).at("Selected Stations").size(), 3u);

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

namespace {

// The raw grid's rows at a depth whose "Station Type" is `type`, by station number.
std::vector<std::string> StationsOfType(const TDataGrid& raw, double depth, const std::string& type)
{
    const TGridTexts rows = Texts(raw);
    const int depthColumn = ColumnTitled(rows, "Depth"), typeColumn = ColumnTitled(rows, "Station Type");
    std::vector<std::string> numbers;
    for (std::size_t row = 1; row < rows.size(); ++row) {
        double shown = NAN;
        if (qvp::TryParseDouble(rows[row][depthColumn], shown) && std::fabs(shown - depth) < 0.005 &&
            rows[row][typeColumn] == type)
            numbers.push_back(rows[row][0]);
    }
    return numbers;
}

}  // namespace

// "Start Wireline Survey" on a program without a survey name opens the
// settings: Save with no name and a latitude with a typo, then with letters
// for the latitude, is refused each time with the field named and the
// dialog left open, until both are right; only then is anything stored.
// Listings headed as surveys are written: a heading that names no
// inclination is not read by position without the operator's word, and one
// that names its columns and depth unit is read by them, whatever the order.
TEST_F(OperatorDay, ImportedListingsTakeTheirColumnsAndDepthUnitFromTheirHeading)
{
    WriteFileBytes(Document("Unnamed.csv"), "Station,MD,A,B\r\n1,100,20,3\r\n");
    // This program's own LAS curve names, azimuth before inclination, depth in feet.
    WriteFileBytes(Document("Offset ft.csv"),
                   "MD (ft),AZIM,INCLIN\r\n"
                   "1000,118.4,2.25\r\n"
                   "2000,121.75,4.5\r\n");
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(window->Presenter()->GetSettingsManager().GetDisplaySettings().IsMetric());
    ClickTab(window->MainPageControl, QStringLiteral("Survey Log"));
    TSurveyLogsView* shown = OpenSurveyLogsManager(*window);
    ASSERT_NE(shown, nullptr);
    TSurveyLogsView& manager = *shown;
    dialogs.Choose(Document("Unnamed.csv"));
    dialogs.Press(qvp::answer::No);  // "... names no inclination, azimuth column ... Load the table?"
    dialogs.Press(qvp::answer::Ok);  // "Nothing was imported."
    dialogs.Choose(Document("Offset ft.csv"));
    dialogs.Press(qvp::answer::Ok);  // "Data imported to table." with the picks
    dialogs.Press(qvp::answer::Ok);  // "Finished adding stations"
    hands.Then<TSurveyLogOptions>("Survey Log Options", [](TSurveyLogOptions& options) {
        Type(options.SurveyNameEdit, QStringLiteral("Offset ft"));
        ClickTab(options.PageControl, QStringLiteral("Import/Export Stations"));
        Click(options.ImportStationsBtn);
        EXPECT_TRUE(options.ImportedLines().empty());
        Click(options.ImportStationsBtn);
        Click(options.CreateStationsBtn);
        Click(options.DoneBtn);
    });
    Click(manager.AddSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done() && manager.isVisible(); })) << hands.Waiting();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    const auto asked = dialogs.Asked();
    ASSERT_EQ(asked.size(), 6u);  // two files chosen, four messages
    EXPECT_EQ(asked[1].Text,
              "The heading of the file names no inclination, azimuth column. The columns picked by "
              "position:\rDepth: column 2 \"MD\"\rInclination: column 3 \"A\"\rAzimuth: column 4 "
              "\"B\"\rDepths are read in metres, as the Depth Unit says: the file names no unit for them."
              "\rThe heading \"A\" names no inclination this program reads; inclinations are read as written."
              "\rThe heading \"B\" names no azimuth this program reads; azimuths are read as written."
              "\r\rLoad the table with these picks? Other columns can still be picked before the "
              "stations are created.");
    EXPECT_EQ(asked[2].Text, "Nothing was imported.");
    EXPECT_NE(asked[4].Text.find("\r\rColumns picked by the heading:\rDepth: column 1 \"MD (ft)\"\rInclination: "
                                 "column 3 \"INCLIN\"\rAzimuth: column 2 \"AZIM\"\rDepths are read in feet, as the "
                                 "heading says."),
              std::string::npos)
        << asked[4].Text;
    EXPECT_NE(asked.back().Text.find("2 stations added"), std::string::npos) << asked.back().Text;

    TSurveyLog offset(0, "");
    ASSERT_TRUE(window->Presenter()->GetSurveyData().GetSurveyLogs()->CopySurveyLog("Offset ft", offset));
    const std::vector<TSurveyLogStation> stations = offset.CopyStations();
    ASSERT_EQ(stations.size(), 2u);
    const double expected[2][3] = {{304.8, 2.25, 118.4}, {609.6, 4.5, 121.75}};
    for (std::size_t n = 0; n < stations.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(stations[n].GetDepth(), expected[n][0], 1e-9);
        EXPECT_NEAR(stations[n].GetInclination() * 180 / M_PI, expected[n][1], 1e-9);
        EXPECT_NEAR(stations[n].GetAzimuth() * 180 / M_PI, expected[n][2], 1e-9);
    }
    Click(manager.DoneBtn);
}

// A metric wireline survey at Current Depth 180 m; a listing headed in feet
// imported into a new survey log reads its own depths in feet and changes
// nothing else: the program stays in metres, its settings file too, and the
// next station is taken at 180 m.
TEST_F(OperatorDay, AListingInFeetLeavesTheProgramsUnitAndTheNextStationsDepth)
{
    WriteFileBytes(Document("Offset ft.csv"), "MD (ft),AZIM,INCLIN\r\n1000,118.4,2.25\r\n");
    std::unique_ptr<TMainWindow> window = StartAt180Metres("South 2");
    if (!window) return;
    TDisplaySettingsEx& display = window->Presenter()->GetSettingsManager().GetDisplaySettings();

    ClickTab(window->MainPageControl, QStringLiteral("Survey Log"));
    TSurveyLogsView* shown = OpenSurveyLogsManager(*window);
    ASSERT_NE(shown, nullptr);
    TSurveyLogsView& manager = *shown;
    dialogs.Choose(Document("Offset ft.csv"));
    dialogs.Press(qvp::answer::Ok);  // "Data imported to table." with the picks and the unit
    dialogs.Press(qvp::answer::Ok);  // "Finished adding stations"
    hands.Then<TSurveyLogOptions>("Survey Log Options", [](TSurveyLogOptions& options) {
        Type(options.SurveyNameEdit, QStringLiteral("Offset ft"));
        ClickTab(options.PageControl, QStringLiteral("Import/Export Stations"));
        Click(options.ImportStationsBtn);
        Click(options.CreateStationsBtn);
        Click(options.DoneBtn);
    });
    Click(manager.AddSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done() && manager.isVisible(); })) << hands.Waiting();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    EXPECT_NE(dialogs.Asked().at(1).Text.find("\rDepths are read in feet, as the heading says."), std::string::npos)
        << dialogs.Asked().at(1).Text;
    Click(manager.DoneBtn);
    TSurveyLog offset(0, "");
    ASSERT_TRUE(window->Presenter()->GetSurveyData().GetSurveyLogs()->CopySurveyLog("Offset ft", offset));
    ASSERT_EQ(offset.CopyStations().size(), 1u);
    EXPECT_NEAR(offset.CopyStations()[0].GetDepth(), 304.8, 1e-9);

    EXPECT_TRUE(display.IsMetric());
    EXPECT_EQ(window->DepthTimersPanel->CurrentDepthEdit->text(), QStringLiteral("180"));
    EXPECT_EQ(window->DepthTimersPanel->CurrentDepthUnitPanel->text(), QStringLiteral("m"));
    TRawStation station;
    TakeFirstStation(*window, station);
    if (HasFatalFailure()) return;
    EXPECT_NEAR(station.GetDepth(), 180, 1e-9);

    // What the next start reads: the settings as they stand, written.
    window->Presenter()->GetSettingsManager().SaveIni();
    const fs::path ini = home.DataFolder() / "ZD4KSettings.ini";
    ASSERT_TRUE(fs::exists(ini));
    EXPECT_EQ(TIniFile(ini.string()).ReadString(TDisplaySettings::ConventionSection, "UnitConvention", ""), "1");
    StopWirelineSurvey(*window);
}

// The operator's own change of the depth unit moves no depth: Current Depth
// and its increment are shown in the new unit, the next station is taken
// where the tool stands, and back in metres they read as typed.
TEST_F(OperatorDay, ChangingTheDepthUnitKeepsTheCurrentDepthAndIncrement)
{
    std::unique_ptr<TMainWindow> window = StartAt180Metres("South 3");
    if (!window) return;
    TDisplaySettingsEx& display = window->Presenter()->GetSettingsManager().GetDisplaySettings();
    ASSERT_EQ(display.GetPrecision(), 2);
    TDepthTimersPanel& panel = *window->DepthTimersPanel;
    Type(panel.DepthIncrementEdit, QStringLiteral("10"));

    // Survey Log > Manage Data, a log's options: the Depth Unit picked, Done.
    const auto pickUnit = [&](bool metric, bool newLog) {
        ClickTab(window->MainPageControl, QStringLiteral("Survey Log"));
        TSurveyLogsView* manager = OpenSurveyLogsManager(*window);
        ASSERT_NE(manager, nullptr);
        hands.Then<TSurveyLogOptions>("Survey Log Options", [metric](TSurveyLogOptions& options) {
            ClickTab(options.PageControl, QStringLiteral("Import/Export Stations"));
            Click(options.DepthUnitSelect->Button(metric ? 0 : 1));
            Click(options.DoneBtn);
        });
        Click(newLog ? manager->AddSurveyBtn : manager->SurveyLogLogOptionsBtn);
        ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done() && manager->isVisible(); })) << hands.Waiting();
        Click(manager->DoneBtn);
        const QString unit = metric ? QStringLiteral("m") : QStringLiteral("ft");
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return display.IsMetric() == metric && panel.CurrentDepthUnitPanel->text() == unit &&
                   window->CompassWindow()->CurrentDepthUnitPanel->text() == unit;
        })) << panel.CurrentDepthUnitPanel->text().toStdString();
    };
    pickUnit(false, true);
    if (HasFatalFailure()) return;
    EXPECT_EQ(panel.CurrentDepthEdit->text().toStdString(), "590.55");
    EXPECT_EQ(panel.DepthIncrementEdit->text().toStdString(), "32.81");
    EXPECT_EQ(window->CompassWindow()->CurrentDepthEdit->text().toStdString(), "590.55");

    TRawStation station;
    TakeFirstStation(*window, station);
    if (HasFatalFailure()) return;
    EXPECT_NEAR(station.GetDepth(), 180, 1e-9);
    // The measurement's end steps the depth by the increment, 10 m either way.
    const bool up = panel.IncrementUpBtn->isChecked();
    EXPECT_EQ(panel.CurrentDepthEdit->text().toStdString(), up ? std::string("623.36") : std::string("557.74"));

    pickUnit(true, false);
    if (HasFatalFailure()) return;
    EXPECT_EQ(panel.CurrentDepthEdit->text().toStdString(), up ? std::string("190") : std::string("170"));
    EXPECT_EQ(panel.DepthIncrementEdit->text().toStdString(), "10");
    EXPECT_EQ(window->Presenter()->GetDepthPresenter().GetCurrentDepth(), up ? 190.0 : 170.0);
    StopWirelineSurvey(*window);
}

namespace {

// The main window's Current Depth and Depth Increment boxes while the
// operator changes the display's unit and precision.
class DepthBoxes : public OperatorDay {
protected:
    // The dialog as the program installs it at its start.
    DepthBoxes() { InstallDisplaySettingsDialog(&displayDialog); }
    ~DepthBoxes() override { InstallDisplaySettingsDialog(nullptr); }

    // Display Settings from the Compass page's button: the unit and the
    // precision picked, saved; done once both boxes show the values anew.
    void PickDisplay(TMainWindow& window, bool metric, int precision)
    {
        TDisplaySettingsEx& display = window.Presenter()->GetSettingsManager().GetDisplaySettings();
        TDepthPresenter& depth = window.Presenter()->DepthPresenter();
        TDepthTimersPanel& panel = *window.DepthTimersPanel;
        ClickTab(window.MainPageControl, QString::fromLatin1(TCompassPage::Title));
        hands.Then<TSettingsDisplay>("Display Settings", [metric, precision](TSettingsDisplay& dialog) {
            // On its round indicator: a radio button wider than its caption takes no click at its centre.
            QRadioButton* radio = dialog.Pages->UnitConventionSelect->Button(metric ? 0 : 1);
            QStyleOptionButton option;
            option.initFrom(radio);
            const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
            QTest::mouseClick(radio, Qt::LeftButton, {}, indicator.center());
            ASSERT_TRUE(radio->isChecked());
            Type(dialog.findChild<QLineEdit*>(QStringLiteral("DisplayedPrecisionEdit")), QString::number(precision));
            Click(dialog.SaveBtn);
        });
        Click(window.CompassPage->ShowDisplaySettingsBtn);
        const QString unit = metric ? QStringLiteral("m") : QStringLiteral("ft");
        const auto shownAnew = [&] {
            return hands.Done() && display.IsMetric() == metric && display.GetPrecision() == precision &&
                   panel.CurrentDepthUnitPanel->text() == unit &&
                   panel.CurrentDepthEdit->text().toStdString() == depth.DepthText() &&
                   panel.DepthIncrementEdit->text().toStdString() == depth.IncrementText();
        };
        ASSERT_TRUE(Serve(dispatcher, shownAnew))
            << hands.Waiting() << " shown: " << panel.CurrentDepthEdit->text().toStdString() << ", "
            << panel.DepthIncrementEdit->text().toStdString();
    }

    TQtDisplaySettingsDialog displayDialog;
};

// `edit` shows `expected` whole in `window` as drawn now: its ink inside
// the frame is as wide as the text, clear of both sides and centred, as the
// edit aligns a text it does not have to scroll. A text cut at a side, or
// scrolled, reaches that side.
void ExpectEditReadsWhole(QWidget& window, QLineEdit& edit, const QString& expected)
{
    SCOPED_TRACE(edit.objectName().toStdString());
    ASSERT_EQ(edit.text(), expected);
    ASSERT_FALSE(edit.hasFocus()) << "a caret would be ink";
    const QImage shot = window.grab().toImage();
    // Inside the frame and the pixel of shade the style draws along it.
    const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit) + 1;
    const QRect inner = QRect(edit.mapTo(&window, QPoint(0, 0)), edit.size()).adjusted(frame, frame, -frame, -frame);
    ASSERT_TRUE(shot.rect().contains(inner));
    const int background = qGray(edit.palette().color(QPalette::Base).rgb());
    QRect ink;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (std::abs(qGray(shot.pixel(x, y)) - background) > 40) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "no text drawn";
    const int leftGap = ink.left() - inner.left();
    const int rightGap = inner.right() - ink.right();
    EXPECT_GE(leftGap, 1);
    EXPECT_GE(rightGap, 1);
    EXPECT_LE(std::abs(leftGap - rightGap), 3) << "left " << leftGap << ", right " << rightGap;
    // Whole: a glyph cut off would take its width, several pixels, with it.
    const QRect tight = QFontMetrics(edit.font()).tightBoundingRect(expected);
    EXPECT_GE(ink.width(), tight.width() - 3) << "text " << tight.width() << " px, drawn " << ink.width();
    // Never smaller than the digits of the window's own texts.
    const int digits = QFontMetrics(window.font()).tightBoundingRect(QStringLiteral("0123456789")).height();
    EXPECT_GE(ink.height(), digits) << "digits " << ink.height() << " px high, the window's " << digits;
}

}  // namespace

// A metric survey at Current Depth 180 m stepping 30 m; Display Settings ›
// Imperial at five decimals, Metric at two, Imperial at two. Each box
// shows the metres typed, converted and rounded to the precision or as
// typed, and no text shown is taken back as typed: the next stations are
// stored at 180 m and 210 m exactly.
TEST_F(DepthBoxes, DisplayChangesMoveNeitherTheTypedDepthNorItsIncrement)
{
    std::unique_ptr<TMainWindow> window = StartAt180Metres("South 4");
    if (!window) return;
    ASSERT_EQ(window->Presenter()->GetSettingsManager().GetDisplaySettings().GetPrecision(), 2);
    TDepthTimersPanel& panel = *window->DepthTimersPanel;
    Type(panel.DepthIncrementEdit, QStringLiteral("30"));
    Click(panel.IncrementUpBtn);
    const struct {
        bool metric;
        int precision;
        const char* depth;
        const char* increment;
    } changes[] = {
        {false, 5, "590.55118", "98.4252"},  // 98.42520 ft: the trailing zero is not shown
        {true, 2, "180", "30"},
        {false, 2, "590.55", "98.43"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(std::string(c.metric ? "metric " : "imperial ") + std::to_string(c.precision));
        PickDisplay(*window, c.metric, c.precision);
        if (HasFatalFailure()) return;
        EXPECT_EQ(panel.CurrentDepthEdit->text().toStdString(), c.depth);
        EXPECT_EQ(panel.DepthIncrementEdit->text().toStdString(), c.increment);
        EXPECT_EQ(window->CompassWindow()->DepthIncrementEdit->text().toStdString(), c.increment);
    }

    TRawStation first;
    TakeFirstStation(*window, first);
    if (HasFatalFailure()) return;
    EXPECT_EQ(first.GetDepth(), 180.0);
    // The measurement's end steps the depth 30 m down the hole: 210 m in feet.
    QPushButton& measure = *window->SurveyActionsPage->WirelineMeasurementBtn;
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return measure.isEnabled() && measure.text() == QStringLiteral("Start Measurement") &&
               panel.CurrentDepthEdit->text() != QStringLiteral("590.55");
    })) << measure.text().toStdString();
    EXPECT_EQ(panel.CurrentDepthEdit->text().toStdString(), "688.98");
    EXPECT_EQ(panel.DepthIncrementEdit->text().toStdString(), "98.43");

    TQVTool& tool = window->Presenter()->GetTool();
    TRawStations& raw = *window->Presenter()->GetSurveyData().GetRawStations();
    Click(&measure);
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return raw.GetCount() == 2 && !tool.IsWirelineMeasurementRunning() && measure.isEnabled();
    })) << window->StatusCaption->ProgressCaption->text().toStdString();
    TRawStation second;
    ASSERT_TRUE(raw.GetLastStation(second));
    EXPECT_EQ(second.GetDepth(), 210.0) << std::setprecision(17) << second.GetDepth();
    EXPECT_EQ(second.GetCourseLength(), 30.0) << std::setprecision(17) << second.GetCourseLength();
    EXPECT_EQ(window->Presenter()->GetDepthPresenter().GetCurrentDepth(), 240.0);
    StopWirelineSurvey(*window);
}

// The longest depth to 10,000 m and the largest increment in feet (9,999 m
// typed in each box: every decimal of 32805.1181102 ft is non-zero) read
// whole in both boxes at every precision Display Settings offers, at
// 800 x 600 and at 1024 x 768; the compass window's copy takes the
// increment's whole text.
TEST_F(DepthBoxes, TheLongestDepthAndIncrementReadWholeAtEveryPrecision)
{
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    TDepthTimersPanel& panel = *window->DepthTimersPanel;
    Type(panel.CurrentDepthEdit, QStringLiteral("9999"));
    Type(panel.DepthIncrementEdit, QStringLiteral("9999"));
    const double feet = 9999 / 0.3048;
    for (int precision = 0; precision <= 5; ++precision) {
        SCOPED_TRACE(precision);
        PickDisplay(*window, false, precision);
        if (HasFatalFailure()) return;
        const QString expected = QString::number(feet, 'f', precision);
        EXPECT_EQ(window->CompassWindow()->DepthIncrementEdit->text(), expected);
        for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
            SCOPED_TRACE(size.width());
            window->resize(size);
            ASSERT_TRUE(Serve(dispatcher, [&] { return window->size() == size; }));
            QApplication::sendPostedEvents();
            QApplication::processEvents();
            SaveArtefact(*window, "depth-boxes-" + std::to_string(precision) + "-" + std::to_string(size.width()));
            ExpectEditReadsWhole(*window, *panel.CurrentDepthEdit, expected);
            ExpectEditReadsWhole(*window, *panel.DepthIncrementEdit, expected);
        }
    }
}

namespace {

// The reddish pixels of `area` in `image`: the red refusal line's ink,
// antialiased edges included.
QRect RedInk(const QImage& image, const QRect& area)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() - std::max(c.green(), c.blue()) > 60) ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// Clicks the import table's first data row in `column` with the data type picked first.
void PickColumn(TSurveyLogOptions& options, int kind, int column)
{
    Click(options.ActiveColumnSelect->Button(kind));
    QTableWidget& table = *options.DataLoadGrid;
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualItemRect(table.item(1, column)).center());
}

}  // namespace

// Survey Log Options opened from the main window at 800 x 600 and at
// 1024 x 768: "Create Survey Stations" refused for a depth column in a unit
// that cannot be read shows its refusal whole on the red line, inside the
// dialog; the refusal goes once its cause does: when another depth column is
// picked, and when the next file is loaded.
TEST_F(OperatorDay, TheLogOptionsRefusalReadsWholeAndGoesWithItsCause)
{
    WriteFileBytes(Document("Furlongs.csv"), "MD (furlongs),INC,AZI,MD (m)\r\n1,2,3,201.168\r\n");
    WriteFileBytes(Document("Metres.csv"), "MD,INC,AZI\r\n100,2,3\r\n");
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        ASSERT_TRUE(Serve(dispatcher, [&] { return window->size() == size; }));
        ClickTab(window->MainPageControl, QStringLiteral("Survey Log"));
        TSurveyLogsView* manager = OpenSurveyLogsManager(*window);
        ASSERT_NE(manager, nullptr);
        const std::string name = "log-options-refusal-" + std::to_string(size.width());
        // Two columns name depths: the load asks which is read ("MD (furlongs)", the first).
        dialogs.Choose(Document("Furlongs.csv"));
        dialogs.Press(qvp::answer::Yes);
        dialogs.Press(qvp::answer::Ok);  // "Data imported to table."
        dialogs.Choose(Document("Furlongs.csv"));
        dialogs.Press(qvp::answer::Yes);
        dialogs.Press(qvp::answer::Ok);
        dialogs.Choose(Document("Metres.csv"));
        dialogs.Press(qvp::answer::Ok);
        hands.Then<TSurveyLogOptions>("Survey Log Options", [this, name](TSurveyLogOptions& options) {
            QLabel& line = *options.ErrorLabelPanel;
            const QRect lineRect(line.mapTo(&options, QPoint(0, 0)), line.size());
            const auto redInk = [&] { return RedInk(options.grab().toImage(), options.rect()); };
            ClickTab(options.PageControl, QStringLiteral("Import/Export Stations"));
            Click(options.ImportStationsBtn);
            Click(options.CreateStationsBtn);
            const QString refusal = line.text();
            EXPECT_TRUE(refusal.contains(QStringLiteral("\"MD (furlongs)\""))) << refusal.toStdString();
            EXPECT_TRUE(refusal.endsWith(QStringLiteral("only m and ft."))) << refusal.toStdString();
            SaveArtefact(options, name);
            // The text as the label lays it out in its font fits the label,
            // and the label the dialog.
            EXPECT_TRUE(options.rect().contains(lineRect));
            const QRect room = line.contentsRect();
            const int flags = int(line.alignment()) | (line.wordWrap() ? int(Qt::TextWordWrap) : 0);
            const QRect laid = QFontMetrics(line.font()).boundingRect(room, flags, refusal);
            EXPECT_TRUE(room.contains(laid)) << "room " << room.width() << " x " << room.height() << ", text "
                                             << laid.width() << " x " << laid.height();
            // Its red ink, as drawn, clear of the line's edges.
            const QRect ink = redInk();
            ASSERT_FALSE(ink.isEmpty()) << "no refusal drawn";
            EXPECT_GT(ink.left(), lineRect.left() + 1);
            EXPECT_LT(ink.right(), lineRect.right() - 1);
            EXPECT_GE(ink.top(), lineRect.top());
            EXPECT_LE(ink.bottom(), lineRect.bottom());

            // The column in metres picked for the depth: the cause is gone, and so is the line.
            PickColumn(options, TSurveyLogOptions::PickDepth, 3);
            EXPECT_EQ(options.DepthColumn(), 3);
            EXPECT_EQ(line.text().toStdString(), "");
            EXPECT_TRUE(redInk().isEmpty());
            // Refused again on the first column; then the same file is
            // loaded again, then another: the refusal was about the table
            // it replaced.
            PickColumn(options, TSurveyLogOptions::PickDepth, 0);
            Click(options.CreateStationsBtn);
            EXPECT_EQ(line.text().toStdString(), refusal.toStdString());
            Click(options.ImportStationsBtn);
            EXPECT_EQ(line.text().toStdString(), "");
            Click(options.CreateStationsBtn);
            EXPECT_EQ(line.text().toStdString(), refusal.toStdString());
            Click(options.ImportStationsBtn);
            EXPECT_EQ(options.ImportedLines().size(), 2u);
            EXPECT_EQ(line.text().toStdString(), "");
            EXPECT_TRUE(redInk().isEmpty());
            Click(options.CancelBtn);
        });
        Click(manager->AddSurveyBtn);
        ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done() && manager->isVisible(); })) << hands.Waiting();
        EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
        Click(manager->DoneBtn);
        ASSERT_TRUE(Serve(dispatcher, [&] { return !manager->isVisible(); }));
    }
}

TEST_F(OperatorDay, SettingsSaveRefusesARedFieldAndNamesIt)
{
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    TSettingsManager& settings = window->Presenter()->GetSettingsManager();

    dialogs.Press(qvp::answer::Ok);  // the name is missing
    dialogs.Press(qvp::answer::Ok);  // the latitude has a typo
    dialogs.Press(qvp::answer::Ok);  // the latitude is letters
    hands.Then<QDialog>("Settings", [this, &settings](QDialog& dialog) {
        auto* name = Named<QLineEdit>(dialog, "SurveyNameEdit");
        auto* latitude = Named<QLineEdit>(dialog, "LatitudeEdit");
        auto* save = Named<QPushButton>(dialog, "SaveBtn");
        const auto refused = [&](const char* field, QLineEdit* edit) {
            EXPECT_TRUE(dialog.isVisible()) << field;
            const std::string said = dialogs.AskedCount() ? dialogs.Asked().back().Text : std::string();
            EXPECT_EQ(said.rfind(field, 0), 0u) << said;
            EXPECT_EQ(dialog.focusWidget(), edit) << field;
            EXPECT_EQ(settings.GetOptionSettings().GetSurveyName(), "") << "nothing stored";
            EXPECT_FALSE(settings.GetSurveySettings().IsLatitudeSet()) << "nothing stored";
            return dialog.isVisible();
        };
        Click(name);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_Delete);
        Type(latitude, QStringLiteral("x1"));
        Click(save);
        if (!refused("Survey Name: ", name)) return;
        QTest::keyClicks(name, QString::fromLatin1(SurveyName));
        Click(save);
        if (!refused("Survey Latitude: ", latitude)) return;
        Type(latitude, QStringLiteral("abc"));
        Click(save);
        if (!refused("Survey Latitude: ", latitude)) return;
        SaveArtefact(dialog, "settings-refused");
        Type(latitude, QStringLiteral("52"));
        Click(save);
        EXPECT_FALSE(dialog.isVisible());
    });
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done(); })) << hands.Waiting();
    EXPECT_EQ(dialogs.AskedCount(), 3u);
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    EXPECT_EQ(settings.GetOptionSettings().GetSurveyName(), SurveyName);
    EXPECT_EQ(settings.GetSurveySettings().LatitudeText(), "52.00");
    // Saved, the settings go on to the start they were opened for.
    TQVTool& tool = window->Presenter()->GetTool();
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return tool.IsWirelineSurvey() && window->SurveyActionsPage->WirelineMeasurementAction->isEnabled();
    })) << software.Text();
    dialogs.Press(qvp::answer::Yes);  // "Stop Survey?"
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return !tool.IsInSurvey(); })) << software.Text();
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    window.reset();
}

// A home folder whose name is no UTF-8 (bytes ff fe): the survey settings
// show its Documents and keep it byte for byte, so the survey file lands
// there, nothing is made under a look-alike name, and the log names the file.
TEST_F(OperatorDay, ASurveyFileUnderAHomeNamedInAnotherCodePageLandsInItsDocuments)
{
    const fs::path odd = home.Path() / std::string("user \xFF\xFE");
    const fs::path documents = odd / "Documents";
    fs::create_directories(documents);
    TEnvironmentOverride homeFolder{"HOME", odd.string()};
    TEnvironmentOverride documentsFolder{"XDG_DOCUMENTS_DIR", documents.string()};
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    TSettingsManager& settings = window->Presenter()->GetSettingsManager();
    ASSERT_EQ(settings.GetOptionSettings().GetSurveyDataDirectory(), documents.string() + "/");

    NameTheSurveyOnStart(*window, "KT", true);
    if (HasFatalFailure()) return;
    TQVTool& tool = window->Presenter()->GetTool();
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return tool.IsWirelineSurvey() && window->SurveyActionsPage->WirelineMeasurementAction->isEnabled();
    })) << software.Text();
    EXPECT_EQ(settings.GetOptionSettings().GetSurveyDataDirectory(), documents.string() + "/");
    ASSERT_TRUE(window->Presenter()->GetSurveyData().SaveToSurveyFile());
    const fs::path file = documents / "KT.qvd";
    EXPECT_TRUE(fs::is_regular_file(file));
    for (const std::string& made : mwtest::FilesUnder(home.Path()))
        EXPECT_EQ(made.find("\xEF\xBF\xBD"), std::string::npos) << made;
    // The log is written behind the program's back: its line is waited for.
    const std::string saved = "Survey File Saved: " + file.string();
    EXPECT_TRUE(Serve(dispatcher, [&] { return software.Count(saved) > 0; })) << software.Text();
    EXPECT_EQ(software.Count(saved), 1u) << software.Text();

    dialogs.Press(qvp::answer::Yes);  // "Stop Survey?"
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return !tool.IsInSurvey(); })) << software.Text();
    dialogs.Press(qvp::answer::Ok);  // "Are you sure?"
    EXPECT_TRUE(window->close());
    window.reset();
}

// One wireline measurement at 90 m and one at 120 m, each a row per packet
// (unfinished ones and a finished one). The finished reading at 90 m goes
// into the survey log by hand and its raw row is deleted as a slip; then
// "Add All To Survey": at 120 m the log gets the finished reading, at 90 m
// it keeps the finished one it holds rather than an unfinished packet left
// at that depth.
TEST_F(OperatorDay, AddAllTakesEachDepthsMostCompleteReadingAndKeepsAFinishedOne)
{
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    // The default measurement time: a packet a flip.
    NameTheSurveyOnStart(*window, SurveyName, false);
    if (HasFatalFailure()) return;
    TQVTool& tool = window->Presenter()->GetTool();
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return tool.IsWirelineSurvey() && window->SurveyActionsPage->WirelineMeasurementAction->isEnabled();
    })) << software.Text();
    Type(window->DepthTimersPanel->CurrentDepthEdit, QStringLiteral("90"));
    Type(window->DepthTimersPanel->DepthIncrementEdit, QStringLiteral("30"));
    TDataGrid& raw = *window->RawDataPage->RawDataStringGrid;
    for (const double depth : {90.0, 120.0}) {
        MoveToolTo(qvsim::TSimServe::SyntheticPose());
        Click(window->SurveyActionsPage->WirelineMeasurementBtn);
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return StationsOfType(raw, depth, "FINISHED").size() == 1 && !tool.IsWirelineMeasurementRunning() &&
                   window->SurveyActionsPage->WirelineMeasurementBtn->isEnabled() &&
                   window->SurveyActionsPage->WirelineMeasurementBtn->text() == QStringLiteral("Start Measurement");
        })) << depth << ": " << window->StatusCaption->ProgressCaption->text().toStdString();
        EXPECT_GE(StationsOfType(raw, depth, "UNFINISHED").size(), 2u) << "a row per packet";
    }
    SaveArtefact(*window, "add-all-1-raw");
    const std::string finished90 = StationsOfType(raw, 90, "FINISHED").front();
    const std::string finished120 = StationsOfType(raw, 120, "FINISHED").front();
    const std::vector<std::string> unfinished90 = StationsOfType(raw, 90, "UNFINISHED");

    // The finished reading at 90 m into the log, then its raw row deleted.
    ClickRow(raw, RowOf(raw, 0, finished90), 2);
    Click(window->RawDataPage->AddStationToSurveyBtn);
    ClickRow(raw, RowOf(raw, 0, finished90), 2);
    QTest::keyClick(window->windowHandle(), Qt::Key_Delete);
    ASSERT_TRUE(Serve(dispatcher, [&] { return RowOf(raw, 0, finished90) == -1; }));

    Click(window->RawDataPage->RawDataMoreActionsBtn);
    ClickMenuPath(dispatcher, window->RawDataPage->RawDataPopupMenu, {QStringLiteral("Add All To Survey")});
    ClickTab(window->MainPageControl, QStringLiteral("Survey Log"));
    TDataGrid& log = *window->SurveyLogPage->SurveyLogStringGrid;
    // Header, tie-in and a row a depth: the finished readings, each once.
    const auto logNumbers = [&] { return LogStationNumbers(log); };
    EXPECT_TRUE(Serve(dispatcher, [&] {
        return logNumbers() == std::vector<std::string>{finished90, finished120};
    })) << ::testing::PrintToString(logNumbers()) << " unfinished at 90 m: " << ::testing::PrintToString(unfinished90);
    SaveArtefact(*window, "add-all-2-log");

    dialogs.Press(qvp::answer::Yes);  // "Stop Survey?"
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return !tool.IsInSurvey(); })) << software.Text();
    dialogs.Press(qvp::answer::No);  // the log's changes are not on disk: close without saving
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

namespace {

// A survey file as the program writes it: `count` measured stations, the
// survey's own log "Bench" holding every one, two neighbouring wells and a
// few time/depth entries; the raw stations of `removed` deleted before the save.
void WriteBenchSurvey(const fs::path& folder, const std::string& path, int count,
                      const std::vector<std::int32_t>& removed = {})
{
    auto document = std::make_unique<benchsurvey::TDocument>(folder);
    benchsurvey::FillDocument(*document, count);
    for (const std::int32_t number : removed) ASSERT_TRUE(document->doc.GetRawStations()->RemoveStation(number));
    document->doc.SaveToFile(path);
}

// The raw station numbers a survey file holds, in its order.
std::vector<std::string> StoredStationNumbers(const std::string& path)
{
    const TJson file = TJson::parse(ReadFileBytes(path));
    std::vector<std::string> numbers;
    for (const TJson& station : file.at("Raw Stations"))
        numbers.push_back(station.at("Station Number").get<std::string>());
    return numbers;
}

// The station numbers of the raw data grid, top row first.
std::vector<std::string> ShownStationNumbers(const TDataGrid& grid)
{
    std::vector<std::string> numbers;
    for (int row = 1; row < grid.RowCount(); ++row) numbers.push_back(grid.Cell(0, row));
    return numbers;
}

std::vector<std::string> NumbersFromTo(int first, int last, const std::vector<int>& without = {})
{
    std::vector<std::string> numbers;
    for (int n = first; n <= last; ++n)
        if (std::find(without.begin(), without.end(), n) == without.end()) numbers.push_back(std::to_string(n));
    return numbers;
}

class OperatorDecisions : public OperatorDay {
protected:
    // The survey file opened from the "Data" menu, its stations in the raw
    // grid; the status line says so, and names the survey name the file's
    // settings brought when it changed the one set.
    void OpenSurveyFile(TMainWindow& window, const std::string& path, std::size_t stations)
    {
        const TOptionSettings& options = window.Presenter()->GetSettingsManager().GetOptionSettings();
        const std::string before = options.GetSurveyName();
        dialogs.Choose(path);
        ChooseFromMenuBar(dispatcher, window, QStringLiteral("Data"), QStringLiteral("Load Survey Data"));
        TDataGrid& raw = *window.RawDataPage->RawDataStringGrid;
        ASSERT_TRUE(Serve(dispatcher, [&] { return ShownStationNumbers(raw).size() == stations && raw.Cell(0, 1) != ""; }))
            << raw.RowCount();
        const std::string after = options.GetSurveyName();
        const std::string said = before.empty() || before == after ? "Data loaded."
                                                                   : "Data loaded. The survey name is now \"" + after +
                                                                         "\" (was \"" + before + "\").";
        EXPECT_EQ(window.StatusCaption->ProgressCaption->text().toStdString(), said);
    }

    // A click on the station's row, then the Delete key.
    void DeleteRawStation(TMainWindow& window, int number)
    {
        TDataGrid& raw = *window.RawDataPage->RawDataStringGrid;
        const int rows = raw.RowCount();
        ClickRow(raw, RowOf(raw, 0, std::to_string(number)), 2);
        QTest::keyClick(window.windowHandle(), Qt::Key_Delete);
        ASSERT_TRUE(Serve(dispatcher, [&] { return raw.RowCount() == rows - 1; }));
        EXPECT_EQ(RowOf(raw, 0, std::to_string(number)), -1);
    }

    TScriptedDialogs::TAsked LastMessageBox() const
    {
        const std::vector<TScriptedDialogs::TAsked> asked = dialogs.Asked();
        for (auto it = asked.rbegin(); it != asked.rend(); ++it)
            if (it->Kind == TScriptedDialogs::EKind::MessageBox) return *it;
        ADD_FAILURE() << "no message box";
        return {};
    }

    std::size_t MessageBoxCount() const
    {
        const std::vector<TScriptedDialogs::TAsked> asked = dialogs.Asked();
        return static_cast<std::size_t>(std::count_if(asked.begin(), asked.end(), [](const auto& a) {
            return a.Kind == TScriptedDialogs::EKind::MessageBox;
        }));
    }

    // "Start Wireline Survey": the settings the first time (the survey's
    // name, the latitude, the shortest measurement), then the survey.
    void StartWirelineSurvey(TMainWindow& window, const char* name)
    {
        hands.Then<QDialog>("Settings", [name](QDialog& settings) {
            auto* time = Named<QLabel>(settings, "MeasurementTimeEdit");
            for (int i = 0; i < 9 && time->text() != QStringLiteral("5 Seconds"); ++i)
                Click(Named<QPushButton>(settings, "DecreaseTimeBtn"));
            Type(Named<QLineEdit>(settings, "SurveyNameEdit"), QString::fromLatin1(name));
            Type(Named<QLineEdit>(settings, "LatitudeEdit"), QStringLiteral("52"));
            Click(Named<QPushButton>(settings, "SaveBtn"));
        });
        Click(window.SurveyActionsPage->WirelineSurveyBtn);
        ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done(); })) << hands.Waiting();
        // Saved, the settings go on to start the survey.
        TQVTool& tool = window.Presenter()->GetTool();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return tool.IsWirelineSurvey() && window.SurveyActionsPage->WirelineMeasurementAction->isEnabled();
        })) << software.Text();
    }

    // A wireline survey `name` of stations 1 and 2, stopped.
    void SurveyTwoStations(TMainWindow& window, const char* name)
    {
        StartWirelineSurvey(window, name);
        if (HasFatalFailure()) return;
        for (const int number : {1, 2}) {
            TakeStation(window, number);
            if (HasFatalFailure()) return;
        }
        StopWirelineSurvey(window);
    }

    // The same, served until `file` holds both stations.
    void SurveyTwoStationsInto(TMainWindow& window, const char* name, const std::string& file)
    {
        SurveyTwoStations(window, name);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Serve(dispatcher, [&] { return fs::exists(file) && StoredStationNumbers(file).size() == 2; }));
    }

    // Settings > Survey Settings: the survey's name and latitude, saved.
    void SaveSurveySettings(TMainWindow& window, const char* name, const char* latitude)
    {
        hands.Then<QDialog>("Survey Settings", [name, latitude](QDialog& settings) {
            EXPECT_EQ(settings.objectName(), QStringLiteral("SettingsSurvey"));
            Type(Named<QLineEdit>(settings, "SurveyNameEdit"), QString::fromLatin1(name));
            Type(Named<QLineEdit>(settings, "LatitudeEdit"), QString::fromLatin1(latitude));
            Click(Named<QPushButton>(settings, "SaveBtn"));
        });
        window.MainMenu->SurveySettingsAction->trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done(); })) << hands.Waiting();
    }

    // "Start Measurement" at the pose; true once the station is in the raw grid.
    void TakeStation(TMainWindow& window, int number)
    {
        MoveToolTo(qvsim::TSimServe::SyntheticPose());
        TQVTool& tool = window.Presenter()->GetTool();
        TDataGrid& raw = *window.RawDataPage->RawDataStringGrid;
        Click(window.SurveyActionsPage->WirelineMeasurementBtn);
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return RowOf(raw, 0, std::to_string(number)) > 0 && !tool.IsWirelineMeasurementRunning() &&
                   window.SurveyActionsPage->WirelineMeasurementBtn->isEnabled() &&
                   window.SurveyActionsPage->WirelineMeasurementBtn->text() == QStringLiteral("Start Measurement");
        })) << "station " << number << ": " << window.StatusCaption->ProgressCaption->text().toStdString();
    }
};

}  // namespace

// Closing the program with changes that no survey file has: the question
// names them and offers to save them; Cancel, or a save whose dialog is
// cancelled, keeps the program open and the file as it was.
TEST_F(OperatorDecisions, CloseOffersToSaveTheChangesNotOnDisk)
{
    const std::string file = Document("Bench.qvd");
    WriteBenchSurvey(home.Path() / "maker", file, 20);
    if (HasFatalFailure()) return;
    const std::string stored = ReadFileBytes(file);
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    OpenSurveyFile(*window, file, 20);
    if (HasFatalFailure()) return;

    // Just opened, with another log made active: nothing to lose, the plain question.
    ClickTab(window->MainPageControl, QStringLiteral("Survey Log"));
    Click(window->SurveyLogPage->SurveyLogManageDataBtn);
    ASSERT_TRUE(Serve(dispatcher, [] {
        auto* manager = mwtest::TopLevel<TSurveyLogsView>();
        return manager && manager->isVisible();
    }));
    TSurveyLogsView& manager = *mwtest::TopLevel<TSurveyLogsView>();
    ClickListItem(*manager.SurveyNameList, QStringLiteral("Offset 1"));
    EXPECT_EQ(manager.ActiveSurveyLabel->text(), QStringLiteral("Offset 1"));
    Click(manager.DoneBtn);
    dialogs.Press(qvp::answer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(LastMessageBox().Text, TMainWindow::CloseQuestion);
    EXPECT_EQ(LastMessageBox().Flags & qvp::mb::ButtonMask, qvp::mb::OkCancel);

    DeleteRawStation(*window, 5);
    if (HasFatalFailure()) return;
    const auto expectAskedToSave = [this](const std::string& part) {
        const TScriptedDialogs::TAsked asked = LastMessageBox();
        EXPECT_EQ(asked.Flags & qvp::mb::ButtonMask, qvp::mb::YesNoCancel) << asked.Text;
        EXPECT_NE(asked.Text.find("not saved"), std::string::npos) << asked.Text;
        EXPECT_NE(asked.Text.find(part), std::string::npos) << asked.Text;
    };
    struct TAnswers {
        const char* what;
        std::int32_t answer;
        bool saveDialog;
    };
    for (const TAnswers& no : {TAnswers{"Cancel", qvp::answer::Cancel, false},
                               TAnswers{"Yes, the save dialog cancelled", qvp::answer::Yes, true}}) {
        SCOPED_TRACE(no.what);
        dialogs.Press(no.answer);
        if (no.saveDialog) dialogs.Choose("");
        EXPECT_FALSE(window->close());
        expectAskedToSave("raw stations");
        EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(ReadFileBytes(file), stored);
    }
    // Yes, saved over the file it came from: the program closes, the station is gone for good.
    dialogs.Press(qvp::answer::Yes);
    dialogs.Choose(file);
    EXPECT_TRUE(window->close());
    expectAskedToSave("raw stations");
    EXPECT_EQ(StoredStationNumbers(file), NumbersFromTo(1, 20, {5}));
    window.reset();

    // The next day an entry is added to the time/depth log, and the operator closes without saving it.
    window = OpenWindow();
    if (HasFatalFailure()) return;
    OpenSurveyFile(*window, file, 19);
    if (HasFatalFailure()) return;
    const std::string saved = ReadFileBytes(file);
    ClickTab(window->MainPageControl, QStringLiteral("Time/Depth"));
    TDataGrid& entries = *window->TimeDepthPage->TimeDepthStringGrid;
    const int rows = entries.RowCount();
    Click(window->TimeDepthPage->AddTimeDepthStationBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return entries.RowCount() == rows + 1; }));
    dialogs.Press(qvp::answer::No);
    EXPECT_TRUE(window->close());
    expectAskedToSave("time/depth log");
    EXPECT_EQ(LastMessageBox().Text.find("raw stations"), std::string::npos) << "the raw stations are on disk";
    EXPECT_EQ(ReadFileBytes(file), saved);
    window.reset();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// Data > Reprocess Survey Data on a survey file: the file, its stations
// computed again under their stored numbers, with its survey logs, takes
// the place of the survey data; when that holds changes no file has, the
// operator is asked first and No keeps it.
TEST_F(OperatorDecisions, ReprocessAsksBeforeReplacingWhatIsNotOnDiskAndKeepsStationNumbers)
{
    const std::string file = Document("Bench.qvd");
    WriteBenchSurvey(home.Path() / "maker", file, 20, {5});
    if (HasFatalFailure()) return;
    ASSERT_EQ(StoredStationNumbers(file), NumbersFromTo(1, 20, {5}));
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    TDataGrid& raw = *window->RawDataPage->RawDataStringGrid;
    TDataGrid& log = *window->SurveyLogPage->SurveyLogStringGrid;
    const auto expectTheFileComputedAgain = [&] {
        // Newest on top, each under its stored number; the survey's own log with its 20 stations.
        std::vector<std::string> numbers = NumbersFromTo(1, 20, {5});
        std::reverse(numbers.begin(), numbers.end());
        EXPECT_TRUE(Serve(dispatcher, [&] { return ShownStationNumbers(raw) == numbers && log.RowCount() == 22; }))
            << ::testing::PrintToString(ShownStationNumbers(raw)) << " " << log.RowCount();
        EXPECT_EQ(window->SurveyLogPage->ActiveSurveyLogLabel->text(), QStringLiteral("Bench"));
    };
    // The file picked, then the answer to the question, if one is expected.
    const auto reprocess = [&](std::int32_t answer) {
        dialogs.Choose(file);
        if (answer != qvp::answer::None) dialogs.Press(answer);
        ChooseFromMenuBar(dispatcher, *window, QStringLiteral("Data"), QStringLiteral("Reprocess Survey Data"));
    };

    // Into the empty survey data of a fresh start: nothing to ask.
    reprocess(qvp::answer::None);
    EXPECT_EQ(MessageBoxCount(), 0u);
    EXPECT_EQ(window->StatusCaption->ProgressCaption->text(), QStringLiteral("Data reprocessed."));
    ClickTab(window->MainPageControl, QStringLiteral("Survey Log"));
    expectTheFileComputedAgain();

    // Station 7 deleted: reprocessing would lose that, so the operator is asked; No keeps it all.
    DeleteRawStation(*window, 7);
    if (HasFatalFailure()) return;
    const std::vector<std::string> edited = ShownStationNumbers(raw);
    reprocess(qvp::answer::No);
    ASSERT_EQ(MessageBoxCount(), 1u);
    EXPECT_EQ(LastMessageBox().Flags & qvp::mb::ButtonMask, qvp::mb::YesNo);
    EXPECT_NE(LastMessageBox().Text.find(file), std::string::npos) << LastMessageBox().Text;
    EXPECT_NE(LastMessageBox().Text.find("raw stations"), std::string::npos) << LastMessageBox().Text;
    EXPECT_EQ(window->StatusCaption->ProgressCaption->text(), QStringLiteral("Data not reprocessed."));
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; }));
    EXPECT_EQ(ShownStationNumbers(raw), edited);
    EXPECT_EQ(log.RowCount(), 22);

    // Yes: the file again, 7 back and 5 still gone.
    reprocess(qvp::answer::Yes);
    EXPECT_EQ(MessageBoxCount(), 2u);
    EXPECT_EQ(window->StatusCaption->ProgressCaption->text(), QStringLiteral("Data reprocessed."));
    expectTheFileComputedAgain();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);

    // Computed again, the stations are not on disk: closing says so.
    dialogs.Press(qvp::answer::No);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(LastMessageBox().Flags & qvp::mb::ButtonMask, qvp::mb::YesNoCancel);
    window.reset();
}

// Reprocessed from a survey file, then one raw station deleted: closing
// names the raw stations as not saved, and only them; the survey logs are
// as the file holds them.
TEST_F(OperatorDecisions, CloseAfterReprocessNamesOnlyThePartThatChanged)
{
    const std::string file = Document("Bench.qvd");
    WriteBenchSurvey(home.Path() / "maker", file, 20, {5});
    if (HasFatalFailure()) return;
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    TDataGrid& log = *window->SurveyLogPage->SurveyLogStringGrid;
    dialogs.Choose(file);
    ChooseFromMenuBar(dispatcher, *window, QStringLiteral("Data"), QStringLiteral("Reprocess Survey Data"));
    EXPECT_EQ(window->StatusCaption->ProgressCaption->text(), QStringLiteral("Data reprocessed."));
    ClickTab(window->MainPageControl, QStringLiteral("Survey Log"));
    ASSERT_TRUE(Serve(dispatcher, [&] { return log.RowCount() == 22; })) << log.RowCount();
    DeleteRawStation(*window, 7);
    if (HasFatalFailure()) return;
    const std::size_t asked = MessageBoxCount();
    dialogs.Press(qvp::answer::Cancel);
    EXPECT_FALSE(window->close());
    ASSERT_EQ(MessageBoxCount(), asked + 1);
    const std::string text = LastMessageBox().Text;
    EXPECT_EQ(LastMessageBox().Flags & qvp::mb::ButtonMask, qvp::mb::YesNoCancel) << text;
    EXPECT_NE(text.find("not saved in a survey file: the raw stations."), std::string::npos) << text;
    EXPECT_EQ(text.find("survey logs"), std::string::npos) << text;
    dialogs.Press(qvp::answer::No);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    window.reset();
}

// The same survey file opened twice: the status line says the second load
// skipped its raw stations, whole at 800 x 600 and at 1024 x 768; the data
// holds each station once.
TEST_F(OperatorDecisions, ASecondLoadOfAFileSaysItsStationsWereSkipped)
{
    const std::string file = Document("Bench.qvd");
    WriteBenchSurvey(home.Path() / "maker", file, 20);
    if (HasFatalFailure()) return;
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    OpenSurveyFile(*window, file, 20);
    if (HasFatalFailure()) return;
    dialogs.Choose(file);
    ChooseFromMenuBar(dispatcher, *window, QStringLiteral("Data"), QStringLiteral("Load Survey Data"));
    QLabel& caption = *window->StatusCaption->ProgressCaption;
    const QString said = QStringLiteral("Data loaded. 20 raw stations already loaded were skipped.");
    EXPECT_EQ(caption.text().toStdString(), said.toStdString());
    EXPECT_EQ(ShownStationNumbers(*window->RawDataPage->RawDataStringGrid).size(), 20u);
    for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        ASSERT_TRUE(Serve(dispatcher, [&] { return window->size() == size; }));
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        SaveArtefact(*window, "second-load-" + std::to_string(size.width()));
        EXPECT_LE(caption.fontMetrics().horizontalAdvance(said), caption.contentsRect().width());
    }
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    window.reset();
}

namespace {

// A time/depth log file of the survey "Victim": entries at 100 and 130 m.
void WriteTwoEntryLog(const std::string& path)
{
    TTimeDepthLog entries;
    entries.AddEntry(1700000000, 20, 100.0);
    entries.AddEntry(1700000600, 20, 130.0);
    TJson tdlg = TJson::object();
    ASSERT_TRUE(entries.WriteJson(tdlg));
    tdlg["Orientation"] = "Vertical";
    tdlg["Latitude"] = "0.9075712110370514";
    tdlg["Starting Azimuth"] = "0";
    tdlg["Name"] = "Victim";
    WriteFileBytes(path, tdlg.dump(2));
}

}  // namespace

// A time/depth log loaded during a survey, answered Yes to whatever it asks:
// its entries join the log, but the survey's name stays, so the survey goes
// on saving to its own file and another survey's file is left alone; once
// the survey is stopped, the file's name is taken only with the operator's
// word before that other survey's file is overwritten.
TEST_F(OperatorDecisions, TimeDepthLogLoadedDuringSurveyLeavesWhereItSaves)
{
    const std::string victim = Document("Victim.qvd");
    WriteBenchSurvey(home.Path() / "maker", victim, 20);
    if (HasFatalFailure()) return;
    const std::string victimBytes = ReadFileBytes(victim);
    WriteTwoEntryLog(Document("Victim.tdlg"));

    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    StartWirelineSurvey(*window, SurveyName);
    if (HasFatalFailure()) return;
    TOptionSettings& options = window->Presenter()->GetSettingsManager().GetOptionSettings();
    const std::string own = Document(std::string(SurveyName) + ".qvd");
    ASSERT_EQ(options.SurveyFilePath(), own);
    // Each station is saved to the survey's file once it is taken.
    const auto expectSavedStations = [&](int count) {
        EXPECT_TRUE(Serve(dispatcher, [&] { return fs::exists(own) && StoredStationNumbers(own) == NumbersFromTo(1, count); }))
            << ::testing::PrintToString(StoredStationNumbers(own));
    };
    TakeStation(*window, 1);
    if (HasFatalFailure()) return;
    expectSavedStations(1);

    // Time/Depth > More... > Load Log, the file chosen, Yes to the message.
    const auto loadLog = [&] {
        ClickTab(window->MainPageControl, QStringLiteral("Time/Depth"));
        dialogs.Choose(Document("Victim.tdlg"));
        dialogs.Press(qvp::answer::Yes);
        Click(window->TimeDepthPage->TimeDepthMoreActionsBtn);
        ClickMenuPath(dispatcher, window->TimeDepthPage->TimeDepthPopupMenu, {QStringLiteral("Load Log")});
        ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; }));
    };
    TDataGrid& grid = *window->TimeDepthPage->TimeDepthStringGrid;
    loadLog();
    if (HasFatalFailure()) return;
    EXPECT_NE(LastMessageBox().Text.find("survey is running"), std::string::npos) << LastMessageBox().Text;
    EXPECT_EQ(LastMessageBox().Flags & qvp::mb::ButtonMask, qvp::mb::Ok) << "nothing to agree to";
    EXPECT_TRUE(Serve(dispatcher, [&] { return grid.RowCount() == 3; })) << grid.RowCount();
    EXPECT_EQ(options.GetSurveyName(), SurveyName);
    TakeStation(*window, 2);
    if (HasFatalFailure()) return;
    expectSavedStations(2);
    EXPECT_EQ(ReadFileBytes(victim), victimBytes);

    // Stopped, the log loaded again and its name taken: the next start asks
    // before the other survey's file is overwritten, and No starts nothing.
    dialogs.Press(qvp::answer::Yes);  // "Stop Survey?"
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    TQVTool& tool = window->Presenter()->GetTool();
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return !tool.IsInSurvey() &&
               window->SurveyActionsPage->WirelineSurveyBtn->text() == QStringLiteral("Start Wireline Survey");
    })) << software.Text();
    loadLog();
    if (HasFatalFailure()) return;
    EXPECT_EQ(LastMessageBox().Flags & qvp::mb::ButtonMask, qvp::mb::YesNo);
    EXPECT_EQ(options.GetSurveyName(), "Victim");
    dialogs.Press(qvp::answer::No);  // "File already exists!"
    // The settings come up for another name; the operator cancels them.
    hands.Then<QDialog>("Settings", [](QDialog& settings) {
        EXPECT_EQ(settings.objectName(), QStringLiteral("Settings"));
        Click(Named<QPushButton>(settings, "CancelBtn"));
    });
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0 && hands.Done(); })) << hands.Waiting();
    EXPECT_EQ(LastMessageBox().Caption, "File already exists!");
    EXPECT_NE(LastMessageBox().Text.find(victim), std::string::npos) << LastMessageBox().Text;
    EXPECT_TRUE(Serve(dispatcher, [&] { return window->SurveyActionsPage->WirelineSurveyBtn->isEnabled(); }));
    EXPECT_FALSE(tool.IsInSurvey());
    EXPECT_EQ(ReadFileBytes(victim), victimBytes);
    EXPECT_EQ(StoredStationNumbers(own), NumbersFromTo(1, 2));
    window.reset();
}

// Time/Depth > More... > Save Log with another survey's data file chosen:
// the question names what the file would lose, No (the default) keeps its
// bytes; a new log file is written and read back.
TEST_F(OperatorDecisions, SaveLogOverAnotherSurveysDataFileAsksAndNoKeepsIt)
{
    const std::string victim = Document("Victim.qvd");
    WriteBenchSurvey(home.Path() / "maker", victim, 20);
    if (HasFatalFailure()) return;
    const std::string victimBytes = ReadFileBytes(victim);
    WriteTwoEntryLog(Document("Entries.tdlg"));

    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    ClickTab(window->MainPageControl, QStringLiteral("Time/Depth"));
    // Load Log, its settings not taken.
    dialogs.Choose(Document("Entries.tdlg"));
    dialogs.Press(qvp::answer::No);
    Click(window->TimeDepthPage->TimeDepthMoreActionsBtn);
    ClickMenuPath(dispatcher, window->TimeDepthPage->TimeDepthPopupMenu, {QStringLiteral("Load Log")});
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; }));
    ASSERT_TRUE(Serve(dispatcher, [&] { return window->TimeDepthPage->TimeDepthStringGrid->RowCount() == 3; }));

    // Until it asks, or the file is replaced unasked.
    const std::size_t before = dialogs.AskedCount();
    dialogs.Choose(victim);
    dialogs.Press(qvp::answer::No);
    Click(window->TimeDepthPage->TimeDepthMoreActionsBtn);
    ClickMenuPath(dispatcher, window->TimeDepthPage->TimeDepthPopupMenu, {QStringLiteral("Save Log")});
    ASSERT_TRUE(
        Serve(dispatcher, [&] { return dialogs.AskedCount() == before + 2 || ReadFileBytes(victim) != victimBytes; }));
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    const TScriptedDialogs::TAsked question = LastMessageBox();
    EXPECT_EQ(question.Flags & qvp::mb::ButtonMask, qvp::mb::YesNo) << question.Text;
    EXPECT_EQ(question.Flags & qvp::mb::DefaultButtonMask, qvp::mb::DefaultButton2) << question.Text;
    EXPECT_NE(question.Text.find("20 raw stations"), std::string::npos) << question.Text;
    EXPECT_TRUE(ReadFileBytes(victim) == victimBytes) << "Victim.qvd was replaced";

    // A new file: written with the log, no question of its own.
    const std::string fresh = Document("Fresh.tdlg");
    const std::size_t asked = dialogs.AskedCount();
    dialogs.Choose(fresh);
    Click(window->TimeDepthPage->TimeDepthMoreActionsBtn);
    ClickMenuPath(dispatcher, window->TimeDepthPage->TimeDepthPopupMenu, {QStringLiteral("Save Log")});
    ASSERT_TRUE(Serve(dispatcher, [&] { return fs::exists(fresh); }));
    EXPECT_EQ(dialogs.AskedCount(), asked + 1);
    TJson written;
    std::string error;
    ASSERT_EQ(TSurveyFile::Parse(ReadFileBytes(fresh), written, error), TSurveyFile::EParse::Done) << error;
    EXPECT_EQ(written["Memory Stations"].size(), 2u);
    EXPECT_TRUE(ReadFileBytes(victim) == victimBytes) << "Victim.qvd was replaced";
    window.reset();
}

// The raw grid exported under the running survey's own file name: the
// export is refused and says why, the survey's file stays as the survey
// wrote it, and the survey goes on saving into it.
TEST_F(OperatorDecisions, AnExportOverTheRunningSurveysFileIsRefused)
{
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    StartWirelineSurvey(*window, SurveyName);
    if (HasFatalFailure()) return;
    const std::string own = Document(std::string(SurveyName) + ".qvd");
    ASSERT_EQ(window->Presenter()->GetSettingsManager().GetOptionSettings().SurveyFilePath(), own);
    TakeStation(*window, 1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Serve(dispatcher, [&] { return fs::exists(own) && StoredStationNumbers(own) == NumbersFromTo(1, 1); }));
    const std::string saved = ReadFileBytes(own);

    const std::size_t asked = MessageBoxCount();
    dialogs.Choose(own);
    dialogs.Press(qvp::answer::Ok);
    Click(window->RawDataPage->RawDataMoreActionsBtn);
    ClickMenuPath(dispatcher, window->RawDataPage->RawDataPopupMenu,
                  {QStringLiteral("Export"), QStringLiteral("Export To Csv")});
    ASSERT_TRUE(Serve(dispatcher, [&] { return MessageBoxCount() > asked || ReadFileBytes(own) != saved; }));
    EXPECT_TRUE(ReadFileBytes(own) == saved) << ReadFileBytes(own).substr(0, 80);
    ASSERT_EQ(MessageBoxCount(), asked + 1);
    EXPECT_EQ(LastMessageBox().Text,
              "Unable to write to " + own + ": it is the survey file this program saves its survey into.");
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);

    TakeStation(*window, 2);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Serve(dispatcher, [&] { return StoredStationNumbers(own) == NumbersFromTo(1, 2); }))
        << ::testing::PrintToString(StoredStationNumbers(own));
    StopWirelineSurvey(*window);
}

// Station 1 at 20 m chosen for the survey log by hand and given a comment;
// station 3, a re-shot at 20 m, is as complete. "Add All To Survey" fills
// only the depth the log lacks (30 m): the chosen station stays with its
// comment, and the status line says one was added and one kept.
TEST_F(OperatorDecisions, AddAllKeepsTheStationTheOperatorChoseWithItsComment)
{
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    StartWirelineSurvey(*window, SurveyName);
    if (HasFatalFailure()) return;
    Type(window->DepthTimersPanel->CurrentDepthEdit, QStringLiteral("20"));
    Type(window->DepthTimersPanel->DepthIncrementEdit, QStringLiteral("10"));
    for (const int number : {1, 2}) {
        TakeStation(*window, number);
        if (HasFatalFailure()) return;
    }
    Type(window->DepthTimersPanel->CurrentDepthEdit, QStringLiteral("20"));
    TakeStation(*window, 3);
    if (HasFatalFailure()) return;

    TDataGrid& raw = *window->RawDataPage->RawDataStringGrid;
    ClickRow(raw, RowOf(raw, 0, "1"), 2);
    Click(window->RawDataPage->AddStationToSurveyBtn);
    TSurveyLogs& logs = *window->Presenter()->GetSurveyData().GetSurveyLogs();
    ASSERT_TRUE(Serve(dispatcher, [&] { return logs.GetActiveStationCount() == 1; }));
    // The comment as the survey log grid's editor stores it.
    ASSERT_TRUE(logs.SetComment(DepthKey(20.0), "casing shoe"));

    Click(window->RawDataPage->RawDataMoreActionsBtn);
    ClickMenuPath(dispatcher, window->RawDataPage->RawDataPopupMenu, {QStringLiteral("Add All To Survey")});
    ClickTab(window->MainPageControl, QStringLiteral("Survey Log"));
    TDataGrid& log = *window->SurveyLogPage->SurveyLogStringGrid;
    const auto logNumbers = [&] { return LogStationNumbers(log); };
    EXPECT_TRUE(Serve(dispatcher, [&] {
        return logNumbers() == std::vector<std::string>{"1", "2"};
    })) << ::testing::PrintToString(logNumbers());
    const std::string said = window->StatusCaption->ProgressCaption->text().toStdString();
    EXPECT_EQ(said, "1 added, 1 kept: survey log \"" + std::string(SurveyName) + "\".");
    TSurveyLog held(0, "");
    ASSERT_TRUE(logs.CopyActiveSurveyLog(held));
    TSurveyLogStation station;
    ASSERT_TRUE(held.CopyStation(DepthKey(20.0), station));
    EXPECT_EQ(station.GetComment(), "casing shoe");
    SaveArtefact(*window, "add-all-keeps-chosen");

    ASSERT_TRUE(Serve(dispatcher, [&] { return window->SurveyActionsPage->WirelineSurveyBtn->isEnabled(); }));
    dialogs.Press(qvp::answer::Yes);  // "Stop Survey?"
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    TQVTool& tool = window->Presenter()->GetTool();
    ASSERT_TRUE(Serve(dispatcher, [&] { return !tool.IsInSurvey(); })) << software.Text();
    dialogs.Press(qvp::answer::No);  // the log's changes are not on disk: close without saving
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// A survey, stopped; then a new name in the settings and a new start: the
// operator is asked whether the new survey starts with the survey data
// cleared. Cancel starts nothing and keeps the stations; Yes clears them,
// and the new survey's file holds only its own station.
TEST_F(OperatorDecisions, ANewSurveyUnderAnotherNameAsksWhetherToClearTheSurveyData)
{
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    SurveyTwoStations(*window, "Newcomer Well");
    if (HasFatalFailure()) return;
    TQVTool& tool = window->Presenter()->GetTool();

    hands.Then<QDialog>("Settings", [](QDialog& settings) {
        Type(Named<QLineEdit>(settings, "SurveyNameEdit"), QStringLiteral("Newcomer Next"));
        Click(Named<QPushButton>(settings, "SaveBtn"));
    });
    window->MainMenu->SoftwareSettingsAction->trigger();
    ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done(); })) << hands.Waiting();
    TDataGrid& raw = *window->RawDataPage->RawDataStringGrid;
    ASSERT_EQ(ShownStationNumbers(raw).size(), 2u);

    const std::size_t boxes = MessageBoxCount();
    dialogs.Press(qvp::answer::Cancel);
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; }));
    ASSERT_EQ(MessageBoxCount(), boxes + 1);
    const TScriptedDialogs::TAsked asked = LastMessageBox();
    EXPECT_EQ(asked.Caption, TMainPresenter::NewSurveyCaption);
    EXPECT_EQ(asked.Flags & qvp::mb::ButtonMask, qvp::mb::YesNoCancel);
    EXPECT_NE(asked.Text.find("\"Newcomer Well\""), std::string::npos) << asked.Text;
    EXPECT_NE(asked.Text.find("\"Newcomer Next\""), std::string::npos) << asked.Text;
    EXPECT_FALSE(tool.IsInSurvey());
    EXPECT_EQ(ShownStationNumbers(raw).size(), 2u);

    dialogs.Press(qvp::answer::Yes);
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return tool.IsWirelineSurvey() && window->SurveyActionsPage->WirelineMeasurementAction->isEnabled();
    })) << software.Text();
    // An empty grid shows one blank row.
    EXPECT_TRUE(Serve(dispatcher, [&] { return ShownStationNumbers(raw) == std::vector<std::string>{""}; }))
        << ::testing::PrintToString(ShownStationNumbers(raw));
    MoveToolTo(qvsim::TSimServe::SyntheticPose());
    Click(window->SurveyActionsPage->WirelineMeasurementBtn);
    const std::string file = Document("Newcomer Next.qvd");
    EXPECT_TRUE(Serve(dispatcher, [&] { return fs::exists(file) && StoredStationNumbers(file).size() == 1; }))
        << (fs::exists(file) ? ::testing::PrintToString(StoredStationNumbers(file)) : "no file");
    EXPECT_EQ(StoredStationNumbers(Document("Newcomer Well.qvd")), NumbersFromTo(1, 2));
    // The survey button comes back with the presenter's next refresh, which
    // may follow the measurement button's on a loaded machine.
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return !tool.IsWirelineMeasurementRunning() && window->SurveyActionsPage->WirelineMeasurementBtn->isEnabled() &&
               window->SurveyActionsPage->WirelineSurveyBtn->isEnabled();
    }));

    dialogs.Press(qvp::answer::Yes);  // "Stop Survey?"
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return !tool.IsInSurvey(); })) << software.Text();
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// A survey "Well A", stopped; "Well B" with another latitude saved in Survey
// Settings, and its start offers to save Well A's stations first: Yes writes
// Well A's file with Well A's own name and latitude, not the next survey's,
// its stations computed as they were while it ran. Well B keeps Well A's
// stations and takes one of its own; the question before "Well C" names both
// surveys whose stations it would clear or keep. Loaded again in a new
// window, Well A's file brings back its own name and latitude.
TEST_F(OperatorDecisions, TheSaveBeforeANewSurveyWritesTheOldSurveyUnderItsOwnSettings)
{
    const double wellALatitude = 52.0 * M_PI / 180.0;
    const double wellBLatitude = 52.5 * M_PI / 180.0;
    const auto storedSettings = [](const std::string& path) {
        return TJson::parse(ReadFileBytes(path)).at("Settings");
    };
    const auto latitudeOf = [](const TJson& settings) { return std::stod(settings.at("Latitude").get<std::string>()); };
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    TQVTool& tool = window->Presenter()->GetTool();

    const std::string wellA = Document("Well A.qvd");
    SurveyTwoStationsInto(*window, "Well A", wellA);
    if (HasFatalFailure()) return;
    const TJson secondAsRun = TJson::parse(ReadFileBytes(wellA)).at("Raw Stations").at(1);
    // A station deleted: the survey data now has a change no file has.
    DeleteRawStation(*window, 1);
    if (HasFatalFailure()) return;
    SaveSurveySettings(*window, "Well B", "52.5");
    if (HasFatalFailure()) return;

    const std::size_t boxes = MessageBoxCount();
    dialogs.Press(qvp::answer::Yes);  // save the changes first
    dialogs.Choose(wellA);
    dialogs.Press(qvp::answer::No);  // keep Well A's stations in Well B
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return tool.IsWirelineSurvey() && window->SurveyActionsPage->WirelineMeasurementAction->isEnabled();
    })) << software.Text();
    ASSERT_EQ(MessageBoxCount(), boxes + 2);
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    EXPECT_EQ(StoredStationNumbers(wellA), NumbersFromTo(2, 2));
    const TJson savedA = storedSettings(wellA);
    EXPECT_EQ(savedA.at("Name"), "Well A");
    EXPECT_NEAR(latitudeOf(savedA), wellALatitude, 1e-12);
    const TJson secondSaved = TJson::parse(ReadFileBytes(wellA)).at("Raw Stations").at(0);
    for (const char* angle : {"Azimuth", "Inclination", "Grav TF", "Gyro TF"})
        EXPECT_NEAR(std::stod(secondSaved.at(angle).get<std::string>()),
                    std::stod(secondAsRun.at(angle).get<std::string>()), 1e-12)
            << angle;

    TakeStation(*window, 3);
    if (HasFatalFailure()) return;
    const std::string wellB = Document("Well B.qvd");
    EXPECT_TRUE(Serve(dispatcher, [&] { return fs::exists(wellB) && StoredStationNumbers(wellB).size() == 2; }));
    const TJson savedB = storedSettings(wellB);
    EXPECT_EQ(savedB.at("Name"), "Well B");
    EXPECT_NEAR(latitudeOf(savedB), wellBLatitude, 1e-12);
    StopWirelineSurvey(*window);
    if (HasFatalFailure()) return;

    // The next survey: the question names every survey the data holds stations of.
    SaveSurveySettings(*window, "Well C", "52.5");
    if (HasFatalFailure()) return;
    dialogs.Press(qvp::answer::Cancel);
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; }));
    const TScriptedDialogs::TAsked asked = LastMessageBox();
    EXPECT_EQ(asked.Caption, TMainPresenter::NewSurveyCaption);
    EXPECT_NE(asked.Text.find("holds the stations of \"Well A\" and \"Well B\"."), std::string::npos) << asked.Text;
    EXPECT_NE(asked.Text.find("\"Well C\""), std::string::npos) << asked.Text;
    EXPECT_FALSE(tool.IsInSurvey());
    EXPECT_EQ(storedSettings(wellA), savedA);
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    window.reset();

    // Well A's file opened the next day: its own name and latitude.
    window = OpenWindow();
    if (HasFatalFailure()) return;
    OpenSurveyFile(*window, wellA, 1);
    if (HasFatalFailure()) return;
    hands.Then<QDialog>("Survey Settings", [this](QDialog& settings) {
        EXPECT_EQ(Named<QLineEdit>(settings, "SurveyNameEdit")->text(), QStringLiteral("Well A"));
        EXPECT_NEAR(Named<QLineEdit>(settings, "LatitudeEdit")->text().toDouble(), 52.0, 1e-9);
        SaveArtefact(settings, "survey-settings-after-loading-well-a");
        Click(Named<QPushButton>(settings, "CancelBtn"));
    });
    window->MainMenu->SurveySettingsAction->trigger();
    ASSERT_TRUE(Serve(dispatcher, [&] { return hands.Done(); })) << hands.Waiting();
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// A survey "Well A" saved with two stations, then Data > Reprocess of Well
// X's file, which has settings and a time/depth entry but no raw stations:
// refused, it leaves Well A's survey data and name as they were. The next
// survey's question names Well A and asks nothing about unsaved changes; its
// Yes clears the survey data and leaves Well A's file as it was, which loads
// again with its two stations.
TEST_F(OperatorDecisions, ARefusedReprocessLeavesTheSurveyAndItsFileAsTheyWere)
{
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    TQVTool& tool = window->Presenter()->GetTool();
    const std::string wellA = Document("Well A.qvd");
    SurveyTwoStationsInto(*window, "Well A", wellA);
    if (HasFatalFailure()) return;
    const std::string storedA = ReadFileBytes(wellA);

    TJson wellX = TJson::parse(storedA);
    wellX.erase("Raw Stations");
    wellX["Settings"]["Name"] = "Well X";
    TTimeDepthLog entries;
    entries.AddEntry(1700000000, 20, 480.0);
    ASSERT_TRUE(entries.WriteJson(wellX));
    const std::string fileX = Document("Well X.qvd");
    WriteFileBytes(fileX, wellX.dump(2));

    TDataGrid& raw = *window->RawDataPage->RawDataStringGrid;
    const std::vector<std::string> shown = ShownStationNumbers(raw);
    ASSERT_EQ(shown, (std::vector<std::string>{"2", "1"}));
    const std::size_t boxes = MessageBoxCount();
    dialogs.Choose(fileX);
    dialogs.Press(qvp::answer::Ok);
    ChooseFromMenuBar(dispatcher, *window, QStringLiteral("Data"), QStringLiteral("Reprocess Survey Data"));
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; }));
    ASSERT_EQ(MessageBoxCount(), boxes + 1);
    EXPECT_EQ(LastMessageBox().Text, "Could not reprocess all raw stations.");
    EXPECT_EQ(window->StatusCaption->ProgressCaption->text(), QStringLiteral("Data failed to reprocess."));
    EXPECT_EQ(ShownStationNumbers(raw), shown);
    EXPECT_EQ(window->Presenter()->GetSurveyData().GetTimeDepthLog()->GetCount(), 0);

    SaveSurveySettings(*window, "Well B", "52");
    if (HasFatalFailure()) return;
    dialogs.Press(qvp::answer::Yes);  // clear the survey data
    Click(window->SurveyActionsPage->WirelineSurveyBtn);
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return tool.IsWirelineSurvey() && window->SurveyActionsPage->WirelineMeasurementAction->isEnabled();
    })) << software.Text();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    ASSERT_EQ(MessageBoxCount(), boxes + 2);
    const TScriptedDialogs::TAsked asked = LastMessageBox();
    EXPECT_EQ(asked.Caption, TMainPresenter::NewSurveyCaption);
    EXPECT_NE(asked.Text.find("holds the stations of \"Well A\"."), std::string::npos) << asked.Text;
    EXPECT_EQ(ReadFileBytes(wellA), storedA);
    StopWirelineSurvey(*window);
    if (HasFatalFailure()) return;

    // Well A's file loaded again: its two stations, its name.
    OpenSurveyFile(*window, wellA, 2);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ShownStationNumbers(raw), shown);
    EXPECT_EQ(window->Presenter()->GetSettingsManager().GetOptionSettings().GetSurveyName(), "Well A");
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// Well A's file, saved as its survey ran, loaded in a new window: Survey
// Settings warns of no overwriting, for the file its name writes is the one
// the survey data holds all of. The warning is there for another survey's
// file typed as the name, and for Well A's own once the survey data is
// cleared, until the file is loaded again.
TEST_F(OperatorDecisions, ASurveysOwnFileLoadedIsNoOtherSurveysToWarnOf)
{
    const std::string other = Document("Bench.qvd");
    WriteBenchSurvey(home.Path() / "maker", other, 3);
    if (HasFatalFailure()) return;
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    const std::string wellA = Document("Well A.qvd");
    SurveyTwoStationsInto(*window, "Well A", wellA);
    if (HasFatalFailure()) return;
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    window.reset();

    window = OpenWindow();
    if (HasFatalFailure()) return;
    OpenSurveyFile(*window, wellA, 2);
    if (HasFatalFailure()) return;
    const std::string overwriting = "Select a different location to avoid overwriting data.";
    // Survey Settings with `name` typed (none: as it opens): the folder's
    // red line, and the red ink in the two lines' height under the folder's
    // box, where that line shows; then Cancel.
    struct TShown {
        std::string line;
        QRect lineRect;
        QRect ink;
    };
    const auto surveySettings = [&](const char* name, const std::string& artefact) {
        TShown shown;
        hands.Then<QDialog>("Survey Settings", [&](QDialog& settings) {
            if (name) Type(Named<QLineEdit>(settings, "SurveyNameEdit"), QString::fromLatin1(name));
            QLabel& line = *Named<QLabel>(settings, "SurveyDirectoryErrorLabel");
            shown.line = line.text().toStdString();
            shown.lineRect = QRect(line.mapTo(&settings, QPoint(0, 0)), line.size());
            QLineEdit& folder = *Named<QLineEdit>(settings, "SurveyDirectoryEdit");
            const int below = folder.mapTo(&settings, QPoint(0, folder.height())).y();
            const QRect band(0, below, settings.width(), 2 * line.fontMetrics().height());
            EXPECT_TRUE(line.text().isEmpty() || band.contains(shown.lineRect));
            shown.ink = RedInk(settings.grab().toImage(), band);
            SaveArtefact(settings, artefact);
            Click(Named<QPushButton>(settings, "CancelBtn"));
        });
        window->MainMenu->SurveySettingsAction->trigger();
        EXPECT_TRUE(Serve(dispatcher, [&] { return hands.Done(); })) << hands.Waiting();
        return shown;
    };

    TShown shown = surveySettings(nullptr, "survey-settings-own-file-loaded");
    EXPECT_EQ(shown.line, "");
    EXPECT_TRUE(shown.ink.isEmpty()) << "red ink at " << shown.ink.x() << "," << shown.ink.y();
    shown = surveySettings("Bench", "survey-settings-another-surveys-file");
    EXPECT_EQ(shown.line, overwriting);
    EXPECT_FALSE(shown.ink.isEmpty());
    EXPECT_TRUE(shown.lineRect.contains(shown.ink)) << "the red ink is the folder's line";

    // Cleared, the survey data holds nothing of Well A's file: its name would write over it.
    dialogs.Press(qvp::answer::Yes);  // "Clear All Survey Data"
    window->MainMenu->ClearAllSurveyDataAction->trigger();
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; }));
    shown = surveySettings(nullptr, "survey-settings-own-file-cleared");
    EXPECT_EQ(shown.line, overwriting);
    EXPECT_FALSE(shown.ink.isEmpty());
    EXPECT_TRUE(shown.lineRect.contains(shown.ink));

    // Loaded again: its own file once more.
    OpenSurveyFile(*window, wellA, 2);
    if (HasFatalFailure()) return;
    shown = surveySettings(nullptr, "survey-settings-own-file-loaded-again");
    EXPECT_EQ(shown.line, "");
    EXPECT_TRUE(shown.ink.isEmpty());
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// A stopped survey "Well A" renamed "Well A rev" and its latitude corrected
// to 53 degrees in Survey Settings, then saved from the Data menu: the file
// carries the name and latitude the operator set and the stations as the
// window computed them with it, not the settings the survey ran under.
TEST_F(OperatorDecisions, ASaveFromTheMenuAfterARenameWritesTheSettingsTheOperatorSet)
{
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    SurveyTwoStations(*window, "Well A");
    if (HasFatalFailure()) return;
    SaveSurveySettings(*window, "Well A rev", "53");
    if (HasFatalFailure()) return;

    const std::string renamed = Document("Well A rev.qvd");
    dialogs.Choose(renamed);
    ChooseFromMenuBar(dispatcher, *window, QStringLiteral("Data"), QStringLiteral("Save Survey Data"));
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; }));
    EXPECT_EQ(dialogs.Asked().back().File.InitialName, "Well A rev");
    EXPECT_EQ(window->StatusCaption->ProgressCaption->text(), QStringLiteral("Survey data saved."));
    const TJson saved = TJson::parse(ReadFileBytes(renamed));
    const TJson& settings = saved.at("Settings");
    EXPECT_EQ(settings.at("Name"), "Well A rev");
    EXPECT_NEAR(std::stod(settings.at("Latitude").get<std::string>()), 53.0 * M_PI / 180.0, 1e-12);
    TJson shown = TJson::object();
    window->Presenter()->GetSurveyData().WriteJson(shown);
    EXPECT_EQ(saved.at("Raw Stations"), shown.at("Raw Stations"));
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// Data > Load Survey Data of Well A's file (two stations), then of another
// survey's, ct1's (one station): Data > Save Survey Data proposes "ct1" and,
// before writing both surveys' stations into ct1's file, asks, naming both,
// No the default. No leaves ct1's file as it was; Yes writes all three.
TEST_F(OperatorDecisions, ASaveOfTwoSurveysLoadedNamesBothBeforeWritingThem)
{
    const auto writeSurvey = [this](const std::string& path, const char* name, const std::vector<std::int32_t>& removed) {
        WriteBenchSurvey(home.Path() / "maker", path, 3, removed);
        TJson document = TJson::parse(ReadFileBytes(path));
        document["Settings"]["Name"] = name;
        WriteFileBytes(path, document.dump(2));
    };
    const std::string wellA = Document("Well A.qvd");
    const std::string ct1 = Document("ct1.qvd");
    writeSurvey(wellA, "Well A", {3});
    if (HasFatalFailure()) return;
    writeSurvey(ct1, "ct1", {1, 2});
    if (HasFatalFailure()) return;
    const std::string storedCt1 = ReadFileBytes(ct1);
    std::unique_ptr<TMainWindow> window = OpenWindow();
    if (HasFatalFailure()) return;
    OpenSurveyFile(*window, wellA, 2);
    if (HasFatalFailure()) return;
    OpenSurveyFile(*window, ct1, 3);
    if (HasFatalFailure()) return;

    for (const std::int32_t answer : {qvp::answer::No, qvp::answer::Yes}) {
        SCOPED_TRACE(answer);
        const std::size_t boxes = MessageBoxCount();
        dialogs.Choose(ct1);
        dialogs.Press(answer);
        ChooseFromMenuBar(dispatcher, *window, QStringLiteral("Data"), QStringLiteral("Save Survey Data"));
        ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; }));
        const std::vector<TScriptedDialogs::TAsked> all = dialogs.Asked();
        ASSERT_GE(all.size(), 2u);
        EXPECT_EQ(all[all.size() - 2].File.InitialName, "ct1");
        ASSERT_EQ(MessageBoxCount(), boxes + 1);
        const TScriptedDialogs::TAsked asked = LastMessageBox();
        EXPECT_NE(asked.Text.find("holds the stations of \"Well A\" and \"ct1\""), std::string::npos) << asked.Text;
        EXPECT_NE(asked.Text.find(ct1), std::string::npos) << asked.Text;
        EXPECT_EQ(asked.Flags & qvp::mb::ButtonMask, qvp::mb::YesNo);
        EXPECT_EQ(asked.Flags & qvp::mb::DefaultButton2, qvp::mb::DefaultButton2);
        if (answer == qvp::answer::No) {
            EXPECT_EQ(window->StatusCaption->ProgressCaption->text(), QStringLiteral("Survey data not saved."));
            EXPECT_EQ(ReadFileBytes(ct1), storedCt1);
        } else {
            EXPECT_EQ(window->StatusCaption->ProgressCaption->text(), QStringLiteral("Survey data saved."));
            EXPECT_EQ(StoredStationNumbers(ct1).size(), 3u);
            EXPECT_EQ(TJson::parse(ReadFileBytes(ct1)).at("Settings").at("Name"), "ct1");
        }
    }
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}
