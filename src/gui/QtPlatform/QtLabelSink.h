#pragma once
// A QLabel as a progress-line target, showing the lines as plain text; a
// TElidedLineLabel also gets a line's fuller wording.
#include <QLabel>
#include <QPointer>

#include "platform/ProgressSinks.h"

namespace qvp {

class TQtLabelSink : public ILabelSink {
public:
    explicit TQtLabelSink(QLabel* label);
    void SetText(const std::string& text) override;
    void SetLine(const std::string& text, const std::string& detail) override;

private:
    QPointer<QLabel> label_;
};

}  // namespace qvp
