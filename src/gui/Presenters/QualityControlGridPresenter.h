#pragma once
// The quality-control values of the active survey log in a data grid: the
// tie-in row, then the stations shallowest first, with the raw sensor
// vectors, their lengths and how far those are from the expected gravity
// and earth rate, and the angles with and without the offsets. Read only;
// refilled at every refresh. User-interface thread only.
#include "gui/ViewFramework/GridPresenter.h"

class TSettingsManager;
class TSurveyLogStation;
class TSurveyLogs;

class TQualityControlGridPresenter : public TGridPresenter {
public:
    // The columns in the order of the column table (QualityControlGridPresenter.cpp).
    enum EColumn : int {
        ColDepth,
        ColAccelGx,
        ColAccelGy,
        ColAccelGz,
        ColGyroWx,
        ColGyroWy,
        ColGyroWz,
        ColCalculatedGt,
        ColCalculatedHer,
        ColDeltaGt,
        ColDeltaHer,
        ColInclination,
        ColOffsetInclination,
        ColAzimuth,
        ColOffsetAzimuth,
        ColumnCount,
    };
    static constexpr int TieInRow = 1;

    // What a row's texts depend on besides its station.
    struct TTextOptions {
        int precision;
        bool metric, dip, positiveDown;
        double expectedGt, earthRate;
    };

    TQualityControlGridPresenter(TDataGrid* grid, TSurveyLogs& logs, TSettingsManager& settings);
    // The copy shows the same logs on the same grid and takes the grid's
    // notifications over.
    TQualityControlGridPresenter(const TQualityControlGridPresenter& copy);
    TQualityControlGridPresenter& operator=(const TQualityControlGridPresenter&) = delete;

protected:
    bool CanEditColumn(int column, bool& editable) override;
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
    TSettingsManager& settings_;
    bool fitted_ = false;
};
