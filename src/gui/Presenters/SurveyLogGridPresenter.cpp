/*
 * Fills the grid from a copy of the active survey log and sends the operator's changes to the live
 * log. UpdateGrid takes the copy into shown_, records each row's station key in RowMap and leaves
 * the rows unwritten; WriteRow later fills one row at a time from that copy through the
 * SurveyLogColumns table. ValidateCell and the delete methods go the other way: they turn a row
 * into a station key and change logs_, not the copy. Display settings are captured in options_
 * together with the copy, so rows written at different moments agree.
 */
#include "gui/Presenters/SurveyLogGridPresenter.h"

#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <QBrush>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/QtPlatform/Colours.h"
#include "platform/Regional.h"

namespace {

// Used for typed azimuths, which are in degrees while the log is given radians: 90 becomes about
// 1.5708.
constexpr double DegreesToRadians = std::numbers::pi / 180.0;

using TSurveyLogColumn = TGridColumn<TSurveyLogStation, TSurveyLogGridPresenter::TTextOptions>;
using TSurveyLogRowOptions = TSurveyLogGridPresenter::TTextOptions;
using TSurveyLogGrid = TSurveyLogGridPresenter;

// The distance to the neighbouring logs: none against the collision survey
// itself, to the plan on a proposed plan, to the collision survey otherwise.
std::string SurveyLogDistanceText(const TSurveyLogStation& s, const TSurveyLogRowOptions& o)
{
    // This text is not empty, so SurveyLogDistanceColour has to test the log type as well as the
    // text to leave the cell uncoloured.
    if (o.logType == TSurveyLogSettings::CollisionDetectSurvey) return "N/A";
    if (o.logType == TSurveyLogSettings::ProposedPlan) return s.GetPlanDistanceText(o.precision, o.metric);
    return s.GetCollisionDistanceText(o.precision, o.metric);
}

// Chooses between plan and collision by the same log types as SurveyLogDistanceText. Change the
// two together, or a cell shows one distance in the colour of the other.
std::optional<std::uint32_t> SurveyLogDistanceColour(const TSurveyLogStation& s, const TSurveyLogRowOptions& o,
                                                     const std::string& text)
{
    // A station with no distance entry has no colour either.
    if (o.logType == TSurveyLogSettings::CollisionDetectSurvey || text.empty()) return std::nullopt;
    if (o.logType == TSurveyLogSettings::ProposedPlan) return s.GetPlanDistanceColour();
    return s.GetCollisionDistanceColour();
}

// One entry per column, in EColumn order, because UpdateHeaders indexes the table by column
// number. Where a text getter takes a final false, the unit is left out of the cell; the entries
// marked EGridUnit::Length carry it in their header instead.
constexpr TSurveyLogColumn SurveyLogColumns[] = {
    {.Column = TSurveyLogGrid::ColStation,
     .Title = "Station",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions&) {
         return std::to_string(s.GetStationNumber());
     }},
    {.Column = TSurveyLogGrid::ColDepth,
     .Title = "Depth",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetDepthText(o.precision, o.metric, false);
     },
     .Unit = EGridUnit::Length},
    {.Column = TSurveyLogGrid::ColCourseLength,
     .Title = "Course Length",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetCourseLengthText(o.precision, o.metric, false);
     },
     .Unit = EGridUnit::Length},
    {.Column = TSurveyLogGrid::ColAzimuth,
     .Title = "True Azimuth",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetAzimuthText(o.precision, false);
     }},
    {.Column = TSurveyLogGrid::ColGridAzimuth,
     .Title = "Grid Azimuth",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetCorrectedAzimuthText(o.precision, false);
     }},
    {.Column = TSurveyLogGrid::ColInclination,
     .Title = "Inclination",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetInclinationText(o.precision, o.dip, o.positiveDown, false);
     }},
    {.Column = TSurveyLogGrid::ColOffsetInclination,
     .Title = "Offset Inclin",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetCorrectedInclinationText(o.precision, o.dip, o.positiveDown, false);
     }},
    {.Column = TSurveyLogGrid::ColGravityToolFace,
     .Title = "Grav TF",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetGravityToolFaceText(o.precision, false);
     }},
    {.Column = TSurveyLogGrid::ColOffsetGravityToolFace,
     .Title = "Offset Grav TF",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetCorrectedGravityToolFaceText(o.precision, false);
     }},
    {.Column = TSurveyLogGrid::ColGyroToolFace,
     .Title = "Gyro TF",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetGyroToolFaceText(o.precision, false);
     }},
    {.Column = TSurveyLogGrid::ColOffsetGyroToolFace,
     .Title = "Offset Gyro TF",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetCorrectedGyroToolFaceText(o.precision, false);
     }},
    {.Column = TSurveyLogGrid::ColNorthSouth,
     .Title = "N[+]/S[-]",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetNorthSouthText(o.precision, o.metric, false);
     },
     .Unit = EGridUnit::Length},
    {.Column = TSurveyLogGrid::ColEastWest,
     .Title = "E[+]/W[-]",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetEastWestText(o.precision, o.metric, false);
     },
     .Unit = EGridUnit::Length},
    {.Column = TSurveyLogGrid::ColVerticalSection,
     .Title = "Vertical Section",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetVerticalSectionText(o.precision, o.metric, false);
     },
     .Unit = EGridUnit::Length},
    {.Column = TSurveyLogGrid::ColLeftRight,
     .Title = "R[+]/L[-]",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetLeftRightText(o.precision, o.metric, false);
     },
     .Unit = EGridUnit::Length},
    {.Column = TSurveyLogGrid::ColTrueVerticalDepth,
     .Title = "True Vert Depth",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetTrueVerticalDepthText(o.precision, o.metric, false);
     },
     .Unit = EGridUnit::Length},
    // The dog leg's text carries its own unit ("/100 ft"); its header none.
    {.Column = TSurveyLogGrid::ColDogLeg,
     .Title = "Dog Leg",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetDogLegText(o.precision, o.metric, true);
     }},
    {.Column = TSurveyLogGrid::ColClosureDistance,
     .Title = "Closure Distance",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetClosureDistanceText(o.precision, o.metric, false);
     },
     .Unit = EGridUnit::Length},
    {.Column = TSurveyLogGrid::ColClosureDirection,
     .Title = "Closure Direction",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions& o) {
         return s.GetClosureDirectionText(o.precision);
     }},
    {.Column = TSurveyLogGrid::ColDistance,
     .Title = "Distance",
     .Text = SurveyLogDistanceText,
     .Colour = SurveyLogDistanceColour,
     .Unit = EGridUnit::Length},
    {.Column = TSurveyLogGrid::ColComment,
     .Title = "Comment",
     .Text = [](const TSurveyLogStation& s, const TSurveyLogRowOptions&) { return s.GetComment(); }},
};
// Stops the build when a column is added to EColumn without an entry here, or when entries are out
// of order. ColumnCount stands last in the enum, so it equals the number of columns before it, now
// 21.
static_assert(std::size(SurveyLogColumns) == TSurveyLogGrid::ColumnCount && InTableOrder(SurveyLogColumns));

// The columns that take a typed number; the editing methods below share this test. A column added
// here also needs its own branch in ValidateCell, whose last else treats whatever is not depth or
// azimuth as an inclination.
bool IsNumberColumn(int column)
{
    using C = TSurveyLogGridPresenter;
    return column == C::ColDepth || column == C::ColAzimuth || column == C::ColInclination;
}

}  // namespace

TSurveyLogGridPresenter::TSurveyLogGridPresenter(TDataGrid* grid, TSurveyLogs& logs, TDisplaySettingsEx& display)
    : TGridPresenter(grid), logs_(logs), display_(display)
{
    Headers = TitlesOf(SurveyLogColumns);
    // Called from the body, when the members are already constructed, so an override reached from
    // here finds logs_ and display_ ready.
    SetupGrid();
}

// The connections use context_ as receiver, so they end with this presenter and the captured
// pointer is not used after it. Call this once per action: a second call with the same action
// would add a second connection, and one click would then delete twice.
void TSurveyLogGridPresenter::BindDeleteActions(QAction* deleteStation, QAction* deleteAllStations)
{
    deleteAction_ = deleteStation;
    deleteAllAction_ = deleteAllStations;
    if (deleteStation) {
        deleteStation->setText(QStringLiteral("&Delete Station"));
        QObject::connect(deleteStation, &QAction::triggered, &context_, [this] { DeleteStation(); });
    }
    if (deleteAllStations) {
        deleteAllStations->setText(QStringLiteral("Delete &All Stations"));
        QObject::connect(deleteAllStations, &QAction::triggered, &context_, [this] { DeleteAllStations(); });
    }
}

void TSurveyLogGridPresenter::DeleteStation()
{
    // The tie-in row has no entry in the row map, so it gives -1.
    const int key = CurrentItemIndex();
    if (key == -1) return;
    // The key was stored for this row at the last UpdateGrid. It is used instead of the row number
    // because the live log may have gained stations since.
    logs_.RemoveStationFromActiveLog(key);
    Refresh(false);
}

void TSurveyLogGridPresenter::DeleteAllStations()
{
    // The loop walks a copy, so it stays valid even if RowMap is cleared or rebuilt during the
    // removals. A station added to the log after the last UpdateGrid has no entry here and is
    // kept.
    const std::map<int, int> shown = RowMap;
    for (const auto& [row, key] : shown) logs_.RemoveStationFromActiveLog(key);
    Refresh(false);
}

bool TSurveyLogGridPresenter::CanEditColumn(int column, bool& editable)
{
    // Asks the live log, not the copy. A refusal leaves editable as the caller set it.
    if (logs_.GetActiveStationCount() == 0) return false;
    if (!IsNumberColumn(column) && column != ColComment) return false;
    editable = true;
    return true;
}

bool TSurveyLogGridPresenter::CanEditRow(int row) const { return row != TieInRow; }

void TSurveyLogGridPresenter::GetEditorType(TDataGrid*, int column, int, TDataGrid::EEditorType& editor)
{
    editor = IsNumberColumn(column) ? TDataGrid::EEditorType::Float : TDataGrid::EEditorType::Text;
}

void TSurveyLogGridPresenter::GetEditText(TDataGrid*, int column, int, std::string& text)
{
    // The editor opens on the bare number, so what comes back to ValidateCell can be parsed. A
    // comment is edited exactly as shown.
    if (IsNumberColumn(column)) text = StripUnit(text);
}

bool TSurveyLogGridPresenter::IsUpdateNeeded() { return logs_.ChangedSinceStamp(GetLastUpdateStamp()); }

void TSurveyLogGridPresenter::UpdateGrid()
{
    TDataGrid* grid = Grid();
    if (!grid) return;
    KeepDepthsWhole(ColDepth, display_.GetPrecision(), display_.IsMetric());
    // Cleared before the early return below, so an emptied log leaves no old keys behind for a
    // deletion or an edit to find.
    RowMap.clear();
    // The rows are counted from the copy itself: a station the tool thread
    // adds meanwhile shows at the next refresh instead of overrunning the
    // rows. The copy is shared, not this presenter's alone.
    if (!logs_.CopyActiveSurveyLog(shown_) || shown_.GetStationCount() == 0) {
        // Covers a failed copy as well as an empty log: with no stations in shown_, WriteRow
        // writes nothing if a row is still asked for.
        shown_ = TSurveyLogCopy();
        ClearRows();
        // FillRow may have left bold or italic on this row, and it does not run for an empty log
        // to take them off.
        for (int column = 0; column < grid->ColumnCount(); ++column) grid->SetCellFontStyle(column, TieInRow, false, false);
        return;
    }
    // Captured once per refresh because WriteRow runs later, when the display settings may already
    // differ.
    options_ = {display_.GetPrecision(), display_.IsMetric(), display_.IsDipConvention(), display_.IsPositiveDown(),
                shown_.GetSurveyLogType()};
    // Lives to the end of the method, so the row count, the unwritten marks and the column fitting
    // all fall within one bulk change.
    const TDataGrid::TBulkChange bulk(*grid);
    const int count = shown_.GetStationCount();
    // Two rows more than stations: the header and the tie-in. Three stations give five rows: 0 the
    // header, 1 the tie-in, 2 to 4 the stations.
    grid->SetRowCount(count + 2);
    // Each row is written once it is read (WriteRow).
    grid->LeaveRowsUnwritten(TieInRow, count + 1);
    // Rows come in rising order into an empty map, so the end is the right hint for each
    // insertion. With three stations, rows 2, 3 and 4 get the keys of stations 0, 1 and 2.
    for (int n = 0; n < count; ++n)
        RowMap.emplace_hint(RowMap.end(), TieInRow + 1 + n, shown_.Key(static_cast<std::size_t>(n)));
    grid->SetFixedCols(1);
    // Skipped on later refreshes until UpdateHeaders clears the flag.
    if (!fitted_) {
        grid->AutoSizeColumns(ColumnMargin);
        fitted_ = true;
    }
}

void TSurveyLogGridPresenter::WriteRow(int row)
{
    // An empty log shows no tie-in either.
    if (shown_.GetStationCount() == 0) return;
    if (row == TieInRow) {
        FillRow(shown_.TieIn(), options_, row);
        return;
    }
    // Row 2 is station 0. The header row gives -2 and a row past the last station gives count or
    // more, so the range test below ignores both.
    const int n = row - TieInRow - 1;
    if (n >= 0 && n < shown_.GetStationCount()) FillRow(shown_.Station(static_cast<std::size_t>(n)), options_, row);
}

void TSurveyLogGridPresenter::FillRow(const TSurveyLogStation& station, const TTextOptions& options, int row)
{
    FillRowFrom(SurveyLogColumns, station, options, row);
    // A value the operator typed is bold; the angle derived from it bold and italic.
    TDataGrid* grid = Grid();
    // The styles are set for false as well as true, because after a refresh the row may hold
    // another station and would otherwise keep the bold of the earlier one.
    const bool manualAzimuth = station.IsManualAzimuthSet();
    grid->SetCellFontStyle(ColAzimuth, row, manualAzimuth, false);
    grid->SetCellFontStyle(ColGridAzimuth, row, manualAzimuth, manualAzimuth);
    const bool manualInclination = station.IsManualInclinationSet();
    grid->SetCellFontStyle(ColInclination, row, manualInclination, false);
    grid->SetCellFontStyle(ColOffsetInclination, row, manualInclination, manualInclination);
}

void TSurveyLogGridPresenter::UpdateHeaders()
{
    bool changed = SetUnitHeaders(SurveyLogColumns, display_.LengthUnitText(), std::string());
    const std::string sign = display_.DipSignText();
    // The call stands before the "or" so that it runs even when changed is already true. In the
    // other order, a new length unit would keep the dip headers from being updated.
    changed = SetAngleHeader(ColInclination, SurveyLogColumns[ColInclination].Title, "Dip", sign) || changed;
    changed = SetAngleHeader(ColOffsetInclination, SurveyLogColumns[ColOffsetInclination].Title, "Offset Dip", sign) ||
              changed;
    if (!changed) return;
    Grid()->AutoSizeColumns(ColumnMargin);
    // The cells still have to be written in the new units, so the next UpdateGrid that has rows
    // fits the columns again.
    fitted_ = false;
}

void TSurveyLogGridPresenter::UpdateMenuItems()
{
    const bool enabled = logs_.GetActiveStationCount() > 0;
    EnableMenuItems(enabled);
    // The pointer is null both when no action was bound and when the action has since been
    // destroyed.
    if (deleteAction_) deleteAction_->setEnabled(enabled);
    if (deleteAllAction_) deleteAllAction_->setEnabled(enabled);
}

// Writes an accepted value straight to the log. It sets valid only to refuse, so the caller must
// pass it in as true.
void TSurveyLogGridPresenter::ValidateCell(TDataGrid*, int column, int row, std::string& text, bool& valid)
{
    // A row without a station, such as one left over from a larger log, gives -1 and is refused
    // below.
    const int key = ItemIndexOfRow(row);
    if (row == TieInRow || key == -1) {
        valid = false;
        return;
    }
    if (column == ColComment) {
        logs_.SetComment(key, text);
        return;
    }
    if (!IsNumberColumn(column)) return;
    double value = 0;
    // Text that is not a number is refused before the log is touched.
    if (!qvp::TryParseDouble(text, value)) {
        valid = false;
        return;
    }
    // The log takes metres and radians, so each value is converted from what the display shows
    // before it is stored.
    if (column == ColDepth)
        logs_.SetStationDepth(key, display_.ToMetres(value));
    else if (column == ColAzimuth)
        logs_.SetManualAzimuth(key, value * DegreesToRadians);
    else
        // Typed as the cell shows it, under the display's zero convention.
        logs_.SetManualInclination(key, display_.InclinationToRadians(value));
}

// Returns false for each cell and leaves the alignment argument untouched.
bool TSurveyLogGridPresenter::GetAlignment(int, int, Qt::Alignment&) { return false; }

void TSurveyLogGridPresenter::GetCellColor(TDataGrid*, int row, int column, TDataGrid::TDrawState, QBrush& brush,
                                           QFont&)
{
    // The station number sits in the fixed first column and keeps the brush it came with.
    if (row == TieInRow && column != ColStation) brush = QBrush(ToQColor(TieInColour));
}
