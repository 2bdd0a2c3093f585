/*
 * Turns four typed degree values into a bearing and a distance written back as text, and reads
 * those texts again to set the angle of the dial.
 */
#include "gui/Forms/BearingFields.h"

#include <numbers>

#include <QLineEdit>
#include <QPainter>

#include "core/Bearing/LatLongPoint.h"
#include "gui/Painters/DirectionDial.h"
#include "platform/Regional.h"

namespace {
constexpr double RadiansPerDegree = std::numbers::pi / 180.0;
}

bool CalculateBearingInto(const std::array<const QLineEdit*, 4>& inputs, QLineEdit& bearing, QLineEdit& distance)
{
    std::array<double, 4> degrees{};
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (!ParseDegrees(inputs[i]->text().toStdString(), degrees[i])) return false;
    // Reached only when all four texts have parsed, so a bad one leaves both results untouched; 90
    // degrees becomes about 1.5708 radians.
    const TLatLongPoint start(degrees[0] * RadiansPerDegree, degrees[1] * RadiansPerDegree);
    const TLatLongPoint end(degrees[2] * RadiansPerDegree, degrees[3] * RadiansPerDegree);
    bearing.setText(QString::fromStdString(start.BearingText(end)));
    distance.setText(QString::fromStdString(start.DistanceText(end)));
    return true;
}

void PaintBearingDial(QPainter& canvas, const QWidget& box, const QLineEdit& bearing, const QLineEdit& distance)
{
    double degrees = 0, length = 0;
    const bool calculated = qvp::TryParseDouble(bearing.text().toStdString(), degrees) &&
                            qvp::TryParseDouble(distance.text().toStdString(), length);
    // The distance only decides whether a result is shown; its value is not drawn.
    DrawDirectionDial(canvas, box, calculated ? degrees * RadiansPerDegree : 0.0);
}
