#include "gui/Painters/SurveyGraphPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include <QPainter>
#include <QPen>

#include "core/Settings/DisplaySettings.h"
#include "core/Stations/StationDistance.h"
#include "core/Stations/SurveyLogStation.h"
#include "core/SurveyLogs/SurveyLogSettings.h"
#include "core/common/Convert.h"
#include "gui/QtPlatform/Colours.h"

namespace {

using Bgr::White;
using Bgr::Black;
constexpr std::uint32_t MinorLine = 0xBDBDBD;
constexpr std::uint32_t MiddleMinorLine = 0x969696;
constexpr std::uint32_t MajorLine = 0x737373;
constexpr std::uint32_t DarkText = 0x252525;
constexpr std::uint32_t LabelText = 0x737373;
constexpr int FrameInset = 5;
constexpr int TitleWeight = 700;
constexpr int LabelWeight = 400;
constexpr int MaxBezierDepth = 25;
constexpr int SelectedCollisionLinks = 3;
constexpr int LabelCharacters = 8;
// More grid or label steps than this across a bitmap cannot be told apart.
constexpr int MaxSteps = 100000;

void SetGraphPen(QPainter& canvas, std::uint32_t colour, int width)
{
    QPen pen(ToQColor(colour));
    pen.setWidth(width);
    // Wide pens end and join round; thin lines leave out their last pixel.
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    canvas.setPen(pen);
}

void SetBrush(QPainter& canvas, std::uint32_t colour) { canvas.setBrush(ToQColor(colour)); }

// The grid and the labels step from the origin to the first position at or
// before `limit` pixels, then on across the bitmap. Walked one step at a
// time, a plot far from the origin (a well kilometres from its reference
// with steps of centimetres) would take millions of steps to get there, so
// the count k of steps is worked out at once: scale * (origin + k * step) is
// at most `limit` and one more step passes it. False when no such count fits
// in the arithmetic: then nothing is drawn along that axis.
bool FirstStep(double scale, double origin, double step, double limit, long long& k)
{
    const double perStep = scale * step;
    const double steps = (limit - scale * origin) / perStep;
    if (!(perStep > 0) || !std::isfinite(steps) || std::fabs(steps) > 1e15) return false;
    k = static_cast<long long>(std::floor(steps));
    if (scale * (origin + k * step) > limit)
        --k;
    else if (scale * (origin + (k + 1) * step) <= limit)
        ++k;
    return true;
}

// Stations are turned into pixels this many at a time.
constexpr std::size_t GraphPixelRun = 256;

// Each value's pixel, TruncPixel(scale * (origin + value)); for a marker,
// its square's corner, TruncPixel(float(scale * (origin + value)) - half +
// 0.5). Eight at a time in the same steps, which the compiler does in
// vector registers: every station of a log goes through here at each paint.
template <bool Marker>
void GraphPixels(const double* values, std::size_t count, double scale, double origin, double half, int* pixels)
{
    const auto one = [&](double value) {
        double p = scale * (origin + value);
        if constexpr (Marker) p = static_cast<double>(static_cast<float>(p)) - half + 0.5;
        return TruncPixel(p);
    };
    std::size_t n = 0;
    for (; n + 8 <= count; n += 8)
        for (std::size_t k = 0; k < 8; ++k) pixels[n + k] = one(values[n + k]);
    for (; n < count; ++n) pixels[n] = one(values[n]);
}

// The first `count` entries of a distance map, nearest first.
template <typename Map, typename Visit>
void ForFirst(const Map& map, int count, Visit visit)
{
    int n = 0;
    for (const auto& [key, entry] : map) {
        if (n++ >= count) break;
        visit(entry);
    }
}

}  // namespace

TSurveyGraphPainter::TSurveyGraphPainter(TSurveyLogs& logs, TDisplaySettings& display) : TSurveyLogPainter(logs, display)
{
    // White parts of the plot stay opaque when it is copied onto another picture.
    SetTransparent(false);
    SetAxes(AxisVerticalSection, AxisTrueVerticalDepth);
    majorDivisions_ = 10;
    SetView(GetZoom(), 0, 0);
}

void TSurveyGraphPainter::Paint(int width, int height, QPainter& target, std::uint16_t horizontalAxis,
                                std::uint16_t verticalAxis, int majorDivisions, int minorLines,
                                const std::optional<TStationIdentity>& selected)
{
    SetAxes(horizontalAxis, verticalAxis);
    majorDivisions_ = majorDivisions;
    minorLines_ = minorLines;
    RefreshSnapshot();
    SetSize(width, height);
    Layout();
    tickLabels_[0].clear();
    tickLabels_[1].clear();
    if (Canvas().isNull()) return;

    QPainter canvas(&Canvas());
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.fillRect(Canvas().rect(), ToQColor(White));
    DrawGrid(canvas);
    DrawPaths(canvas);
    if (Display().GetDisplayGraphStations()) DrawMarkers(canvas, selected);
    DrawAllLinks(canvas);
    if (selected) DrawSelectedLinks(canvas, *selected);
    DrawMargins(canvas);
    DrawFrame(canvas);
    canvas.end();
    DrawBitmap(target);
}

void TSurveyGraphPainter::Layout()
{
    const double minX = MinAxisValue(HorizontalAxis());
    const double maxX = MaxAxisValue(HorizontalAxis());
    const double minY = MinAxisValue(VerticalAxis());
    const double maxY = MaxAxisValue(VerticalAxis());
    const double spanX = maxX - minX;
    const double spanY = maxY - minY;
    if (!ComputeScale(spanX, spanY)) {
        tickX_ = 10;
        tickY_ = 10;
        return;
    }
    CenterOn(maxX, maxY, minX, minY);
    // One margin right and up: the data's centre lands near the frame's.
    SetOrigin(static_cast<float>(OriginX() + Margin() / GetScale(0)),
              static_cast<float>(OriginY() - Margin() / GetScale(1)));
    const double steps = static_cast<double>(minorLines_ + 1) * majorDivisions_;
    tickX_ = spanX / steps;
    tickY_ = spanY / steps;
    RoundTickStep(tickX_);
    RoundTickStep(tickY_);
}

double TSurveyGraphPainter::TickStep(int direction) const
{
    if (IsEqualScale()) return std::max(tickX_, tickY_);
    if (direction == 1) return tickY_ > 1e-6 ? tickY_ : tickX_;
    return tickX_;
}

void TSurveyGraphPainter::DrawGrid(QPainter& canvas)
{
    const double m = Margin();
    const double bottom = Height() - 2 * m;
    for (int direction = 0; direction < 2; ++direction) {
        const double scale = GetScale(direction);
        const double tick = TickStep(direction);
        const double major = tick * (minorLines_ + 1);
        // The horizontal direction starts left of the frame, the vertical above the bitmap.
        const double start = direction == 0 ? 2 * m : 0;
        const double end = direction == 0 ? Width() : bottom;
        const double origin = direction == 0 ? OriginX() : OriginY();
        long long k = 0;
        if (!FirstStep(scale, origin, major, start, k)) continue;
        double v = origin + k * major;
        for (int n = 0; n < MaxSteps && end > scale * v; ++n) GridStep(canvas, direction, v, tick);
    }
    SetGraphPen(canvas, DarkText, 2);
    GridLine(canvas, 0, OriginX());
    GridLine(canvas, 1, OriginY());
}

void TSurveyGraphPainter::GridStep(QPainter& canvas, int direction, double& v, double tick)
{
    for (int i = 0; i < minorLines_; ++i) {
        SetGraphPen(canvas, i == minorLines_ / 2 ? MiddleMinorLine : MinorLine, 1);
        v += tick;
        GridLine(canvas, direction, v);
    }
    SetGraphPen(canvas, MajorLine, 2);
    v += tick;
    GridLine(canvas, direction, v);
}

void TSurveyGraphPainter::GridLine(QPainter& canvas, int direction, double v)
{
    const double m = Margin();
    if (direction == 0) {
        const int x = TruncPixel(GetScale(0) * v);
        canvas.drawLine(x, 0, x, TruncPixel(Height() - 2 * m));
    } else {
        const int y = TruncPixel(GetScale(1) * v);
        canvas.drawLine(TruncPixel(2 * m), y, TruncPixel(Width()), y);
    }
}

void TSurveyGraphPainter::LineTo(QPainter& canvas, QPoint point)
{
    // A line far off the bitmap changes how the raster engine strokes the
    // lines drawn with it in one call; it is drawn on its own.
    const auto near = [this](QPoint p) {
        return p.x() >= -NearMargin && p.y() >= -NearMargin && p.x() <= Width() + NearMargin &&
               p.y() <= Height() + NearMargin;
    };
    if (near(penPosition_) && near(point))
        pathLines_.emplace_back(penPosition_, point);
    else
        canvas.drawLine(penPosition_, point);
    penPosition_ = point;
}

void TSurveyGraphPainter::FlushLines(QPainter& canvas)
{
    // One colour over the whole batch: the same pixels in any order, and in
    // one stroke per run of lines rather than one per line.
    if (!pathLines_.empty()) canvas.drawLines(pathLines_.data(), static_cast<int>(pathLines_.size()));
    pathLines_.clear();
}

void TSurveyGraphPainter::DrawPaths(QPainter& canvas)
{
    const double sx = GetScale(0);
    const double sy = GetScale(1);
    const double ox = OriginX();
    const double oy = OriginY();
    for (const TPlottedLog& log : PlottedValues()) {
        SetGraphPen(canvas, log.colour, 3);
        // Each station's pixel once; the tie-in comes first, so a log with
        // stations runs from it through them.
        const std::size_t size = log.x.size();
        int px[GraphPixelRun];
        int py[GraphPixelRun];
        QPoint previous;
        for (std::size_t start = 0; start < size; start += GraphPixelRun) {
            const std::size_t count = std::min(GraphPixelRun, size - start);
            GraphPixels<false>(log.x.data() + start, count, sx, ox, 0, px);
            GraphPixels<false>(log.y.data() + start, count, sy, oy, 0, py);
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t i = start + k;
                const QPoint point(px[k], py[k]);
                // Two stations on one pixel add nothing: the wide round pen
                // has drawn that pixel's dot with the segment before.
                if (i == 0 || (point == previous && i > 1)) {
                    previous = point;
                    continue;
                }
                DrawSegment(canvas, previous, point, log, i - 1);
                previous = point;
            }
        }
        FlushLines(canvas);
    }
}

void TSurveyGraphPainter::DrawSegment(QPainter& canvas, QPoint a, QPoint b, const TPlottedLog& log, std::size_t n)
{
    const int ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
    const double dx = std::abs(static_cast<double>(bx) - ax);
    const double dy = std::abs(static_cast<double>(by) - ay);
    const double chord = std::sqrt(dx * dx + dy * dy);
    MoveTo(a);
    if (chord > MarkerSize) {
        const double arm = CurveFactor * chord;
        const double angleA = PlottedAngle(log, n);
        const double angleB = PlottedAngle(log, n + 1);
        const int c1x = TruncPixel(std::cos(angleA) * arm + ax);
        const int c1y = TruncPixel(std::sin(angleA) * arm + ay);
        const int c2x = TruncPixel(bx - std::cos(angleB) * arm);
        const int c2y = TruncPixel(by - std::sin(angleB) * arm);
        Bezier(canvas, ax, ay, c1x, c1y, c2x, c2y, bx, by, 0);
    }
    LineTo(canvas, b);
}

void TSurveyGraphPainter::Bezier(QPainter& canvas, double x1, double y1, double x2, double y2, double x3, double y3,
                                 double x4, double y4, int depth)
{
    const double dx = x4 - x1;
    const double dy = y4 - y1;
    const double d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
    const double d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);

    const double x12 = (x1 + x2) / 2, y12 = (y1 + y2) / 2;
    const double x23 = (x2 + x3) / 2, y23 = (y2 + y3) / 2;
    const double x34 = (x3 + x4) / 2, y34 = (y3 + y4) / 2;
    const double x123 = (x12 + x23) / 2, y123 = (y12 + y23) / 2;
    const double x234 = (x23 + x34) / 2, y234 = (y23 + y34) / 2;
    const double x1234 = (x123 + x234) / 2, y1234 = (y123 + y234) / 2;

    if (0.25 * (dx * dx + dy * dy) > (d2 + d3) * (d2 + d3) || depth > MaxBezierDepth) {
        LineTo(canvas, QPoint(TruncPixel(x1234), TruncPixel(y1234)));
        return;
    }
    Bezier(canvas, x1, y1, x12, y12, x123, y123, x1234, y1234, depth + 1);
    Bezier(canvas, x1234, y1234, x234, y234, x34, y34, x4, y4, depth + 1);
}

void TSurveyGraphPainter::DrawMarkers(QPainter& canvas, const std::optional<TStationIdentity>& selected)
{
    const double sx = GetScale(0);
    const double sy = GetScale(1);
    const double ox = OriginX();
    const double oy = OriginY();
    // Room around a marker's square for the wide pen.
    constexpr int Pad = 3;
    for (const TPlottedLog& log : PlottedValues()) {
        // One log's markers differ only in place and size: each size is drawn
        // once into a picture that is then copied to every place, which gives
        // the same pixels as drawing it there (no antialiasing, whole pixels).
        std::map<int, QImage> sprites;
        const auto sprite = [&](int side) -> const QImage& {
            auto it = sprites.find(side);
            if (it != sprites.end()) return it->second;
            QImage image(side + 2 * Pad, side + 2 * Pad, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter marker(&image);
            marker.setRenderHint(QPainter::Antialiasing, false);
            SetGraphPen(marker, log.colour, 3);
            SetBrush(marker, log.colour);
            // The log that holds the station decides its shape: a renamed
            // log's stations still carry the name they were measured under.
            DrawMarkerShape(marker, log.type, Pad, Pad, Pad + side, Pad + side);
            marker.end();
            return sprites.emplace(side, std::move(image)).first->second;
        };
        // Dense stations fall on the same pixels: a marker that repeats the
        // one just drawn of the same log would draw exactly the same pixels.
        QRect previous;
        const std::size_t size = log.x.size();
        const std::size_t selectedAt = selected ? log.Find(*selected) : size;
        const int side = TruncPixel(2 * MarkerSize);
        int left[GraphPixelRun];
        int top[GraphPixelRun];
        for (std::size_t start = 0; start < size; start += GraphPixelRun) {
            const std::size_t count = std::min(GraphPixelRun, size - start);
            GraphPixels<true>(log.x.data() + start, count, sx, ox, MarkerSize, left);
            GraphPixels<true>(log.y.data() + start, count, sy, oy, MarkerSize, top);
            for (std::size_t k = 0; k < count; ++k) {
                QRect square(left[k], top[k], side, side);
                if (start + k == selectedAt) {
                    // The selected station's marker is larger.
                    constexpr double Larger = MarkerSize + 2;
                    const int largerSide = TruncPixel(2 * Larger);
                    int corner[2];
                    GraphPixels<true>(log.x.data() + start + k, 1, sx, ox, Larger, corner);
                    GraphPixels<true>(log.y.data() + start + k, 1, sy, oy, Larger, corner + 1);
                    square = QRect(corner[0], corner[1], largerSide, largerSide);
                }
                if (square == previous) continue;
                previous = square;
                canvas.drawImage(square.x() - Pad, square.y() - Pad, sprite(square.width()));
            }
        }
    }
}

const TSurveyLogStation* TSurveyGraphPainter::LinkedStation(const TStationDistance& entry) const
{
    // An entry of a log deleted or renamed since the distances were computed
    // finds nothing and is not linked.
    return FindPlotted(TStationIdentity{entry.surveyName, entry.isTieIn ? 0 : entry.stationKey, entry.isTieIn});
}

TSurveyGraphPainter::TLinkMark TSurveyGraphPainter::LinkMark(QPointF a, QPointF b) const
{
    TLinkMark mark;
    mark.place = {TruncPixel(a.x()), TruncPixel(a.y()), TruncPixel(b.x()), TruncPixel(b.y())};
    return mark;
}

TSurveyGraphPainter::TLinkMark TSurveyGraphPainter::LabelMark(const QPainter& canvas, QPointF a, QPointF b,
                                                              const TStationDistance& entry, std::uint32_t colour,
                                                              std::unordered_map<std::string, QSize>& extents) const
{
    TLinkMark mark;
    mark.label = true;
    mark.colour = colour;
    const double midX = (a.x() + b.x()) / 2;
    const double midY = (a.y() + b.y()) / 2;
    mark.text = Display().LengthText(entry.components.totalDistance, true, 1);
    auto known = extents.find(mark.text);
    if (known == extents.end())
        known = extents.emplace(mark.text, TextExtent(canvas, QString::fromStdString(mark.text))).first;
    const int halfX = known->second.width() / 2;
    const int halfY = known->second.height() / 2;
    const QRect box = Figure(TruncPixel(midX - halfX - 4), TruncPixel(midY - halfY - 2), TruncPixel(midX + halfX + 4),
                             TruncPixel(midY + halfY + 2));
    mark.place = {box.x(), box.y(), box.width(), box.height()};
    mark.textAt = QPoint(TruncPixel(midX - halfX), TruncPixel(midY - halfY));
    return mark;
}

void TSurveyGraphPainter::DrawMark(QPainter& canvas, const TLinkMark& mark)
{
    const auto& [a, b, c, d] = mark.place;
    if (!mark.label) {
        canvas.drawLine(a, b, c, d);
        return;
    }
    const QBrush savedBrush = canvas.brush();
    SetBrush(canvas, mark.colour);
    canvas.drawRoundedRect(QRect(a, b, c, d), 5, 5);
    TextOut(canvas, mark.textAt.x(), mark.textAt.y(), QString::fromStdString(mark.text));
    canvas.setBrush(savedBrush);
}

void TSurveyGraphPainter::DrawLink(QPainter& canvas, const TSurveyLogStation& station, const TStationDistance& entry)
{
    const TSurveyLogStation* other = LinkedStation(entry);
    if (!other) return;
    DrawMark(canvas, LinkMark(StationPoint(station), StationPoint(*other)));
}

void TSurveyGraphPainter::DrawLabel(QPainter& canvas, const TSurveyLogStation& station, const TStationDistance& entry,
                                   std::uint32_t colour)
{
    const TSurveyLogStation* other = LinkedStation(entry);
    if (!other) return;
    // The label's own font: the first paint and report pictures have no
    // earlier paint to inherit one from.
    SetRotatedFont(canvas, 0, LabelFontHeight, LabelWeight);
    SetFontColour(DarkText);
    std::unordered_map<std::string, QSize> extents;
    DrawMark(canvas, LabelMark(canvas, StationPoint(station), StationPoint(*other), entry, colour, extents));
}

void TSurveyGraphPainter::DrawAllLinks(QPainter& canvas)
{
    canvas.save();
    const std::uint32_t savedFontColour = FontColour();
    SetFontColour(DarkText);
    SetGraphPen(canvas, Black, 1);
    // Only threshold violations, which each block of a log lists by station
    // (tie-ins have none): inside a collision log's minimum distance, or at
    // least a plan's threshold away from it. A station's links of one kind
    // come before their labels. Both ends come from the plotted values.
    const std::vector<TPlottedLog>& logs = PlottedValues();
    const TPlottedLog* lastLinked = nullptr;
    const auto linked = [&](const TStationDistance& entry, QPointF& point) {
        // An entry of a log deleted or renamed since the distances were
        // computed finds nothing and is not linked.
        if (!lastLinked || lastLinked->name != entry.surveyName) {
            const auto it = std::find_if(logs.begin(), logs.end(),
                                         [&](const TPlottedLog& log) { return log.name == entry.surveyName; });
            if (it == logs.end()) return false;
            lastLinked = &*it;
        }
        const TPlottedLog& log = *lastLinked;
        const std::size_t n = entry.isTieIn ? 0 : log.log->Find(entry.stationKey) + 1;
        if (n >= log.x.size()) return false;
        point = ToPixel(log.x[n], log.y[n]);
        return true;
    };
    std::vector<TLinkMark> marks;
    std::unordered_map<std::string, QSize> extents;
    bool labelFont = false;
    for (const TPlottedLog& log : logs) {
        const auto& blocks = log.log->Blocks();
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const auto& entries = blocks[b]->thresholdEntries;
            for (std::size_t first = 0, end = 0; first < entries.size(); first = end) {
                end = first;
                while (end < entries.size() && entries[end].station == entries[first].station &&
                       entries[end].plan == entries[first].plan)
                    ++end;
                const std::size_t n = 1 + b * TSurveyLogCopy::BlockSize + entries[first].station;
                const QPointF a = ToPixel(log.x[n], log.y[n]);
                QPointF other;
                for (std::size_t k = first; k < end; ++k)
                    if (linked(entries[k].entry, other)) marks.push_back(LinkMark(a, other));
                for (std::size_t k = first; k < end; ++k) {
                    if (!linked(entries[k].entry, other)) continue;
                    if (!labelFont) {
                        // The labels' own font, as each label would set it.
                        SetRotatedFont(canvas, 0, LabelFontHeight, LabelWeight);
                        labelFont = true;
                    }
                    const double ratio = entries[k].entry.ratio;
                    marks.push_back(LabelMark(canvas, a, other, entries[k].entry,
                                              entries[k].plan ? LowerRatioColour(ratio) : UpperRatioColour(ratio),
                                              extents));
                }
            }
        }
    }
    // Dense stations repeat their links and labels on the same pixels. A mark
    // drawn again later covers all of its own pixels: a line in the same
    // pen, a label's opaque box (its text lies inside it) of the same place
    // and size. So only the last of each is drawn, and the picture is the
    // same, however many stations break a threshold.
    std::vector<char> covered(marks.size(), 0);
    std::set<std::pair<bool, std::array<int, 4>>> later;
    for (std::size_t i = marks.size(); i-- > 0;)
        covered[i] = !later.emplace(marks[i].label, marks[i].place).second;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (!covered[i]) DrawMark(canvas, marks[i]);
    SetFontColour(savedFontColour);
    canvas.restore();
}

void TSurveyGraphPainter::DrawSelectedLinks(QPainter& canvas, const TStationIdentity& selected)
{
    const TSurveyLogStation* station = FindPlotted(selected);
    if (!station) return;
    SetFontColour(DarkText);
    SetGraphPen(canvas, Black, 1);
    const auto collisions = station->GetCollisionDistances();
    const auto plans = station->GetPlanDistances();
    ForFirst(collisions, SelectedCollisionLinks, [&](const TStationDistance& e) { DrawLink(canvas, *station, e); });
    ForFirst(plans, 1, [&](const TStationDistance& e) { DrawLink(canvas, *station, e); });
    ForFirst(collisions, SelectedCollisionLinks,
             [&](const TStationDistance& e) { DrawLabel(canvas, *station, e, UpperRatioColour(e.ratio)); });
    ForFirst(plans, 1, [&](const TStationDistance& e) { DrawLabel(canvas, *station, e, LowerRatioColour(e.ratio)); });
}

void TSurveyGraphPainter::DrawMargins(QPainter& canvas)
{
    const int w = TruncPixel(Width());
    const int h = TruncPixel(Height());
    const double m = Margin();
    const int bandBottom = TruncPixel(Height() - 2 * m);
    const int bandLeft = TruncPixel(2 * m);
    const QColor white = ToQColor(White);
    canvas.setBrush(white);
    // Lines and markers may overflow the frame; the bands outside it hold the labels.
    canvas.fillRect(QRect(0, bandBottom, w, h - bandBottom), white);
    canvas.fillRect(QRect(0, 0, bandLeft, h), white);
    canvas.fillRect(QRect(w - FrameInset, 0, FrameInset, h), white);
    canvas.fillRect(QRect(0, 0, w, FrameInset), white);

    SetFontColour(DarkText);
    SetRotatedFont(canvas, 0, TitleFontHeight, TitleWeight);
    const QString across = QString::fromStdString(Display().AxisTitle(HorizontalAxis()));
    QSize extent = TextExtent(canvas, across);
    TextOut(canvas, w / 2 - extent.width() / 2, h - extent.height() - FrameInset, across);
    SetRotatedFont(canvas, 90, TitleFontHeight, TitleWeight);
    const QString down = QString::fromStdString(Display().AxisTitle(VerticalAxis()));
    extent = TextExtent(canvas, down);
    TextOut(canvas, 0, h / 2 + extent.width() / 2, down);

    SetFontColour(LabelText);
    SetRotatedFont(canvas, 0, LabelFontHeight, LabelWeight);
    DrawTickLabels(canvas, 0);
    DrawTickLabels(canvas, 1);
    SetRotatedFont(canvas, 0, LabelFontHeight, LabelWeight);
    QPen pen = canvas.pen();
    pen.setStyle(Qt::SolidLine);
    canvas.setPen(pen);
}

double TSurveyGraphPainter::LabelStep(const QPainter& canvas, int direction) const
{
    const double major = TickStep(direction) * (minorLines_ + 1);
    const QString sample = TickLabelText(-3 * major);
    const double width = TextExtent(canvas, sample).width();
    const double pixelsPerMajor = GetScale(direction) * major;
    if (!(pixelsPerMajor > 0) || !std::isfinite(pixelsPerMajor)) return major;
    // The smallest whole k >= 1 with k major steps at least as wide as the sample.
    double k = std::max(1.0, std::ceil(width / pixelsPerMajor));
    if (k > 1 && pixelsPerMajor * (k - 1) >= width) k -= 1;
    if (pixelsPerMajor * k < width) k += 1;
    return k * major;
}

QString TSurveyGraphPainter::TickLabelText(double value) const
{
    return QString::fromStdString(FloatGeneralText(value)).left(LabelCharacters);
}

void TSurveyGraphPainter::DrawTickLabels(QPainter& canvas, int direction)
{
    const double m = Margin();
    const double scale = GetScale(direction);
    const double step = LabelStep(canvas, direction);
    const double origin = direction == 0 ? OriginX() : OriginY();
    // Labels of the vertical axis read upward, left of the frame.
    if (direction == 1) SetRotatedFont(canvas, 90, LabelFontHeight, LabelWeight);
    const double startLimit = direction == 0 ? m : 0;
    const double endLimit = direction == 0 ? Width() - m : Height() - 2 * m;
    const double lower = direction == 0 ? 2 * m : 0;
    const double upper = direction == 0 ? Width() : Height() - 2 * m;
    // The value at the n-th step from the origin is n steps: counting steps
    // rather than adding them up keeps rounding noise (1.4E-14 for 0) out of
    // the texts.
    long long n = 0;
    if (!FirstStep(scale, origin, step, startLimit, n)) return;
    for (int i = 0; i < MaxSteps && endLimit > scale * (origin + n * step); ++i, ++n) {
        const double p = scale * (origin + n * step);
        const bool negated = View() == (AxisNorthSouth | AxisEastWest) ||
                             View() == (AxisTrueVerticalDepth | AxisLeftRight) ||
                             View() == (AxisLeftRight | AxisMeasuredDepth);
        const double value = (direction == 1 && negated) ? -(n * step) : n * step;
        const QString text = TickLabelText(value);
        const QSize extent = TextExtent(canvas, text);
        const int half = extent.width() / 2;
        if (!(lower < p - half && p + half < upper)) continue;
        if (direction == 0)
            TextOut(canvas, TruncPixel(p - half), TruncPixel(Height() - 2 * m), text);
        else
            TextOut(canvas, TruncPixel(2 * m - extent.height()), TruncPixel(p + half), text);
        tickLabels_[direction].push_back({p, value, text});
    }
}

void TSurveyGraphPainter::DrawFrame(QPainter& canvas)
{
    const double m = Margin();
    canvas.setBrush(Qt::NoBrush);
    SetGraphPen(canvas, DarkText, 3);
    canvas.drawRect(Figure(TruncPixel(2 * m), FrameInset, TruncPixel(Width() - FrameInset),
                           TruncPixel(Height() - 2 * m)));
}

std::optional<TStationIdentity> TSurveyGraphPainter::StationAt(int x, int y) const
{
    return StationHit(QPoint(x, y), std::trunc(MarkerSize * 1.2));
}

void TSurveyGraphPainter::CopyViewFrom(const TSurveyGraphPainter& other, double widthRatio, double heightRatio)
{
    SetView(other.GetZoom(), other.PanX() * widthRatio, other.PanY() * heightRatio);
}
