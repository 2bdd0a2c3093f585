/*
 * Keeps a bar's range and position readable and settable while it shows the marquee. Outside
 * marquee the bar itself holds the values; SetMarquee copies them into min_, max_ and position_ on
 * entry and writes them back on leaving, with any changes made meanwhile.
 */
#include "gui/QtPlatform/QtProgressBarSink.h"

#include <algorithm>

namespace qvp {

TQtProgressBarSink::TQtProgressBarSink(TMarqueeBar* bar) : bar_(bar) {}

// In marquee style the bar's own range is 0..0, so the real one is kept here.
std::int32_t TQtProgressBarSink::Minimum() const { return marquee_ || !bar_ ? min_ : bar_->minimum(); }
std::int32_t TQtProgressBarSink::Maximum() const { return marquee_ || !bar_ ? max_ : bar_->maximum(); }

std::int32_t TQtProgressBarSink::Position() const
{
    if (marquee_ || !bar_) return position_;
    // A reset bar reports minimum - 1.
    return std::max(bar_->value(), bar_->minimum());
}

void TQtProgressBarSink::SetMaximum(std::int32_t value)
{
    if (marquee_ || !bar_) {
        max_ = std::max<int>(value, min_);
        position_ = std::min(position_, max_);
        return;
    }
    bar_->setMaximum(value);
}

void TQtProgressBarSink::SetPosition(std::int32_t value)
{
    // The upper bound is never below the lower one, which std::clamp requires.
    const int clamped = std::clamp<int>(value, Minimum(), std::max(Minimum(), Maximum()));
    if (marquee_ || !bar_) position_ = clamped;
    else bar_->setValue(clamped);
}

void TQtProgressBarSink::SetMarquee(bool marquee)
{
    if (marquee == marquee_ || !bar_) {
        marquee_ = marquee;
        return;
    }
    if (marquee) {
        min_ = bar_->minimum();
        max_ = bar_->maximum();
        position_ = std::max(bar_->value(), min_);
        marquee_ = true;
        bar_->setRange(0, 0);
    } else {
        marquee_ = false;
        bar_->setRange(min_, max_);
        // The value follows the range, because a range change can reset it. A bar at 50 of 200
        // moved to 80 during marquee comes back at 80.
        bar_->setValue(position_);
    }
}

}  // namespace qvp
