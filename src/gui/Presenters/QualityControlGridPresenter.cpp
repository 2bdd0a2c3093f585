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

TQualityControlGridPresenter::TQualityControlGridPresenter(const TQualityControlGridPresenter& copy)
    : TGridPresenter(copy), logs_(copy.logs_), settings_(copy.settings_), fitted_(copy.fitted_)
{
    Headers = copy.Headers;
    RowMap = copy.RowMap;
}

bool TQualityControlGridPresenter::CanEditColumn(int, bool&) { return false; }

void TQualityControlGridPresenter::GetEditorType(TDataGrid*, int, int, TDataGrid::EEditorType&) {}

void TQualityControlGridPresenter::GetEditText(TDataGrid*, int, int, std::string&) {}

bool TQualityControlGridPresenter::IsUpdateNeeded() { return true; }

void TQualityControlGridPresenter::UpdateGrid()
{
    TDataGrid* grid = Grid();
    if (!grid) return;
    RowMap.clear();
    // Sized from the copy, so a station added meanwhile waits for the next refresh.
    TSurveyLog copy(0xFFFFFF, std::string());
    if (logs_.GetActiveStationCount() == 0 || !logs_.CopyActiveSurveyLog(copy) || copy.GetStationCount() == 0) {
        ClearRows();
        return;
    }
    const TDisplaySettingsEx& display = settings_.GetDisplaySettings();
    const TTextOptions options{display.GetPrecision(),
                               display.IsMetric(),
                               display.IsDipConvention(),
                               display.IsPositiveDown(),
                               settings_.GetTestingSettings().GetExpectedGt(),
                               settings_.GetSurveySettings().HorizontalEarthRate()};
    grid->setUpdatesEnabled(false);
    grid->SetRowCount(copy.GetStationCount() + 2);
    int row = TieInRow + 1;
    copy.VisitStations([&](const TSurveyLogStation& station, int key, bool isTieIn) {
        if (isTieIn) {
            RowMap[TieInRow] = 0;
            FillRow(station, options, TieInRow);
            return;
        }
        RowMap[row] = key;
        FillRow(station, options, row++);
    });
    grid->SetFixedCols(0);
    if (!fitted_) {
        grid->AutoSizeColumns(ColumnMargin);
        fitted_ = true;
    }
    grid->setUpdatesEnabled(true);
}

void TQualityControlGridPresenter::FillRow(const TSurveyLogStation& station, const TTextOptions& options, int row)
{
    FillRowFrom(QualityControlColumns, station, options, row);
}

void TQualityControlGridPresenter::UpdateHeaders()
{
    if (!SetUnitHeaders(QualityControlColumns, settings_.GetDisplaySettings().LengthUnitText(), std::string())) return;
    Grid()->AutoSizeColumns(ColumnMargin);
    fitted_ = false;
}

void TQualityControlGridPresenter::UpdateMenuItems() { EnableMenuItems(logs_.GetActiveStationCount() > 0); }

void TQualityControlGridPresenter::ValidateCell(TDataGrid*, int, int, std::string&, bool&) {}

bool TQualityControlGridPresenter::GetAlignment(int displayColumn, int, Qt::Alignment& horizontal)
{
    TDataGrid* grid = Grid();
    if (!grid || grid->DataColumnAt(displayColumn) != ColDepth) return false;
    horizontal = Qt::AlignLeft;
    return true;
}

void TQualityControlGridPresenter::GetCellColor(TDataGrid*, int, int, TDataGrid::TDrawState, QBrush&, QFont&) {}
