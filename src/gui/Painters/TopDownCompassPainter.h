#pragma once
// The rose of the top-down view: north/south against east/west at one scale,
// seven rings, sixteen spokes, the direction and distance labels, a marker
// for each listed station, the origin and the axis values under the pointer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QPoint>

#include "core/Stations/SurveyLogStation.h"
#include "core/SurveyLogs/SurveyLogSettings.h"
#include "gui/Painters/SurveyLogPainter.h"

class TTopDownCompassPainter : public TSurveyLogPainter {
public:
    static constexpr double RingCount = 7.0;
    static constexpr double SpokeStep = 22.5;
    static constexpr int CursorFontHeight = 12;
    static constexpr int CursorFontWeight = 300;
    static constexpr std::uint32_t OuterRing = 0x000000;
    static constexpr std::uint32_t InnerRing = 0x737373;
    static constexpr std::uint32_t MinorSpoke = 0xBDBDBD;

    TTopDownCompassPainter(TSurveyLogs& logs, TDisplaySettings& display);

    // The picture is opaque: the button face around the rose covers its area.
    void Paint(QPainter& target, int width, int height, const std::vector<TSurveyLogStation>& stations);
    // A copy of the first listed station whose marker holds the point, at the
    // scale of the last paint.
    std::optional<TSurveyLogStation> StationAtPoint(const std::vector<TSurveyLogStation>& stations,
                                                    QPoint point) const;
    // The active log's listed station, else the first listed, else an empty station.
    TSurveyLogStation FindActiveStation(const std::vector<TSurveyLogStation>& stations) const;
    void SetPointer(int x, int y) { pointer_ = QPoint(x, y); }
    // Settings of a log as the last paint saw it; none for a name no log bears.
    std::optional<TSurveyLogSettings> LogSettings(const std::string& name) const;

    double Radius() const { return radius_; }
    // The rose's radius in a picture of this size.
    static double RadiusFor(int width, int height, double margin);
    // Marker half side for a radius.
    static double MarkerSizeFor(double radius) { return RingCount < 1 ? 8 : radius / RingCount / 4; }
    // One scale for a box of axis values to span `diameter` pixels with its
    // diagonal; a box of one point is widened by 10 units each way.
    static double UnitsPerPixelFor(double maxX, double minX, double maxY, double minY, double diameter,
                                   double markerSize);

private:
    void FitAllLogs(int width, int height, double markerSize);
    void FitStations(int width, int height, double markerSize, const std::vector<TSurveyLogStation>& stations);
    void FitNothing();
    double AxisOf(const TSurveyLogStation& station, std::uint16_t axis) const;
    void DrawRings(QPainter& canvas, double cx, double cy);
    void DrawSpokes(QPainter& canvas, double cx, double cy);
    void DrawDirectionLabels(QPainter& canvas, double cx, double cy);
    void DrawRingLabels(QPainter& canvas, double cx, double cy);
    void DrawMarkers(QPainter& canvas, const std::vector<TSurveyLogStation>& stations, double markerSize);
    void DrawCursorText(QPainter& canvas);
    // Text on a white box the size of its extent.
    void BoxedText(QPainter& canvas, int x, int y, const QString& text);

    double radius_ = 0;
    QPoint pointer_;
};
