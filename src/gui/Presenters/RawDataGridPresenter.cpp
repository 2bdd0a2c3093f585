/*
 * Lists the raw stations of a survey with the highest number on top, and lets the operator correct
 * depths, delete stations and export the data. UpdateGrid first tries ShowAddedStations, which
 * only inserts rows for new stations; if that declines, it takes the station numbers, lays out the
 * rows and leaves their texts to WriteRow. RowMap (row to station number), shownOptions_ and
 * shownEdits_ describe what the grid holds and decide which of the two ways is open. Edits and
 * deletions go straight to the station set, which the tool thread may extend meanwhile.
 */
#include "gui/Presenters/RawDataGridPresenter.h"

#include <exception>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <QBrush>

#include "core/DataModels/RawStations.h"
#include "core/Logging/LogManager.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/SurveySettings.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "gui/QtPlatform/ActionBinding.h"
#include "gui/QtPlatform/Colours.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Regional.h"

namespace {

// Passed to RatioColour together with GetResultFitLog, so it has to be on that value's scale.
constexpr double BestFit = 3.0;

using TRawDataColumn = TGridColumn<TRawStation, TRawDataGridPresenter::TTextOptions>;
using TRawDataRowOptions = TRawDataGridPresenter::TTextOptions;

// The colour comes from the station's own value, not from the text in the cell, so rounding in the
// text does not shift it.
std::optional<std::uint32_t> RawDataFitColour(const TRawStation& s, const TRawDataRowOptions&, const std::string&)
{
    return RatioColour(s.GetResultFitLog(), BestFit);
}

// Takes the same earth rate from the options as the column's text does, so the number and its
// colour agree.
std::optional<std::uint32_t> RawDataRateErrorColour(const TRawStation& s, const TRawDataRowOptions& o,
                                                    const std::string&)
{
    return s.GetRateErrorColour(o.earthRate);
}

// The functions capture nothing and draw on the station and the options alone. ShowAddedStations
// depends on that: equal options are its proof that rows already written need no rewriting for a
// changed setting.
constexpr TRawDataColumn RawDataColumns[] = {
    {.Column = TRawDataGridPresenter::ColStation,
     .Title = "Station",
     .Text = [](const TRawStation& s, const TRawDataRowOptions&) { return std::to_string(s.GetStationNumber()); }},
    {.Column = TRawDataGridPresenter::ColTimestamp,
     .Title = "Timestamp",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) { return s.GetDateTimeText(o.dateFormat); }},
    {.Column = TRawDataGridPresenter::ColDepth,
     .Title = "Depth",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) {
         return s.GetDepthText(o.precision, o.metric, false);
     },
     .Unit = EGridUnit::Length},
    {.Column = TRawDataGridPresenter::ColCourseLength,
     .Title = "Course Length",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) {
         return s.GetCourseLengthText(o.precision, o.metric, false);
     },
     .Unit = EGridUnit::Length},
    {.Column = TRawDataGridPresenter::ColTrueAzimuth,
     .Title = "True Azimuth",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) { return s.GetTrueAzimuthText(o.precision); }},
    {.Column = TRawDataGridPresenter::ColGridAzimuth,
     .Title = "Grid Azimuth",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) { return s.GetGridAzimuthText(o.precision); }},
    {.Column = TRawDataGridPresenter::ColInclination,
     .Title = "Inclination",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) {
         return s.GetInclinationText(o.precision, o.dip, o.positiveDown, false);
     }},
    {.Column = TRawDataGridPresenter::ColOffsetInclination,
     .Title = "Offset Inclin",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) {
         return s.GetCorrectedInclinationText(o.precision, o.dip, o.positiveDown, false);
     }},
    {.Column = TRawDataGridPresenter::ColGravityToolFace,
     .Title = "Grav TF",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) {
         return s.GetGravityToolFaceText(o.precision, false);
     }},
    {.Column = TRawDataGridPresenter::ColOffsetGravityToolFace,
     .Title = "Offset Grav TF",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) {
         return s.GetCorrectedGravityToolFaceText(o.precision, false);
     }},
    {.Column = TRawDataGridPresenter::ColGyroToolFace,
     .Title = "Gyro TF",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) { return s.GetGyroToolFaceText(o.precision); }},
    {.Column = TRawDataGridPresenter::ColOffsetGyroToolFace,
     .Title = "Offset Gyro TF",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) {
         return s.GetCorrectedGyroToolFaceText(o.precision);
     }},
    {.Column = TRawDataGridPresenter::ColStationType,
     .Title = "Station Type",
     .Text = [](const TRawStation& s, const TRawDataRowOptions&) { return s.GetStatusText(); }},
    {.Column = TRawDataGridPresenter::ColTemperature,
     .Title = "Temperature",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) { return s.GetTemperatureText(o.metric, true); },
     .Unit = EGridUnit::Temperature},
    {.Column = TRawDataGridPresenter::ColDuration,
     .Title = "Duration",
     .Text = [](const TRawStation& s, const TRawDataRowOptions&) { return s.GetMeasurementTimeText(); }},
    {.Column = TRawDataGridPresenter::ColResultFit,
     .Title = "Result Fit",
     .Text = [](const TRawStation& s, const TRawDataRowOptions&) { return s.GetResultFitText(); },
     .Colour = RawDataFitColour},
    {.Column = TRawDataGridPresenter::ColCompleted,
     .Title = "% Completed",
     .Text = [](const TRawStation& s, const TRawDataRowOptions&) { return s.GetPercentCompleteText(); }},
    {.Column = TRawDataGridPresenter::ColCalculatedHer,
     .Title = "Calculated HER",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) { return s.GetTotalRateText(o.precision); }},
    {.Column = TRawDataGridPresenter::ColDeltaHer,
     .Title = "Delta HER",
     .Text = [](const TRawStation& s, const TRawDataRowOptions& o) {
         return s.GetRateErrorText(o.earthRate, o.precision);
     },
     .Colour = RawDataRateErrorColour},
};
// Pixels between one column's widest text and the next column.
constexpr int RawColumnMargin = 2;

// UpdateHeaders indexes the table with the enum's values, so the entries must stand in the enum's
// order with none left out.
static_assert(std::size(RawDataColumns) == TRawDataGridPresenter::ColumnCount && InTableOrder(RawDataColumns));

}  // namespace

TRawDataGridPresenter::TRawDataGridPresenter(TDataGrid* grid, TRawStations& stations, TSurveySettings& survey,
                                             TDisplaySettingsEx& display)
    : TGridPresenter(grid), stations_(stations), survey_(survey), display_(display)
{
    Headers = TitlesOf(RawDataColumns);
    // Nineteen columns: with titles on two lines and a narrower margin the
    // ones the operator reads while the tool measures ("Station Type", "%
    // Completed") are in view on a screen 1024 pixels wide.
    if (grid) grid->SetTwoLineTitles(true);
    columnMargin_ = RawColumnMargin;
    SetupGrid();
}

// The actions are stored before UpdateMenuItems is called, since it reaches them through these
// members. Either Bind method may come first: actions not yet bound are null there and are passed
// over.
void TRawDataGridPresenter::BindExportFileActions(QAction* exportQualityControl, QAction* exportPackets)
{
    exportQualityAction_ = exportQualityControl;
    exportPacketsAction_ = exportPackets;
    BindActionTo(exportQualityControl, "Export &Quality Control Data", &context_,
                 [this] { ExportQualityControlData(); });
    BindActionTo(exportPackets, "Export &Packets Data", &context_, [this] { ExportPacketsData(); });
    UpdateMenuItems();  // enabled as the set stands, before the next refresh
}

void TRawDataGridPresenter::BindDeleteActions(QAction* deleteStation, QAction* deleteAllStations)
{
    deleteAction_ = deleteStation;
    deleteAllAction_ = deleteAllStations;
    BindActionTo(deleteStation, "&Delete Station", &context_, [this] { DeleteStation(); });
    BindActionTo(deleteAllStations, "Delete &All Stations", &context_, [this] { DeleteAllStations(); });
    UpdateMenuItems();
}

// Both exports share the file dialog and the handling of failures; `write` receives the chosen
// path and reports a failure by throwing. Cancelling the dialog ends the export before anything is
// written. A std::exception is logged and shown here and goes no further, which matters because
// this runs from a menu action and Qt does not support exceptions leaving a slot.
template <class F>
void TRawDataGridPresenter::ExportFile(const char* title, const char* filter, const char* extension, F write)
{
    TUserResponse ask;
    if (!ask.AskSaveFile(title, filter, extension, TUserResponse::EExisting::Ask)) return;
    try {
        write(ask.FileName);
    } catch (const std::exception& e) {
        // The text says which file and why ("Unable to write to …: …").
        TLogManager::Instance().SoftwareLog().Warn(std::string("Raw Data Export Failed: ") + e.what(), __FILE__,
                                                   __LINE__);
        TUserResponse(title, e.what(), qvp::mb::Ok | qvp::mb::IconError);
    }
}

void TRawDataGridPresenter::ExportQualityControlData()
{
    ExportFile("Save Quality Control Data", "Comma Separated Values (*.csv)|*.csv", "csv",
               [this](const std::string& path) { stations_.ExportQualityControlCsv(path); });
}

void TRawDataGridPresenter::ExportPacketsData()
{
    ExportFile("Save Raw Data Log", "Text (*.txt)|*.txt", "txt",
               [this](const std::string& path) { stations_.ExportPacketsLog(path); });
}

void TRawDataGridPresenter::DeleteStation()
{
    const int number = CurrentItemIndex();
    // The test for -1, meaning no current station, comes first, so RemoveStation is called only
    // with a number taken from the grid.
    const bool removed = number != -1 && stations_.RemoveStation(number);
    Refresh(false);
    if (!statusLine_) return;
    statusLine_->Finish(removed ? "Raw station " + std::to_string(number) + " deleted."
                                : std::string("No raw station selected: nothing deleted."));
}

void TRawDataGridPresenter::DeleteAllStations()
{
    // Every measurement of the survey goes, and the survey file follows at the next save.
    TUserResponse ask;
    // The second button, No, is the default, so a hasty Enter deletes nothing. Comparing with Yes
    // makes any other way of closing the question count as a refusal.
    if (ask.Ask("Delete All Stations", "Delete every raw station of this survey?",
                qvp::mb::YesNo | qvp::mb::IconQuestion | qvp::mb::DefaultButton2) != qvp::answer::Yes)
        return;
    stations_.Clear();
    // The count no longer matches RowMap, so ShowAddedStations declines and UpdateGrid goes on to
    // clear the rows.
    Refresh(false);
    if (statusLine_) statusLine_->Finish("All raw stations deleted.");
}

// Only the depth can be corrected by hand, and only while there are stations. On refusal
// `editable` is left as the caller set it.
bool TRawDataGridPresenter::CanEditColumn(int column, bool& editable)
{
    if (column != ColDepth || stations_.GetCount() == 0) return false;
    editable = true;
    return true;
}

void TRawDataGridPresenter::GetEditorType(TDataGrid*, int column, int, TDataGrid::EEditorType& editor)
{
    editor = column == ColDepth ? TDataGrid::EEditorType::Float : TDataGrid::EEditorType::Text;
}

// Changes the cell's text in place before editing starts: the unit goes, because ValidateCell
// reads the result as a plain number.
void TRawDataGridPresenter::GetEditText(TDataGrid*, int column, int, std::string& text)
{
    if (column == ColDepth) text = StripUnit(text);
}

// Looks at the stations only. Changed text options are noticed in ShowAddedStations, once
// UpdateGrid runs.
bool TRawDataGridPresenter::IsUpdateNeeded() { return stations_.ChangedSinceStamp(GetLastUpdateStamp()); }

// Filled by position, so the order has to follow the fields of TTextOptions; flags swapped by
// mistake would compile unnoticed.
TRawDataGridPresenter::TTextOptions TRawDataGridPresenter::CurrentTextOptions() const
{
    return {display_.GetPrecision(),   display_.IsMetric(),
            display_.IsDipConvention(), display_.IsPositiveDown(),
            survey_.HorizontalEarthRate(), display_.GetUnixDateFormat()};
}

void TRawDataGridPresenter::UpdateGrid()
{
    TDataGrid* grid = Grid();
    if (!grid) return;
    // Read once, so that a refill, its later rows and the comparison in ShowAddedStations all use
    // the same settings.
    const TTextOptions options = CurrentTextOptions();
    KeepDepthsWhole(ColDepth, options.precision, options.metric);
    // Stations arrive one by one during a survey: a refill for each would
    // keep the operator waiting on a long survey. A redraw the operator
    // asked for refills.
    if (!IsRefreshForced() && ShowAddedStations(options)) return;
    // The rows are counted from the numbers taken at one moment: a station
    // the tool thread adds meanwhile shows at the next refresh instead of
    // overrunning the rows. Only the numbers: a long survey's stations are
    // not copied for the few rows anyone reads.
    std::vector<std::int32_t> numbers;
    std::int32_t count = 0;
    // The smallest possible number as the bound asks for the whole set. shownEdits_ is taken in
    // the same call as the numbers, so it belongs to exactly the stations laid out here; `count`
    // is needed only by the signature.
    stations_.StationNumbersAfter(std::numeric_limits<std::int32_t>::min(), numbers, count, shownEdits_);
    // While this is empty, WriteRow writes nothing and ShowAddedStations declines. That holds
    // through the rebuilding below, and it stays so after the return for an empty set, which makes
    // the next update a full one.
    shownOptions_.reset();
    RowMap.clear();
    if (numbers.empty()) {
        ClearRows();
        return;
    }
    const TDataGrid::TBulkChange bulk(*grid);
    const int rows = static_cast<int>(numbers.size());
    grid->SetRowCount(rows + 1);
    // Each row is written once it is read (WriteRow).
    grid->LeaveRowsUnwritten(1, rows);
    int row = 1;
    // Walks the numbers from the back: 1, 2, 3 put station 3 on row 1 and station 1 on row 3.
    // ShowAddedStations relies on row 1 holding the highest number. Rows ascend, so the hint at
    // the end makes each insertion cheap.
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it, ++row) RowMap.emplace_hint(RowMap.end(), row, *it);
    // Set once RowMap is complete and before FitColumns: a row read while the columns are sized
    // goes through WriteRow, which would leave it empty without the options.
    shownOptions_ = options;
    FitColumns();
}

// Uses the options of the fill rather than the current ones, so a row read late matches the rows
// written before it.
void TRawDataGridPresenter::WriteRow(int row)
{
    // The station as it stands when its row is read; one removed since the
    // rows were counted leaves its row empty until the refresh its removal asks for.
    if (!shownOptions_) return;
    TRawStation station;
    if (stations_.GetStation(ItemIndexOfRow(row), station)) FillRow(station, *shownOptions_, row);
}

// Returns true when the grid is up to date, with or without new rows, and false when UpdateGrid
// has to refill. All the checks come before the first change, so a refusal leaves the grid and
// RowMap untouched.
bool TRawDataGridPresenter::ShowAddedStations(const TTextOptions& options)
{
    TDataGrid* grid = Grid();
    const auto top = RowMap.find(1);
    // An empty shownOptions_ differs from any options, so this also catches a grid not filled yet.
    // The row count must be the mapped rows plus the header, otherwise inserting at the top would
    // shift rows that RowMap does not describe.
    if (shownOptions_ != options || top == RowMap.end() ||
        grid->RowCount() != static_cast<int>(RowMap.size()) + 1)
        return false;
    TRawStations::TStationMap added;
    std::int32_t count = 0;
    std::uint64_t edits = 0;
    // Row 1 holds the highest number shown, so whatever lies above it is new, and only those
    // stations are copied. `top` points into RowMap and must not be used once the map is replaced
    // below.
    stations_.CopyStationsAfter(top->second, added, count, edits);
    // The stations shown and the new ones must add up to the whole set. With 5 rows shown, one
    // station deleted and one added, the count is 5 but 5 + 1 is 6, so the grid is refilled. The
    // edit counter covers changes that leave the sum right.
    if (edits != shownEdits_ || static_cast<std::size_t>(count) != RowMap.size() + added.size()) return false;
    if (added.empty()) return true;

    const int rows = static_cast<int>(added.size());
    const TDataGrid::TBulkChange bulk(*grid);
    // Pushes the existing rows down together with their texts, so only the new rows have to be
    // written.
    grid->InsertRows(1, rows);
    std::map<int, int> moved;
    // A map's keys can't be changed, so the map is built anew with each row moved down. With
    // stations 3, 2, 1 on rows 1 to 3 and 4 and 5 added, the old ones move to rows 3 to 5, and the
    // loop below puts 5 on row 1 and 4 on row 2.
    for (const auto& [row, number] : RowMap) moved.emplace_hint(moved.end(), row + rows, number);
    RowMap = std::move(moved);
    int row = 1;
    for (auto it = added.rbegin(); it != added.rend(); ++it, ++row) {
        RowMap[row] = it->first;
        FillRow(it->second, options, row);
    }
    FitColumns();
    return true;
}

void TRawDataGridPresenter::FitColumns()
{
    TDataGrid* grid = Grid();
    grid->SetFixedCols(1);
    // Both ways of updating end here, but the widths are set only at the first fill and after
    // UpdateHeaders has changed a title.
    if (!fitted_) {
        grid->AutoSizeColumns(columnMargin_);
        fitted_ = true;
    }
}

void TRawDataGridPresenter::FillRow(const TRawStation& station, const TTextOptions& options, int row)
{
    // Has to come before the progress bar is set, since the percentage is read back from the cell.
    FillRowFrom(RawDataColumns, station, options, row);
    // The bar behind the percentage shows the text just written.
    double done = 0;
    // A text that is not a number gives an empty bar; `done` is set again because a failed parse
    // may have altered it. The cast below cuts off decimals, so 45.7 shows as 45.
    if (!qvp::TryParseDouble(Grid()->Cell(ColCompleted, row), done)) done = 0;
    Grid()->SetCellProgress(ColCompleted, row, static_cast<int>(done));
}

void TRawDataGridPresenter::UpdateHeaders()
{
    bool changed = SetUnitHeaders(RawDataColumns, display_.LengthUnitText(), display_.TemperatureUnitText());
    const std::string sign = display_.DipSignText();
    // SetAngleHeader is called before `changed` is looked at; with the operands swapped, a changed
    // unit would keep the dip wording from being updated.
    changed = SetAngleHeader(ColInclination, RawDataColumns[ColInclination].Title, "Dip", sign) || changed;
    changed =
        SetAngleHeader(ColOffsetInclination, RawDataColumns[ColOffsetInclination].Title, "Offset Dip", sign) || changed;
    if (!changed) return;
    Grid()->AutoSizeColumns(columnMargin_);
    // Cells written in the old unit may still be on the grid, so the next fill fits the columns
    // again.
    fitted_ = false;
}

// Follows the number of stations in the set, not the rows on the grid. The Bind methods call this
// too, when some of the four actions may still be null.
void TRawDataGridPresenter::UpdateMenuItems()
{
    const bool enabled = stations_.GetCount() > 0;
    EnableMenuItems(enabled);
    for (QAction* a : {exportQualityAction_.data(), exportPacketsAction_.data(), deleteAction_.data(),
                       deleteAllAction_.data()})
        if (a) a->setEnabled(enabled);
}

// Accepting a value also stores it: there is no later step that writes the depth. The column is
// not checked because CanEditColumn admits the depth alone. A row without a station or a text that
// is no number is rejected and the station keeps its depth.
void TRawDataGridPresenter::ValidateCell(TDataGrid*, int, int row, std::string& text, bool& valid)
{
    const int number = ItemIndexOfRow(row);
    double value = 0;
    if (number == -1 || !qvp::TryParseDouble(text, value)) {
        valid = false;
        return;
    }
    // The number was typed in the unit on display, while the station set takes metres.
    stations_.SetStationDepth(number, display_.ToMetres(value));
}

// Goes by the text in the cell: those reading NotApplicable are aligned right, and for all others
// the alignment is left as it was. The screen position is first turned into the data column, since
// Cell expects that.
bool TRawDataGridPresenter::GetAlignment(int displayColumn, int row, Qt::Alignment& horizontal)
{
    TDataGrid* grid = Grid();
    if (!grid || grid->Cell(grid->DataColumnAt(displayColumn), row) != NotApplicable) return false;
    horizontal = Qt::AlignRight;
    return true;
}

// The true azimuth stands for the whole row: if it reads NotApplicable, each cell of that row gets
// the background, whichever column is being drawn. The header row is left out by row > 0.
void TRawDataGridPresenter::GetCellColor(TDataGrid* sender, int row, int, TDataGrid::TDrawState, QBrush& brush,
                                         QFont&)
{
    if (row > 0 && sender && sender->Cell(ColTrueAzimuth, row) == NotApplicable)
        brush = QBrush(ToQColor(NoResultColour));
}
