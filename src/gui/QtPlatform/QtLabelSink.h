#pragma once
// A QLabel as a progress-line target, showing the lines as plain text.
#include <QLabel>
#include <QPointer>

#include "platform/ProgressSinks.h"

namespace qvp {

class TQtLabelSink : public ILabelSink {
public:
    explicit TQtLabelSink(QLabel* label);
    void SetText(const std::string& text) override;

private:
    QPointer<QLabel> label_;
};

}  // namespace qvp
