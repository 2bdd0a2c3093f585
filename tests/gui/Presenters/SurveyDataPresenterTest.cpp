// The registry of the survey views: the three grids of one window over one
// survey document, their layouts kept between runs, and the actions that
// move raw stations into the survey log and clear the survey.
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <QHeaderView>
#include <QTabWidget>
#include <QtTest/QTest>

#include "core/DataModels/CompassStation.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/SurveySettings.h"
#include "core/Stations/DepthKey.h"
#include "core/common/IniFile.h"
#include "gui/Presenters/MemoryGridPresenter.h"
#include "gui/Presenters/QualityControlGridPresenter.h"
#include "gui/Presenters/RawDataGridPresenter.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/QtPlatform/PaintBox.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/gui/Painters/PainterFixture.h"
#include "tests/gui/Presenters/SurveyDataFixture.h"
#include "tests/support/ScriptedDialogs.h"

using namespace sdtest;

namespace {

// Checks the presenter that joins the raw-data, time/depth and quality-control grids and a compass
// box to one survey document. Most tests fill the document, register the views, refresh or trigger
// an action, and then read back grid cells, the document or files on disk. In the grids' own
// numbering the header is row 0, while a Qt model row counts from the first data row, so grid row
// 1 is model row 0. The compass station is shared by the whole process; TOpenSurvey resets it at
// both ends so that one test does not leak into the next.
constexpr const char* Window = "MainWindow";
constexpr std::int32_t PresenterT0 = 1700000000;

// Binary mode keeps line ends as stored, so two results compare byte for byte. A file that cannot
// be opened gives an empty string and no error, so check for emptiness before comparing.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The grids and the compass box are made without a parent; adding them as tabs hands them to the
// tab widget, and the window deletes them with it. The actions are plain members, so they belong
// to the fixture.
class SurveyDataViews : public ::testing::Test {
protected:
    SurveyDataViews()
    {
        window.setObjectName(QString::fromLatin1(Window));
        window.resize(1500, 360);
        window.setCentralWidget(pages);
        pages->addTab(rawGrid, QStringLiteral("Raw Data Log"));
        pages->addTab(timeDepthGrid, QStringLiteral("Time/Depth"));
        pages->addTab(qualityGrid, QStringLiteral("Quality Control"));
        pages->addTab(compass, QStringLiteral("Compass"));
    }

    // Raw stations 1-3 (2 without a result), two time/depth entries and an
    // active survey log of three stations.
    void FillDocument()
    {
        survey.AddRawStations();
        survey.TimeDepth().AddEntry(PresenterT0, 60, 100);
        survey.TimeDepth().AddEntry(PresenterT0 + 600, 60, 200);
        // Each triple starts with the depth and ends with the azimuth: {100, 10, 20} is read back
        // from the quality grid as "100.00" and "20.00".
        AddLog(survey.Logs(), {"Well 7", TSurveyLogSettings::ActiveSurvey, 0xB4641E, 10, {0, 0, 0, 0},
                               {{100, 10, 20}, {200, 12, 22}, {300, 14, 24}}});
    }

    // A fresh presenter has neither a raw nor a time/depth grid, so both must be accepted here. A
    // test that needs the add actions unbound for a while builds the presenter by hand instead.
    void Register()
    {
        presenter = std::make_unique<TSurveyDataPresenter>(survey.doc, survey.settings);
        EXPECT_TRUE(presenter->AddRawDataGrid(Window, rawGrid));
        EXPECT_TRUE(presenter->AddTimeDepthGrid(Window, timeDepthGrid));
        presenter->AddQualityControlGrid(Window, qualityGrid);
        presenter->AddCompassView(Window, compass);
        presenter->BindRawDataDeleteActions(Window, &deleteStation, &deleteAll);
        presenter->BindAddToSurveyActions(&add, &addAll, &clearAll);
    }

    // Hands out a copy, which does not follow later changes to the survey. If there is no active
    // log, the failure is recorded and the blank log built here is returned.
    TSurveyLog ActiveLog()
    {
        TSurveyLog log(0, "");
        EXPECT_TRUE(survey.Logs().CopyActiveSurveyLog(log));
        return log;
    }

    TOpenSurvey survey;
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    // Holds pointers to the dispatcher and the dialogs, so it is declared after both and ends
    // before them.
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    QMainWindow window;
    QTabWidget* pages = new QTabWidget(&window);
    TDataGrid* rawGrid = new TDataGrid;
    TDataGrid* timeDepthGrid = new TDataGrid;
    TDataGrid* qualityGrid = new TDataGrid;
    TPaintBox* compass = new TPaintBox;
    QAction add, addAll, clearAll, deleteStation, deleteAll;
    // Null until Register or the test makes it. As the last member it is destroyed first, while
    // the document, settings, grids and actions it was given still exist.
    std::unique_ptr<TSurveyDataPresenter> presenter;
};

}  // namespace

TEST_F(SurveyDataViews, TheThreeGridsShowTheDocumentAndAreCheckedByEye)
{
    FillDocument();
    Register();
    presenter->RefreshViewsForced();
    // Both grids of measured data list the latest first: row 1 is station 3, and of the entries at
    // 100 and 200 m it is the one at 200 m. Three time/depth rows are the header and those two
    // entries.
    EXPECT_EQ(rawGrid->Cell(TRawDataGridPresenter::ColStation, 1), "3");
    EXPECT_EQ(timeDepthGrid->RowCount(), 3);
    EXPECT_EQ(timeDepthGrid->Cell(TMemoryGridPresenter::ColDepth, 1), "200.00");
    // Header, tie-in and the three stations, shallowest first.
    ASSERT_EQ(qualityGrid->RowCount(), 5);
    using Q = TQualityControlGridPresenter;
    // With the header at row 0 and the tie-in at row 1, station n stands at row n + 1: 100 m at
    // row 2, 300 m at row 4.
    EXPECT_EQ(qualityGrid->Cell(Q::ColDepth, 0), "Depth (m)");
    EXPECT_EQ(qualityGrid->Cell(Q::ColDepth, 1), "0.00");
    EXPECT_EQ(qualityGrid->Cell(Q::ColDepth, 2), "100.00");
    EXPECT_EQ(qualityGrid->Cell(Q::ColDepth, 4), "300.00");
    EXPECT_EQ(qualityGrid->Cell(Q::ColAzimuth, 2), "20.00");
    EXPECT_EQ(qualityGrid->Cell(Q::ColDeltaGt, 2), "1.0000")
        << "no accelerometer vector: all of the expected 1.0 is missing";
    EXPECT_FALSE(qualityGrid->Handlers().CanEditCell(2, Q::ColDepth));

    window.show();
    for (int page = 0; page < 3; ++page) {
        pages->setCurrentIndex(page);
        auto* grid = static_cast<TDataGrid*>(pages->currentWidget());
        // -1 selects no row, which keeps the selection highlight out of the picture.
        grid->SetSelectedRow(-1);
        QApplication::processEvents();
        const QImage shot = grid->grab().toImage();
        SaveArtefact(shot, std::string("registered_") + (page == 0 ? "raw" : page == 1 ? "time_depth" : "quality"));
        // The header row and every data row are drawn: each row's first cell
        // is found at its place below the header.
        const int top = grid->viewport()->mapTo(grid, QPoint(0, 0)).y();
        // RowCount() includes the header and model rows do not, so the last model row is
        // RowCount() - 2. The quality grid has 5 rows: its last model row is 3 and starts three
        // row heights down the viewport. That place is relative to the viewport, so the header's
        // height is added before comparing with the picture.
        const QRect lastRow = grid->visualRect(grid->model()->index(grid->RowCount() - 2, 0));
        EXPECT_EQ(lastRow.top(), (grid->RowCount() - 2) * grid->rowHeight(0));
        EXPECT_LT(top + lastRow.bottom(), shot.height());
    }
}

// The quality-control grid of a long survey takes a second to fill: it is
// filled again only when the active log or a setting its texts depend on
// changed. A cell written over by hand shows whether it was.
TEST_F(SurveyDataViews, TheQualityGridFillsAgainOnlyWhenWhatItShowsChanged)
{
    FillDocument();
    Register();
    presenter->RefreshViewsForced();
    ASSERT_EQ(qualityGrid->Cell(13, 2), "20.00");
    // Plants a text that no fill would write, makes an unforced refresh and tells whether the text
    // is gone. After a false answer the planted text is still there, which does not disturb the
    // next call.
    const auto filledAgain = [&] {
        qualityGrid->SetCell(13, 2, "written over");
        presenter->RefreshViews();
        return qualityGrid->Cell(13, 2) != "written over";
    };
    EXPECT_FALSE(filledAgain()) << "nothing changed";
    // The second call shows that a refresh which skipped the fill does not itself cause the next
    // one to fill.
    EXPECT_FALSE(filledAgain()) << "nothing changed";
    // The comment goes to the station at 200 m, while the watched cell belongs to the one at 100
    // m: a change in one station rewrites the other rows too.
    ASSERT_TRUE(survey.Logs().SetComment(DepthKey(200.0), "looked at"));
    EXPECT_TRUE(filledAgain()) << "a station of the active log changed";
    // The first argument is the number of decimals, so 20.00 has to come back as 20.000.
    survey.settings.GetDisplaySettings().SetDisplayOptions(3, false, false, true);
    EXPECT_TRUE(filledAgain()) << "the precision changed";
    EXPECT_EQ(qualityGrid->Cell(13, 2), "20.000");
    survey.settings.GetSurveySettings().SetLatitude(10 * Deg);
    EXPECT_TRUE(filledAgain()) << "the horizontal earth rate changed";
    EXPECT_FALSE(filledAgain()) << "nothing changed";
    AddLog(survey.Logs(), {"Other", TSurveyLogSettings::ActiveSurvey, 0xB4641E, 10, {0, 0, 0, 0}, {{50, 1, 2}}});
    ASSERT_TRUE(survey.Logs().SetActiveSurveyLog("Other"));
    EXPECT_TRUE(filledAgain()) << "another log is active";
    // The header, the tie-in and the single station at 50 m.
    EXPECT_EQ(qualityGrid->RowCount(), 3);
}

// A refill tells each grid's view of its cells once, for every cell it
// wrote, not once per cell: a long survey has millions.
TEST_F(SurveyDataViews, ARefillTellsTheViewOnceOfAllItsCells)
{
    FillDocument();
    Register();
    presenter->RefreshViewsForced();
    for (TDataGrid* grid : {rawGrid, timeDepthGrid, qualityGrid}) {
        SCOPED_TRACE(grid == rawGrid ? "raw" : grid == timeDepthGrid ? "time/depth" : "quality");
        // Every cell written over, so the refill changes each of them.
        for (int row = 1; row < grid->RowCount(); ++row)
            for (int column = 0; column < grid->ColumnCount(); ++column) grid->SetCell(column, row, "?");
        std::vector<std::pair<QModelIndex, QModelIndex>> told;
        // Connected after the cells were written over, so the notices from SetCell are not
        // counted. It is disconnected before the list goes out of scope, because the lambda holds
        // a reference to it.
        const auto connection = QObject::connect(
            grid->model(), &QAbstractItemModel::dataChanged,
            [&told](const QModelIndex& topLeft, const QModelIndex& bottomRight) { told.emplace_back(topLeft, bottomRight); });
        presenter->RefreshViewsForced();
        QObject::disconnect(connection);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].first.row(), 0);
        // These are model rows: 0 is the first row under the header and RowCount() - 2 the last,
        // so the one notice has to span every data row.
        EXPECT_EQ(told[0].second.row(), grid->RowCount() - 2);
        EXPECT_EQ(told[0].first.column(), 0);
        // The last column has index ColumnCount() - 1; the check also accepts a range that ends
        // one column earlier.
        EXPECT_GE(told[0].second.column(), grid->ColumnCount() - 2);
        EXPECT_NE(grid->Cell(0, 1), "?");
    }
}

TEST_F(SurveyDataViews, AddActionsFollowTheRawStationsAndClearFollowsAnyData)
{
    Register();
    presenter->RefreshViews();
    EXPECT_FALSE(add.isEnabled());
    EXPECT_FALSE(addAll.isEnabled());
    EXPECT_FALSE(clearAll.isEnabled());
    EXPECT_EQ(add.text(), "A&dd To Survey");
    EXPECT_EQ(addAll.text(), "Add A&ll To Survey");
    EXPECT_EQ(clearAll.text(), "&Clear All Survey Data");

    // A time/depth entry is something to clear but not something to add. The raw station further
    // down is what enables the two add actions.
    survey.TimeDepth().AddEntry(PresenterT0, 0, 0);
    presenter->RefreshViews();
    EXPECT_FALSE(add.isEnabled());
    EXPECT_TRUE(clearAll.isEnabled());

    survey.doc.AddRawStation(Packet(1), 60, 10);
    presenter->RefreshViews();
    EXPECT_TRUE(add.isEnabled());
    EXPECT_TRUE(addAll.isEnabled());
    // A cleared grid has two rows as well, so the count alone would not prove that the station
    // arrived; the cell checked next does.
    EXPECT_EQ(rawGrid->RowCount(), 2);
    EXPECT_EQ(rawGrid->Cell(TRawDataGridPresenter::ColStation, 1), "1");
}

TEST_F(SurveyDataViews, AddAllCreatesTheSurveysLogWithTheStationsThatHaveAResultHighestFirst)
{
    FillDocument();
    // With no log left, the action has to create one, and it takes the name from the survey name
    // in the settings.
    survey.Logs().Clear();
    Register();
    addAll.trigger();
    EXPECT_EQ(survey.Logs().GetActiveSurveyLogName(), "Well 7");
    const TSurveyLog log = ActiveLog();
    // Station 2 has no result and is left out, so two of the three raw stations arrive.
    ASSERT_EQ(log.GetStationCount(), 2);
    TSurveyLogStation deepest, shallowest;
    // Stations are looked up by a whole-number depth key in thousandths of a metre: 300 m is
    // 300000.
    ASSERT_TRUE(log.CopyStation(300000, deepest));
    ASSERT_TRUE(log.CopyStation(100000, shallowest));
    EXPECT_EQ(deepest.GetStationNumber(), 3);
    EXPECT_EQ(shallowest.GetStationNumber(), 1);
    // The header, the tie-in and two stations. The test calls no refresh here, so the action has
    // to bring the grid up to date itself.
    EXPECT_EQ(qualityGrid->RowCount(), 4);
}

TEST_F(SurveyDataViews, AddToSurveyTakesTheSelectedRowAndTheDoubleClickRunsItOnlyWhenBound)
{
    FillDocument();
    survey.Logs().Clear();
    // Built by hand because Register would bind the actions, and the first double-click has to
    // find none bound.
    presenter = std::make_unique<TSurveyDataPresenter>(survey.doc, survey.settings);
    ASSERT_TRUE(presenter->AddRawDataGrid(Window, rawGrid));
    window.show();
    QApplication::processEvents();
    // The place of a row is known once the window is shown and laid out, hence the steps above.
    // Model row 0 is grid row 1.
    const QRect row1 = rawGrid->visualRect(rawGrid->model()->index(0, TRawDataGridPresenter::ColDepth));
    // The single click selects row 1, as an operator's first press would; the double-click then
    // acts on that selection.
    const auto doubleClick = [&] {
        QTest::mouseClick(rawGrid->viewport(), Qt::LeftButton, {}, row1.center());
        QTest::mouseDClick(rawGrid->viewport(), Qt::LeftButton, {}, row1.center());
        QApplication::processEvents();
    };
    doubleClick();
    EXPECT_TRUE(survey.Logs().IsEmpty()) << "nothing is bound to the double-click yet";

    presenter->BindAddToSurveyActions(&add, &addAll, &clearAll);
    // The earlier double-click left row 1 selected. Without this the action would have a station
    // to add.
    rawGrid->SetSelectedRow(-1);
    add.trigger();
    EXPECT_TRUE(survey.Logs().IsEmpty()) << "no row, no station";

    doubleClick();
    ASSERT_FALSE(survey.Logs().IsEmpty());
    EXPECT_EQ(survey.Logs().GetActiveSurveyLogName(), "Well 7");
    TSurveyLogStation added;
    EXPECT_TRUE(ActiveLog().CopyStation(300000, added)) << "row 1 shows station 3 at 300 m";
}

TEST_F(SurveyDataViews, TheOperatorsRowChoiceShowsItsStationOnTheCompassButARefillDoesNot)
{
    FillDocument();
    Register();
    window.show();
    rawGrid->SetSelectedRow(2);
    // Forgets whatever the selection above put on the compass, so that data found after the
    // refresh could come from the refresh alone.
    ResetCompassStation();
    presenter->RefreshViewsForced();  // the grid re-selects row 2 on its own
    EXPECT_FALSE(TCompassStation::Instance().HasData());
    // Row 3 differs from the selected row 2, so this is a real change of selection. It holds
    // station 1, which has a result to show.
    rawGrid->SetSelectedRow(3);
    EXPECT_TRUE(TCompassStation::Instance().HasData());
}

TEST_F(SurveyDataViews, ClearAllAndDeleteAllAskAndNoLeavesTheSurveyAndItsFileAsTheyWere)
{
    FillDocument();
    Register();
    ASSERT_TRUE(survey.doc.SaveToSurveyFile());
    const std::string file = survey.settings.GetOptionSettings().SurveyFilePath();
    const std::string bytes = FileBytes(file);
    ASSERT_FALSE(bytes.empty());
    TJson before;
    survey.doc.WriteJson(before);

    // The answer is queued before the trigger, because the question is asked and answered inside
    // that call.
    dialogs.Press(qvp::answer::No);
    clearAll.trigger();
    dialogs.Press(qvp::answer::No);
    deleteAll.trigger();
    ASSERT_EQ(dialogs.AskedCount(), 2u);
    for (const auto& asked : dialogs.Asked()) EXPECT_EQ(asked.Flags & qvp::mb::ButtonMask, qvp::mb::YesNo);
    TJson after;
    survey.doc.WriteJson(after);
    EXPECT_EQ(after, before);
    // The first save gave the bytes to compare with. An unchanged document has to write the same
    // file again, so a difference here would mean that a refused action altered something.
    ASSERT_TRUE(survey.doc.SaveToSurveyFile());
    EXPECT_EQ(FileBytes(file), bytes);

    dialogs.Press(qvp::answer::Yes);
    clearAll.trigger();
    EXPECT_FALSE(survey.doc.HasData());
    // Cleared grids go down to two rows, not one: the header and one row beneath it.
    EXPECT_EQ(rawGrid->RowCount(), 2);
    EXPECT_EQ(timeDepthGrid->RowCount(), 2);
    EXPECT_EQ(qualityGrid->RowCount(), 2);
    // The returned value starts at 1 again although the packet carries station number 5, so
    // clearing has to reset the document's own count as well.
    EXPECT_EQ(survey.doc.AddRawStation(Packet(5), 60, 10), 1);
    presenter->RefreshViews();

    dialogs.Press(qvp::answer::Yes);
    deleteAll.trigger();
    EXPECT_EQ(survey.Raw().GetCount(), 0);
    EXPECT_EQ(survey.doc.AddRawStation(Packet(6), 60, 10), 1);
}

TEST_F(SurveyDataViews, AMovedRawColumnIsStoredUnderTheWindowsKeyAndComesBackAtTheNextRegistration)
{
    FillDocument();
    Register();
    QAction firstDelete;
    EXPECT_FALSE(presenter->AddRawDataGrid(Window, timeDepthGrid)) << "one raw-data grid in the program";
    EXPECT_FALSE(presenter->AddTimeDepthGrid("Other", rawGrid));
    // Binds the delete action again after the refused registrations. Going from three stations to
    // two shows that it still works on the first raw grid, not on the one that was turned down.
    presenter->BindRawDataDeleteActions(Window, &firstDelete, nullptr);
    rawGrid->SetSelectedRow(1);
    firstDelete.trigger();
    EXPECT_EQ(survey.Raw().GetCount(), 2) << "the first presenter is still the one bound";

    constexpr int moved = TRawDataGridPresenter::ColTrueAzimuth;
    // moveSection takes display positions, not data columns, so the column's present position is
    // looked up first.
    rawGrid->horizontalHeader()->moveSection(rawGrid->DisplayPositionOf(moved), 1);
    ASSERT_EQ(rawGrid->DataColumnAt(1), moved);
    // The file is opened after the presenter is gone, so the layouts have to be on disk by then at
    // the latest.
    presenter.reset();
    const TIniFile ini(survey.settings.IniFilePath());
    // The key is the window's name, a dot and the grid's own name. The other two grids are stored
    // too, although their columns were not moved.
    EXPECT_TRUE(ini.ValueExists("StringGridColumns", "MainWindow.RawDataGrid"));
    EXPECT_TRUE(ini.ValueExists("StringGridColumns", "MainWindow.TimeDepthGrid"));
    EXPECT_TRUE(ini.ValueExists("StringGridColumns", "MainWindow.QualityGrid"));

    // The next start builds the grid in its designed order first.
    delete rawGrid;
    // Deleting the old grid also removed its page, so the new one is put back at the front. The
    // member has to point to the new widget, since the checks below read it.
    rawGrid = new TDataGrid;
    pages->insertTab(0, rawGrid, QStringLiteral("Raw Data Log"));
    presenter = std::make_unique<TSurveyDataPresenter>(survey.doc, survey.settings);
    ASSERT_TRUE(presenter->AddRawDataGrid(Window, rawGrid));
    // No refresh comes between, so registration alone has to restore the stored order.
    EXPECT_EQ(rawGrid->DataColumnAt(1), moved);
}

TEST_F(SurveyDataViews, QualityControlBindingsReachOnlyTheGridRegisteredUnderTheName)
{
    FillDocument();
    Register();
    QAction csv, text, clipboard;
    // No quality grid is registered under this name, so the call has to leave the actions alone.
    // Binding sets an action's text at once, which is why an empty text proves it.
    presenter->BindQualityControlExportActions("SurveyLogsView", &csv, &text, &clipboard);
    EXPECT_TRUE(csv.text().isEmpty());
    presenter->BindQualityControlExportActions(Window, &csv, &text, &clipboard);
    EXPECT_EQ(csv.text(), "Export To &Csv");
    presenter->RefreshViews();
    EXPECT_TRUE(csv.isEnabled());
    // An empty log leaves nothing to export. The action's state is read after the refresh that
    // updates it.
    survey.Logs().Clear();
    presenter->RefreshViews();
    EXPECT_FALSE(csv.isEnabled());
    EXPECT_EQ(qualityGrid->RowCount(), 2);
}

TEST(QualityControlGridCopy, TheCopyTakesTheGridsNotificationsOver)
{
    TOpenSurvey survey;
    TGridWindow view;
    AddLog(survey.Logs(), {"Well 7", TSurveyLogSettings::ActiveSurvey, 0, 10, {0, 0, 0, 0}, {{100, 10, 20}}});
    auto original = std::make_unique<TQualityControlGridPresenter>(view.grid, survey.Logs(), survey.settings);
    TQualityControlGridPresenter copy(*original);
    original.reset();  // would leave the grid without an owner, had the copy not taken it over
    // Checked with ASSERT because the next lines call the handlers, which must still be set after
    // the original's destructor has run.
    ASSERT_TRUE(view.grid->Handlers().CanEditCell);
    EXPECT_FALSE(view.grid->Handlers().CanEditCell(2, TQualityControlGridPresenter::ColDepth));
    // The mask drops the vertical bits, so the comparison is about left alignment alone.
    EXPECT_EQ(view.grid->Handlers().GetAlignment(2, TQualityControlGridPresenter::ColDepth) & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    survey.Logs().Clear();
    copy.Refresh(false);
    EXPECT_EQ(view.grid->RowCount(), 2);
}

TEST_F(SurveyDataViews, AClearingQuestionThatCannotBeShownKeepsTheSurvey)
{
    FillDocument();
    Register();
    {
        // Replaces the fixture's services until the closing brace, with no dialogs to ask through.
        // Both actions have to treat the missing answer as a refusal and delete nothing.
        qvp::TUiServicesScope noDialogs{&dispatcher, nullptr};
        clearAll.trigger();
        deleteAll.trigger();
    }
    EXPECT_EQ(survey.Raw().GetCount(), 3);
    EXPECT_EQ(survey.TimeDepth().GetCount(), 2);
    EXPECT_FALSE(survey.Logs().IsEmpty());
}

// A survey's latitude corrected after its last station, then the next
// survey's name and latitude saved: the survey's file carries the corrected
// latitude, the one its stations were last computed with.
TEST_F(SurveyDataViews, ASettingCorrectedBeforeTheNextSurveyIsNamedIsTheSurveysOwn)
{
    const double degree = M_PI / 180.0;
    // Latitudes are set in radians, hence the factor.
    survey.settings.GetSurveySettings().SetLatitude(52 * degree);
    survey.AddRawStations();
    Register();
    survey.settings.GetSurveySettings().SetLatitude(52.3 * degree);
    // Recomputes the stations with 52.3 degrees, while the survey is still named "Well 7". From
    // here on that is the latitude that belongs to them.
    presenter->ReapplyOffsets();
    survey.settings.GetOptionSettings().SetSurveyName("Well 8");
    survey.settings.GetSurveySettings().SetLatitude(55 * degree);
    // The name now differs from that of the stations' survey, so this call must not replace the
    // settings held for them with "Well 8" and 55 degrees.
    presenter->ReapplyOffsets();
    const std::string file = survey.folder / "Well 7.qvd";
    // HeldSurvey writes the settings kept with the stations instead of the live ones, which
    // already describe the next survey.
    ASSERT_TRUE(survey.doc.SaveToFile(file, TSurveyData::EFileSettings::HeldSurvey));
    const TJson settings = TJson::parse(FileBytes(file)).at("Settings");
    EXPECT_EQ(settings.at("Name"), "Well 7");
    // The latitude is stored as text. The tolerance of 1e-12 radians means the text has to keep
    // nearly the full precision of a double.
    EXPECT_NEAR(std::stod(settings.at("Latitude").get<std::string>()), 52.3 * degree, 1e-12);
}

// A survey renamed and its latitude corrected after its stations: the
// program cannot tell this from naming the next survey, so every save but
// the one offered before the next survey starts writes what the operator
// set, the stations as computed with it, as the document holds them.
TEST_F(SurveyDataViews, ASaveAfterARenameWritesTheSettingsAsTheOperatorSetThem)
{
    const double degree = M_PI / 180.0;
    // Each gives the file it wrote.
    const auto menuSave = [this] {
        // An empty path stands for a failed save, so one check in the loop serves both ways of
        // saving.
        const std::string file = survey.folder / "Well 7 rev.qvd";
        return survey.doc.SaveToFile(file) ? file : std::string();
    };
    const auto surveyFileSave = [this] {
        // The stations were measured into the old name's file: the renamed
        // survey's start asked, and the operator kept them in its file.
        const std::string path = survey.settings.GetOptionSettings().SurveyFilePath();
        // The document first has to give a reason for not writing to this path. The agreement for
        // the same path must be recorded before the save, as the operator's answer would do.
        EXPECT_NE(survey.doc.JudgeWrite(TSurveyData::EWrite::SurveySave, path).leftBecause, "");
        survey.doc.FileOwnership().AgreedToCarry(path);
        return survey.doc.SaveToSurveyFile() ? path : std::string();
    };
    struct TSave {
        const char* name;
        std::function<std::string()> save;
    };
    const TSave saves[] = {{"the Data menu's save", menuSave}, {"the save of the survey file", surveyFileSave}};
    Register();
    for (const TSave& save : saves) {
        SCOPED_TRACE(save.name);
        // Both passes share one document and one set of settings, so each starts from an empty
        // survey named "Well 7" again.
        survey.doc.ClearAll();
        survey.settings.GetOptionSettings().SetSurveyName("Well 7");
        survey.settings.GetSurveySettings().SetLatitude(52 * degree);
        survey.AddRawStations();
        survey.settings.GetOptionSettings().SetSurveyName("Well 7 rev");
        survey.settings.GetSurveySettings().SetLatitude(53 * degree);
        presenter->ReapplyOffsets();
        const std::string file = save.save();
        ASSERT_FALSE(file.empty());
        const TJson saved = TJson::parse(FileBytes(file));
        TJson live = TJson::object();
        survey.settings.WriteJson(live);
        EXPECT_EQ(saved.at("Settings"), live.at("Settings"));
        // Checked against a fixed text as well, because the comparison above would also pass if
        // the live settings had kept the old name.
        EXPECT_EQ(saved.at("Settings").at("Name"), "Well 7 rev");
        TJson held = TJson::object();
        survey.doc.WriteJson(held);
        EXPECT_EQ(saved.at("Raw Stations"), held.at("Raw Stations"));
    }
}
