// The grid presenter over a small three-column model, offscreen: column
// layout kept under [StringGridColumns], Reset Columns, exports, edit mode
// with validation, and the refresh rules.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QComboBox>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Stations/DataChangeTracker.h"
#include "core/common/IniFile.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/QtUserDialogs.h"
#include "gui/ViewFramework/GridPresenter.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Regional.h"
#include "platform/ReplaceFile.h"
#include "platform/UiServices.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

using ::testing::ElementsAre;

namespace {

struct TStation {
    double Depth;
    std::string Name;
    std::string Kind;
};

// A model as the program's collections are: every change is stamped.
class TStationModel : public TDataChangeTracker {
public:
    // The stamp is made after the data has changed, so a refresh that sees the new stamp also
    // finds the new station. SetDepth keeps the same order.
    void Add(TStation station)
    {
        Stations.push_back(std::move(station));
        MarkChanged();
    }
    void SetDepth(std::size_t index, double depth)
    {
        // at() throws on an index out of range, and the stamp is then not touched.
        Stations.at(index).Depth = depth;
        MarkChanged();
    }
    // Public so that tests can clear or shrink it. Code that changes it directly has to call
    // MarkChanged itself, or a refresh that is not forced sees no reason to refill.
    std::vector<TStation> Stations;
};

// The editor acts on Return and Escape after the key has been handled.
void Press(QWidget* editor, Qt::Key key)
{
    QTest::keyClick(editor, key);
    QApplication::processEvents();
}

// The text a depth cell holds, with two decimals: 25.5 becomes "25.50 m". GetEditText and
// ValidateCell take the unit off again.
std::string DepthText(double depth) { return qvp::FormatFixed(depth, 2) + " m"; }

// Depth: a decimal editor, refuses negative or non-numeric values.
// Name: a text editor. Kind: a list editor. Column 2 has no editing rule in
// the model, so it stays read-only.
class TStationGridPresenter : public TGridPresenter {
public:
    // The value name under [StringGridColumns] where the layout is stored. Tests use it to plant a
    // layout or to look for one.
    static constexpr const char* Key = "StationsForm.StationGrid";

    // SetupGrid comes last, once headers and store are known. It is called from this body because
    // the overrides below take effect only after the base class is built. The grid is filled, and
    // a stored layout applied, when the constructor returns.
    TStationGridPresenter(TDataGrid* grid, TStationModel& model, const std::string& iniPath)
        : TGridPresenter(grid), Model(model)
    {
        Headers = {"Depth (m)", "Name", "Kind"};
        SetColumnStateStore(iniPath, Key);
        SetupGrid();
    }

    // The update hooks in the order they ran. Construction already fills the grid and adds to the
    // list, so tests of a refresh clear it first.
    std::vector<std::string> Calls;
    // One entry for each ValidateCell call, holding the data column. An unchanged length shows
    // that an edit ended without validation.
    std::vector<int> ValidatedColumns;
    // A reference, so the presenter sees what a test does to the model afterwards, and the model
    // has to outlive the presenter.
    TStationModel& Model;
    using TGridPresenter::RowMap;

protected:
    // Returning false means the column has no editing rule at all, and no editor opens in it.
    // Columns 0 and 1 have a rule, and it allows editing.
    bool CanEditColumn(int column, bool& editable) override
    {
        if (column > 1) return false;
        editable = true;
        return true;
    }
    void GetEditorType(TDataGrid*, int column, int, TDataGrid::EEditorType& editor) override
    {
        editor = column == 0 ? TDataGrid::EEditorType::Float : TDataGrid::EEditorType::Text;
    }
    void GetEditText(TDataGrid*, int column, int, std::string& text) override
    {
        // The cell text arrives with its unit, and the decimal editor is to hold just the number:
        // "25.50 m" is edited as "25.50".
        if (column == 0) text = StripUnit(text);
    }
    // Compares the model's stamp with the one kept from the last fill, which is what lets
    // Refresh(false) skip the refill.
    bool IsUpdateNeeded() override { return Model.ChangedSinceStamp(GetLastUpdateStamp()); }
    void UpdateGrid() override
    {
        Calls.push_back("UpdateGrid");
        // Cleared before the early return below, so that an emptied model leaves no row pointing
        // at a station that is gone.
        RowMap.clear();
        if (Model.Stations.empty()) {
            // The grid keeps its header and one blank row in this case, a row count of 2.
            ClearRows();
            return;
        }
        // Row 0 is the header, hence the one more: three stations need four rows, and station i
        // goes to row i + 1.
        Grid()->SetRowCount(static_cast<int>(Model.Stations.size()) + 1);
        for (std::size_t i = 0; i < Model.Stations.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            const TStation& s = Model.Stations[i];
            Grid()->SetCell(0, row, DepthText(s.Depth));
            Grid()->SetCell(1, row, s.Name);
            Grid()->SetCell(2, row, s.Kind);
            // ItemIndexOfRow reads this map, and ValidateCell relies on it to find the station
            // that belongs to an edited row.
            RowMap[row] = static_cast<int>(i);
        }
    }
    void UpdateHeaders() override { Calls.push_back("UpdateHeaders"); }
    void UpdateMenuItems() override
    {
        Calls.push_back("UpdateMenuItems");
        EnableMenuItems(!Model.Stations.empty());
    }
    void ValidateCell(TDataGrid*, int column, int row, std::string& text, bool& valid) override
    {
        // Recorded before the column is looked at, so an edit of a name is counted too.
        ValidatedColumns.push_back(column);
        const int index = ItemIndexOfRow(row);
        double depth = 0;
        // For the other columns the value of valid is left as the caller set it, and the model is
        // not changed.
        if (column != 0) return;
        // The order matters: a row without a station gives -1 and is refused before the index is
        // converted to an unsigned type below. Zero is accepted, "-3" is not, and a typed unit is
        // cut off before parsing.
        valid = index >= 0 && qvp::TryParseDouble(StripUnit(text), depth) && depth >= 0;
        if (!valid) return;
        // The model takes the number and the cell gets the same text a refill would give it:
        // typing "31" stores 31.0 and shows "31.00 m".
        Model.SetDepth(static_cast<std::size_t>(index), depth);
        text = DepthText(depth);
    }
    // Returning false leaves the choice to the base class, which aligns by the cell's text; the
    // alignment test further down relies on that.
    bool GetAlignment(int, int, Qt::Alignment&) override { return false; }
    void GetCellColor(TDataGrid*, int, int, TDataGrid::TDrawState, QBrush&, QFont&) override {}
};

// A window with a grid over three stations and a settings file in a temporary folder. The
// presenter is not built here, so each test decides when it is created and destroyed, the two
// moments at which the column layout is read and stored.
class GridPresenter : public ::testing::Test {
protected:
    GridPresenter()
    {
        window.setObjectName(QStringLiteral("StationsForm"));
        window.setCentralWidget(grid);
        window.resize(500, 300);
        model.Add({10.0, "A1", "Gyro"});
        // The comma and the quotes in this name make the exports show how they quote a field.
        model.Add({25.5, "North, \"upper\"", "Accel"});
        model.Add({40.25, "B7", "Gyro"});
    }

    std::unique_ptr<TStationGridPresenter> Make()
    {
        // Successive calls build presenters over the same model and settings file, as reopening
        // the form would.
        return std::make_unique<TStationGridPresenter>(grid, model, ini);
    }

    std::vector<int> DisplayOrder() const
    {
        std::vector<int> order;
        // Walks the screen positions from the left and notes the data column at each, so moving
        // column 0 to the end reads 1, 2, 0.
        for (int p = 0; p < grid->ColumnCount(); ++p) order.push_back(grid->DataColumnAt(p));
        return order;
    }

    // Opens the editor of a data cell and returns it.
    template <class E>
    E* OpenEditor(int column, int row)
    {
        // Tests count the header as row 0, but the Qt model has data rows only: row 2 here is
        // model row 1. The column is the data column, wherever it stands on screen.
        const QModelIndex index = grid->model()->index(row - 1, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        // Null when no editor opened in the cell, and also when the editor is not of type E.
        return qobject_cast<E*>(grid->indexWidget(index));
    }

    // Declared first and so destroyed last, which keeps the folder in place while the other
    // members go.
    TTempDir dir;
    std::string ini = dir / "ZD4KSettings.ini";
    QMainWindow window;
    // Owned by the window through its Qt parent. A test may delete it and put a new one here,
    // provided the presenter using it is gone by then.
    TDataGrid* grid = new TDataGrid(&window);
    TStationModel model;
};

// The export actions bound, with the user played by a script.
class GridPresenterExports : public GridPresenter {
protected:
    GridPresenterExports() : presenter(Make()) { presenter->BindExportItems(&csv, &text, &clipboard); }

    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    QAction csv, text, clipboard;
    // Declared last, so it is destroyed first, while the actions it is bound to and the dialog
    // services still exist.
    std::unique_ptr<TStationGridPresenter> presenter;
};

}  // namespace

TEST_F(GridPresenter, MovedColumnSurvivesRecreationThroughTheIniFile)
{
    {
        // The inner block ends this presenter's life, and its destructor is what writes the layout
        // to the file.
        auto presenter = Make();
        EXPECT_THAT(DisplayOrder(), ElementsAre(0, 1, 2));
        // The user drags "Depth (m)" to the end and widens "Name".
        grid->horizontalHeader()->moveSection(0, 2);
        // A width other than the default, to show that the file carries widths as well as the
        // order.
        grid->setColumnWidth(1, 123);
        EXPECT_THAT(DisplayOrder(), ElementsAre(1, 2, 0));
    }
    const TIniFile file(ini);
    ASSERT_TRUE(file.ValueExists("StringGridColumns", TStationGridPresenter::Key));

    // The form builds its grid again from the designed order.
    delete grid;
    // A new grid knows nothing of the drag, so the order and the width of 123 checked below can
    // only come from the file.
    grid = new TDataGrid(&window);
    auto presenter = Make();
    EXPECT_THAT(DisplayOrder(), ElementsAre(1, 2, 0));
    EXPECT_EQ(grid->columnWidth(1), 123);
    // Cell counts data columns and not screen positions, so column 0 is still the depth although
    // it is shown last.
    EXPECT_EQ(grid->Cell(0, 0), "Depth (m)");
    EXPECT_EQ(grid->Cell(0, 1), "10.00 m") << "the data column still holds the depths";
}

TEST_F(GridPresenter, ResetColumnsDeletesTheKeyAndRestoresTheDesignedOrder)
{
    QAction showHide, reset, redraw;
    {
        auto presenter = Make();
        grid->horizontalHeader()->moveSection(0, 2);
    }
    // The second presenter picks the moved layout up from the file, which gives the reset a stored
    // key to delete and an order to undo.
    auto presenter = Make();
    presenter->BindColumnItems(&showHide, &reset, &redraw);
    ASSERT_THAT(DisplayOrder(), ElementsAre(1, 2, 0));
    grid->SetColumnVisible(2, false);

    reset.trigger();
    // Checked while the presenter still lives, because its destructor writes the key again.
    EXPECT_FALSE(TIniFile(ini).ValueExists("StringGridColumns", TStationGridPresenter::Key));
    EXPECT_THAT(DisplayOrder(), ElementsAre(0, 1, 2));
    EXPECT_TRUE(grid->IsColumnVisible(2));
    // The rows were thrown away by the set-up and are shown again at once.
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cell(1, 3), "B7");

    // Destroying it now stores the designed layout again.
    presenter.reset();
    // The presenter went first, since it reads the layout off the grid when it is destroyed.
    delete grid;
    grid = new TDataGrid(&window);
    presenter = Make();
    EXPECT_THAT(DisplayOrder(), ElementsAre(0, 1, 2));
}

TEST_F(GridPresenter, StoredLayoutThatDoesNotFitTheGridIsIgnored)
{
    // The first layout lists two columns for a grid of three, the second names column 0 twice and
    // leaves out 1, the third has no structure, and the fourth has -4 where a width stands.
    for (const char* stored : {"v1;2;1,50,1;0,50,1", "v1;3;0,50,1;0,50,1;2,50,1", "garbage", "v1;3;2,-4,1;0,1,1;1,1,1"}) {
        // Each round plants its text anew, because the presenter of the round before stored a
        // valid layout when it was destroyed.
        TIniFile(ini).WriteString("StringGridColumns", TStationGridPresenter::Key, stored);
        auto presenter = Make();
        EXPECT_THAT(DisplayOrder(), ElementsAre(0, 1, 2)) << stored;
        EXPECT_GT(grid->columnWidth(0), 0) << stored;
    }
}

TEST_F(GridPresenter, ShortOrEmptyStorePathWritesNothing)
{
    const auto previous = std::filesystem::current_path();
    // A relative path such as "a.i" would be created in the current folder. Working inside the
    // empty temporary folder makes such a stray file show up in the check at the end.
    std::filesystem::current_path(dir.Path());
    for (const std::string path : {"", "a.i"}) {
        auto presenter = std::make_unique<TStationGridPresenter>(grid, model, path);
        grid->horizontalHeader()->moveSection(0, 2);
        // Destroying the presenter is the moment a layout would be stored, and the moved column
        // gives it something to store.
        presenter.reset();
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(GridPresenterExports, CsvExportOfTheModelHasTheExpectedBytes)
{
    const std::string path = dir / "stations.csv";

    // The answer is queued before the action is triggered, because the export asks for the file
    // name while trigger() is still running.
    dialogs.Choose(path);
    csv.trigger();
    // Lines end in CR LF. Only the name with a comma and quotes is put in quotes, and its own
    // quotes are doubled.
    EXPECT_EQ(ReadFileBytes(path), "Depth (m),Name,Kind\r\n"
                                   "10.00 m,A1,Gyro\r\n"
                                   "25.50 m,\"North, \"\"upper\"\"\",Accel\r\n"
                                   "40.25 m,B7,Gyro\r\n");
    // One question in all: a successful export asks for the name and shows no message afterwards.
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Caption, "Export To Csv");
    EXPECT_EQ(dialogs.Asked()[0].File.Filter, "CSV (*.csv)|*.csv");

    // Moved and hidden columns export as shown.
    grid->horizontalHeader()->moveSection(0, 2);
    grid->SetColumnVisible(2, false);
    // The same file is written again with shorter contents, so the exact comparison also shows
    // that nothing of the first export remains behind them.
    dialogs.Choose(path);
    csv.trigger();
    EXPECT_EQ(ReadFileBytes(path), "Name,Depth (m)\r\nA1,10.00 m\r\n\"North, \"\"upper\"\"\",25.50 m\r\nB7,40.25 m\r\n");

    // A cancelled question writes nothing.
    std::filesystem::remove(path);
    // An empty name stands for a cancelled save dialog. The file was removed first, so its
    // presence afterwards would prove a write.
    dialogs.Choose("");
    csv.trigger();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(GridPresenterExports, TextExportAlignsColumnsAsShown)
{
    const std::string path = dir / "stations.txt";
    dialogs.Choose(path);
    text.trigger();
    // Column widths follow the longest text: 9 for "Depth (m)", 14 for the quoted name and 5 for
    // "Accel", with two spaces between columns. Headers are centred, so "Name" has five spaces on
    // either side within its 14. Depths stand right and names left, and no line ends in spaces.
    EXPECT_EQ(ReadFileBytes(path), "Depth (m)       Name       Kind\r\n"
                                   "  10.00 m  A1              Gyro\r\n"
                                   "  25.50 m  North, \"upper\"  Accel\r\n"
                                   "  40.25 m  B7              Gyro\r\n");
    EXPECT_EQ(dialogs.Asked().at(0).Caption, "Export To Text");
    EXPECT_EQ(dialogs.Asked().at(0).File.Filter, "Text (*.txt)|*.txt");
}

TEST_F(GridPresenterExports, ExportToAnUnwritablePlaceReportsAndKeepsRunning)
{
    const std::string path = dir / "no/such/folder/stations.csv";
    dialogs.Choose(path);
    // A second answer is needed for the message that reports the failure; the first one goes to
    // the save dialog.
    dialogs.Press(qvp::answer::Ok);
    EXPECT_NO_THROW(csv.trigger());
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[1].Caption, "Export To Csv");
    EXPECT_EQ(dialogs.Asked()[1].Text, "Unable to write to " + path + ": No such file or directory.");
    EXPECT_EQ(dialogs.Asked()[1].Flags, qvp::mb::Ok | qvp::mb::IconError);
}

// Each failed export says why, in the system's words: a folder that takes
// no file, a name too long, a file that cannot grow (as on a full disk).
TEST_F(GridPresenterExports, AFailedExportSaysWhy)
{
    const std::filesystem::path readOnly = dir.Path() / "read only";
    std::filesystem::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    // The long name has 252 + 4 = 256 characters, one more than the 255 that common Linux file
    // systems allow. The limit of 16 bytes is less than the header line alone, which takes 21 with
    // its line end.
    const struct {
        const char* what;
        std::string path;
        rlim_t fileBytes;  // the largest file the process may write; 0 no limit
        const char* reason;
    } cases[] = {
        {"a folder that takes no file", (readOnly / "stations.csv").string(), 0, "Permission denied"},
        {"a name too long", dir / (std::string(252, 's') + ".csv"), 0, "File name too long"},
        {"a file that cannot grow", dir / "stations.csv", 16, "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reason == std::string("Permission denied") && ::geteuid() == 0) {
            // Root may write into any folder; the platform test shows it with root given up.
            continue;
        }
        dialogs.Choose(c.path);
        dialogs.Press(qvp::answer::Ok);
        // The script's record of questions grows from case to case, so the count is taken here.
        // Each case adds two: the save dialog and the error message.
        const std::size_t asked = dialogs.AskedCount();
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process when a write passes the size limit. With the signal
        // ignored, the write fails with an error instead, which is the case to be tested.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.fileBytes != 0) {
            rlimit small = saved;
            // Only the soft limit is lowered, because a process without privileges could not raise
            // the hard limit again.
            small.rlim_cur = c.fileBytes;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        // The limit and the signal handler are put back directly after the export. They apply to
        // the whole process, and the ASSERT below may leave the test early.
        csv.trigger();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        ASSERT_EQ(dialogs.AskedCount(), asked + 2);
        EXPECT_EQ(dialogs.Asked().back().Text, "Unable to write to " + c.path + ": " + c.reason + ".");
        // Asking about a name that is too long is itself an error. The overload with an error code
        // then returns false, where the other would throw.
        std::error_code missing;
        EXPECT_FALSE(std::filesystem::exists(c.path, missing));
    }
}

namespace {

// The export actions bound, with Qt's own save dialog and its questions.
class GridPresenterQtDialogs : public GridPresenter {
protected:
    GridPresenterQtDialogs() : presenter(Make()) { presenter->BindExportItems(&csv, &text, &clipboard); }

    // Plays the operator while `action` runs: names `file` in the save
    // dialog, answers each question with `answer`, and cancels the dialog
    // when it comes back. The questions' texts.
    std::vector<std::string> ExportNaming(QAction& action, const std::string& file, QMessageBox::StandardButton answer)
    {
        std::vector<std::string> questions;
        // After No the save dialog is in front again. The flag tells that second visit from the
        // first, so the dialog is rejected and the name is not entered over and over.
        bool named = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // The question is modal above the save dialog, so it is what activeModalWidget
                // returns while it is open. Its text is copied before the click closes it.
                questions.push_back(box->text().toStdString());
                box->button(answer)->click();
            } else if (auto* save = qobject_cast<QFileDialog*>(modal)) {
                if (named) {
                    save->reject();
                    return;
                }
                named = true;
                save->selectFile(QString::fromStdString(file));
                // As the Save button does, from the dialog's own loop: its question then runs there.
                QMetaObject::invokeMethod(save, "accept", Qt::QueuedConnection);
            }
        });
        poll.start(5);
        // Returns only when the dialogs are closed, so the list is complete and the timer may go
        // with the function.
        action.trigger();
        return questions;
    }

    qvp::TQtUiDispatcher dispatcher;
    qvp::TQtUserDialogs dialogs;
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    QAction csv, text, clipboard;
    std::unique_ptr<TStationGridPresenter> presenter;
};

}  // namespace

// An export named as a file that is there asks before it replaces it: No
// leaves the file; Yes replaces it, keeps its mode and clears a temporary a
// killed export to that name left behind.
TEST_F(GridPresenterQtDialogs, AnExportAsksBeforeReplacingAFileAndKeepsItsMode)
{
    for (QAction* action : {&csv, &text}) {
        SCOPED_TRACE(action == &csv ? "csv" : "text");
        const std::filesystem::path path = dir.Path() / "other program's.txt";
        // Written afresh in each round, so the text export also starts from foreign contents and
        // not from the csv export's result.
        WriteFileBytes(path, "another program's data\n");
        // With the usual umask of 022 a new file gets 0644, so 0640 at the end shows that the mode
        // was carried over from the replaced file.
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        // The export's own naming function is used, so the leftover has a name that the clean-up
        // recognises.
        const std::filesystem::path leftover = qvp::TemporaryNameFor(path, "Ab12Cd");
        WriteFileBytes(leftover, std::string(1 << 20, 'x'));
        const std::string question = "other program's.txt already exists.\nDo you want to replace it?";

        // Comparing the whole list checks the wording and also that the question came exactly
        // once.
        EXPECT_EQ(ExportNaming(*action, path.string(), QMessageBox::No), std::vector<std::string>{question});
        EXPECT_EQ(ReadFileBytes(path), "another program's data\n");

        EXPECT_EQ(ExportNaming(*action, path.string(), QMessageBox::Yes), std::vector<std::string>{question});
        EXPECT_NE(ReadFileBytes(path).find("Depth (m)"), std::string::npos);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // The mask drops the file type bits that st_mode holds beside the permissions.
        EXPECT_EQ(status.st_mode & 0777, 0640u);
        EXPECT_FALSE(std::filesystem::exists(leftover));
    }
}

TEST_F(GridPresenterExports, CopyToClipboardCopiesTheWholeGridCommaSeparated)
{
    // The fields are quoted as in the csv file, but the lines here end in a bare line feed.
    clipboard.trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "Depth (m),Name,Kind\n10.00 m,A1,Gyro\n25.50 m,\"North, \"\"upper\"\"\",Accel\n40.25 m,B7,Gyro\n");
}

TEST_F(GridPresenter, ActionsAndButtonsGetTheirCaptions)
{
    auto presenter = Make();
    QAction csv, text, clipboard, showHide, reset, redraw;
    QToolButton on, off;
    QPushButton more;
    presenter->BindExportItems(&csv, &text, &clipboard);
    presenter->BindColumnItems(&showHide, &reset, &redraw);
    presenter->BindEditButtons(&on, &off);
    presenter->BindMoreActionsButton(&more, nullptr);
    EXPECT_EQ(csv.text(), "Export To &Csv");
    EXPECT_EQ(text.text(), "Export To &Text");
    EXPECT_EQ(clipboard.text(), "&Copy To Clipboard");
    EXPECT_EQ(showHide.text(), "Show/&Hide Columns");
    EXPECT_EQ(reset.text(), "&Reset Columns");
    EXPECT_EQ(redraw.text(), "&Redraw Grid");
    EXPECT_EQ(on.text(), "Edit On");
    EXPECT_EQ(off.text(), "Edit Off");
    EXPECT_EQ(more.text(), "More Actions...");
    // A newly bound presenter starts with editing off.
    EXPECT_TRUE(off.isChecked());
    EXPECT_FALSE(on.isChecked());

    // An empty model disables the exports and the edit buttons, not the column actions.
    model.Stations.clear();
    // The list was cleared behind the model's back, so the change has to be stamped by hand.
    model.MarkChanged();
    presenter->RedrawGrid();
    EXPECT_FALSE(csv.isEnabled());
    EXPECT_FALSE(clipboard.isEnabled());
    EXPECT_FALSE(on.isEnabled());
    EXPECT_TRUE(reset.isEnabled());
    EXPECT_TRUE(redraw.isEnabled());
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cell(1, 1), "");
}

TEST_F(GridPresenter, MoreActionsOpensTheMenuAtTheButton)
{
    auto presenter = Make();
    auto* more = new QPushButton(&window);
    QMenu menu;
    menu.addAction(QStringLiteral("Reset"));
    window.show();
    presenter->BindMoreActionsButton(more, &menu);
    more->click();
    // The menu is open after click() has returned, so it is shown without a loop of its own; a
    // blocking menu would hang the test.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(GridPresenter, EditOnSelectsTheFirstEditableCellAndEditOffTheRow)
{
    auto presenter = Make();
    QToolButton on, off;
    presenter->BindEditButtons(&on, &off);
    grid->horizontalHeader()->moveSection(2, 0);  // Kind (read-only) first on screen
    grid->SetSelectedRow(2);

    on.click();
    EXPECT_TRUE(on.isChecked());
    EXPECT_FALSE(off.isChecked());
    EXPECT_TRUE(grid->Options() & TDataGrid::Editing);
    EXPECT_FALSE(grid->Options() & TDataGrid::RowSelect);
    // The selected row 2 counts the header, so the Qt index is 1. Switching to editing keeps the
    // row and changes only the column.
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentIndex().column(), 0) << "Depth is the first editable column from the left";
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 1);

    off.click();
    EXPECT_FALSE(grid->Options() & TDataGrid::Editing);
    EXPECT_TRUE(grid->Options() & TDataGrid::RowSelect);
    EXPECT_EQ(grid->SelectedRow(), 2);
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 3) << "the whole row";
}

TEST_F(GridPresenter, EditingRunsValidateCellAndARefusedValueLeavesTheModel)
{
    auto presenter = Make();
    QToolButton on, off;
    presenter->BindEditButtons(&on, &off);
    on.click();

    auto* editor = OpenEditor<QLineEdit>(0, 2);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(grid->IsEditorActive());
    EXPECT_EQ(editor->text(), "25.50") << "the edit text without its unit";

    // A negative depth is refused: model and cell stay.
    editor->setText(QStringLiteral("-3"));
    // setText bypasses the filter on typed keys, so the negative number reaches ValidateCell and
    // is refused there.
    Press(editor, Qt::Key_Return);
    EXPECT_FALSE(grid->IsEditorActive());
    EXPECT_THAT(presenter->ValidatedColumns, ElementsAre(0));
    EXPECT_EQ(model.Stations[1].Depth, 25.5);
    EXPECT_EQ(grid->Cell(0, 2), "25.50 m");

    // The float editor takes no letters at all.
    editor = OpenEditor<QLineEdit>(0, 2);
    ASSERT_NE(editor, nullptr);
    // With the old text selected the typed digits replace it, and the dropped x leaves "31".
    editor->selectAll();
    QTest::keyClicks(editor, "3x1");
    EXPECT_EQ(editor->text(), "31");
    Press(editor, Qt::Key_Return);
    EXPECT_EQ(model.Stations[1].Depth, 31.0);
    EXPECT_EQ(grid->Cell(0, 2), "31.00 m");

    // Escape abandons the edit without asking the model.
    editor = OpenEditor<QLineEdit>(0, 3);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("99"));
    Press(editor, Qt::Key_Escape);
    // The two entries come from "-3" and "31"; the abandoned "99" added none.
    EXPECT_EQ(presenter->ValidatedColumns.size(), 2u);
    EXPECT_EQ(model.Stations[2].Depth, 40.25);
}

TEST_F(GridPresenter, EditOffEndsAnOpenEditThroughTheValidation)
{
    auto presenter = Make();
    QToolButton on, off;
    presenter->BindEditButtons(&on, &off);
    // In neither round is Return pressed: the click on Edit Off has to finish the edit. "-3" is
    // refused and leaves 25.5, then "12" is accepted.
    for (const auto& [typed, depth] : std::vector<std::pair<QString, double>>{{"-3", 25.5}, {"12", 12.0}}) {
        SCOPED_TRACE(typed.toStdString());
        on.click();
        auto* editor = OpenEditor<QLineEdit>(0, 2);
        ASSERT_NE(editor, nullptr);
        editor->setText(typed);
        off.click();
        EXPECT_FALSE(grid->IsEditorActive());
        EXPECT_EQ(model.Stations[1].Depth, depth) << "a refused value leaves the model";
    }
    EXPECT_THAT(presenter->ValidatedColumns, ElementsAre(0, 0));
    model.Add({50, "C3", "Gyro"});
    // If the grid still counted as being edited, this refresh would skip the fill. Five rows are
    // the header and four stations.
    presenter->Refresh(false);
    EXPECT_EQ(grid->RowCount(), 5) << "the grid refreshes again";
}

TEST_F(GridPresenter, EditingFollowsTheDataColumnAfterAMove)
{
    auto presenter = Make();
    QToolButton on, off;
    presenter->BindEditButtons(&on, &off);
    grid->horizontalHeader()->moveSection(0, 2);
    on.click();

    auto* editor = OpenEditor<QLineEdit>(0, 1);  // shown rightmost now
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("11"));
    Press(editor, Qt::Key_Return);
    // After the move the first screen position shows Name. An edit that went by position would
    // report column 1 and change the name.
    EXPECT_THAT(presenter->ValidatedColumns, ElementsAre(0));
    EXPECT_EQ(model.Stations[0].Depth, 11.0);
    EXPECT_EQ(model.Stations[0].Name, "A1");
}

TEST_F(GridPresenter, ColumnWithoutEditingRuleAndEditOffModeOpenNoEditor)
{
    auto presenter = Make();
    QToolButton on, off;
    presenter->BindEditButtons(&on, &off);
    // Asking for a plain QWidget makes an editor of whatever type count as opened.
    EXPECT_EQ(OpenEditor<QWidget>(0, 1), nullptr) << "Edit Off";
    on.click();
    EXPECT_EQ(OpenEditor<QWidget>(2, 1), nullptr) << "Kind has no editing rule";
    EXPECT_NE(OpenEditor<QLineEdit>(1, 1), nullptr);
}

TEST_F(GridPresenter, RefreshWhileEditingTouchesOnlyHeadersAndActions)
{
    auto presenter = Make();
    QToolButton on, off;
    presenter->BindEditButtons(&on, &off);
    on.click();
    ASSERT_NE(OpenEditor<QLineEdit>(1, 1), nullptr);
    model.Add({50, "C3", "Gyro"});
    presenter->Calls.clear();
    // Even a forced refresh with a changed model leaves the rows alone while an editor is open,
    // since a refill would overwrite the cell being typed in. The grid therefore still has 4 rows
    // with four stations in the model.
    presenter->Refresh(true);
    EXPECT_THAT(presenter->Calls, ElementsAre("UpdateHeaders", "UpdateMenuItems"));
    EXPECT_EQ(grid->RowCount(), 4);
}

TEST_F(GridPresenter, RefreshRefillsOnlyWhenTheModelChanged)
{
    auto presenter = Make();
    grid->SetSelectedRow(3);
    presenter->Calls.clear();

    presenter->Refresh(false);
    EXPECT_THAT(presenter->Calls, ElementsAre("UpdateHeaders", "UpdateMenuItems"));
    EXPECT_EQ(grid->SelectedRow(), 3);

    presenter->Calls.clear();
    presenter->Refresh(true);
    // A forced refresh fills although nothing changed, after the headers and menu items, and the
    // selected row is set again afterwards.
    EXPECT_THAT(presenter->Calls, ElementsAre("UpdateHeaders", "UpdateMenuItems", "UpdateGrid"));
    EXPECT_EQ(grid->SelectedRow(), 3);

    // A change right after the fill (within the same second) still refills.
    model.SetDepth(0, 12);
    presenter->Calls.clear();
    presenter->Refresh(false);
    EXPECT_THAT(presenter->Calls, ElementsAre("UpdateHeaders", "UpdateMenuItems", "UpdateGrid"));
    EXPECT_EQ(grid->Cell(0, 1), "12.00 m");

    // Fewer rows than the selected row: nothing is selected again.
    model.Stations.resize(1);
    model.MarkChanged();
    presenter->Refresh(false);
    EXPECT_EQ(grid->RowCount(), 2);
    // Row 3 no longer exists among the 2 rows, and -1 is the value for no selection.
    EXPECT_EQ(grid->SelectedRow(), -1);
}

TEST_F(GridPresenter, ChangeDuringTheFillIsNotMissed)
{
    // A worker adds a station while the grid is being filled.
    class TRacingPresenter : public TStationGridPresenter {
    public:
        using TStationGridPresenter::TStationGridPresenter;
        bool Race = false;

    protected:
        void UpdateGrid() override
        {
            TStationGridPresenter::UpdateGrid();
            // The station is added after the rows were written, on the same thread, so the order
            // of events is the same in each run. exchange clears the flag, and the next fill adds
            // nothing.
            if (std::exchange(Race, false)) Model.Add({60, "late", "Gyro"});
        }
    };
    TRacingPresenter racing(grid, model, ini);
    racing.Race = true;
    racing.Refresh(true);
    EXPECT_EQ(grid->RowCount(), 4);
    // This picks the late station up only if the first refresh took its stamp before filling. A
    // stamp taken afterwards would count the station as already shown.
    racing.Refresh(false);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->Cell(1, 4), "late");
}

TEST_F(GridPresenter, ItemIndexOfRow)
{
    auto presenter = Make();
    // The header, a row beyond the last and a row missing from the map all give -1, which callers
    // have to check before using the index.
    EXPECT_EQ(presenter->ItemIndexOfRow(0), -1);
    EXPECT_EQ(presenter->ItemIndexOfRow(2), 1);
    EXPECT_EQ(presenter->ItemIndexOfRow(9), -1);
    presenter->RowMap.erase(3);
    EXPECT_EQ(presenter->ItemIndexOfRow(3), -1);
    grid->SetSelectedRow(2);
    EXPECT_EQ(presenter->CurrentItemIndex(), 1);
}

TEST_F(GridPresenter, NumbersAndTimesAreRightAlignedOtherTextLeft)
{
    auto presenter = Make();
    struct Case {
        const char* text;
        Qt::Alignment horizontal;
    };
    // The text has to match as a whole to go right. "12:60:00" has no valid minute, "12 km" has a
    // unit that is not recognised, and the line break after "12.5 m" already spoils the match. A
    // decimal comma and an empty text go right.
    const std::vector<Case> cases = {
        {"12.34 m", Qt::AlignRight},  {"-0.5", Qt::AlignRight},     {"3.1/30", Qt::AlignRight},
        {"12.0 °C", Qt::AlignRight},  {"7 °", Qt::AlignRight},      {"0.25/100 ft", Qt::AlignRight},
        {"13:05:59", Qt::AlignRight}, {"24-01-31 13:05:59", Qt::AlignRight}, {"", Qt::AlignRight},
        {"12,5 m", Qt::AlignRight},   {"N/A", Qt::AlignLeft},       {"12:60:00", Qt::AlignLeft},
        {"12 km", Qt::AlignLeft},     {"12.5 m\n", Qt::AlignLeft},  {"B7", Qt::AlignLeft},
        {"1a5", Qt::AlignLeft},       {"12;5", Qt::AlignLeft},
    };
    for (const Case& c : cases) {
        // The same cell of the Name column is used throughout, so the result depends on the text
        // and not on the column.
        grid->SetCell(1, 1, c.text);
        EXPECT_EQ(grid->CellAlignment(1, 1), c.horizontal | Qt::AlignBottom) << c.text;
    }
    EXPECT_EQ(grid->CellAlignment(0, 1), Qt::AlignHCenter | Qt::AlignBottom) << "header row";
}

TEST_F(GridPresenter, StripUnitAndHeaderWithUnit)
{
    EXPECT_EQ(TGridPresenter::StripUnit("12.5 m"), "12.5");
    EXPECT_EQ(TGridPresenter::StripUnit("12.5"), "12.5");
    // Text that starts with the space before the unit has no number to keep.
    EXPECT_EQ(TGridPresenter::StripUnit(" m"), "");
    EXPECT_EQ(TGridPresenter::HeaderWithUnit("Depth", "ft"), "Depth (ft)");
}

TEST_F(GridPresenter, ColumnPickerHidesAndShowsColumnsButNeverTheLast)
{
    auto presenter = Make();
    QAction showHide, reset, redraw;
    presenter->BindColumnItems(&showHide, &reset, &redraw);
    window.show();
    showHide.trigger();
    TGridColumnPicker* picker = presenter->ColumnPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowTitle(), "Drag here to hide columns...");
    QListWidget* list = picker->List();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "Name");

    list->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(grid->IsColumnVisible(1));
    EXPECT_EQ(grid->CsvText(','), "Depth (m),Kind\r\n10.00 m,Gyro\r\n25.50 m,Accel\r\n40.25 m,Gyro\r\n");
    list->item(0)->setCheckState(Qt::Unchecked);
    // Name and Depth are hidden by now, so this would hide the last column. The grid refuses, and
    // the picker sets the tick again to match.
    list->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(grid->IsColumnVisible(2)) << "the last visible column stays";
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);

    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(grid->IsColumnVisible(1));
    picker->close();
}

TEST_F(GridPresenter, CopiedPresenterTakesTheGridsEventsOver)
{
    auto original = Make();
    // Copying moves the grid's event handlers to the new presenter, so from here on the edits are
    // validated by the copy.
    auto copy = std::make_unique<TStationGridPresenter>(*original);
    QToolButton on, off;
    copy->BindEditButtons(&on, &off);
    on.click();
    original.reset();  // must not take the copy's handlers with it
    copy->Refresh(false);  // a copy starts without a row map: its first refresh fills one
    EXPECT_EQ(copy->ItemIndexOfRow(1), 0);

    auto* editor = OpenEditor<QLineEdit>(0, 1);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("5"));
    Press(editor, Qt::Key_Return);
    EXPECT_THAT(copy->ValidatedColumns, ElementsAre(0));
    EXPECT_EQ(model.Stations[0].Depth, 5.0);
}

TEST_F(GridPresenter, DestroyedPresenterLeavesNoHandlersOnTheGrid)
{
    auto presenter = Make();
    presenter.reset();
    EXPECT_FALSE(grid->Handlers().CellValidate);
    EXPECT_FALSE(grid->Handlers().GetCellColor);
    window.show();
    // repaint() draws at once and not from the event loop, so a handler left behind would be
    // called within this test.
    grid->viewport()->repaint();  // drawing without a presenter must not call into it
}
