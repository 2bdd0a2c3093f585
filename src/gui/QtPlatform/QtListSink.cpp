#include "gui/QtPlatform/QtListSink.h"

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

void TQtListSink::Append(const std::string& line)
{
    if (!list_) return;
    list_->addItem(QString::fromStdString(line));
    list_->scrollToBottom();
}

}  // namespace qvp
