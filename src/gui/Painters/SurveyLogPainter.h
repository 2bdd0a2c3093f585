#pragma once
// Base of the plots of survey-log stations on two axes: an off-screen
// bitmap, the plotted axes, the scale of each direction, the origin, zoom and
// pan, the extents of all logs, hit testing and rotated text. It draws
// nothing itself; derived painters draw into the bitmap and hand it to the
// target in one drawImage.
//
// The logs are read from a snapshot taken under the survey logs' lock and
// taken again only once they changed, so the tool thread may add stations
// while a paint runs. Extents, drawing and hit tests of one paint read the
// same snapshot; no station of it is referred to after the paint: callers
// get and give stations as identities.
//
// Each log's values on the view's axes are kept from paint to paint and
// worked out again only for a log that changed, or for all of them when
// the view or the units change; zoom and pan only move them to pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include "core/SurveyLogs/StationIdentity.h"
#include "core/SurveyLogs/SurveyLogsSnapshot.h"

class QPainter;
class TDisplaySettings;
class TSurveyLogs;
class TSurveyLogStation;

class TSurveyLogPainter {
public:
    // Axis codes; a view is the bitwise or of its horizontal and vertical axis.
    static constexpr std::uint16_t AxisTrueVerticalDepth = 1;
    static constexpr std::uint16_t AxisNorthSouth = 2;
    static constexpr std::uint16_t AxisEastWest = 4;
    static constexpr std::uint16_t AxisVerticalSection = 8;
    static constexpr std::uint16_t AxisLeftRight = 16;
    static constexpr std::uint16_t AxisMeasuredDepth = 32;

    // One log of the snapshot, valid until the snapshot is taken again: its
    // tie-in (n = 0) first, then its stations by depth, each with its values
    // on the view's two axes (display units) once PlottedValues worked them
    // out (empty until then).
    struct TPlottedLog {
        std::string name;
        std::uint16_t type = 0;
        std::uint32_t colour = 0;
        const TSurveyLogCopy* log = nullptr;
        std::vector<double> x;
        std::vector<double> y;

        std::size_t Size() const { return log->StationCount() + 1; }
        bool IsTieIn(std::size_t n) const { return n == 0; }
        int Key(std::size_t n) const { return n == 0 ? 0 : log->Key(n - 1); }
        const TSurveyLogStation& Station(std::size_t n) const { return n == 0 ? log->TieIn() : log->Station(n - 1); }
        // Where the station with the identity lies (n), Size() when not in this log.
        std::size_t Find(const TStationIdentity& id) const
        {
            if (id.surveyName != name) return Size();
            return id.isTieIn ? 0 : log->Find(id.depthKey) + 1;
        }
        TStationIdentity Identity(std::size_t n) const { return {name, Key(n), n == 0}; }
    };

    TSurveyLogPainter(TSurveyLogs& logs, TDisplaySettings& display);
    // Same logs, settings, zoom, margin and fitted scale; an opaque bitmap of
    // its own, sizes, origin and pan at 0, the snapshot taken at its first paint.
    TSurveyLogPainter(const TSurveyLogPainter& other);
    TSurveyLogPainter& operator=(const TSurveyLogPainter&) = delete;
    virtual ~TSurveyLogPainter();

    void SetSize(int width, int height);
    // Takes the survey logs again when they changed since the last snapshot;
    // true when it did. Paints call it first.
    bool RefreshSnapshot();

    // Extents of one axis over every log (tie-ins included), with true
    // vertical depth negated whatever the view; 99999 and -99999 without logs.
    double MinAxisValue(std::uint16_t axis) const;
    double MaxAxisValue(std::uint16_t axis) const;
    bool ComputeScale(double spanX, double spanY);
    // Pixels per axis unit: direction 0 horizontal, 1 vertical.
    double GetScale(int direction) const;
    void CenterOn(double firstX, double firstY, double secondX, double secondY);
    void CenterOnValue(double x, double y);
    QPointF ToPixel(double x, double y) const;
    QPointF StationPoint(const TSurveyLogStation& station) const;
    QRect StationRect(const TSurveyLogStation& station, double size) const;
    QRect PointRect(double x, double y, double size) const;
    static void RoundTickStep(double& step);

    void ResetView();
    void ZoomIn();
    void ZoomOut();
    void ZoomInAt(int x, int y);
    void ZoomOutAt(int x, int y);
    void Pan(double dx, double dy);
    double GetZoom() const { return zoom_; }
    // The user's pan offset in axis units.
    double PanX() const { return panX_; }
    double PanY() const { return panY_; }

    // The first station of the last snapshot (logs by name, each tie-in
    // before its stations by depth) whose marker square holds the point.
    std::optional<TStationIdentity> StationHit(QPoint point, double size) const;
    // Axis values under a pixel, north and depths positive.
    std::pair<float, float> ValueAt(QPoint point) const;
    // The station of the last snapshot with this identity; null when it is
    // gone (deleted, its log renamed or removed). Valid until the next paint.
    const TSurveyLogStation* FindPlotted(const TStationIdentity& id) const;

    // Font for the next texts: the stand-in of Tahoma with the given cell
    // height and weight, turned counter-clockwise by the angle in degrees.
    void SetRotatedFont(QPainter& canvas, double angle, int height, int weight);

    void SetAxes(std::uint16_t horizontal, std::uint16_t vertical);
    std::uint16_t HorizontalAxis() const { return horizontalAxis_; }
    std::uint16_t VerticalAxis() const { return verticalAxis_; }
    std::uint16_t View() const { return view_; }
    double Margin() const { return margin_; }
    // Change stamp of the snapshot the last paint drew; 0 before the first.
    std::uint64_t SnapshotStamp() const { return snapshot_ ? snapshot_->stamp : 0; }
    // Draws from another painter's snapshot of the same logs until they
    // change again, instead of copying the logs once more.
    void ShareSnapshot(const TSurveyLogPainter& other);

protected:
    // Whether the current view draws both directions at one scale.
    bool IsEqualScale() const;
    QImage& Canvas() { return bitmap_; }
    // Copies the bitmap to the target at (0, 0) in one draw; a transparent
    // bitmap leaves out the pixels of its bottom-left pixel's colour.
    void DrawBitmap(QPainter& target) const;
    void SetTransparent(bool transparent) { transparent_ = transparent; }

    const std::vector<TPlottedLog>& PlottedLogs() const { return plotted_; }
    // The same with each station's axis values worked out for the current
    // view and units; a log keeps them until it changes, or the axes or units do.
    const std::vector<TPlottedLog>& PlottedValues() const;
    // The n-th station's angle in the plane of the view (the tie-in's at 0).
    double PlottedAngle(const TPlottedLog& log, std::size_t n) const;
    // The named log of the last snapshot, or null.
    const TSurveyLogCopy* SnapshotLog(const std::string& name) const
    {
        return snapshot_ ? snapshot_->Find(name) : nullptr;
    }
    // One fitted scale for both directions, in axis units per pixel.
    void SetUnitsPerPixel(double unitsPerPixel)
    {
        unitsPerPixelX_ = unitsPerPixel;
        unitsPerPixelY_ = unitsPerPixel;
    }
    TDisplaySettings& Display() const { return display_; }
    TSurveyLogs& Logs() const { return logs_; }

    // Text at (x, y), the top-left corner of its cell, turned by the font's
    // angle about that corner, in the font colour.
    void TextOut(QPainter& canvas, int x, int y, const QString& text) const;
    QSize TextExtent(const QPainter& canvas, const QString& text) const;
    void SetFontColour(std::uint32_t colour) { fontColour_ = colour; }
    std::uint32_t FontColour() const { return fontColour_; }

    float Width() const { return width_; }
    float Height() const { return height_; }
    float OriginX() const { return originX_; }
    float OriginY() const { return originY_; }
    void SetOrigin(float x, float y)
    {
        originX_ = x;
        originY_ = y;
    }
    void SetView(double zoom, double panX, double panY);

private:
    double AxisExtent(std::uint16_t axis, bool maximum) const;
    // The plotted logs of a new snapshot; a log whose copy is the one it had
    // keeps its values.
    void PlotSnapshot();

    TSurveyLogs& logs_;
    TDisplaySettings& display_;
    QImage bitmap_;
    bool transparent_ = true;
    float halfWidth_ = 0;
    float halfHeight_ = 0;
    float width_ = 0;
    float height_ = 0;
    std::uint16_t horizontalAxis_ = AxisTrueVerticalDepth;
    std::uint16_t verticalAxis_ = AxisVerticalSection;
    std::uint16_t view_ = AxisTrueVerticalDepth | AxisVerticalSection;
    double zoom_ = 1.0;
    float originX_ = 0;
    float originY_ = 0;
    double panX_ = 0;
    double panY_ = 0;
    double unitsPerPixelX_ = 1.0;
    double unitsPerPixelY_ = 1.0;
    double margin_ = 16.0;

    double fontAngle_ = 0;
    std::uint32_t fontColour_ = 0;

    // Painters of one view may share a snapshot, each keeping its own
    // plotted values.
    std::shared_ptr<const TSurveyLogsSnapshot> snapshot_;
    mutable std::vector<TPlottedLog> plotted_;
    // What the plotted values and the extents were worked out for.
    struct TValuesKey {
        std::uint64_t stamp = 0;
        std::uint16_t view = 0;
        bool metric = true;
        bool operator==(const TValuesKey&) const = default;
    };
    // The view and units of the plotted values (stamp unused: a log without
    // values has them worked out, the others keep theirs).
    mutable TValuesKey valuesKey_;
    mutable TValuesKey extentsKey_;
    mutable std::map<std::uint16_t, std::pair<double, double>> extents_;
};

// Float to pixel: truncated toward zero, as every conversion of the plots;
// kept within a range the raster engine draws (far off any bitmap) so a
// station far outside the view cannot overflow the integer. Inline: the
// plots convert every station of a log at each paint.
// Beyond this a coordinate lies far off any bitmap; the raster engine's
// fixed-point arithmetic stays exact well inside it.
constexpr double TruncPixelLimit = 1 << 22;
inline int TruncPixel(double value)
{
    if (std::isnan(value)) return 0;
    // The conversion itself truncates toward zero.
    return static_cast<int>(std::min(std::max(value, -TruncPixelLimit), TruncPixelLimit));
}

// The shape with corners (left, top) and (right, bottom), right and bottom
// outside it, as QPainter outlines it (one pixel wider and higher than the rectangle).
QRect Figure(int left, int top, int right, int bottom);

// A station marker in the square with corners (left, top) and (right, bottom),
// right and bottom outside it, in the canvas's pen and brush: an X for a
// collision-detect log, a square for a proposed plan, a circle otherwise.
void DrawMarkerShape(QPainter& canvas, std::uint16_t logType, int left, int top, int right, int bottom);
