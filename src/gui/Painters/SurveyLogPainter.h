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

#include "SurveyLogs/StationIdentity.h"
#include "SurveyLogs/SurveyLogsSnapshot.h"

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

    // A plotted station of the snapshot, valid until the snapshot is taken
    // again, with its values on the view's two axes (display units).
    struct TPlotted {
        TStationIdentity id;
        const TSurveyLogStation* station;
        double x = 0;
        double y = 0;
    };
    // One log of the snapshot: its tie-in first, then its stations by depth.
    struct TPlottedLog {
        std::string name;
        std::uint16_t type;
        std::uint32_t colour;
        std::vector<TPlotted> stations;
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
    std::uint64_t SnapshotStamp() const { return indexed_ ? indexed_->snapshot.stamp : 0; }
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
    // view and units; they are kept until the snapshot, axes or units change.
    const std::vector<TPlottedLog>& PlottedValues() const;
    QPointF PlottedPoint(const TPlotted& plotted) const { return ToPixel(plotted.x, plotted.y); }
    QRect PlottedRect(const TPlotted& plotted, double size) const;
    // The named log of the last snapshot, or null.
    const TSurveyLog* SnapshotLog(const std::string& name) const
    {
        return indexed_ ? indexed_->snapshot.Find(name) : nullptr;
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

    // A snapshot with its stations listed and indexed by identity; painters
    // of one view may share it, each keeping its own plotted values.
    struct TIndexedSnapshot {
        TSurveyLogsSnapshot snapshot;
        std::vector<TPlottedLog> plotted;
        std::map<TStationIdentity, const TSurveyLogStation*> byIdentity;
    };
    static void IndexSnapshot(TIndexedSnapshot& indexed);
    std::shared_ptr<const TIndexedSnapshot> indexed_;
    mutable std::vector<TPlottedLog> plotted_;
    // What the plotted values and the extents were worked out for.
    struct TValuesKey {
        std::uint64_t stamp = 0;
        std::uint16_t view = 0;
        bool metric = true;
        bool operator==(const TValuesKey&) const = default;
    };
    mutable TValuesKey valuesKey_;
    mutable TValuesKey extentsKey_;
    mutable std::map<std::uint16_t, std::pair<double, double>> extents_;
};

// Float to pixel: truncated toward zero, as every conversion of the plots;
// kept within a range the raster engine draws (far off any bitmap) so a
// station far outside the view cannot overflow the integer.
int TruncPixel(double value);

// The shape with corners (left, top) and (right, bottom), right and bottom
// outside it, as QPainter outlines it (one pixel wider and higher than the rectangle).
QRect Figure(int left, int top, int right, int bottom);

// A station marker in the square with corners (left, top) and (right, bottom),
// right and bottom outside it, in the canvas's pen and brush: an X for a
// collision-detect log, a square for a proposed plan, a circle otherwise.
void DrawMarkerShape(QPainter& canvas, std::uint16_t logType, int left, int top, int right, int bottom);
