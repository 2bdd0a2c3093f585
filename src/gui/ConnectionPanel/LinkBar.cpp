/*
 * Paints a centred band, vertical in portrait and horizontal otherwise, with the caption over it.
 * The band is red until the first SetColour.
 */
#include "gui/ConnectionPanel/LinkBar.h"

#include <QPainter>

#include "gui/ConnectionPanel/PanelColours.h"

TLinkBar::TLinkBar(QWidget* parent, bool portrait)
    : QWidget(parent), Portrait(portrait), Colour_(ToQColor(PanelColours::Red))
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void TLinkBar::SetColour(const QColor& colour)
{
    if (colour == Colour_) return;
    Colour_ = colour;
    update();
}

void TLinkBar::SetCaption(const QString& caption, const QColor& colour)
{
    Caption_ = caption;
    CaptionColour = colour;
    update();
}

QRect TLinkBar::Band() const
{
    // Odd sizes give a band one pixel thicker, as the margins are halved.
    if (Portrait) {
        // A width of 40 gives margins of 13 and a band of 14; 41 gives 13 and 15. Below 14 the
        // margin turns negative and the band covers the full width.
        const int margin = width() / 2 - HalfThickness;
        return QRect(margin, 0, width() - 2 * margin, height());
    }
    const int margin = height() / 2 - HalfThickness;
    return QRect(0, margin, width(), height() - 2 * margin);
}

void TLinkBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(Band(), Colour_);
    if (Caption_.isEmpty()) return;
    painter.setPen(CaptionColour);
    // Drawn after the fill, which would otherwise cover it.
    painter.drawText(Band(), Qt::AlignCenter, Caption_);
}
