/*
 * Paints text made of digits and colons from ready-drawn glyph images and leaves everything else
 * to QLabel. On each paint DrawsFromGlyphs decides the route, MakeGlyphs redraws the images if
 * colour, pixel ratio or font has changed, and the images are then set side by side by their
 * advances.
 */
#include "gui/QtPlatform/ClockLabel.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TClockLabel::TClockLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

// The slot of a character: '7' gives 7, ':' gives 10, others -1. It must match the order of
// GlyphChars, from which MakeGlyphs fills the slots.
int TClockLabel::GlyphIndex(QChar c)
{
    if (c.unicode() >= '0' && c.unicode() <= '9') return c.unicode() - '0';
    return c.unicode() == ':' ? 10 : -1;
}

bool TClockLabel::DrawsFromGlyphs() const
{
    const QString shown = text();
    // These settings affect layout or content in ways the glyph route does not reproduce. The
    // indent is tested for above zero because QLabel's default is -1.
    if (shown.isEmpty() || frameWidth() != 0 || margin() != 0 || indent() > 0 || wordWrap() ||
        textFormat() == Qt::RichText || !pixmap().isNull())
        return false;
    for (QChar c : shown)
        if (GlyphIndex(c) < 0) return false;
    return true;
}

void TClockLabel::MakeGlyphs(const QColor& colour, qreal ratio)
{
    const QFontMetricsF metrics(font());
    // Room for antialiasing and any overhang beside the advance.
    GlyphPad_ = static_cast<int>(std::ceil(metrics.height() / 4));
    for (int i = 0; i < GlyphCount; ++i) {
        const QChar c = QLatin1Char(GlyphChars[i]);
        TGlyph& glyph = Glyphs_[static_cast<std::size_t>(i)];
        glyph.Advance = metrics.horizontalAdvance(c);
        const QSizeF size(std::ceil(glyph.Advance) + 2 * GlyphPad_, std::ceil(metrics.height()));
        glyph.Image = QImage((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        // Set before the painter opens, so drawing uses logical coordinates at any ratio.
        glyph.Image.setDevicePixelRatio(ratio);
        glyph.Image.fill(Qt::transparent);
        QPainter painter(&glyph.Image);
        painter.setFont(font());
        painter.setPen(colour);
        painter.drawText(QPointF(GlyphPad_, metrics.ascent()), QString(c));
    }
    GlyphFont_ = font();
    GlyphColour_ = colour;
    GlyphRatio_ = ratio;
}

void TClockLabel::paintEvent(QPaintEvent* event)
{
    if (!DrawsFromGlyphs()) {
        QLabel::paintEvent(event);
        return;
    }
    // The colour group a plain label takes: inactive in a window not active.
    QStyleOption option;
    option.initFrom(this);
    const QColor colour = isEnabled() ? option.palette.color(foregroundRole())
                                      : option.palette.color(QPalette::Disabled, foregroundRole());
    const qreal ratio = devicePixelRatioF();
    if (colour != GlyphColour_ || ratio != GlyphRatio_ || font() != GlyphFont_) MakeGlyphs(colour, ratio);

    const QString shown = text();
    qreal width = 0;
    // The index cannot be -1 here, since DrawsFromGlyphs has checked each character.
    for (QChar c : shown) width += Glyphs_[static_cast<std::size_t>(GlyphIndex(c))].Advance;
    const qreal height = QFontMetricsF(font()).height();
    const QRect area = contentsRect();
    // Resolves the alignment for right-to-left layouts, so left and right below are literal.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    qreal x = area.left();
    if (align & Qt::AlignRight)
        x = area.left() + area.width() - width;
    else if (align & Qt::AlignHCenter)
        x = area.left() + (area.width() - width) / 2;
    qreal y = area.top();
    if (align & Qt::AlignBottom)
        y = area.top() + area.height() - height;
    else if (align & Qt::AlignVCenter)
        y = area.top() + (area.height() - height) / 2;

    QPainter painter(this);
    const int top = static_cast<int>(std::lround(y));
    for (QChar c : shown) {
        const TGlyph& glyph = Glyphs_[static_cast<std::size_t>(GlyphIndex(c))];
        // The pad is subtracted so the glyph's origin, not its image edge, lands on x. Only the
        // drawn position is rounded: advances of 9.3 draw at 0, 9 and 19, without the error adding
        // up.
        painter.drawImage(QPoint(static_cast<int>(std::lround(x)) - GlyphPad_, top), glyph.Image);
        x += glyph.Advance;
    }
}
