#pragma once
// The active survey log in a data grid: row 1 the tie-in, then one row per
// station in depth order, 21 columns of depths, angles, positions and the
// distance to the neighbouring logs, in the display's units. The operator
// corrects a station's depth, azimuth and inclination and writes comments
// in place, and deletes stations. The tie-in is shown but changed only in
// the log's options, so its row takes no edit and no deletion.
// User-interface thread only.
#include <cstdint>

#include <QAction>
#include <QObject>
#include <QPointer>

#include "gui/ViewFramework/GridPresenter.h"

class TDisplaySettingsEx;
class TSurveyLogStation;
class TSurveyLogs;

class TSurveyLogGridPresenter : public TGridPresenter {
public:
    // The columns in the order of the column table (SurveyLogGridPresenter.cpp).
    enum EColumn : int {
        ColStation,
        ColDepth,
        ColCourseLength,
        ColAzimuth,
        ColGridAzimuth,
        ColInclination,
        ColOffsetInclination,
        ColGravityToolFace,
        ColOffsetGravityToolFace,
        ColGyroToolFace,
        ColOffsetGyroToolFace,
        ColNorthSouth,
        ColEastWest,
        ColVerticalSection,
        ColLeftRight,
        ColTrueVerticalDepth,
        ColDogLeg,
        ColClosureDistance,
        ColClosureDirection,
        ColDistance,
        ColComment,
        ColumnCount,
    };
    static constexpr int TieInRow = 1;
    static constexpr std::uint32_t TieInColour = 0xEBEBEB;

    // What a row's texts depend on besides its station.
    struct TTextOptions {
        int precision;
        bool metric, dip, positiveDown;
        std::uint16_t logType;
    };

    TSurveyLogGridPresenter(TDataGrid* grid, TSurveyLogs& logs, TDisplaySettingsEx& display);
    TSurveyLogGridPresenter(const TSurveyLogGridPresenter&) = delete;
    TSurveyLogGridPresenter& operator=(const TSurveyLogGridPresenter&) = delete;

    // Either may be null.
    void BindDeleteActions(QAction* deleteStation, QAction* deleteAllStations);
    // The station of the selected row; the tie-in row deletes nothing.
    void DeleteStation();
    // Every station shown; the tie-in stays.
    void DeleteAllStations();

protected:
    bool CanEditColumn(int column, bool& editable) override;
    bool CanEditRow(int row) const override;
    void GetEditorType(TDataGrid* sender, int column, int row, TDataGrid::EEditorType& editor) override;
    void GetEditText(TDataGrid* sender, int column, int row, std::string& text) override;
    bool IsUpdateNeeded() override;
    void UpdateGrid() override;
    void UpdateHeaders() override;
    void UpdateMenuItems() override;
    void ValidateCell(TDataGrid* sender, int column, int row, std::string& text, bool& valid) override;
    bool GetAlignment(int displayColumn, int row, Qt::Alignment& horizontal) override;
    void GetCellColor(TDataGrid* sender, int row, int column, TDataGrid::TDrawState state, QBrush& brush,
                      QFont& font) override;

private:
    void FillRow(const TSurveyLogStation& station, const TTextOptions& options, int row);

    TSurveyLogs& logs_;
    TDisplaySettingsEx& display_;
    QPointer<QAction> deleteAction_;
    QPointer<QAction> deleteAllAction_;
    // Columns are fitted to the texts once rows are shown, and again when the units change.
    bool fitted_ = false;
    QObject context_;
};
