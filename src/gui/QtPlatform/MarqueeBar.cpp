#include "gui/QtPlatform/MarqueeBar.h"

#include <algorithm>

#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTimerEvent>

TMarqueeBar::TMarqueeBar(QWidget* parent) : QProgressBar(parent) {}

QRegion TMarqueeBar::Block(int frame) const
{
    const QRect track = rect().adjusted(TrackInset, TrackInset, -TrackInset, -TrackInset);
    if (track.width() <= 0 || track.height() <= 0) return {};
    const int width = std::max(1, track.width() / 4);
    const int offset = track.width() * frame / FramesPerPass;
    const int inside = std::min(width, track.width() - offset);
    QRegion block(track.left() + offset, track.top(), inside, track.height());
    // What passes the right end comes back in at the left.
    if (inside < width) block += QRect(track.left(), track.top(), width - inside, track.height());
    return block;
}

void TMarqueeBar::Step()
{
    const QRegion before = Block(frame_);
    frame_ = (frame_ + 1) % FramesPerPass;
    // Only where the block was and is: the rest of the groove stays as drawn.
    update(before + Block(frame_));
}

void TMarqueeBar::FollowState()
{
    const bool run = IsBusy() && isVisible() && mapped_;
    if (run && !timer_.isActive()) {
        frame_ = 0;
        timer_.start(MarqueeFrameMs, Qt::CoarseTimer, this);
    } else if (!run && timer_.isActive()) {
        timer_.stop();
    }
}

void TMarqueeBar::paintEvent(QPaintEvent* event)
{
    // A range change repaints the bar, so the timer follows it from here.
    FollowState();
    if (IsBusy()) PaintMarquee();
    else QProgressBar::paintEvent(event);
}

void TMarqueeBar::PaintMarquee()
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // Without an object to animate the style draws the groove and starts nothing.
    option.styleObject = nullptr;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &painter, this);

    const QColor colour = palette().color(QPalette::Highlight);
    for (const QRect& part : Block(frame_)) painter.fillRect(part, colour);
}

void TMarqueeBar::showEvent(QShowEvent* event)
{
    QProgressBar::showEvent(event);
    mapped_ = true;
    FollowState();
}

void TMarqueeBar::hideEvent(QHideEvent* event)
{
    QProgressBar::hideEvent(event);
    // A minimised window's bar gets a hide event but stays "visible".
    mapped_ = false;
    FollowState();
}

void TMarqueeBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_.timerId()) {
        QProgressBar::timerEvent(event);
        return;
    }
    FollowState();
    if (timer_.isActive()) Step();
}
