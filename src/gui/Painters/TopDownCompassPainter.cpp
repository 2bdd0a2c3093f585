/*
 * Draws the rose into the base painter's bitmap and then copies that bitmap to the target. Paint
 * fixes the state in order: the snapshot, the size, radius_ and then the scale and centre, which
 * come either from all plotted logs or from the listed stations. The drawing steps convert between
 * axis values and pixels with that state, and later steps cover earlier ones. StationAtPoint and
 * LogSettings reuse the radius, scale and snapshot that the last Paint left, so they describe the
 * picture on screen only after a paint.
 */
#include "gui/Painters/TopDownCompassPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>

#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/common/Convert.h"
#include "gui/QtPlatform/Colours.h"

namespace {

using Bgr::White;
using Bgr::Black;
constexpr double Widening = 10;
constexpr int DirectionFontHeight = 16;
constexpr int DirectionFontWeight = 500;
// The rose was designed with ring labels of an 8-pixel cell in a thin face;
// the stand-in font cannot be read at that size, so they take the smallest
// readable cell at regular weight.
constexpr int RingFontHeight = 11;
constexpr int RingFontWeight = 400;
constexpr double OriginSize = 5;
// Mirrored spokes closer than this in sine or cosine are one spoke.
constexpr double SameSpoke = 0.001;

int TruncCompass(double value) { return TruncPixel(value); }


void SetCompassPen(QPainter& canvas, std::uint32_t colour)
{
    QPen pen(ToQColor(colour));
    pen.setWidth(1);
    pen.setCapStyle(Qt::FlatCap);
    canvas.setPen(pen);
}

// A unit direction component; the tiny cosine of a right angle counts as 0
// so the compass directions run along the centre lines.
double Direction(double value) { return std::fabs(value) < 1e-9 ? 0.0 : value; }

}  // namespace

TTopDownCompassPainter::TTopDownCompassPainter(TSurveyLogs& logs, TDisplaySettings& display)
    : TSurveyLogPainter(logs, display)
{
    // Paint fills the whole bitmap before drawing, so no transparent background is needed.
    // East/west is the x axis and north/south the y axis in both fits and in the cursor text.
    SetTransparent(false);
    SetAxes(AxisEastWest, AxisNorthSouth);
}

// Half of the smaller side left between the margins, cut by a fiftieth. For 400 x 300 with a
// margin of 50 the halves are 150 and 100, giving 147 and 98, so the radius is 98.
double TTopDownCompassPainter::RadiusFor(int width, int height, double margin)
{
    return std::min((width - 2 * margin) / 2 * 49 / 50, (height - 2 * margin) / 2 * 49 / 50);
}

// Lays the diagonal of the box over half of `diameter`. With spans of 30 and 40, no marker size
// and a diameter of 100, the diagonal of 50 units falls on 50 pixels and the result is 1 unit per
// pixel.
double TTopDownCompassPainter::UnitsPerPixelFor(double maxX, double minX, double maxY, double minY, double diameter,
                                                double markerSize)
{
    // A zero diameter would be a division by zero below.
    if (diameter == 0) return 1.0;
    // Widening needs both spans to be nil: a box that is flat along one axis still has a usable
    // diagonal. A single point becomes a box of 20 x 20 units, so the scale cannot become 0 even
    // with a marker size of 0.
    if (SameValue(maxX, minX) && SameValue(maxY, minY)) {
        maxX += Widening;
        maxY += Widening;
        minX -= Widening;
        minY -= Widening;
    }
    // The marker size, in pixels, is added to the spans as it stands.
    const double spanX = std::fabs(maxX - minX) + markerSize;
    const double spanY = std::fabs(maxY - minY) + markerSize;
    return std::sqrt(spanX * spanX + spanY * spanY) / (diameter / 2);
}

double TTopDownCompassPainter::AxisOf(const TSurveyLogStation& station, std::uint16_t axis) const
{
    return Display().AxisValue(View(), axis, station);
}

void TTopDownCompassPainter::FitNothing()
{
    // One unit per pixel over a small box symmetric about zero; the arguments run max x, max y,
    // min x, min y, as in FitAllLogs.
    SetUnitsPerPixel(1.0);
    CenterOn(1, 1, -1, -1);
}

void TTopDownCompassPainter::FitAllLogs(int width, int height, double markerSize)
{
    if (PlottedLogs().empty()) {
        FitNothing();
        return;
    }
    const double minX = MinAxisValue(AxisEastWest);
    const double maxX = MaxAxisValue(AxisEastWest);
    const double minY = MinAxisValue(AxisNorthSouth);
    const double maxY = MaxAxisValue(AxisNorthSouth);
    // Twice the smaller side less the margins: the half diagonal of the
    // data's box then spans about the radius.
    const int diameter = TruncCompass(2 * (std::min(width, height) - 2 * Margin()));
    // At 400 x 300 with a margin of 50 the diameter is 2 * (300 - 100) = 400. UnitsPerPixelFor
    // halves it, so the whole diagonal takes 200 pixels and its half takes 100, against a radius
    // of 98.
    SetUnitsPerPixel(UnitsPerPixelFor(maxX, minX, maxY, minY, diameter, markerSize));
    CenterOn(maxX, maxY, minX, minY);
}

void TTopDownCompassPainter::FitStations(int width, int height, double markerSize,
                                         const std::vector<TSurveyLogStation>& stations)
{
    if (stations.empty()) {
        FitNothing();
        return;
    }
    // The extremes start at 0 rather than at the first station, so the box always takes in the
    // origin: stations at x 100 and 120 give a range of 0 to 120. This also keeps the origin dot
    // within about a radius of the centred station.
    double maxX = 0, minX = 0, maxY = 0, minY = 0;
    for (const TSurveyLogStation& station : stations) {
        const double x = AxisOf(station, AxisEastWest);
        const double y = AxisOf(station, AxisNorthSouth);
        maxX = std::max(maxX, x);
        minX = std::min(minX, x);
        maxY = std::max(maxY, y);
        minY = std::min(minY, y);
    }
    // The whole diagonal spans about the radius: every listed station stays
    // within it wherever the centred one lies.
    const int diameter = TruncCompass(std::min(width, height) - 2 * Margin());
    // At 400 x 300 with a margin of 50 the diameter is 200, half of what FitAllLogs passes. The
    // view is centred on a station that may sit in a corner of the box, so the full diagonal has
    // to fit in about one radius.
    SetUnitsPerPixel(UnitsPerPixelFor(maxX, minX, maxY, minY, diameter, markerSize));
    // The list is not empty here, so this yields a listed station, which lies inside the box just
    // measured.
    const TSurveyLogStation active = FindActiveStation(stations);
    CenterOnValue(AxisOf(active, AxisEastWest), AxisOf(active, AxisNorthSouth));
}

void TTopDownCompassPainter::Paint(QPainter& target, int width, int height,
                                   const std::vector<TSurveyLogStation>& stations)
{
    // Marker colours and types, and later LogSettings, are looked up in this one snapshot, so the
    // rose and whatever is shown beside it agree.
    RefreshSnapshot();
    SetSize(width, height);
    // Set before the fit and the drawing, which depend on it, and kept for StationAtPoint. A
    // radius of 98 gives a marker size of 98 / 7 / 4 = 3.5.
    radius_ = RadiusFor(width, height, Margin());
    const double markerSize = MarkerSizeFor(radius_);
    if (Display().GetCenterOnStation())
        FitStations(width, height, markerSize, stations);
    else
        FitAllLogs(width, height, markerSize);
    // Without a bitmap the target is left untouched, though the radius and the scale are already
    // those of the new size.
    if (Canvas().isNull()) return;

    QPainter canvas(&Canvas());
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.fillRect(Canvas().rect(), QGuiApplication::palette().color(QPalette::Button));
    // Integer division puts the centre on a whole pixel: a width of 401 gives 200.
    const double cx = width / 2;
    const double cy = height / 2;
    // The rings are filled discs, so they have to come before everything else inside the rose. The
    // markers follow the labels so that a ring label's white box does not hide a station.
    DrawRings(canvas, cx, cy);
    DrawSpokes(canvas, cx, cy);
    DrawDirectionLabels(canvas, cx, cy);
    DrawRingLabels(canvas, cx, cy);
    DrawMarkers(canvas, stations, markerSize);
    // The markers leave the pen in a log's colour and the brush white, so both are set again for
    // the solid black origin.
    SetCompassPen(canvas, Black);
    canvas.setBrush(ToQColor(Black));
    const QRect origin = PointRect(0, 0, OriginSize);
    canvas.drawEllipse(Figure(origin.x(), origin.y(), origin.x() + origin.width(), origin.y() + origin.height()));
    DrawCursorText(canvas);
    // Painting on the bitmap has to finish before it is copied to the target.
    canvas.end();
    DrawBitmap(target);
}

void TTopDownCompassPainter::DrawRings(QPainter& canvas, double cx, double cy)
{
    const double r0 = radius_;
    canvas.setBrush(ToQColor(White));
    // From the outermost inward, each filled white over the one outside it.
    for (int i = 1; i <= static_cast<int>(RingCount); ++i) {
        // RingCount is a double, so the division keeps its fraction. A radius of 98 gives rings at
        // 98, 84, 70 and so on down to 14.
        const double r = r0 - (i - 1) * r0 / RingCount;
        // The first and the last circle drawn, the outermost and the innermost, take the OuterRing
        // colour; those between take InnerRing.
        SetCompassPen(canvas, (i == 1 || i == static_cast<int>(RingCount)) ? OuterRing : InnerRing);
        canvas.drawEllipse(Figure(TruncCompass(cx - r), TruncCompass(cy - r), TruncCompass(cx + r), TruncCompass(cy + r)));
    }
}

void TTopDownCompassPainter::DrawSpokes(QPainter& canvas, double cx, double cy)
{
    // Spokes start on the innermost ring, which leaves its inside clear for the centre: from 14 to
    // 98 pixels for a radius of 98.
    const double inner = radius_ / RingCount;
    const double outer = radius_;
    const auto spoke = [&](double dx, double dy) {
        canvas.drawLine(TruncCompass(cx + dx * inner), TruncCompass(cy + dy * inner), TruncCompass(cx + dx * outer),
                        TruncCompass(cy + dy * outer));
    };
    // Draws the spoke at this angle and the one opposite, then their mirror images. An angle
    // between 0 and 90 gives four spokes; 0 and 90 give two each.
    const auto spokes = [&](double degrees) {
        const double c = Direction(std::cos(degrees * std::numbers::pi / 180));
        const double s = Direction(std::sin(degrees * std::numbers::pi / 180));
        spoke(-c, -s);
        spoke(c, s);
        // The mirrored pair coincides with these for the compass directions.
        if (std::fabs(2 * s) > SameSpoke && std::fabs(2 * c) > SameSpoke) {
            spoke(-c, s);
            spoke(c, -s);
        }
    };
    SetCompassPen(canvas, MinorSpoke);
    // The angles are 22.5, 45 and 67.5, making twelve spokes. The step adds up to exactly 90 in
    // binary, so the loop stops short of the compass directions, which follow in black and bring
    // the total to sixteen.
    for (double angle = SpokeStep; angle < 90; angle += SpokeStep) spokes(angle);
    SetCompassPen(canvas, Black);
    spokes(0);
    spokes(90);
}

void TTopDownCompassPainter::DrawDirectionLabels(QPainter& canvas, double cx, double cy)
{
    const double r = radius_;
    SetFontColour(Black);
    const auto label = [&](double angle, const QString& text, auto position) {
        // The font comes first because the extent is measured with it. The offsets take the point
        // as the top left corner of the text in its own reading direction. South therefore starts
        // at the right, at cx + tw / 2, and runs left, while east starts above the centre line and
        // runs down and west starts below it and runs up.
        SetRotatedFont(canvas, angle, DirectionFontHeight, DirectionFontWeight);
        const QSize extent = TextExtent(canvas, text);
        const QPoint at = position(extent.width(), extent.height());
        TextOut(canvas, at.x(), at.y(), text);
    };
    label(0, QStringLiteral("NORTH (+)"),
          [&](double tw, double th) { return QPoint(TruncCompass(cx - tw / 2), TruncCompass(cy - r - th)); });
    label(180, QStringLiteral("SOUTH (-)"),
          [&](double tw, double th) { return QPoint(TruncCompass(cx + tw / 2), TruncCompass(cy + r + th)); });
    label(270, QStringLiteral("EAST (+)"),
          [&](double tw, double th) { return QPoint(TruncCompass(cx + 1 + r + th), TruncCompass(cy - tw / 2)); });
    label(90, QStringLiteral("WEST (-)"),
          [&](double tw, double th) { return QPoint(TruncCompass(cx - 1 - r - th), TruncCompass(cy + tw / 2)); });
}

void TTopDownCompassPainter::BoxedText(QPainter& canvas, int x, int y, const QString& text)
{
    // Measured in the font already set on the canvas, so callers choose it first. They use
    // unrotated text, which the upright box assumes.
    const QSize extent = TextExtent(canvas, text);
    canvas.fillRect(QRect(QPoint(x, y), extent), ToQColor(White));
    TextOut(canvas, x, y, text);
}

void TTopDownCompassPainter::DrawRingLabels(QPainter& canvas, double cx, double cy)
{
    SetRotatedFont(canvas, 0, RingFontHeight, RingFontWeight);
    SetFontColour(Black);
    const QString unit = QString::fromStdString(Display().LengthUnitText());
    const double perUnit = GetScale(0);
    // Distances from the centre in display units; the outermost ring has none.
    for (int j = 1; j < static_cast<int>(RingCount); ++j) {
        // The radius of ring j + 1 as DrawRings counts them: 84 for j = 1 and a radius of 98. At 2
        // pixels per unit that ring stands for 42. The label is centred on the ring's topmost
        // point.
        const double r = radius_ - j * radius_ / RingCount;
        const QString text = QString::fromStdString(FloatFixedText(r / perUnit, 2, 3)) + unit;
        const QSize extent = TextExtent(canvas, text);
        BoxedText(canvas, TruncCompass(cx - extent.width() / 2.0), TruncCompass(cy - r - extent.height() / 2.0), text);
    }
}

void TTopDownCompassPainter::DrawMarkers(QPainter& canvas, const std::vector<TSurveyLogStation>& stations,
                                         double markerSize)
{
    canvas.setBrush(ToQColor(White));
    const int grow = TruncCompass(markerSize / 2);
    for (const TSurveyLogStation& station : stations) {
        // A station of a log that is gone is drawn as an X in black.
        std::uint32_t colour = Black;
        std::uint16_t type = TSurveyLogSettings::CollisionDetectSurvey;
        if (const TSurveyLogCopy* log = SnapshotLog(station.GetSurveyName())) {
            colour = log->GetSurveyColour();
            type = log->GetSurveyLogType();
        }
        SetCompassPen(canvas, colour);
        const QRect square = StationRect(station, markerSize);
        int left = square.x();
        int top = square.y();
        // One past the last pixel, since QRect::right() would be left + width - 1.
        int right = left + square.width();
        int bottom = top + square.height();
        // The test uses the marker's normal square, so growing does not widen the area that
        // reacts. Every marker under the pointer grows, while StationAtPoint reports only the
        // first.
        if (square.contains(pointer_)) {
            left -= grow;
            top -= grow;
            right += grow;
            bottom += grow;
        }
        DrawMarkerShape(canvas, type, left, top, right, bottom);
    }
}

void TTopDownCompassPainter::DrawCursorText(QPainter& canvas)
{
    SetRotatedFont(canvas, 0, CursorFontHeight, CursorFontWeight);
    SetFontColour(Black);
    // Converted with the scale and centre of this paint, so it must follow the fit. Until
    // SetPointer is called the pointer is (0, 0).
    const auto [eastWest, northSouth] = ValueAt(pointer_);
    const QString text = QStringLiteral("(") + QString::fromStdString(FloatFixedText(eastWest, 2, 4)) +
                         QStringLiteral(", ") + QString::fromStdString(FloatFixedText(northSouth, 2, 4)) +
                         QStringLiteral(")");
    BoxedText(canvas, 0, 0, text);
}

std::optional<TSurveyLogStation> TTopDownCompassPainter::StationAtPoint(const std::vector<TSurveyLogStation>& stations,
                                                                        QPoint point) const
{
    // Rounded to the nearest whole size: 3.4 becomes 3 and 3.5 becomes 4.
    const double size = std::trunc(MarkerSizeFor(radius_) + 0.5);
    for (const TSurveyLogStation& station : stations)
        if (StationRect(station, size).contains(point)) return station;
    return std::nullopt;
}

TSurveyLogStation TTopDownCompassPainter::FindActiveStation(const std::vector<TSurveyLogStation>& stations) const
{
    // The active name is asked of the logs themselves, not of the snapshot. An active log without
    // a listed station falls through to the first in the list.
    const std::string active = Logs().GetActiveSurveyLogName();
    for (const TSurveyLogStation& station : stations)
        if (station.GetSurveyName() == active) return station;
    return stations.empty() ? TSurveyLogStation() : stations.front();
}

std::optional<TSurveyLogSettings> TTopDownCompassPainter::LogSettings(const std::string& name) const
{
    // The caller gets its own copy, which does not depend on the snapshot staying in place.
    if (const TSurveyLogCopy* log = SnapshotLog(name)) return log->CopySettings();
    return std::nullopt;
}
