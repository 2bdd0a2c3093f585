/*
 * Forwards progress lines to a label held by a guarded pointer, so lines that arrive after the
 * label is destroyed are dropped. SetText passes an empty detail; a plain QLabel ignores the
 * detail altogether.
 */
#include "gui/QtPlatform/QtLabelSink.h"

#include "gui/QtPlatform/ElidedLineLabel.h"

namespace qvp {

TQtLabelSink::TQtLabelSink(QLabel* label) : label_(label)
{
    // Lines carry survey names and tool texts: never markup.
    if (label_) label_->setTextFormat(Qt::PlainText);
}

void TQtLabelSink::SetText(const std::string& text) { SetLine(text, std::string()); }

void TQtLabelSink::SetLine(const std::string& text, const std::string& detail)
{
    if (!label_) return;
    if (auto* line = dynamic_cast<TElidedLineLabel*>(label_.data()))
        line->SetLine(QString::fromStdString(text), QString::fromStdString(detail));
    else label_->setText(QString::fromStdString(text));
}

}  // namespace qvp
