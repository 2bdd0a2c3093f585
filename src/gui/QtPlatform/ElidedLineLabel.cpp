/*
 * Shortens a line to the label's width at paint time, leaving text() untouched. ShownText does the
 * shortening for both painting and the tooltip, so the two agree on whether the line is cut. The
 * tooltip is worked out again in SetLine and after a resize or font change, since each can alter
 * what fits.
 */
#include "gui/QtPlatform/ElidedLineLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace qvp {

// Plain text keeps QLabel from reading markup in a name, so the measured characters are the drawn
// ones.
TElidedLineLabel::TElidedLineLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void TElidedLineLabel::SetLine(const QString& text, const QString& detail)
{
    detail_ = detail;
    setText(text);
    UpdateToolTip();
}

QString TElidedLineLabel::ShownText(int width) const
{
    const QString whole = text();
    const QFontMetrics metrics = fontMetrics();
    if (metrics.horizontalAdvance(whole) <= width) return whole;
    // The longest quoted name: a survey's or log's name is what grows.
    qsizetype nameStart = -1, nameLength = 0;
    // Quotes are taken in pairs, and an unpaired last one ends the search. In copy "A" to "Trip9"
    // the pairs at 5 and 7, then 12 and 18, leave nameStart 13 and nameLength 5. Equal lengths
    // keep the first name.
    for (qsizetype open = whole.indexOf(u'"'); open >= 0;) {
        const qsizetype close = whole.indexOf(u'"', open + 1);
        if (close < 0) break;
        if (close - open - 1 > nameLength) {
            nameStart = open + 1;
            nameLength = close - open - 1;
        }
        open = whole.indexOf(u'"', close + 1);
    }
    if (nameLength > 0) {
        const QString before = whole.left(nameStart);
        const QString after = whole.mid(nameStart + nameLength);
        const QString name = whole.mid(nameStart, nameLength);
        // Kerning across the joins may add a pixel or two: narrowed until it fits.
        for (int room = width - metrics.horizontalAdvance(before + after); room > 0; --room) {
            // With width 200 and 150 taken by the rest, room starts at 50; if the joined line
            // measures 201, 49 is tried.
            const QString shortName = metrics.elidedText(name, Qt::ElideMiddle, room);
            // A name reduced to the ellipsis alone no longer tells which.
            if (shortName.size() < 3) break;
            const QString shown = before + shortName + after;
            if (metrics.horizontalAdvance(shown) <= width) return shown;
        }
    }
    return metrics.elidedText(whole, Qt::ElideRight, width);
}

int TElidedLineLabel::TextWidth() const { return contentsRect().width() - 2 * margin(); }

void TElidedLineLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = ShownText(TextWidth());
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

void TElidedLineLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void TElidedLineLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) UpdateToolTip();
}

void TElidedLineLabel::UpdateToolTip()
{
    // A given detail wins even when the line fits; the empty string clears an earlier tooltip.
    if (!detail_.isEmpty()) setToolTip(detail_);
    else setToolTip(ShownText(TextWidth()) == text() ? QString() : text());
}

}  // namespace qvp
