#include "gui/QtPlatform/MarqueeBar.h"

#include <algorithm>

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTimerEvent>

TMarqueeBar::TMarqueeBar(QWidget* parent) : QProgressBar(parent) {}

void TMarqueeBar::Step()
{
    frame_ = (frame_ + 1) % FramesPerPass;
    update();
}

void TMarqueeBar::FollowState()
{
    const bool run = IsBusy() && isVisible();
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

    const QRect track = rect().adjusted(TrackInset, TrackInset, -TrackInset, -TrackInset);
    if (track.width() <= 0 || track.height() <= 0) return;
    const int width = std::max(1, track.width() / 4);
    const int offset = track.width() * frame_ / FramesPerPass;
    const QColor colour = palette().color(QPalette::Highlight);
    const int inside = std::min(width, track.width() - offset);
    painter.fillRect(QRect(track.left() + offset, track.top(), inside, track.height()), colour);
    // What passes the right end comes back in at the left.
    if (inside < width) painter.fillRect(QRect(track.left(), track.top(), width - inside, track.height()), colour);
}

void TMarqueeBar::showEvent(QShowEvent* event)
{
    QProgressBar::showEvent(event);
    FollowState();
}

void TMarqueeBar::hideEvent(QHideEvent* event)
{
    QProgressBar::hideEvent(event);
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
