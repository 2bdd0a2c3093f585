/*
 * Paints one laid-out page by walking its items in list order, so a later item covers an earlier
 * one where they overlap. Item geometry is in units of 1/96 inch, and the painter is scaled by dpi
 * / 96 to take it as it is. Text alone goes back to device pixels. Within an item the order runs
 * from back to front: background, picture, frame, rules, text.
 */
#include "gui/QtPlatform/ReportRenderer.h"

#include <QPainter>

namespace {

int TextFlags(const TPlacedItem& item)
{
    int flags = item.wrap ? Qt::TextWordWrap : 0;
    switch (item.align) {
    case EReportAlign::Left: flags |= Qt::AlignLeft; break;
    case EReportAlign::Centre: flags |= Qt::AlignHCenter; break;
    case EReportAlign::Right: flags |= Qt::AlignRight; break;
    case EReportAlign::Justify: flags |= Qt::AlignJustify; break;
    }
    flags |= item.verticalCentre ? Qt::AlignVCenter : Qt::AlignTop;
    return flags;
}

// The picture keeps its proportions and sits at the top left of its rectangle: an image of 200 x
// 100 in a rectangle of 100 x 100 is drawn 100 x 50, with the lower half left empty.
void DrawPicture(QPainter& painter, const TPlacedItem& item)
{
    if (item.image.isNull()) return;
    QSizeF size = item.image.size();
    size.scale(item.rect.size(), Qt::KeepAspectRatio);
    const QRectF target(item.rect.topLeft(), size);
    painter.drawImage(target, item.image);
}

}  // namespace

void RenderReportPage(QPainter& painter, const TReportPage& page, double dpi)
{
    // The caller gets its own transform, pen and brush back from the matching restore at the end.
    painter.save();
    painter.scale(dpi / 96, dpi / 96);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const TPlacedItem& item : page.items) {
        if (item.background.isValid()) painter.fillRect(item.rect, item.background);
        if (item.kind == TPlacedItem::Picture) DrawPicture(painter, item);
        if (item.frame) {
            painter.setPen(QPen(Qt::black, 0.75));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.rect);
        }
        // The test also matters for the pen: Qt draws a pen of width 0 as a one-pixel line, not as
        // nothing.
        if (item.ruleAbove > 0) {
            painter.setPen(QPen(Qt::black, item.ruleAbove));
            painter.drawLine(item.rect.topLeft(), item.rect.topRight());
        }
        if (item.ruleBelow > 0) {
            painter.setPen(QPen(Qt::black, item.ruleBelow));
            painter.drawLine(item.rect.bottomLeft(), item.rect.bottomRight());
        }
        if (item.kind == TPlacedItem::Text && !item.text.isEmpty()) {
            // Text in the device's own pixels, so the glyphs are sized and
            // spaced at the device's resolution, not scaled up from 96 dpi.
            const double pad = item.tableRow >= -1 ? ReportCellPadding : 1;
            const QRectF box = item.rect.adjusted(pad, pad, -pad, -pad);
            const double k = dpi / 96;
            painter.save();
            painter.scale(1 / k, 1 / k);
            painter.setPen(Qt::black);
            painter.setFont(ReportQFont(item.font, dpi));
            // The inner scale cancels the outer one, so the box is multiplied by k instead: at 300
            // dpi k is 3.125, and a box starting at 96 starts at device pixel 300.
            painter.drawText(QRectF(box.x() * k, box.y() * k, box.width() * k, box.height() * k), TextFlags(item),
                             item.text);
            painter.restore();
        }
    }
    painter.restore();
}
