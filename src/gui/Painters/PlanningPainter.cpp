/*
 * Composes the planning picture off screen and turns mouse input into changes to its layout. Paint
 * draws the main graph first, then the inset, legend and info box, and records where each overlay
 * landed. HitTest reads those rectangles, and selecting, hovering, zooming and starting a drag all
 * go through it, so they act on the layout of the last paint. A drag runs from StartDrag, which
 * notes what was grabbed, through TrackMouse, which applies each movement, to EndDrag. The
 * stations picked or hovered this way are shown by the next Paint.
 */
#include "gui/Painters/PlanningPainter.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/QtPlatform/KeyedTransparency.h"

namespace {

// A graph divides its data's span by (minor lines + 1) * divisions to get the small grid step
// before rounding it: 10 * 4 = 40 steps here, 6 * 3 = 18 for the inset.
constexpr int MainDivisions = 4;
constexpr int MainMinorLines = 9;
constexpr int InsetDivisions = 3;
constexpr int InsetMinorLines = 5;
// The inset's plot area lies this far inside its right and top edges.
constexpr int InsetFrameInset = 5;

int Trunc(double value) { return static_cast<int>(std::trunc(value)); }

// Below the lower bound first, then above the upper: an overlay larger than
// the view ends up left of (or above) the frame.
void Clamp(int& value, int lower, int upper)
{
    if (value < lower) value = lower;
    if (value > upper) value = upper;
}

// Left and top edges inside, right and bottom edges outside.
bool Holds(int left, int top, int right, int bottom, int x, int y)
{
    return x >= left && x < right && y >= top && y < bottom;
}

// A move by d from p within [lo, hi]: always when p lies outside the range,
// so an item left outside by a smaller view can be dragged back; otherwise
// only while it stays strictly inside.
bool MoveAllowed(int p, int d, int lo, int hi) { return p > hi || p < lo || (lo < p + d && p + d < hi); }

}  // namespace

TPlanningPainter::TPlanningPainter(TSurveyLogs& logs, TDisplaySettings& display)
    : logs_(logs), mainGraph_(logs, display), insetGraph_(logs, display), legend_(logs, display),
      infoBox_(display)
{
}

int TPlanningPainter::LegendSide(int width, int height)
{
    return width < height ? Trunc(width * SizeFactor) : Trunc(height * SizeFactor);
}

// The legend and the info box share this one buffer, so each must be copied to the picture before
// the next call. An image of unchanged size is handed out with its old pixels still in it.
QImage& TPlanningPainter::Scratch(int width, int height)
{
    if (scratch_.width() != width || scratch_.height() != height)
        scratch_ = QImage(width, height, QImage::Format_RGB32);
    return scratch_;
}

void TPlanningPainter::ForgetMissingStations()
{
    mainGraph_.RefreshSnapshot();
    // The stamp is checked as well as the lookup because a newly loaded document may hold a
    // station with the same identity, which the lookup alone would accept.
    const auto forget = [&](std::optional<TStationIdentity>& id, std::uint64_t stamp) {
        if (!id) return;
        if (logs_.ClearedSinceStamp(stamp) || !mainGraph_.FindPlotted(*id)) id.reset();
    };
    forget(selected_, selectedStamp_);
    forget(pointer_, pointerStamp_);
}

void TPlanningPainter::Paint(int width, int height, QPainter& target, bool withInset, bool withLegend,
                             bool withInfoBox)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Stored before the empty-size return: Move takes its range from these, and CopyViewFrom reads
    // a zero as a view with no layout to copy.
    lastWidth_ = width;
    lastHeight_ = height;
    if (width == 0 || height == 0) return;
    if (bitmap_.width() != width || bitmap_.height() != height) bitmap_ = QImage(width, height, QImage::Format_RGB32);

    ForgetMissingStations();
    // A clicked station takes precedence over the hovered one, in both graphs and in the info box.
    const std::optional<TStationIdentity> shown = selected_ ? selected_ : pointer_;
    const double m = mainGraph_.Margin();

    QPainter canvas(&bitmap_);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    mainGraph_.Paint(width, height, canvas, mainHorizontalAxis_, mainVerticalAxis_, MainDivisions, MainMinorLines,
                     shown);

    if (withInset) {
        insetWidth_ = Trunc(width * SizeFactor);
        insetHeight_ = Trunc(height * SizeFactor);
        // The main graph keeps bands of 2 * m at the left and bottom for its labels, and these
        // limits hold the inset clear of them. The initial insetY_ of 2000 is simply pulled up to
        // the lower limit of the frame by the first paint.
        Clamp(insetX_, Trunc(2 * m), width - insetWidth_);
        Clamp(insetY_, 0, Trunc(height - insetHeight_ - 2 * m));
        // The inset is opaque: its graph draws straight onto the picture,
        // from the logs as the main graph just took them.
        insetGraph_.ShareSnapshot(mainGraph_);
        canvas.save();
        // The inset paints from (0, 0), so the origin is moved to its corner. Without the restore
        // afterwards, the legend and info box would be shifted by the same amount.
        canvas.translate(insetX_, insetY_);
        insetGraph_.Paint(insetWidth_, insetHeight_, canvas, insetHorizontalAxis, insetVerticalAxis, InsetDivisions,
                          InsetMinorLines, shown);
        canvas.restore();
    }

    if (withLegend) {
        const int side = LegendSide(width, height);
        // Tiny pictures truncate to nothing: a shorter side of 2 pixels gives 2 * 0.4 = 0.8, hence
        // 0, and there is no image to paint on.
        if (side > 0) {
            // Wider than its square where a name needs it, as far as the picture allows.
            const int legendWidth = std::min(std::max(side, legend_.WidthForWidestEntry()), width);
            {
                // The inner block ends this painter before the scratch image is read by
                // DrawKeyedImage.
                QPainter scratch(&Scratch(legendWidth, side));
                legend_.Paint(legendWidth, side, scratch);
            }
            legendWidth_ = legend_.ReportedWidth();
            legendHeight_ = legend_.ReportedHeight();
            Clamp(legendX_, Trunc(2 * m), width - legendWidth_);
            Clamp(legendY_, 0, Trunc(height - legendHeight_ - 2 * m));
            DrawKeyedImage(canvas, legendX_, legendY_, scratch_);
        }
    }
    if (withInfoBox) {
        // Both sizes follow from the height alone: 600 gives a box 450 high and 360 wide. A narrow
        // picture can therefore be narrower than the box, and Clamp then gives it a negative left
        // edge.
        const int boxHeight = (3 * height) / 4;
        const int boxWidth = (4 * boxHeight) / 5;
        if (boxWidth > 0 && boxHeight > 0) {
            {
                QPainter scratch(&Scratch(boxWidth, boxHeight));
                infoBox_.Paint(boxWidth, boxHeight, scratch, shown ? mainGraph_.FindPlotted(*shown) : nullptr);
            }
            infoWidth_ = infoBox_.ReportedWidth();
            infoHeight_ = infoBox_.ReportedHeight();
            Clamp(infoX_, Trunc(2 * m), width - infoWidth_);
            Clamp(infoY_, 0, Trunc(height - infoHeight_ - 2 * m));
            DrawKeyedImage(canvas, infoX_, infoY_, scratch_);
        }
    }
    canvas.end();
    target.drawImage(0, 0, bitmap_);
}

// Tests run from the topmost overlay down, the reverse of the paint order, so a point where
// overlays overlap belongs to the one seen there. An overlay that has not been painted yet has
// zero size and holds no point.
int TPlanningPainter::HitTest(int x, int y) const
{
    if (Holds(infoX_, infoY_, infoX_ + infoWidth_, infoY_ + infoHeight_, x, y)) return RegionInfoBox;
    if (Holds(legendX_, legendY_, legendX_ + legendWidth_, legendY_ + legendHeight_, x, y)) return RegionLegend;
    const double insetMargin = insetGraph_.Margin();
    // The plot area is tested before the whole inset, so what remains of the inset is its margin.
    // With the inset at (100, 200), 400 by 240, and a margin of 20, the plot spans x 140 to 495
    // and y 205 to 400.
    if (Holds(Trunc(insetX_ + 2 * insetMargin), insetY_ + InsetFrameInset, insetX_ + insetWidth_ - InsetFrameInset,
              Trunc(insetY_ + insetHeight_ - 2 * insetMargin), x, y))
        return RegionInsetPlot;
    if (Holds(insetX_, insetY_, insetX_ + insetWidth_, insetY_ + insetHeight_, x, y)) return RegionInsetMargin;
    return RegionMainGraph;
}

// A click in a graph that hits no station clears the selection, while one on the legend, info box
// or inset margin keeps it. The stamp must come from the same graph as the identity, since
// ForgetMissingStations judges the two together.
void TPlanningPainter::SelectStationAt(int x, int y)
{
    switch (HitTest(x, y)) {
    case RegionInsetPlot:
        selected_ = insetGraph_.StationAt(x - insetX_, y - insetY_);
        selectedStamp_ = insetGraph_.SnapshotStamp();
        break;
    case RegionMainGraph:
        selected_ = mainGraph_.StationAt(x, y);
        selectedStamp_ = mainGraph_.SnapshotStamp();
        break;
    default:
        break;
    }
}

void TPlanningPainter::TrackMouse(int x, int y, bool dragging)
{
    // The drag is applied first, so the hit test below sees the overlay where it now lies. The
    // pointer position is stored on every call, dragging or not, so that a drag's first step is
    // measured from the latest movement.
    if (dragging) Drag(x - lastPointerX_, y - lastPointerY_);
    lastPointerX_ = x;
    lastPointerY_ = y;
    const TSurveyGraphPainter* graph = nullptr;
    QPoint point(x, y);
    switch (HitTest(x, y)) {
    case RegionInsetPlot:
        graph = &insetGraph_;
        point -= QPoint(insetX_, insetY_);
        break;
    case RegionMainGraph:
        graph = &mainGraph_;
        break;
    default:
        // Over an overlay without a plot, the last hovered station and cursor values stay as they
        // were.
        return;
    }
    pointer_ = graph->StationAt(point.x(), point.y());
    pointerStamp_ = graph->SnapshotStamp();
    const auto [valueX, valueY] = graph->ValueAt(point);
    infoBox_.cursorX = valueX;
    infoBox_.cursorY = valueY;
}

int TPlanningPainter::StartDrag(int x, int y)
{
    const int region = HitTest(x, y);
    switch (region) {
    case RegionInsetMargin: movingInset_ = true; break;
    case RegionInsetPlot: panningInset_ = true; break;
    case RegionInfoBox: movingInfoBox_ = true; break;
    case RegionLegend: movingLegend_ = true; break;
    default: break;
    }
    return region;
}

// Has to follow every StartDrag: a flag left set would make a later drag on the main graph move
// the overlay instead.
void TPlanningPainter::EndDrag()
{
    panningInset_ = false;
    movingInset_ = false;
    movingInfoBox_ = false;
    movingLegend_ = false;
}

// StartDrag sets no flag for the main graph, so a drag with all flags clear pans it.
void TPlanningPainter::Drag(int dx, int dy)
{
    if (panningInset_)
        insetGraph_.Pan(dx, dy);
    else if (movingInset_)
        Move(insetX_, insetY_, insetWidth_, insetHeight_, dx, dy);
    else if (movingLegend_)
        Move(legendX_, legendY_, legendWidth_, legendHeight_, dx, dy);
    else if (!movingInfoBox_)
        mainGraph_.Pan(dx, dy);
    else
        Move(infoX_, infoY_, infoWidth_, infoHeight_, dx, dy);
}

// Each axis is judged alone, so an item stopped at one edge still slides along it. A step too long
// is refused, not shortened: with a picture 1000 wide and an item 400 wide at x = 590, a dx of 15
// would pass 600 and x stays 590. The range covers the whole picture; the next Paint pulls the
// item back inside the frame.
void TPlanningPainter::Move(int& x, int& y, int width, int height, int dx, int dy) const
{
    if (MoveAllowed(x, dx, 0, lastWidth_ - width)) x += dx;
    if (MoveAllowed(y, dy, 0, lastHeight_ - height)) y += dy;
}

// The inset's zoom takes coordinates relative to its own corner. Over its margin, the legend or
// the info box, nothing is zoomed.
void TPlanningPainter::ZoomAt(int x, int y, void (TSurveyLogPainter::*zoom)(int, int))
{
    const int region = HitTest(x, y);
    if (region == RegionInsetPlot)
        (insetGraph_.*zoom)(x - insetX_, y - insetY_);
    else if (region == RegionMainGraph)
        (mainGraph_.*zoom)(x, y);
}

void TPlanningPainter::ZoomInAt(int x, int y) { ZoomAt(x, y, &TSurveyLogPainter::ZoomInAt); }

void TPlanningPainter::ZoomOutAt(int x, int y) { ZoomAt(x, y, &TSurveyLogPainter::ZoomOutAt); }

void TPlanningPainter::ResetView()
{
    mainGraph_.ResetView();
    insetGraph_.ResetView();
}

void TPlanningPainter::CopyViewFrom(const TPlanningPainter& other, int width, int height)
{
    // A view last painted empty, or not at all, would cause a division by zero below; the call
    // then leaves everything here unchanged, axes included.
    if (other.lastWidth_ == 0 || other.lastHeight_ == 0) return;
    const double sx = static_cast<double>(width) / other.lastWidth_;
    const double sy = static_cast<double>(height) / other.lastHeight_;
    const int side = LegendSide(width, height);
    const auto scaled = [&](int otherX, int otherY, int& x, int& y, int maxX, int maxY) {
        x = std::min(Trunc(otherX * sx), maxX);
        y = std::min(Trunc(otherY * sy), maxY);
    };
    // Positions scale with the picture: from 1000 to 2000 wide, an inset at x = 100 goes to 200.
    // Only upper limits are applied here, and Paint clamps again once it knows the real overlay
    // sizes.
    scaled(other.insetX_, other.insetY_, insetX_, insetY_, width - side, height - side);
    scaled(other.legendX_, other.legendY_, legendX_, legendY_, width - side, height - side);
    scaled(other.infoX_, other.infoY_, infoX_, infoY_, width - (12 * side) / 25, height - (4 * side) / 5);
    insetGraph_.CopyViewFrom(other.insetGraph_, sx, sy);
    mainGraph_.CopyViewFrom(other.mainGraph_, sx, sy);
    mainHorizontalAxis_ = other.mainHorizontalAxis_;
    mainVerticalAxis_ = other.mainVerticalAxis_;
    insetHorizontalAxis = other.insetHorizontalAxis;
    insetVerticalAxis = other.insetVerticalAxis;
    selected_.reset();
    pointer_.reset();
}
