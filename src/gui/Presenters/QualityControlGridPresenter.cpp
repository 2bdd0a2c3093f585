#include "Presenters/QualityControlGridPresenter.h"

#include <string>
#include <vector>

#include "Settings/DisplaySettingsEx.h"
#include "Settings/SettingsManager.h"
#include "Settings/SurveySettings.h"
#include "Settings/TestingSettings.h"
#include "SurveyLogs/SurveyLogs.h"

namespace {

constexpr int Decimals = 4;

const std::vector<std::string>& QualityControlTitles()
{
    static const std::vector<std::string> titles = {
        "Measured Depth", "Accel Gx",      "Accel Gy",    "Accel Gz",           "Gyro Wx",
        "Gyro Wy",        "Gyro Wz",       "Calculated Gt", "Calculated HER",   "Delta Gt",
        "Delta HER",      "Inclination",   "Offset Inclination", "Azimuth",      "Offset Azimuth"};
    return titles;
}

}  // namespace

TQualityControlGridPresenter::TQualityControlGridPresenter(TDataGrid* grid, TSurveyLogs& logs,
                                                           TSettingsManager& settings)
    : TGridPresenter(grid), logs_(logs), settings_(settings)
{
    Headers = QualityControlTitles();
    SetupGrid();
}

TQualityControlGridPresenter::TQualityControlGridPresenter(const TQualityControlGridPresenter& copy)
    : TGridPresenter(copy), logs_(copy.logs_), settings_(copy.settings_), fitted_(copy.fitted_),
      filledWith_(copy.filledWith_)
{
    Headers = copy.Headers;
    RowMap = copy.RowMap;
}

bool TQualityControlGridPresenter::CanEditColumn(int, bool&) { return false; }

void TQualityControlGridPresenter::GetEditorType(TDataGrid*, int, int, TDataGrid::EEditorType&) {}

void TQualityControlGridPresenter::GetEditText(TDataGrid*, int, int, std::string&) {}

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
    return !filledWith_ || !(*filledWith_ == CurrentOptions()) || logs_.ChangedSinceStamp(GetLastUpdateStamp());
}

void TQualityControlGridPresenter::UpdateGrid()
{
    TDataGrid* grid = Grid();
    if (!grid) return;
    RowMap.clear();
    const TTextOptions options = CurrentOptions();
    filledWith_ = options;
    // Sized from the copy, so a station added meanwhile waits for the next refresh.
    TSurveyLog copy(0xFFFFFF, std::string());
    if (logs_.GetActiveStationCount() == 0 || !logs_.CopyActiveSurveyLog(copy) || copy.GetStationCount() == 0) {
        ClearRows();
        return;
    }
    const TDataGrid::TBulkChange bulk(*grid);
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
}

void TQualityControlGridPresenter::FillRow(const TSurveyLogStation& s, const TTextOptions& o, int row)
{
    TDataGrid* grid = Grid();
    const int p = o.precision;
    const auto set = [&](int column, const std::string& text) { grid->SetCell(column, row, text); };
    set(ColDepth, s.GetDepthText(p, o.metric, false));
    for (int axis = 0; axis < 3; ++axis) {
        set(1 + axis, s.GetAccelText(axis, Decimals));
        set(4 + axis, s.GetGyroText(axis, Decimals));
    }
    set(7, s.GetTotalGravityText(Decimals));
    set(8, s.GetTotalRateText(Decimals));
    set(ColDeltaGt, s.GetGravityErrorText(o.expectedGt, Decimals));
    set(ColDeltaHer, s.GetRateErrorText(o.earthRate, Decimals));
    set(11, s.GetInclinationText(p, o.dip, o.positiveDown, false));
    set(12, s.GetCorrectedInclinationText(p, o.dip, o.positiveDown, false));
    set(13, s.GetAzimuthText(p, false));
    set(14, s.GetCorrectedAzimuthText(p, false));
}

void TQualityControlGridPresenter::UpdateHeaders()
{
    if (!SetHeaderWithUnit(ColDepth, "Depth", settings_.GetDisplaySettings().LengthUnitText())) return;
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
