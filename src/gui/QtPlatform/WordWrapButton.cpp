/*
 * Paints the button in two steps: the style draws it with the caption taken out of the option,
 * then the caption is drawn with word wrap inside the style's contents rectangle.
 */
#include "gui/QtPlatform/WordWrapButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

TWordWrapButton::TWordWrapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void TWordWrapButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The frame and face from the style, the caption wrapped by hand.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Text drawn by hand misses the style's own greying, so the disabled colour is picked here.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, caption);
}
