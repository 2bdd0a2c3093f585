/*
 * Draws a black-edged circle centred in the widget, and repaints only when the colour really
 * changes.
 */
#include "gui/ConnectionPanel/LampShape.h"

#include <algorithm>

#include <QPainter>

#include "gui/ConnectionPanel/PanelColours.h"

TLampShape::TLampShape(QWidget* parent) : QWidget(parent), Colour_(ToQColor(PanelColours::Idle))
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void TLampShape::SetColour(const QColor& colour)
{
    if (colour == Colour_) return;
    Colour_ = colour;
    update();
}

void TLampShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect().adjusted(3, 3, -3, -3);
    // The shorter side sets the diameter: 46 by 30 leaves 40 by 24, so 24. A widget smaller than
    // its margins gives 0 instead of a negative size.
    const int side = std::max(0, std::min(area.width(), area.height()));
    QRect circle(0, 0, side, side);
    circle.moveCenter(area.center());
    painter.setPen(Qt::black);
    painter.setBrush(Colour_);
    painter.drawEllipse(circle);
}
