#pragma once
// One two-axis plot of every survey log: grid and zero axes, each log's well
// path as a smooth curve, the station markers, the links to the nearest
// stations of collision-detect and plan logs with their distances, axis
// titles, tick labels and a frame.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QLine>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include "gui/Painters/SurveyLogPainter.h"

struct TStationDistance;

class TSurveyGraphPainter : public TSurveyLogPainter {
public:
    // A tick label of the last paint: its pixel along the axis, the axis
    // value there and the text written.
    struct TTickLabel {
        double pixel;
        double value;
        QString text;
    };

    // Vertical section across, true vertical depth down, on an opaque bitmap.
    TSurveyGraphPainter(TSurveyLogs& logs, TDisplaySettings& display);

    void Paint(int width, int height, QPainter& target, std::uint16_t horizontalAxis, std::uint16_t verticalAxis,
               int majorDivisions, int minorLines, const std::optional<TStationIdentity>& selected);
    // The station or tie-in drawn at a pixel of the last paint.
    std::optional<TStationIdentity> StationAt(int x, int y) const;
    // The other graph's zoom, and its pan scaled by the two ratios (a view
    // drawn again at another size).
    void CopyViewFrom(const TSurveyGraphPainter& other, double widthRatio, double heightRatio);

    // Minor grid step of a direction as the last paint used it.
    double TickStep(int direction) const;
    // Labels of a direction that the last paint wrote (0 horizontal, 1 vertical).
    const std::vector<TTickLabel>& TickLabels(int direction) const { return tickLabels_[direction == 0 ? 0 : 1]; }

    static constexpr double CurveFactor = 0.2;
    static constexpr double MarkerSize = 3.0;
    static constexpr int LabelFontHeight = 14;
    static constexpr int TitleFontHeight = 16;

private:
    void Layout();
    void DrawGrid(QPainter& canvas);
    void GridStep(QPainter& canvas, int direction, double& v, double tick);
    void GridLine(QPainter& canvas, int direction, double v);
    void DrawPaths(QPainter& canvas);
    // The well path between the log's n-th and next station, at pixels a and b.
    void DrawSegment(QPainter& canvas, QPoint a, QPoint b, const TPlottedLog& log, std::size_t n);
    void Bezier(QPainter& canvas, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4, int depth);
    void DrawMarkers(QPainter& canvas, const std::optional<TStationIdentity>& selected);
    void DrawAllLinks(QPainter& canvas);
    void DrawSelectedLinks(QPainter& canvas, const TStationIdentity& selected);
    // A link between two stations (the line's ends) or the label of its
    // distance (its box; the text's corner), worked out before it is drawn.
    struct TLinkMark {
        bool label = false;
        std::array<int, 4> place{};
        QPoint textAt;
        std::string text;
        std::uint32_t colour = 0;
    };
    TLinkMark LinkMark(QPointF a, QPointF b) const;
    // In the canvas's font (the labels' own); `extents` keeps the size of
    // each text met.
    TLinkMark LabelMark(const QPainter& canvas, QPointF a, QPointF b, const TStationDistance& entry,
                        std::uint32_t colour, std::unordered_map<std::string, QSize>& extents) const;
    void DrawMark(QPainter& canvas, const TLinkMark& mark);
    void DrawLink(QPainter& canvas, const TSurveyLogStation& station, const TStationDistance& entry);
    void DrawLabel(QPainter& canvas, const TSurveyLogStation& station, const TStationDistance& entry,
                   std::uint32_t colour);
    const TSurveyLogStation* LinkedStation(const TStationDistance& entry) const;
    void DrawMargins(QPainter& canvas);
    void DrawTickLabels(QPainter& canvas, int direction);
    double LabelStep(const QPainter& canvas, int direction) const;
    QString TickLabelText(double value) const;
    void DrawFrame(QPainter& canvas);
    void MoveTo(QPoint point) { penPosition_ = point; }
    // A line of the well path in the path's pen; FlushLines draws the ones
    // LineTo kept back.
    void LineTo(QPainter& canvas, QPoint point);
    void FlushLines(QPainter& canvas);

    double tickX_ = 100;
    double tickY_ = 100;
    int majorDivisions_ = 10;
    int minorLines_ = 9;
    QPoint penPosition_;
    // Pixels around the bitmap within which path lines are drawn together.
    static constexpr int NearMargin = 4096;
    std::vector<QLine> pathLines_;
    std::vector<TTickLabel> tickLabels_[2];
};
