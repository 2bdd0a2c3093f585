/*
 * Paints a list item in two passes: the style draws a copy of the item whose text was emptied,
 * then the painter adds the name and the colour swatch inside the same rectangle. The colour is
 * looked up by the item's text at each paint, so nothing is cached here.
 */
#include "gui/Forms/SurveyNameListDelegate.h"

#include <QApplication>
#include <QPainter>

#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/QtPlatform/Colours.h"

TSurveyNameListDelegate::TSurveyNameListDelegate(TSurveyLogs& logs, std::function<void()> drawn, QObject* parent)
    : QStyledItemDelegate(parent), logs_(logs), drawn_(std::move(drawn))
{
}

void TSurveyNameListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    if (drawn_) drawn_();
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    // Kept before the clear below, because both the drawn text and the colour lookup still need
    // it.
    const QString name = item.text;
    // The background (and the selection) as the style draws it, without the text.
    item.text.clear();
    // An option may carry no widget; the application's style then stands in.
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect r = option.rect;
    painter->save();
    painter->setClipRect(r);
    painter->setFont(option.font);
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(r.left() + SwatchWidth, r.top(), r.width() - SwatchWidth, r.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    painter->fillRect(QRect(r.left(), r.top(), SwatchWidth, r.height()),
                      ToQColor(logs_.GetSurveyColour(name.toStdString())));
    painter->restore();
}

QSize TSurveyNameListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base width has no room for the swatch, so it is added; the base height is dropped.
    return {QStyledItemDelegate::sizeHint(option, index).width() + SwatchWidth, ItemHeight};
}
