#pragma once
// The live compass: concentric bands for inclination (outer half band),
// azimuth, gyro and gravity tool face, a degree scale, the two tool-face
// needles and five value boxes, drawn into a bitmap kept between paints and
// copied onto the target in one draw. Angles run clockwise from the top of
// the picture; pixel positions are truncated toward zero.
// User-interface thread only.
#include <array>
#include <cstdint>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include "core/DataModels/CompassStation.h"

class QPainter;
class TDisplaySettingsEx;

class TCompassPainter {
public:
    // Colours as 0xBBGGRR.
    static constexpr std::uint32_t InclinationColour = 0xB06C38;
    static constexpr std::uint32_t AzimuthColour = 0x7FC97F;
    static constexpr std::uint32_t GyroColour = 0x175BBF;
    static constexpr std::uint32_t GravityColour = 0x7F02F0;
    static constexpr std::uint32_t NoGyroColour = 0x808080;
    static constexpr std::uint32_t BackgroundColour = 0xC0C0C0;
    static constexpr std::uint32_t BoxFillColour = 0xFFFFFF;
    static constexpr std::uint32_t CoolTextColour = 0x666666;
    static constexpr std::uint32_t WarmFillColour = 0x00FFFF;  // yellow
    static constexpr std::uint32_t HotFillColour = 0x0000FF;   // red
    static constexpr double WarmCelsius = 50.0;
    static constexpr double HotCelsius = 60.0;
    static constexpr double ShadeFactor = 0.85;
    // A sector never spans less than this (radians), so a zero angle still shows.
    static constexpr double MinimumSpan = 0.011;
    static constexpr int NeedleWidth = 3;
    static constexpr int NeedleHeadLength = 15;
    static constexpr int BoxRounding = 5;
    static constexpr int ScaleBoxRounding = 3;

    // Value boxes, in the order their corners are kept.
    enum EBox { TopRight, BottomRight, BottomLeft, Centre, TopLeft, BoxCount };

    explicit TCompassPainter(TDisplaySettingsEx& display);
    // A bitmap of its own; the layout is measured again.
    TCompassPainter(const TCompassPainter& other);
    TCompassPainter& operator=(const TCompassPainter&) = delete;

    // Bands, scale and both needles pointing up; no value boxes.
    void PaintNoStation(int width, int height, QPainter& canvas);
    void PaintStation(int width, int height, QPainter& canvas, const TCompassStation::TReading& station);

    // The layout of the last paint.
    double CentreX() const { return centreX_; }
    double CentreY() const { return centreY_; }
    double BaseRadius() const { return baseRadius_; }
    double RingSpacing() const { return ringSpacing_; }
    double RingCount() const { return ringCount_; }
    int LabelFontSize() const { return labelFontSize_; }
    int ScaleFontSize() const { return scaleFontSize_; }
    int Margin() const { return margin_; }
    QPoint BoxCorner(EBox box) const { return boxes_[box]; }

    // The stand-in font of the compass's face at a point size.
    static QFont Font(int points);
    // Clockwise from the top, in radians, as QPainter's angle: counter-clockwise
    // from three o'clock in sixteenths of a degree.
    static int QtAngle16(double radians);

private:
    // Each ring's radius in pixels; `ring` may be fractional.
    double Radius(double ring) const { return baseRadius_ + ring * ringSpacing_; }
    QPointF PointAt(double angle, double radius) const;

    void Resize(int width, int height);
    void Layout();
    void Background(QPainter& p);
    void InclinationHalfBand(QPainter& p);
    void Disc(QPainter& p, double ring, int penWidth, std::uint32_t penColour, std::uint32_t fill, bool lighten);
    void Sector(QPainter& p, double ring, double span, double start, std::uint32_t colour, bool lighten,
                bool clockwise);
    void Needle(QPainter& p, double ring, double length, double angle, std::uint32_t colour, bool darken);
    void Ticks(QPainter& p);
    void ScaleNumbers(QPainter& p);
    void ToolFaceDiscs(QPainter& p);
    void ValueBox(QPainter& p, EBox box, const QString& label, const QString& value, std::uint32_t colour,
                  bool darken, std::uint32_t fill);
    void ValueBoxes(QPainter& p, const TCompassStation::TReading& station);
    // The scale angles: 0 to 180 degrees less one step.
    template <typename F>
    void ForEachScaleAngle(F&& f) const;

    TDisplaySettingsEx& display_;
    QImage bitmap_;
    bool laidOut_ = false;
    double centreX_ = 0;
    double centreY_ = 0;
    double ringCount_ = 8.0;
    double baseRadius_ = 65.0;
    double ringSpacing_ = 13.0;
    double scaleStep_;
    int labelFontSize_ = 11;
    int scaleFontSize_ = 8;
    int margin_ = 11;
    std::array<QPoint, BoxCount> boxes_{};
};
