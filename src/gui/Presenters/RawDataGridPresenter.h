#pragma once
// Every raw station of the open survey in a data grid, newest first: angles
// with and without the offsets, status, temperature, measuring time, how
// well the solve fitted, how far the measurement got and the earth-rate
// check. A station without a result shows "N/A" for the angles that need
// one and its whole row is greyed. The operator corrects depths in place,
// deletes one or all stations and exports the quality-control table and
// the raw packets. User-interface thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <QAction>
#include <QObject>
#include <QPointer>

#include "core/DataModels/RawStation.h"
#include "gui/ViewFramework/GridPresenter.h"

class TDisplaySettingsEx;
class TRawStations;
class TSurveySettings;

class TProgressView;

class TRawDataGridPresenter : public TGridPresenter {
public:
    // The columns in the order of the column table (RawDataGridPresenter.cpp).
    enum EColumn : int {
        ColStation,
        ColTimestamp,
        ColDepth,
        ColCourseLength,
        ColTrueAzimuth,
        ColGridAzimuth,
        ColInclination,
        ColOffsetInclination,
        ColGravityToolFace,
        ColOffsetGravityToolFace,
        ColGyroToolFace,
        ColOffsetGyroToolFace,
        ColStationType,
        ColTemperature,
        ColDuration,
        ColResultFit,
        ColCompleted,
        ColCalculatedHer,
        ColDeltaHer,
        ColumnCount,
    };
    static constexpr std::uint32_t NoResultColour = 0xD0D0D0;
    static constexpr const char* NotApplicable = "N/A";

    // What a row's texts depend on besides its station.
    struct TTextOptions {
        int precision;
        bool metric, dip, positiveDown;
        double earthRate;
        std::string dateFormat;
        bool operator==(const TTextOptions&) const = default;
    };

    TRawDataGridPresenter(TDataGrid* grid, TRawStations& stations, TSurveySettings& survey,
                          TDisplaySettingsEx& display);
    TRawDataGridPresenter(const TRawDataGridPresenter&) = delete;
    TRawDataGridPresenter& operator=(const TRawDataGridPresenter&) = delete;

    // Either may be null.
    void BindExportFileActions(QAction* exportQualityControl, QAction* exportPackets);
    void BindDeleteActions(QAction* deleteStation, QAction* deleteAllStations);
    // Where a deletion says what it did (the main window's status line); null: nowhere.
    void SetStatusLine(TProgressView* statusLine) { statusLine_ = statusLine; }

    void ExportQualityControlData();
    void ExportPacketsData();
    // The station of the selected row; a row without one removes nothing.
    void DeleteStation();
    // Asks first; anything but Yes keeps every station.
    void DeleteAllStations();

protected:
    bool CanEditColumn(int column, bool& editable) override;
    void GetEditorType(TDataGrid* sender, int column, int row, TDataGrid::EEditorType& editor) override;
    void GetEditText(TDataGrid* sender, int column, int row, std::string& text) override;
    bool IsUpdateNeeded() override;
    void UpdateGrid() override;
    void WriteRow(int row) override;
    void UpdateHeaders() override;
    void UpdateMenuItems() override;
    void ValidateCell(TDataGrid* sender, int column, int row, std::string& text, bool& valid) override;
    bool GetAlignment(int displayColumn, int row, Qt::Alignment& horizontal) override;
    void GetCellColor(TDataGrid* sender, int row, int column, TDataGrid::TDrawState state, QBrush& brush,
                      QFont& font) override;

private:
    TTextOptions CurrentTextOptions() const;
    void FillRow(const TRawStation& station, const TTextOptions& options, int row);
    // When the set only gained stations since the rows were written, with
    // the texts written as they would be now: rows for the new stations
    // alone, on top. False, changing nothing, otherwise.
    bool ShowAddedStations(const TTextOptions& options);
    // The fit of the columns to their texts, once there are rows.
    void FitColumns();
    // Asks for a file and writes it with `write`; a failure is told to the operator.
    template <class F>
    void ExportFile(const char* title, const char* filter, const char* extension, F write);

    TRawStations& stations_;
    TSurveySettings& survey_;
    TDisplaySettingsEx& display_;
    QPointer<QAction> exportQualityAction_, exportPacketsAction_;
    QPointer<QAction> deleteAction_, deleteAllAction_;
    TProgressView* statusLine_ = nullptr;
    // Columns are fitted to the texts once rows are shown, and again when the units change.
    bool fitted_ = false;
    // What the rows shown were written from: the set's edit count and the text options.
    std::uint64_t shownEdits_ = 0;
    std::optional<TTextOptions> shownOptions_;
    QObject context_;
};
