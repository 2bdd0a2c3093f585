#pragma once
// A QProgressBar as a progress-line target. Positions outside the range are
// clamped (Qt would ignore them); the marquee style is Qt's busy bar, and
// leaving it restores the range and position it had.
#include <QPointer>
#include <QProgressBar>

#include "platform/ProgressSinks.h"

namespace qvp {

class TQtProgressBarSink : public IProgressBarSink {
public:
    explicit TQtProgressBarSink(QProgressBar* bar);
    std::int32_t Minimum() const override;
    std::int32_t Maximum() const override;
    std::int32_t Position() const override;
    void SetMaximum(std::int32_t value) override;
    void SetPosition(std::int32_t value) override;
    void SetMarquee(bool marquee) override;

private:
    QPointer<QProgressBar> bar_;  // the window may go before the progress view
    bool marquee_ = false;
    // Range and position while the bar shows the marquee.
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

}  // namespace qvp
