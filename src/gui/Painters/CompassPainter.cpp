/*
 * Paints a station's orientation as concentric bands, needles and value boxes into a bitmap, then
 * copies that to the caller's canvas. Both paint methods first have the geometry chosen for the
 * requested size, then draw the bands from the outermost inward, so each smaller disc covers the
 * middle of the one before and leaves a ring showing. The drawing helpers share the centre, base
 * radius, ring spacing and ring count, and rely on that layout having run. The dip convention
 * changes the inclination's zero and moves the half band to the top.
 */
#include "gui/Painters/CompassPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "core/Settings/DisplaySettingsEx.h"
#include "gui/Painters/SurveyLogPainter.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/Fonts.h"

namespace {

constexpr double Pi = std::numbers::pi;
using Bgr::Black;
using Bgr::White;
constexpr const char* CompassFontFace = "Tahoma";
// These samples are measured, not drawn: they reserve room so that box positions stay put while
// the readings change.
constexpr const char* WidestLabel = "GRAV TF";
constexpr const char* WidestValue = "-299.99\u00B0";
constexpr const char* WidestScaleNumber = "360";
// Decoded with fromUtf8, since the sign takes two bytes in UTF-8 and fromLatin1 would make two
// characters of it.
constexpr const char* Degree = "\u00B0";

int Px(double value) { return TruncPixel(value); }

void SetPen(QPainter& p, std::uint32_t colour, int width)
{
    QPen pen(ToQColor(colour));
    pen.setWidth(width);
    p.setPen(pen);
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The rectangle with corners (left, top) and (right, bottom), right and
// bottom outside it, as text is laid out in.
QRect TextRect(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

// The step of Pi / 6 sets scale marks 30 degrees apart. QImage leaves new pixels uninitialised,
// hence the fill. The display settings are held by reference and must outlive the painter.
TCompassPainter::TCompassPainter(TDisplaySettingsEx& display)
    : display_(display), bitmap_(100, 100, QImage::Format_RGB32), scaleStep_(Pi / 6)
{
    bitmap_.fill(ToQColor(BackgroundColour));
}

// Pixels are not carried over, so a copy holds plain background until it is painted. Because
// laidOut_ is copied, a paint at the same size skips Resize; a new geometry field must therefore
// be copied here too.
TCompassPainter::TCompassPainter(const TCompassPainter& other)
    : display_(other.display_), bitmap_(other.bitmap_.size(), QImage::Format_RGB32), laidOut_(other.laidOut_),
      centreX_(other.centreX_), centreY_(other.centreY_), ringCount_(other.ringCount_),
      baseRadius_(other.baseRadius_), ringSpacing_(other.ringSpacing_), scaleStep_(other.scaleStep_),
      labelFontSize_(other.labelFontSize_),
      scaleFontSize_(other.scaleFontSize_), margin_(other.margin_), boxes_(other.boxes_)
{
    bitmap_.fill(ToQColor(BackgroundColour));
    Layout();
}

QFont TCompassPainter::Font(int points) { return PointSizeFont(QString::fromLatin1(CompassFontFace), points); }

// Subtracting from 90 degrees both moves the zero and reverses the direction: 0 gives 1440, Pi / 2
// gives 0 and Pi gives -1440. Results are not reduced to one turn.
int TCompassPainter::QtAngle16(double radians)
{
    return static_cast<int>(std::lround((90.0 - radians * 180.0 / Pi) * 16.0));
}

// Sine gives x and cosine gives y because angles start at the top; y is subtracted since pixel
// rows grow downward. From centre (200, 150), angle Pi / 2 and radius 50 give (250, 150).
QPointF TCompassPainter::PointAt(double angle, double radius) const
{
    return QPointF(centreX_ + radius * std::sin(angle), centreY_ - radius * std::cos(angle));
}

// Picks the ring geometry and fonts from the radius left inside a 10-pixel border. It replaces the
// bitmap, so it must run before a QPainter is opened on it.
void TCompassPainter::Resize(int width, int height)
{
    // The first paint lays out even at the bitmap's initial size.
    if (laidOut_ && bitmap_.width() == width && bitmap_.height() == height) return;
    bitmap_ = QImage(width, height, QImage::Format_RGB32);
    centreX_ = width / 2;
    centreY_ = height / 2;
    const int r = Px(std::min(centreX_, centreY_) - 10);
    // This smallest geometry is fixed, with an outer radius of 40 + 6 * 11 = 106; a canvas too
    // small for that clips the picture.
    if (r < 138) {
        baseRadius_ = 40;
        ringSpacing_ = 11;
        ringCount_ = 6;
        labelFontSize_ = 9;
        scaleFontSize_ = 7;
    } else if (r < 156) {
        baseRadius_ = 50;
        ringSpacing_ = 12;
        // Truncating keeps whole rings within r. A 400 by 300 canvas has r = 140, giving trunc(90
        // / 12) = 7 rings and an outer radius of 50 + 7 * 12 = 134.
        ringCount_ = std::trunc((r - 50) / 12.0);
        labelFontSize_ = 11;
        scaleFontSize_ = 7;
    } else if (r < 264) {
        baseRadius_ = 60;
        // Here the count is fixed and the spacing grows: r = 200 gives trunc(140 / 10) = 14 pixels
        // and an outer radius of 200.
        ringSpacing_ = std::trunc((r - 60) / 10.0);
        ringCount_ = 10;
        labelFontSize_ = 13;
        scaleFontSize_ = 8;
    } else {
        baseRadius_ = 70;
        ringSpacing_ = 22;
        // The spacing is fixed again and rings are added: r = 300 gives 10 rings, ending at radius
        // 290.
        ringCount_ = std::trunc((r - 70) / 22.0);
        labelFontSize_ = 16;
        scaleFontSize_ = 8;
    }
    // Reads the new bitmap size, centre and label font size, so it has to follow them.
    Layout();
    laidOut_ = true;
}

// Stores just the top-left text corner of each box; ValueBox measures the real text when it
// paints.
void TCompassPainter::Layout()
{
    const QFontMetrics label(Font(labelFontSize_));
    const QFontMetrics value(Font(labelFontSize_ - 2));
    const QString widestLabel = QString::fromUtf8(WidestLabel);
    const QString widestValue = QString::fromUtf8(WidestValue);
    // The label and the value use different fonts, so either may be the wider one.
    const int w = std::max(label.horizontalAdvance(widestLabel), value.horizontalAdvance(widestValue));
    const int h = label.height() + value.height();
    const int width = bitmap_.width();
    const int height = bitmap_.height();
    boxes_[TopRight] = QPoint(width - w - margin_, margin_);
    boxes_[BottomRight] = QPoint(width - w - margin_, height - h - margin_);
    boxes_[BottomLeft] = QPoint(margin_, height - h - margin_);
    boxes_[Centre] = QPoint(Px(centreX_) - w / 2, Px(centreY_) - h / 2);
    boxes_[TopLeft] = QPoint(margin_, margin_);
}

void TCompassPainter::Background(QPainter& p) { p.fillRect(bitmap_.rect(), ToQColor(BackgroundColour)); }

// Fills the full circle rather than a band, so larger discs must be drawn first. The pen is put
// back to thin black, but the brush stays as set.
void TCompassPainter::Disc(QPainter& p, double ring, int penWidth, std::uint32_t penColour, std::uint32_t fill,
                           bool lighten)
{
    p.setBrush(ToQColor(lighten ? LightenColour(fill, ShadeFactor) : fill));
    SetPen(p, penColour, penWidth);
    const double r = Radius(ring);
    p.drawEllipse(Figure(Px(centreX_ - r), Px(centreY_ - r), Px(centreX_ + r), Px(centreY_ + r)));
    SetPen(p, Black, 1);
}

// Fills a slice from the centre out to the ring; the discs drawn later hide its inner part. The
// outline uses whatever pen is current.
void TCompassPainter::Sector(QPainter& p, double ring, double span, double start, std::uint32_t colour,
                             bool lighten, bool clockwise)
{
    p.setBrush(ToQColor(lighten ? LightenColour(colour, ShadeFactor) : colour));
    // Without this floor a zero span would make both ends coincide and fill the whole circle. With
    // it, start 0 gives ends at 1430 and 1440, a sliver of 10 sixteenths.
    if (span >= 0 && span < MinimumSpan)
        span = MinimumSpan;
    else if (span < 0 && span > -MinimumSpan)
        span = -MinimumSpan;
    // From the point at start + span to the point at start, turning the
    // asked way round; points that coincide close the whole circle.
    const int from = QtAngle16(start + span);
    const int to = QtAngle16(start);
    // For a span of Pi from start 0, the ends are -1440 and 1440, so the counter-clockwise turn is
    // 2880: from six o'clock through three o'clock to the top, the right half.
    constexpr int FullTurn = 360 * 16;
    // QPainter turns counter-clockwise for a positive span.
    int turn = clockwise ? (from - to) % FullTurn : (to - from) % FullTurn;
    // The % operator keeps the sign of its left operand, so -480 is brought to 5280.
    if (turn < 0) turn += FullTurn;
    if (turn == 0) turn = FullTurn;
    const double r = Radius(ring);
    p.drawPie(Figure(Px(centreX_ - r), Px(centreY_ - r), Px(centreX_ + r), Px(centreY_ + r)), from,
              clockwise ? -turn : turn);
}

// Both ring and length count in rings, not pixels; the tip lies length rings outside the start.
void TCompassPainter::Needle(QPainter& p, double ring, double length, double angle, std::uint32_t colour,
                             bool darken)
{
    SetPen(p, darken ? DarkenColour(colour, ShadeFactor) : colour, NeedleWidth);
    const double inner = Radius(ring);
    const QPointF from = PointAt(angle, inner);
    const QPointF tip = PointAt(angle, inner + length * ringSpacing_);
    const QPoint end(Px(tip.x()), Px(tip.y()));
    p.drawLine(QPoint(Px(from.x()), Px(from.y())), end);
    // The two head strokes run back from the tip at 45 degrees to the shaft. For a needle pointing
    // up they end about 10.6 pixels below the tip and as far to either side.
    for (const double side : {Pi / 4, -Pi / 4}) {
        const double back = angle + side;
        p.drawLine(end, QPoint(Px(tip.x() - NeedleHeadLength * std::sin(back)),
                               Px(tip.y() + NeedleHeadLength * std::cos(back))));
    }
    SetPen(p, Black, 1);
}

// Calls f for k = 0 to 5, with a from 0 to 150 degrees. The first argument is the scale value and
// the second the drawing angle, a quarter turn back under the dip convention. Callers add Pi for
// the opposite side.
template <typename F>
void TCompassPainter::ForEachScaleAngle(F&& f) const
{
    const bool dip = display_.IsDipConvention();
    // A small allowance keeps the last step that lands on its limit.
    for (int k = 0; k * scaleStep_ <= Pi - scaleStep_ + 1e-9; ++k) {
        const double a = k * scaleStep_;
        f(a, dip ? a - Pi / 2 : a);
    }
}

void TCompassPainter::Ticks(QPainter& p)
{
    SetPen(p, Black, 1);
    const auto line = [&](double angle, double from, double to) {
        const QPointF a = PointAt(angle, from);
        const QPointF b = PointAt(angle, to);
        p.drawLine(QPoint(Px(a.x()), Px(a.y())), QPoint(Px(b.x()), Px(b.y())));
    };
    ForEachScaleAngle([&](double, double b) {
        // Spokes on this side stop one ring short, at the azimuth disc's edge; those opposite
        // cross the inclination half band too.
        line(b + Pi, baseRadius_, baseRadius_ + (ringCount_ - 1) * ringSpacing_);
        line(b, baseRadius_, baseRadius_ + ringCount_ * ringSpacing_);
    });
}

void TCompassPainter::ScaleNumbers(QPainter& p)
{
    const bool dip = display_.IsDipConvention();
    p.setFont(Font(scaleFontSize_));
    const QFontMetrics metrics(p.font());
    const QString widest = QString::fromLatin1(WidestScaleNumber);
    const int w = metrics.horizontalAdvance(widest) + 4;
    const int h = metrics.height() + 4;
    const auto number = [&](double angle, int n) {
        // Adds 270 degrees, plus a full turn, to match the shifted drawing angle: 0 becomes 270 at
        // nine o'clock, and 90 becomes 0 at the top.
        if (dip) n = (n + 630) % 360;
        const QPointF at = PointAt(angle, baseRadius_);
        const int left = Px(at.x()) - w / 2;
        const int top = Px(at.y()) - h / 2;
        p.setBrush(ToQColor(White));
        SetPen(p, Black, 1);
        p.drawRoundedRect(Figure(left, top, left + w, top + h), ScaleBoxRounding / 2.0, ScaleBoxRounding / 2.0);
        p.drawText(TextRect(left, top, left + w, top + h), Qt::AlignCenter, QString::number(n));
    };
    ForEachScaleAngle([&](double a, double b) {
        const double degrees = a * 180 / Pi;
        // Rounds to the nearest degree, as the conversion from radians may fall just under a whole
        // number.
        number(b + Pi, static_cast<int>(std::floor(degrees + 180 + 0.5)));
        number(b, static_cast<int>(std::floor(degrees + 0.5)));
    });
}

// Covers the right half normally, and the upper half, from -90 to 90 degrees, under the dip
// convention.
void TCompassPainter::InclinationHalfBand(QPainter& p)
{
    Sector(p, ringCount_, Pi, display_.IsDipConvention() ? -Pi / 2 : 0, InclinationColour, true, false);
}

// With 7 rings the gyro disc reaches ring 5 and the gravity disc ring 2.5; the last disc blanks
// everything inside the base radius.
void TCompassPainter::ToolFaceDiscs(QPainter& p)
{
    Disc(p, ringCount_ - 2, 1, Black, GyroColour, true);
    Disc(p, (ringCount_ - 2) / 2, 3, GyroColour, GravityColour, true);
    Disc(p, 0, 3, GravityColour, BackgroundColour, false);
}

void TCompassPainter::PaintNoStation(int width, int height, QPainter& canvas)
{
    if (width < 1 || height < 1) return;
    Resize(width, height);
    QPainter p(&bitmap_);
    Background(p);
    InclinationHalfBand(p);
    Disc(p, ringCount_ - 1, 1, Black, AzimuthColour, true);
    ToolFaceDiscs(p);
    Ticks(p);
    const double half = (ringCount_ - 2) / 2;
    // The needles share the tool-face bands end to end: with 7 rings, base 50 and spacing 12,
    // gravity runs from radius 50 to 80 and gyro from 80 to 110.
    Needle(p, 0, half, 0, GravityColour, false);
    Needle(p, half, half, 0, GyroColour, false);
    ScaleNumbers(p);
    p.end();
    canvas.drawImage(0, 0, bitmap_);
}

void TCompassPainter::PaintStation(int width, int height, QPainter& canvas, const TCompassStation::TReading& station)
{
    if (width < 1 || height < 1) return;
    Resize(width, height);
    const TStationOrientation& o = station.Orientation;
    const bool dip = display_.IsDipConvention();
    double inclination = o.GetCorrectedInclination();
    // Measures from horizontal instead of vertical: 120 degrees becomes 30, and the next step
    // makes that -30 when down counts as positive.
    if (dip) inclination -= Pi / 2;
    if (display_.IsPositiveDown()) inclination = -inclination;
    const bool toolFaceOffset = o.HasToolFaceOffset();

    QPainter p(&bitmap_);
    Background(p);
    InclinationHalfBand(p);
    // The direction follows the sign. At -30 degrees the slice starts at 1920 and turns 480
    // clockwise to the top; the other way round it would fill the remaining 330 degrees.
    Sector(p, ringCount_, inclination, 0, InclinationColour, false, inclination < 0);
    Disc(p, ringCount_ - 1, 1, Black, AzimuthColour, true);
    Sector(p, ringCount_ - 1, o.GetCorrectedAzimuth(), 0, AzimuthColour, false, false);
    ToolFaceDiscs(p);
    const double half = (ringCount_ - 2) / 2;
    Needle(p, half, half, o.GetCorrectedGyroToolFace(), GyroColour, toolFaceOffset);
    Needle(p, 0, half, o.GetCorrectedGravityToolFace(), GravityColour, toolFaceOffset);
    Ticks(p);
    ScaleNumbers(p);
    ValueBoxes(p, station);
    // Painting on the bitmap must finish before it is used as the source of another draw.
    p.end();
    canvas.drawImage(0, 0, bitmap_);
}

void TCompassPainter::ValueBox(QPainter& p, EBox box, const QString& label, const QString& value,
                               std::uint32_t colour, bool darken, std::uint32_t fill)
{
    const QFont labelFont = Font(labelFontSize_);
    const QFont valueFont = Font(labelFontSize_ - 2);
    const QFontMetrics labelMetrics(labelFont);
    const QFontMetrics valueMetrics(valueFont);
    const int labelHeight = labelMetrics.height();
    const int valueHeight = valueMetrics.height();
    const int width = std::max(labelMetrics.horizontalAdvance(label), valueMetrics.horizontalAdvance(value));
    // The stored corner allows for the sample width. If that was 90 on a 400-pixel bitmap, x is
    // 299; a text 100 wide would reach 403, so x moves left to 289.
    int x = boxes_[box].x();
    const int y = boxes_[box].y();
    // The outline is drawn 4 pixels either side of the text.
    if (x + width + 4 > bitmap_.width()) x = bitmap_.width() - width - margin_;

    SetPen(p, colour, 1);
    p.setBrush(ToQColor(fill));
    p.drawRoundedRect(Figure(x - 4, y - 2, x + width + 4, y + labelHeight + valueHeight + 2), BoxRounding / 2.0,
                      BoxRounding / 2.0);
    p.setFont(labelFont);
    p.drawText(TextRect(x, y, x + width, y + labelHeight), Qt::AlignCenter | Qt::TextSingleLine, label);
    // The value line is pulled up 3 pixels towards its label.
    const int valueTop = y + labelHeight - 3;
    p.setFont(valueFont);
    SetPen(p, darken ? DarkenColour(colour, ShadeFactor) : colour, 1);
    p.drawText(TextRect(x, valueTop, x + width, valueTop + labelHeight), Qt::AlignCenter | Qt::TextSingleLine,
               value);
    SetPen(p, Black, 1);
    p.setBrush(ToQColor(BoxFillColour));
}

// With an offset present, a box shows the corrected text in a darkened colour; otherwise it shows
// the plain text.
void TCompassPainter::ValueBoxes(QPainter& p, const TCompassStation::TReading& station)
{
    const TStationOrientation& o = station.Orientation;
    const int digits = display_.GetPrecision();
    const bool dip = display_.IsDipConvention();
    const bool positiveDown = display_.IsPositiveDown();
    const QString degree = QString::fromUtf8(Degree);
    // Readings not taken from the gyro get grey azimuth and gyro tool-face boxes.
    const std::uint32_t gyroOnly = station.FromGyro ? AzimuthColour : NoGyroColour;
    const std::uint32_t gyroToolFace = station.FromGyro ? GyroColour : NoGyroColour;

    const bool inclinationOffset = o.HasInclinationOffset();
    const std::string inclination = inclinationOffset
                                        ? o.GetCorrectedInclinationText(digits, dip, positiveDown, false)
                                        : o.GetInclinationText(digits, dip, positiveDown, false);
    ValueBox(p, TopRight, QString::fromLatin1(dip ? "DIP" : "INCLIN"), Text(inclination) + degree,
             InclinationColour, inclinationOffset, BoxFillColour);

    const bool azimuthOffset = o.HasAzimuthOffset();
    const std::string azimuth =
        azimuthOffset ? o.GetCorrectedAzimuthText(digits, false) : o.GetAzimuthText(digits, false);
    ValueBox(p, BottomRight, QStringLiteral("AZIMUTH"), Text(azimuth) + degree, gyroOnly, azimuthOffset,
             BoxFillColour);

    const bool toolFaceOffset = o.HasToolFaceOffset();
    const std::string gravity = toolFaceOffset ? o.GetCorrectedGravityToolFaceText(digits, false)
                                               : o.GetGravityToolFaceText(digits, false);
    ValueBox(p, Centre, QStringLiteral("GRAV-TF"), Text(gravity) + degree, GravityColour, toolFaceOffset,
             BoxFillColour);

    const std::string gyro =
        toolFaceOffset ? o.GetCorrectedGyroToolFaceText(digits, false) : o.GetGyroToolFaceText(digits, false);
    ValueBox(p, BottomLeft, QStringLiteral("GYRO-TF"), Text(gyro) + degree, gyroToolFace, toolFaceOffset,
             BoxFillColour);

    const double celsius = station.Temperature;
    // The limits belong to the warmer side: 49.9 is grey on white, 50 is black on yellow and 60 is
    // black on red.
    const std::uint32_t text = celsius < WarmCelsius ? CoolTextColour : Black;
    const std::uint32_t fill = celsius < WarmCelsius ? BoxFillColour : celsius < HotCelsius ? WarmFillColour
                                                                                            : HotFillColour;
    ValueBox(p, TopLeft, QStringLiteral("TEMP"), Text(display_.TemperatureText(celsius, true, 1, 8)), text, false,
             fill);
}
