#pragma once
// A bar as a progress-line target. Positions outside the range are clamped
// (Qt would ignore them); the marquee style is the bar's busy look (a range
// of 0 to 0), and leaving it restores the range and position it had.
#include <QPointer>

#include "gui/QtPlatform/MarqueeBar.h"
#include "platform/ProgressSinks.h"

namespace qvp {

class TQtProgressBarSink : public IProgressBarSink {
public:
    explicit TQtProgressBarSink(TMarqueeBar* bar);
    std::int32_t Minimum() const override;
    std::int32_t Maximum() const override;
    std::int32_t Position() const override;
    void SetMaximum(std::int32_t value) override;
    void SetPosition(std::int32_t value) override;
    void SetMarquee(bool marquee) override;

private:
    QPointer<TMarqueeBar> bar_;  // the window may go before the progress view
    bool marquee_ = false;
    // Range and position while the bar shows the marquee.
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

}  // namespace qvp
