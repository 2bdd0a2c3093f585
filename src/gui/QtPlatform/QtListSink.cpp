/*
 * Append does the main work: it wraps a line to the list's width, adds the pieces as items,
 * deletes from the top until the rest fits the viewport, and scrolls down. The list is a guarded
 * pointer, so once it is destroyed sizes read as 0 and new lines are dropped.
 */
#include "gui/QtPlatform/QtListSink.h"

#include <algorithm>

#include <QFontMetrics>
#include <QStyle>

namespace qvp {

TQtListSink::TQtListSink(QListWidget* list) : list_(list) {}

std::int32_t TQtListSink::Height() const { return list_ ? list_->viewport()->height() : 0; }

std::int32_t TQtListSink::ItemHeight() const
{
    if (!list_) return 0;
    if (list_->count() > 0) {
        const int row = list_->sizeHintForRow(0);
        if (row > 0) return row;
    }
    return list_->fontMetrics().lineSpacing();
}

std::int32_t TQtListSink::Count() const { return list_ ? list_->count() : 0; }

void TQtListSink::DeleteFirst()
{
    if (list_ && list_->count() > 0) delete list_->takeItem(0);
}

// Fills each piece greedily, word by word. At 10 pixels a character and a width of 50, "ab cdefgh
// i" gives "ab", "cdefg" and "h i": the tail of a split word can still take the next word.
QStringList TQtListSink::WrappedPieces(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList pieces;
    QString piece;
    const auto fits = [&](const QString& t) { return metrics.horizontalAdvance(t) <= width; };
    for (QString word : text.split(QLatin1Char(' '))) {
        const QString joined = piece.isEmpty() ? word : piece + QLatin1Char(' ') + word;
        if (fits(joined)) {
            piece = joined;
            continue;
        }
        if (!piece.isEmpty()) pieces << piece;
        piece.clear();
        // A word wider than the list alone: as many characters a piece as fit.
        while (!fits(word) && word.size() > 1) {
            // At least one character is taken even when it is too wide, so the loop ends.
            int take = 1;
            while (take < word.size() && fits(word.left(take + 1))) ++take;
            pieces << word.left(take);
            word.remove(0, take);
        }
        piece = word;
    }
    // An empty text still gives one empty piece, so a blank line takes an item.
    if (!piece.isEmpty() || pieces.isEmpty()) pieces << piece;
    return pieces;
}

void TQtListSink::Append(const std::string& line)
{
    if (!list_) return;
    // The view draws an item's text inside a margin each side.
    const int margin = list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1;
    // The maximum viewport size leaves scroll bars out of account, so the wrap width doesn't
    // change when one appears.
    const int width = list_->maximumViewportSize().width() - 2 * margin - 2;
    const QStringList pieces = WrappedPieces(QString::fromStdString(line), list_->fontMetrics(), std::max(width, 1));
    list_->addItems(pieces);
    // A line that took several items pushes out older ones, never itself.
    const int itemHeight = ItemHeight();
    // A viewport of 100 pixels with 16-pixel items holds 6 rows, yet a line of 8 pieces keeps all
    // 8.
    const int rows = itemHeight > 0 ? Height() / itemHeight : 0;
    while (list_->count() > std::max(rows, static_cast<int>(pieces.size()))) DeleteFirst();
    list_->scrollToBottom();
}

}  // namespace qvp
