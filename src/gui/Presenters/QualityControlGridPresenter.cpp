/*
 * Shows the active survey log's quality values in a grid that takes no edits, with one constexpr
 * table giving each column its title and the function that makes its text. IsUpdateNeeded compares
 * the options and the log with those of the last fill. UpdateGrid copies the log into shown_,
 * records the options in filledWith_, maps rows to station keys and leaves the rows unwritten.
 * WriteRow later makes a row's texts from those two members, so the rows of one fill agree even if
 * the log or the settings change in between. UpdateHeaders separately puts units and dip wording
 * into the titles.
 */
#include "gui/Presenters/QualityControlGridPresenter.h"

#include <iterator>
#include <string>
#include <vector>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/SurveyLogs/SurveyLogs.h"

namespace {

// The sensor values and their checks, to this many decimals whatever the display's precision.
constexpr int QualityControlDecimals = 4;

using TQualityControlColumn = TGridColumn<TSurveyLogStation, TQualityControlGridPresenter::TTextOptions>;
using TQualityControlRowOptions = TQualityControlGridPresenter::TTextOptions;
using TQualityControlGrid = TQualityControlGridPresenter;

// The axis is a template argument, so each instance has the plain signature the table's Text entry
// takes; 0, 1 and 2 serve the x, y and z columns.
template <int Axis>
std::string QualityControlAccelText(const TSurveyLogStation& s, const TQualityControlRowOptions&)
{
    return s.GetAccelText(Axis, QualityControlDecimals);
}

template <int Axis>
std::string QualityControlGyroText(const TSurveyLogStation& s, const TQualityControlRowOptions&)
{
    return s.GetGyroText(Axis, QualityControlDecimals);
}

// The text functions capture nothing: whatever a text needs besides its station has to come
// through TTextOptions. A setting read here by another way would escape the comparison in
// IsUpdateNeeded, and the grid would keep old texts after it changed.
constexpr TQualityControlColumn QualityControlColumns[] = {
    // The depth's header reads "Depth" once it carries the unit.
    {.Column = TQualityControlGrid::ColDepth,
     .Title = "Measured Depth",
     .Text = [](const TSurveyLogStation& s, const TQualityControlRowOptions& o) {
         return s.GetDepthText(o.precision, o.metric, false);
     },
     .Unit = EGridUnit::Length,
     .UnitTitle = "Depth"},
    {.Column = TQualityControlGrid::ColAccelGx, .Title = "Accel Gx", .Text = QualityControlAccelText<0>},
    {.Column = TQualityControlGrid::ColAccelGy, .Title = "Accel Gy", .Text = QualityControlAccelText<1>},
    {.Column = TQualityControlGrid::ColAccelGz, .Title = "Accel Gz", .Text = QualityControlAccelText<2>},
    {.Column = TQualityControlGrid::ColGyroWx, .Title = "Gyro Wx", .Text = QualityControlGyroText<0>},
    {.Column = TQualityControlGrid::ColGyroWy, .Title = "Gyro Wy", .Text = QualityControlGyroText<1>},
    {.Column = TQualityControlGrid::ColGyroWz, .Title = "Gyro Wz", .Text = QualityControlGyroText<2>},
    {.Column = TQualityControlGrid::ColCalculatedGt,
     .Title = "Calculated Gt",
     .Text = [](const TSurveyLogStation& s, const TQualityControlRowOptions&) {
         return s.GetTotalGravityText(QualityControlDecimals);
     }},
    {.Column = TQualityControlGrid::ColCalculatedHer,
     .Title = "Calculated HER",
     .Text = [](const TSurveyLogStation& s, const TQualityControlRowOptions&) {
         return s.GetTotalRateText(QualityControlDecimals);
     }},
    {.Column = TQualityControlGrid::ColDeltaGt,
     .Title = "Delta Gt",
     .Text = [](const TSurveyLogStation& s, const TQualityControlRowOptions& o) {
         return s.GetGravityErrorText(o.expectedGt, QualityControlDecimals);
     }},
    {.Column = TQualityControlGrid::ColDeltaHer,
     .Title = "Delta HER",
     .Text = [](const TSurveyLogStation& s, const TQualityControlRowOptions& o) {
         return s.GetRateErrorText(o.earthRate, QualityControlDecimals);
     }},
    {.Column = TQualityControlGrid::ColInclination,
     .Title = "Inclination",
     .Text = [](const TSurveyLogStation& s, const TQualityControlRowOptions& o) {
         return s.GetInclinationText(o.precision, o.dip, o.positiveDown, false);
     }},
    {.Column = TQualityControlGrid::ColOffsetInclination,
     .Title = "Offset Inclination",
     .Text = [](const TSurveyLogStation& s, const TQualityControlRowOptions& o) {
         return s.GetCorrectedInclinationText(o.precision, o.dip, o.positiveDown, false);
     }},
    {.Column = TQualityControlGrid::ColAzimuth,
     .Title = "Azimuth",
     .Text = [](const TSurveyLogStation& s, const TQualityControlRowOptions& o) {
         return s.GetAzimuthText(o.precision, false);
     }},
    {.Column = TQualityControlGrid::ColOffsetAzimuth,
     .Title = "Offset Azimuth",
     .Text = [](const TSurveyLogStation& s, const TQualityControlRowOptions& o) {
         return s.GetCorrectedAzimuthText(o.precision, false);
     }},
};
// UpdateHeaders looks entries up by column number, so a table out of step with EColumn would put
// one column's title on another. A column added to the enum alone stops the build here.
static_assert(std::size(QualityControlColumns) == TQualityControlGrid::ColumnCount &&
              InTableOrder(QualityControlColumns));

}  // namespace

TQualityControlGridPresenter::TQualityControlGridPresenter(TDataGrid* grid, TSurveyLogs& logs,
                                                           TSettingsManager& settings)
    : TGridPresenter(grid), logs_(logs), settings_(settings)
{
    Headers = TitlesOf(QualityControlColumns);
    SetupGrid();
}

// Headers and RowMap belong to the base class, so they can't stand in this class's initialiser
// list and are assigned in the body. shown_ and filledWith_ come along because rows still
// unwritten on the grid are made from them.
TQualityControlGridPresenter::TQualityControlGridPresenter(const TQualityControlGridPresenter& copy)
    : TGridPresenter(copy), logs_(copy.logs_), settings_(copy.settings_), fitted_(copy.fitted_),
      filledWith_(copy.filledWith_), shown_(copy.shown_)
{
    Headers = copy.Headers;
    RowMap = copy.RowMap;
}

// Refuses every column, which is why the editor, edit text and validation handlers of this class
// are empty.
bool TQualityControlGridPresenter::CanEditColumn(int, bool&) { return false; }

void TQualityControlGridPresenter::GetEditorType(TDataGrid*, int, int, TDataGrid::EEditorType&) {}

void TQualityControlGridPresenter::GetEditText(TDataGrid*, int, int, std::string&) {}

// The braces fill TTextOptions by position. Two flags or the two doubles in the wrong order would
// still compile and would only show as wrong texts.
TQualityControlGridPresenter::TTextOptions TQualityControlGridPresenter::CurrentOptions() const
{
    const TDisplaySettingsEx& display = settings_.GetDisplaySettings();
    return {display.GetPrecision(),
            display.IsMetric(),
            display.IsDipConvention(),
            display.IsPositiveDown(),
            settings_.GetTestingSettings().GetExpectedGt(),
            settings_.GetSurveySettings().HorizontalEarthRate()};
}

// The fill shows the active log's stations with the options of the moment,
// nothing else.
bool TQualityControlGridPresenter::IsUpdateNeeded()
{
    // An empty filledWith_ means no fill has been made yet. The options are compared besides the
    // log's stamp because a new precision or unit changes the texts without touching a station.
    return !filledWith_ || !(*filledWith_ == CurrentOptions()) || logs_.ChangedSinceStamp(GetLastUpdateStamp());
}

void TQualityControlGridPresenter::UpdateGrid()
{
    TDataGrid* grid = Grid();
    if (!grid) return;
    RowMap.clear();
    const TTextOptions options = CurrentOptions();
    // Recorded ahead of the return for an empty log, so that an empty log also counts as filled
    // and does not by itself ask for another update.
    filledWith_ = options;
    KeepDepthsWhole(ColDepth, options.precision, options.metric);
    // Counted from the copy, so a station added meanwhile waits for the next refresh.
    if (logs_.GetActiveStationCount() == 0 || !logs_.CopyActiveSurveyLog(shown_) || shown_.GetStationCount() == 0) {
        // Drops the stations of the previous fill; with none left, WriteRow writes nothing.
        shown_ = TSurveyLogCopy();
        ClearRows();
        return;
    }
    const TDataGrid::TBulkChange bulk(*grid);
    const int count = shown_.GetStationCount();
    // Row 0 is the header, row 1 the tie-in, and the stations start at row 2. Three stations make
    // five rows, of which rows 1 to 4 are left to WriteRow.
    grid->SetRowCount(count + 2);
    // Each row is written once it is read (WriteRow).
    grid->LeaveRowsUnwritten(TieInRow, count + 1);
    // The tie-in has the key 0; each station row carries the station's own key from the copy.
    RowMap.emplace(TieInRow, 0);
    for (int n = 0; n < count; ++n)
        RowMap.emplace_hint(RowMap.end(), TieInRow + 1 + n, shown_.Key(static_cast<std::size_t>(n)));
    grid->SetFixedCols(0);
    // Sized at the first fill and then only after UpdateHeaders clears the flag, so later fills
    // leave the widths alone. It comes last because any row read for its width is written by
    // WriteRow, which needs shown_ and filledWith_ in place.
    if (!fitted_) {
        grid->AutoSizeColumns(ColumnMargin);
        fitted_ = true;
    }
}

void TQualityControlGridPresenter::WriteRow(int row)
{
    // An empty log shows no tie-in either.
    if (!filledWith_ || shown_.GetStationCount() == 0) return;
    if (row == TieInRow) {
        FillRow(shown_.TieIn(), *filledWith_, row);
        return;
    }
    // The inverse of the mapping in UpdateGrid: row 2 gives station 0 and row 5 station 3. The
    // header row gives -2 and is turned away by the check, as is a row past the copy's end.
    const int n = row - TieInRow - 1;
    if (n >= 0 && n < shown_.GetStationCount())
        FillRow(shown_.Station(static_cast<std::size_t>(n)), *filledWith_, row);
}

void TQualityControlGridPresenter::FillRow(const TSurveyLogStation& station, const TTextOptions& options, int row)
{
    FillRowFrom(QualityControlColumns, station, options, row);
}

void TQualityControlGridPresenter::UpdateHeaders()
{
    const TDisplaySettings& display = settings_.GetDisplaySettings();
    // The last argument is the temperature unit, left empty because no column of this table has
    // one.
    bool changed = SetUnitHeaders(QualityControlColumns, display.LengthUnitText(), std::string());
    const std::string sign = display.DipSignText();
    // The call stands left of the || so that it runs even when something has already changed; the
    // other way round, short-circuiting would skip it and leave the old title.
    changed = SetAngleHeader(ColInclination, QualityControlColumns[ColInclination].Title, "Dip", sign) || changed;
    changed =
        SetAngleHeader(ColOffsetInclination, QualityControlColumns[ColOffsetInclination].Title, "Offset Dip", sign) ||
        changed;
    if (!changed) return;
    Grid()->AutoSizeColumns(ColumnMargin);
    // The widths now suit the new titles, but the cells may still hold texts in the old unit, so
    // the next fill sizes the columns once more.
    fitted_ = false;
}

void TQualityControlGridPresenter::UpdateMenuItems() { EnableMenuItems(logs_.GetActiveStationCount() > 0); }

void TQualityControlGridPresenter::ValidateCell(TDataGrid*, int, int, std::string&, bool&) {}

// The grid asks by the column's place on screen, which is turned into the data column before
// comparing. For other columns the result is false and the alignment passed in stays as it was.
bool TQualityControlGridPresenter::GetAlignment(int displayColumn, int, Qt::Alignment& horizontal)
{
    TDataGrid* grid = Grid();
    if (!grid || grid->DataColumnAt(displayColumn) != ColDepth) return false;
    horizontal = Qt::AlignLeft;
    return true;
}

void TQualityControlGridPresenter::GetCellColor(TDataGrid*, int, int, TDataGrid::TDrawState, QBrush&, QFont&) {}
