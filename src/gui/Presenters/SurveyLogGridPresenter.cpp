#include "Presenters/SurveyLogGridPresenter.h"

#include <numbers>
#include <string>
#include <vector>

#include <QBrush>

#include "QtPlatform/Colours.h"
#include "Settings/DisplaySettingsEx.h"
#include "SurveyLogs/SurveyLogs.h"
#include "platform/Regional.h"

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180.0;

const std::vector<std::string>& SurveyLogTitles()
{
    static const std::vector<std::string> titles = {
        "Station",          "Depth",          "Course Length",    "True Azimuth",      "Grid Azimuth",
        "Inclination",      "Offset Inclin",  "Grav TF",          "Offset Grav TF",    "Gyro TF",
        "Offset Gyro TF",   "N[+]/S[-]",      "E[+]/W[-]",        "Vertical Section",   "R[+]/L[-]",
        "True Vert Depth",  "Dog Leg",        "Closure Distance", "Closure Direction", "Distance",
        "Comment"};
    return titles;
}

// Columns whose header carries the length unit.
constexpr int LengthColumns[] = {1, 2, 11, 12, 13, 14, 15, 17, 19};

bool IsNumberColumn(int column)
{
    using C = TSurveyLogGridPresenter;
    return column == C::ColDepth || column == C::ColAzimuth || column == C::ColInclination;
}

}  // namespace

TSurveyLogGridPresenter::TSurveyLogGridPresenter(TDataGrid* grid, TSurveyLogs& logs, TDisplaySettingsEx& display)
    : TGridPresenter(grid), logs_(logs), display_(display)
{
    Headers = SurveyLogTitles();
    SetupGrid();
}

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
    logs_.RemoveStationFromActiveLog(key);
    Refresh(false);
}

void TSurveyLogGridPresenter::DeleteAllStations()
{
    const std::map<int, int> shown = RowMap;
    for (const auto& [row, key] : shown) logs_.RemoveStationFromActiveLog(key);
    Refresh(false);
}

bool TSurveyLogGridPresenter::CanEditColumn(int column, bool& editable)
{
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
    if (IsNumberColumn(column)) text = StripUnit(text);
}

bool TSurveyLogGridPresenter::IsUpdateNeeded() { return logs_.ChangedSinceStamp(GetLastUpdateStamp()); }

void TSurveyLogGridPresenter::UpdateGrid()
{
    TDataGrid* grid = Grid();
    if (!grid) return;
    RowMap.clear();
    // The rows are sized from the copy itself: a station the tool thread adds
    // meanwhile shows at the next refresh instead of overrunning the rows.
    TSurveyLog copy(0, std::string());
    if (!logs_.CopyActiveSurveyLog(copy) || copy.GetStationCount() == 0) {
        ClearRows();
        for (int column = 0; column < grid->ColumnCount(); ++column) grid->SetCellFontStyle(column, TieInRow, false, false);
        return;
    }
    const TTextOptions options{display_.GetPrecision(), display_.IsMetric(), display_.IsDipConvention(),
                               display_.IsPositiveDown(), copy.GetLogType()};
    const TDataGrid::TBulkChange bulk(*grid);
    grid->SetRowCount(copy.GetStationCount() + 2);
    int row = TieInRow + 1;
    // The copy is this presenter's own: its lock guards no other thread.
    copy.VisitStations([&](const TSurveyLogStation& station, int key, bool isTieIn) {
        if (isTieIn) {
            FillRow(station, options, TieInRow);
            return;
        }
        RowMap[row] = key;
        FillRow(station, options, row++);
    });
    grid->SetFixedCols(1);
    if (!fitted_) {
        grid->AutoSizeColumns(ColumnMargin);
        fitted_ = true;
    }
}

void TSurveyLogGridPresenter::FillRow(const TSurveyLogStation& s, const TTextOptions& o, int row)
{
    TDataGrid* grid = Grid();
    const int p = o.precision;
    const auto set = [&](int column, const std::string& text) { grid->SetCell(column, row, text); };
    set(0, std::to_string(s.GetStationNumber()));
    set(1, s.GetDepthText(p, o.metric, false));
    set(2, s.GetCourseLengthText(p, o.metric, false));
    const bool manualAzimuth = s.IsManualAzimuthSet();
    grid->SetCellFontStyle(ColAzimuth, row, manualAzimuth, false);
    grid->SetCellFontStyle(ColGridAzimuth, row, manualAzimuth, manualAzimuth);
    set(3, s.GetAzimuthText(p, false));
    set(4, s.GetCorrectedAzimuthText(p, false));
    const bool manualInclination = s.IsManualInclinationSet();
    grid->SetCellFontStyle(ColInclination, row, manualInclination, false);
    grid->SetCellFontStyle(ColOffsetInclination, row, manualInclination, manualInclination);
    set(5, s.GetInclinationText(p, o.dip, o.positiveDown, false));
    set(6, s.GetCorrectedInclinationText(p, o.dip, o.positiveDown, false));
    set(7, s.GetGravityToolFaceText(p, false));
    set(8, s.GetCorrectedGravityToolFaceText(p, false));
    set(9, s.GetGyroToolFaceText(p, false));
    set(10, s.GetCorrectedGyroToolFaceText(p, false));
    set(11, s.GetNorthSouthText(p, o.metric, false));
    set(12, s.GetEastWestText(p, o.metric, false));
    set(13, s.GetVerticalSectionText(p, o.metric, false));
    set(14, s.GetLeftRightText(p, o.metric, false));
    set(15, s.GetTrueVerticalDepthText(p, o.metric, false));
    set(16, s.GetDogLegText(p, o.metric, true));
    set(17, s.GetClosureDistanceText(p, o.metric, false));
    set(18, s.GetClosureDirectionText(p));
    std::string distance;
    QColor colour;
    if (o.logType == TSurveyLogSettings::CollisionDetectSurvey) {
        distance = "N/A";
    } else if (o.logType == TSurveyLogSettings::ProposedPlan) {
        distance = s.GetPlanDistanceText(p, o.metric);
        // A station with no distance entry has no colour either.
        if (!distance.empty()) colour = ToQColor(s.GetPlanDistanceColour());
    } else {
        distance = s.GetCollisionDistanceText(p, o.metric);
        if (!distance.empty()) colour = ToQColor(s.GetCollisionDistanceColour());
    }
    set(ColDistance, distance);
    grid->SetCellColour(ColDistance, row, colour);
    set(ColComment, s.GetComment());
}

void TSurveyLogGridPresenter::UpdateHeaders()
{
    TDataGrid* grid = Grid();
    if (!grid) return;
    const std::string unit = display_.LengthUnitText();
    bool changed = false;
    for (int column : LengthColumns) {
        const std::string header = HeaderWithUnit(SurveyLogTitles()[static_cast<std::size_t>(column)], unit);
        if (grid->Cell(column, 0) == header) continue;
        grid->SetCell(column, 0, header);
        changed = true;
    }
    if (changed) {
        grid->AutoSizeColumns(ColumnMargin);
        fitted_ = false;
    }
}

void TSurveyLogGridPresenter::UpdateMenuItems()
{
    const bool enabled = logs_.GetActiveStationCount() > 0;
    EnableMenuItems(enabled);
    if (deleteAction_) deleteAction_->setEnabled(enabled);
    if (deleteAllAction_) deleteAllAction_->setEnabled(enabled);
}

void TSurveyLogGridPresenter::ValidateCell(TDataGrid*, int column, int row, std::string& text, bool& valid)
{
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
    if (!qvp::TryParseDouble(text, value)) {
        valid = false;
        return;
    }
    if (column == ColDepth)
        logs_.SetStationDepth(key, display_.ToMetres(value));
    else if (column == ColAzimuth)
        logs_.SetManualAzimuth(key, value * DegreesToRadians);
    else
        // Typed as the cell shows it, under the display's zero convention.
        logs_.SetManualInclination(key, display_.InclinationToRadians(value));
}

bool TSurveyLogGridPresenter::GetAlignment(int, int, Qt::Alignment&) { return false; }

void TSurveyLogGridPresenter::GetCellColor(TDataGrid*, int row, int column, TDataGrid::TDrawState, QBrush& brush,
                                           QFont&)
{
    if (row == TieInRow && column != ColStation) brush = QBrush(ToQColor(TieInColour));
}
