#include "gui/QtPlatform/QtLabelSink.h"

namespace qvp {

TQtLabelSink::TQtLabelSink(QLabel* label) : label_(label)
{
    // Lines carry survey names and tool texts: never markup.
    if (label_) label_->setTextFormat(Qt::PlainText);
}

void TQtLabelSink::SetText(const std::string& text)
{
    if (label_) label_->setText(QString::fromStdString(text));
}

}  // namespace qvp
