#pragma once
// The legend of the planning view: one entry per survey log, its marker in
// the log's colour and its name, filled into rows narrowest name first.
// Everything below the legend's box is painted in the key colour, so the
// picture carrying it leaves the graph visible there.
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>

class QPainter;
class TDisplaySettings;
class TSurveyLogs;

// One legend entry.
struct TSurveyDisplay {
    std::string name;
    std::uint32_t colour = 0;
    std::uint16_t type = 0;
};

class TSurveyLegendPainter {
public:
    static constexpr std::uint32_t KeyColour = 0x000038;
    static constexpr double Border = 5.0;
    static constexpr int FontSize = 10;

    // Cells of the entries that are shown, in drawing order, and the height
    // of the legend's box.
    struct TLayout {
        std::vector<std::pair<std::size_t, QRect>> cells;
        int contentHeight = 0;
    };

    TSurveyLegendPainter(TSurveyLogs& logs, TDisplaySettings& display);
    TSurveyLegendPainter(const TSurveyLegendPainter&) = delete;
    TSurveyLegendPainter& operator=(const TSurveyLegendPainter&) = delete;

    void Paint(int width, int height, QPainter& target);
    int ReportedWidth() const { return reportedWidth_; }
    int ReportedHeight() const { return reportedHeight_; }
    // How wide the legend must be for its widest entry to have a row.
    int WidthForWidestEntry() const;

    // Rows of entries whose name widths are given narrowest first, in a
    // square of width x height, with row height `rowHeight` and marker column
    // `markerColumn`. A row is started only when the frame, the white strip
    // and a row of key colour still fit below it.
    static TLayout LayoutRows(const std::vector<int>& nameWidths, int width, int height, int rowHeight,
                              int markerColumn);

private:
    void PaintEntry(QPainter& canvas, const TSurveyDisplay& entry, const QRect& cell, int markerColumn) const;

    QImage bitmap_;
    TSurveyLogs& logs_;
    int reportedWidth_ = 0;
    int reportedHeight_ = 0;
};
