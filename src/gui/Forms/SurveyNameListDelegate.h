#pragma once
// Draws an item of the survey logs list: the item's background, a swatch of
// the log's colour over the item's full height at its left edge and the name
// beside it, vertically centred; every item is of one fixed height.
#include <functional>

#include <QStyledItemDelegate>

class TSurveyLogs;

class TSurveyNameListDelegate : public QStyledItemDelegate {
public:
    static constexpr int ItemHeight = 19;
    static constexpr int SwatchWidth = 20;

    // `drawn` runs for every item drawn.
    TSurveyNameListDelegate(TSurveyLogs& logs, std::function<void()> drawn, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TSurveyLogs& logs_;
    std::function<void()> drawn_;
};
