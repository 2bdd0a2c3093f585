/*
 * Turns survey-log stations into pixel positions on two axes and finds the station or the axis
 * values under a pixel. RefreshSnapshot replaces the copied logs once they changed, and
 * PlotSnapshot carries over the axis values of data blocks both copies share. The steps build on
 * one another: size and axes first, then ComputeScale, then CenterOn, then ToPixel. CenterOn
 * derives the origin from the current scale and pan, so it has to run again after a resize, zoom
 * or pan. StationHit and ValueAt use that same scale and origin, which keeps them in step with
 * what was drawn.
 */
#include "gui/Painters/SurveyLogPainter.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>

#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogSettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/common/Convert.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/KeyedTransparency.h"

namespace {

// The extents start reversed, low at 99999 and high at -99999, so that the first value within that
// range replaces both.
constexpr double ExtentStart = 99999;
// Compared with spans in ComputeScale and with units per pixel in GetScale; below it a direction
// counts as having no extent.
constexpr double SmallUnitsPerPixel = 1e-6;
constexpr double ZoomStep = 0.02;
constexpr double ZoomMaximum = 7;
constexpr double ZoomMinimum = 0.25;
// Share of the distance between the pointer and the middle of the bitmap that one zoom step at the
// pointer pans by.
constexpr double ZoomPanShare = 0.1;
// The extents are taken in the top-down view, where true vertical depth is negated.
constexpr int ExtentView = TSurveyLogPainter::AxisNorthSouth | TSurveyLogPainter::AxisEastWest;

}  // namespace

void DrawMarkerShape(QPainter& canvas, std::uint16_t logType, int left, int top, int right, int bottom)
{
    // The X has no interior, so the canvas's brush matters for the other two shapes but not here.
    if (logType == TSurveyLogSettings::CollisionDetectSurvey) {
        canvas.drawLine(left, top, right, bottom);
        canvas.drawLine(right, top, left, bottom);
        return;
    }
    if (logType == TSurveyLogSettings::ProposedPlan)
        canvas.drawRect(Figure(left, top, right, bottom));
    else
        canvas.drawEllipse(Figure(left, top, right, bottom));
}

// QPainter's one-pixel outline reaches one pixel past the rectangle's width, hence the extra -1.
// With left 10 and right 18 the width is 7 and the outline covers columns 10 to 17, leaving 18
// outside.
QRect Figure(int left, int top, int right, int bottom) { return QRect(left, top, right - left - 1, bottom - top - 1); }

TSurveyLogPainter::TSurveyLogPainter(TSurveyLogs& logs, TDisplaySettings& display) : logs_(logs), display_(display) {}

// The plotted logs stay behind because they point into the other painter's snapshot. The axes and
// font angle start at their defaults too, so SetAxes is needed before the copy shows the same
// view.
TSurveyLogPainter::TSurveyLogPainter(const TSurveyLogPainter& other)
    : logs_(other.logs_), display_(other.display_), transparent_(false), zoom_(other.zoom_),
      unitsPerPixelX_(other.unitsPerPixelX_), unitsPerPixelY_(other.unitsPerPixelY_), margin_(other.margin_)
{
}

TSurveyLogPainter::~TSurveyLogPainter() = default;

void TSurveyLogPainter::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The image is replaced only when the size differs. A new QImage holds uninitialised pixels,
    // so the canvas must be filled before it is shown; with a zero side it is null and DrawBitmap
    // draws nothing.
    if (bitmap_.width() != width || bitmap_.height() != height) {
        bitmap_ = (width > 0 && height > 0) ? QImage(width, height, QImage::Format_RGB32) : QImage();
    }
    width_ = static_cast<float>(width);
    height_ = static_cast<float>(height);
    // Integer division first: a width of 801 gives a half of 400, so the middle is a whole pixel.
    halfWidth_ = static_cast<float>(width / 2);
    halfHeight_ = static_cast<float>(height / 2);
}

bool TSurveyLogPainter::RefreshSnapshot()
{
    if (snapshot_ && !logs_.ChangedSinceStamp(snapshot_->stamp)) return false;
    // Taken over the last one: the logs unchanged since keep their copies.
    auto fresh = snapshot_ ? std::make_shared<TSurveyLogsSnapshot>(*snapshot_) : std::make_shared<TSurveyLogsSnapshot>();
    logs_.CopySurveyLogs(*fresh);
    // Keeps the old snapshot alive until PlotSnapshot is done, since plotted_ still points at its
    // log copies and their blocks are compared there.
    const std::shared_ptr<const TSurveyLogsSnapshot> last = std::move(snapshot_);
    snapshot_ = std::move(fresh);
    PlotSnapshot();
    return true;
}

// Does nothing when the painters read different logs, the other has no snapshot yet, or both
// already hold the same one. As in RefreshSnapshot, the old snapshot outlives PlotSnapshot.
void TSurveyLogPainter::ShareSnapshot(const TSurveyLogPainter& other)
{
    if (&other.logs_ != &logs_ || !other.snapshot_ || other.snapshot_ == snapshot_) return;
    const std::shared_ptr<const TSurveyLogsSnapshot> last = std::move(snapshot_);
    snapshot_ = other.snapshot_;
    PlotSnapshot();
}

// Rebuilds plotted_ by walking the old and new logs side by side, and moves over the leading
// values that still hold. What is missing is left for PlottedValues to append, so a log that grew
// at its end costs only its last blocks.
void TSurveyLogPainter::PlotSnapshot()
{
    std::vector<TPlottedLog> plotted;
    plotted.reserve(snapshot_->logs.size());
    auto old = plotted_.begin();
    for (const auto& [name, log] : snapshot_->logs) {
        TPlottedLog entry{name, log.GetSurveyLogType(), log.GetSurveyColour(), &log, {}, {}};
        // Both lists run in name order; the old one's copies are still held.
        while (old != plotted_.end() && old->name < name) ++old;
        // A log with another origin starts without values, even if its blocks are shared, and is
        // worked out in full.
        if (old != plotted_.end() && old->name == name && !old->x.empty() && old->log->GetOrigin() == log.GetOrigin()) {
            // The values of the blocks the two copies share stay.
            const auto& blocks = log.Blocks();
            const auto& oldBlocks = old->log->Blocks();
            std::size_t shared = 0;
            while (shared < blocks.size() && shared < oldBlocks.size() && blocks[shared] == oldBlocks[shared])
                ++shared;
            // The 1 is the tie-in, which lies before the blocks. The minimum covers a last block
            // that is not full: with blocks of 4 and 10 stations, three shared blocks give min(12,
            // 10) + 1 = 11 values, two give 9.
            const std::size_t kept = 1 + std::min(shared * TSurveyLogCopy::BlockSize, old->x.size() - 1);
            entry.x = std::move(old->x);
            entry.y = std::move(old->y);
            entry.x.resize(kept);
            entry.y.resize(kept);
        }
        plotted.push_back(std::move(entry));
    }
    plotted_ = std::move(plotted);
}

// The pointer leads into the snapshot's own copy, so it must not be kept once the snapshot is
// replaced.
const TSurveyLogStation* TSurveyLogPainter::FindPlotted(const TStationIdentity& id) const
{
    const TSurveyLogCopy* log = SnapshotLog(id.surveyName);
    if (!log) return nullptr;
    return id.isTieIn ? &log->TieIn() : log->FindStation(id.depthKey);
}

void TSurveyLogPainter::SetAxes(std::uint16_t horizontal, std::uint16_t vertical)
{
    horizontalAxis_ = horizontal;
    verticalAxis_ = vertical;
    // The combined code is the same whichever axis is horizontal, so views can be told apart
    // without regard to orientation.
    view_ = static_cast<std::uint16_t>(horizontal | vertical);
}

// Works out both ends of an axis on the first request and keeps them per axis until the snapshot
// or the units change. The cache is mutable, so this const method does write to the painter.
double TSurveyLogPainter::AxisExtent(std::uint16_t axis, bool maximum) const
{
    // The extents of a snapshot change only with the display units.
    const bool metric = display_.IsMetric();
    const TValuesKey key{SnapshotStamp(), ExtentView, metric};
    if (!(extentsKey_ == key)) {
        extents_.clear();
        extentsKey_ = key;
    }
    auto it = extents_.find(axis);
    if (it == extents_.end()) {
        double low = ExtentStart;
        double high = -ExtentStart;
        const auto take = [&](double value) {
            if (value < low) low = value;
            if (value > high) high = value;
        };
        // Each block's smallest and largest value stand for its stations:
        // negating and converting keep their order.
        const TDisplaySettings::TAxisTerm term = TDisplaySettings::AxisTerm(ExtentView, axis);
        for (const TPlottedLog& log : plotted_) {
            take(display_.AxisValue(ExtentView, axis, log.log->TieIn()));
            for (const auto& block : log.log->Blocks()) {
                // An axis the view does not show has the value 0 for its stations, so 0 has to
                // count towards the extent.
                if (!term.shown) {
                    take(0);
                    continue;
                }
                const double smallest = block->Minimum(term.value);
                const double largest = block->Maximum(term.value);
                // Negating swaps the ends: depths from 100 to 300 become -300 as the smallest and
                // -100 as the largest.
                take(FromMetres(term.negated ? -largest : smallest, metric));
                take(FromMetres(term.negated ? -smallest : largest, metric));
            }
        }
        it = extents_.emplace(axis, std::make_pair(low, high)).first;
    }
    return maximum ? it->second.second : it->second.first;
}

// Fills in the axis values that are missing and returns the list. A changed view or unit empties
// all logs first; after a new snapshot just the blocks that PlotSnapshot could not carry over are
// appended.
const std::vector<TSurveyLogPainter::TPlottedLog>& TSurveyLogPainter::PlottedValues() const
{
    const bool metric = display_.IsMetric();
    // The horizontal axis is added because the view code alone cannot tell swapped axes apart.
    // North-south (2) across and east-west (4) down gives 6 | 512 = 518, the reverse 6 | 1024 =
    // 1030, so a swap recomputes x and y.
    const TValuesKey key{0, static_cast<std::uint16_t>(view_ | (horizontalAxis_ << 8)), metric};
    if (!(valuesKey_ == key)) {
        for (TPlottedLog& log : plotted_) {
            log.x.clear();
            log.y.clear();
        }
        valuesKey_ = key;
    }
    const TDisplaySettings::TAxisTerm across = TDisplaySettings::AxisTerm(view_, horizontalAxis_);
    const TDisplaySettings::TAxisTerm down = TDisplaySettings::AxisTerm(view_, verticalAxis_);
    // As AxisValue gives them, from the copy's arrays of values, for the
    // blocks from `first` on.
    const auto fill = [metric](std::vector<double>& out, const TSurveyLogCopy& log, std::size_t first,
                               TDisplaySettings::TAxisTerm term) {
        const auto& blocks = log.Blocks();
        for (std::size_t b = first; b < blocks.size(); ++b) {
            // Zeros keep x and y as long as the station list, so one index serves both.
            if (!term.shown) {
                out.insert(out.end(), blocks[b]->keys.size(), 0.0);
                continue;
            }
            for (const double value : blocks[b]->Values(term.value))
                out.push_back(FromMetres(term.negated ? -value : value, metric));
        }
    };
    for (TPlottedLog& log : plotted_) {
        // The tie-in each time (the copy's blocks leave it out); then the
        // stations past those whose values stayed with their blocks.
        const std::size_t size = log.Size();
        const double tieX = display_.AxisValue(view_, horizontalAxis_, log.log->TieIn());
        const double tieY = display_.AxisValue(view_, verticalAxis_, log.log->TieIn());
        if (log.x.empty()) {
            log.x.push_back(tieX);
            log.y.push_back(tieY);
        }
        log.x[0] = tieX;
        log.y[0] = tieY;
        // Compares against the station count plus tie-in; equal means the kept values already
        // cover the log.
        if (log.x.size() == size) continue;
        // Whole blocks stayed: the first one left starts a block.
        const std::size_t first = (log.x.size() - 1) / TSurveyLogCopy::BlockSize;
        log.x.reserve(size);
        log.y.reserve(size);
        fill(log.x, *log.log, first, across);
        fill(log.y, *log.log, first, down);
    }
    return plotted_;
}

double TSurveyLogPainter::PlottedAngle(const TPlottedLog& log, std::size_t n) const
{
    // Index 0 is the tie-in, which has no place in the value arrays; station n is therefore read
    // at n - 1.
    if (n == 0) return display_.ViewAngle(view_, log.log->TieIn());
    const TSurveyLogCopy& copy = *log.log;
    using EValue = TStationPosition::EValue;
    return TDisplaySettings::ViewAngle(view_, copy.Value(n - 1, EValue::Inclination), copy.Value(n - 1, EValue::Azimuth),
                                       copy.Value(n - 1, EValue::ClosureDirection));
}

double TSurveyLogPainter::MinAxisValue(std::uint16_t axis) const { return AxisExtent(axis, false); }

double TSurveyLogPainter::MaxAxisValue(std::uint16_t axis) const { return AxisExtent(axis, true); }

// Fits the spans into the bitmap less a margin on both sides. Returns false, at one unit per
// pixel, when there are no logs, no room between the margins or no extent in either direction. It
// reads plotted_ and the size, so the snapshot and SetSize come first.
bool TSurveyLogPainter::ComputeScale(double spanX, double spanY)
{
    const double margins = 2 * margin_;
    if (plotted_.empty() || width_ == margins || height_ == margins ||
        (spanX < SmallUnitsPerPixel && spanY < SmallUnitsPerPixel)) {
        unitsPerPixelX_ = 1.0;
        unitsPerPixelY_ = 1.0;
        return false;
    }
    // The factor 1.2 leaves the data about five sixths of the inner width: a span of 1000 in a
    // width of 632 with margin 16 gives 1000 / 600 * 1.2 = 2 units per pixel.
    unitsPerPixelX_ = spanX / (width_ - margins) * 1.2;
    unitsPerPixelY_ = spanY / (height_ - margins) * 1.2;
    return true;
}

bool TSurveyLogPainter::IsEqualScale() const
{
    switch (view_) {
    case AxisNorthSouth | AxisEastWest: return display_.GetEqualScaleNSEW();
    case AxisTrueVerticalDepth | AxisVerticalSection: return display_.GetEqualScaleTVDVS();
    case AxisLeftRight | AxisMeasuredDepth: return display_.GetEqualScaleMDLR();
    default: return false;
    }
}

// Inverts the fitted units per pixel and applies the zoom. Without extent in both directions the
// result is 1 whatever the zoom, which also avoids dividing by a value near zero.
double TSurveyLogPainter::GetScale(int direction) const
{
    double x = unitsPerPixelX_;
    double y = unitsPerPixelY_;
    const bool smallX = x < SmallUnitsPerPixel;
    const bool smallY = y < SmallUnitsPerPixel;
    if (smallX && smallY) return 1.0;
    // A direction without extent (a vertical well has no vertical section)
    // takes the other direction's scale rather than one pixel per unit.
    if (smallX) x = y;
    if (smallY) y = x;
    // The larger units per pixel wins, so that both spans fit. With 2 across and 4 down at zoom 1,
    // both directions get 0.25; with separate scales they would get 0.5 and 0.25.
    if (IsEqualScale()) return zoom_ / std::max(x, y);
    return zoom_ / (direction == 0 ? x : y);
}

// Sets the origin so that the midpoint of the two corners, shifted by the pan, falls in the middle
// of the bitmap. For true vertical depth the midpoint's sign is reversed, to suit extents taken
// with depth negated, while the pan acts the same way on both kinds of axis.
void TSurveyLogPainter::CenterOn(double firstX, double firstY, double secondX, double secondY)
{
    originX_ = static_cast<float>(width_ / GetScale(0) / 2);
    originY_ = static_cast<float>(height_ / GetScale(1) / 2);
    const double cx = (firstX + secondX) / 2;
    const double cy = (firstY + secondY) / 2;
    if (horizontalAxis_ == AxisTrueVerticalDepth)
        originX_ = static_cast<float>(originX_ + (cx - panX_));
    else
        originX_ = static_cast<float>(originX_ - (cx + panX_));
    if (verticalAxis_ == AxisTrueVerticalDepth)
        originY_ = static_cast<float>(originY_ + (cy - panY_));
    else
        originY_ = static_cast<float>(originY_ - (cy + panY_));
}

void TSurveyLogPainter::CenterOnValue(double x, double y)
{
    // Both directions at the horizontal scale: the one view that centres on
    // a value keeps the two scales equal.
    originX_ = static_cast<float>(width_ / GetScale(0) / 2 - x);
    originY_ = static_cast<float>(height_ / GetScale(0) / 2 - y);
}

// The origin is added before scaling because it is in axis units. The result is rounded to float,
// which StationHit repeats so that its squares match the drawn ones.
QPointF TSurveyLogPainter::ToPixel(double x, double y) const
{
    return QPointF(static_cast<float>(GetScale(0) * (originX_ + x)), static_cast<float>(GetScale(1) * (originY_ + y)));
}

QPointF TSurveyLogPainter::StationPoint(const TSurveyLogStation& station) const
{
    return ToPixel(display_.AxisValue(view_, horizontalAxis_, station),
                   display_.AxisValue(view_, verticalAxis_, station));
}

// Here size is half the side, unlike in PointRect, where it is the whole side. A station at pixel
// 100 with size 4 gives left = 96 and a side of 8, covering 96 to 103.
QRect TSurveyLogPainter::StationRect(const TSurveyLogStation& station, double size) const
{
    const QPointF p = StationPoint(station);
    const int side = TruncPixel(2 * size);
    return QRect(TruncPixel(p.x() - size + 0.5), TruncPixel(p.y() - size + 0.5), side, side);
}

QRect TSurveyLogPainter::PointRect(double x, double y, double size) const
{
    const QPointF p = ToPixel(x, y);
    const int side = TruncPixel(size);
    return QRect(TruncPixel(p.x() - size / 2 + 0.5), TruncPixel(p.y() - size / 2 + 0.5), side, side);
}

// Rounds a step between ticks to a readable number. Steps below 0.00001, zero and negatives
// included, become 100, which also keeps them out of the logarithms below.
void TSurveyLogPainter::RoundTickStep(double& step)
{
    double v = step;
    if (v < 0.00001) v = 100;
    if (v > 1) v = std::floor(v + 0.5);
    if (v > 10) {
        // Raises the step a little, then cuts it to one leading digit: 47 becomes 56.4 and then
        // 50, 90 becomes 108 and then 100.
        v *= 1.2;
        const double power = std::pow(10.0, std::trunc(std::log10(v)));
        v = power * std::trunc(v / power);
    }
    if (v < 1) {
        // Scales the first significant digit in front of the decimal point before rounding, so the
        // step cannot become 0: 0.034 gives scale 100, 3.4 rounds to 3 and the step is 0.03.
        const double scale = std::pow(10.0, std::trunc(std::ceil(std::fabs(std::log10(v)))));
        v = std::floor(scale * v + 0.5) / scale;
    }
    step = v;
}

void TSurveyLogPainter::ResetView() { SetView(1.0, 0, 0); }

void TSurveyLogPainter::SetView(double zoom, double panX, double panY)
{
    zoom_ = zoom;
    panX_ = panX;
    panY_ = panY;
}

void TSurveyLogPainter::ZoomIn()
{
    // The limit is tested before the step, so from exactly 7 the zoom still goes to 7.02. ZoomOut
    // works likewise at its lower limit.
    if (zoom_ > ZoomMaximum) return;
    zoom_ += ZoomStep;
}

void TSurveyLogPainter::ZoomOut()
{
    if (zoom_ < ZoomMinimum) return;
    zoom_ -= ZoomStep;
}

// Moves the view towards the pointer, then zooms. In a bitmap 800 wide, a pointer at x = 600 pans
// by (400 - 600) * 0.1 = -20 pixels, which brings the content under it nearer the middle.
void TSurveyLogPainter::ZoomInAt(int x, int y)
{
    if (zoom_ > ZoomMaximum) return;
    // Pans before the zoom changes, because Pan converts pixels at the current scale.
    Pan(std::trunc((halfWidth_ - x) * ZoomPanShare), std::trunc((halfHeight_ - y) * ZoomPanShare));
    zoom_ += ZoomStep;
}

void TSurveyLogPainter::ZoomOutAt(int x, int y)
{
    if (zoom_ < ZoomMinimum) return;
    // The signs are the reverse of ZoomInAt, so zooming out moves the view away from the pointer.
    Pan(std::trunc((x - halfWidth_) * ZoomPanShare), std::trunc((y - halfHeight_) * ZoomPanShare));
    zoom_ -= ZoomStep;
}

// Takes pixels and stores axis units, so the offset keeps its meaning when the zoom changes. It is
// subtracted because a drag to the right brings smaller axis values to the middle.
void TSurveyLogPainter::Pan(double dx, double dy)
{
    panX_ -= dx / GetScale(0);
    panY_ -= dy / GetScale(1);
}

// Where markers overlap, the first in list order is returned, not the one drawn on top. The scales
// are read once before the loops, as they are the same for all stations.
std::optional<TStationIdentity> TSurveyLogPainter::StationHit(QPoint point, double size) const
{
    const double sx = GetScale(0);
    const double sy = GetScale(1);
    const int side = TruncPixel(2 * size);
    for (const TPlottedLog& log : PlottedValues()) {
        for (std::size_t n = 0; n < log.x.size(); ++n) {
            // The marker square as StationRect makes it; QRect holds its left
            // and top edges, not left + width or top + height.
            const auto px = static_cast<float>(sx * (originX_ + log.x[n]));
            const auto py = static_cast<float>(sy * (originY_ + log.y[n]));
            const QRect square(TruncPixel(px - size + 0.5), TruncPixel(py - size + 0.5), side, side);
            if (square.contains(point)) return log.Identity(n);
        }
    }
    return std::nullopt;
}

// Undoes ToPixel, with the vertical value negated because pixel rows count downwards.
std::pair<float, float> TSurveyLogPainter::ValueAt(QPoint point) const
{
    const auto vx = static_cast<float>(point.x() / GetScale(0) - originX_);
    const auto vy = static_cast<float>(originY_ - point.y() / GetScale(1));
    // Depth grows down the screen, so the sign is turned back: row 20 at scale 0.5 with origin
    // -100 gives vy = -140 and a depth of 140.
    if (verticalAxis_ == AxisTrueVerticalDepth) return {vx, -vy};
    if (horizontalAxis_ == AxisTrueVerticalDepth) return {-vx, vy};
    return {vx, vy};
}

// The font itself carries no angle; it is kept here for TextOut and stays in force until the next
// call. An angle of 12.37 becomes 12.3.
void TSurveyLogPainter::SetRotatedFont(QPainter& canvas, double angle, int height, int weight)
{
    // The angle counts in whole tenths of a degree.
    fontAngle_ = std::trunc(angle * 10) / 10;
    canvas.setFont(CellHeightFont(QStringLiteral("Tahoma"), height, weight));
}

// Measures the text unturned, in the canvas's current font, so the font must be set first and a
// caller placing turned text has to allow for the angle.
QSize TSurveyLogPainter::TextExtent(const QPainter& canvas, const QString& text) const
{
    const QFontMetrics metrics = canvas.fontMetrics();
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void TSurveyLogPainter::TextOut(QPainter& canvas, int x, int y, const QString& text) const
{
    canvas.save();
    // Moving to the corner before rotating makes that corner the pivot; the other order would
    // swing the text about the canvas origin.
    canvas.translate(x, y);
    // Positive Qt angles turn clockwise on the screen, escapements the other way.
    canvas.rotate(-fontAngle_);
    canvas.setPen(ToQColor(fontColour_));
    // drawText places the baseline, so the ascent is added to bring the top of the cell to the
    // given corner.
    canvas.drawText(0, canvas.fontMetrics().ascent(), text);
    canvas.restore();
}

void TSurveyLogPainter::DrawBitmap(QPainter& target) const
{
    if (bitmap_.isNull()) return;
    if (!transparent_) {
        target.drawImage(0, 0, bitmap_);
        return;
    }
    // The bitmap is opaque RGB, so transparency comes from a key colour and the background must be
    // one flat colour that nothing visible uses.
    DrawKeyedImage(target, 0, 0, bitmap_);
}
