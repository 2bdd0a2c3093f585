#pragma once
// A progress bar whose busy look (a range of 0 to 0) it draws itself: the
// groove through the style and a block a quarter of the track wide that
// moves left to right and wraps, one step every MarqueeFrameMs from a timer
// of its own that runs only while the bar is busy and visible. The style's
// own busy animation is never started; it is driven at the display's rate
// and keeps an idle program waking some sixty times a second. Any other
// range is drawn as a plain bar draws it. Horizontal bars only.
#include <QBasicTimer>
#include <QProgressBar>
#include <QRegion>

class TMarqueeBar : public QProgressBar {
public:
    // The least time between two frames: a rate a person sees as motion.
    static constexpr int MarqueeFrameMs = 100;
    // Frames the block takes to cross the track once.
    static constexpr int FramesPerPass = 20;
    // The track lies this far inside the bar on every side, clear of the groove's frame.
    static constexpr int TrackInset = 2;

    explicit TMarqueeBar(QWidget* parent = nullptr);

    bool IsBusy() const { return minimum() == 0 && maximum() == 0; }
    // Whether the frame timer runs.
    bool IsMarqueeRunning() const { return timer_.isActive(); }
    int Frame() const { return frame_; }
    // The next frame: the block one step on, drawn at the next paint.
    void Step();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Starts the frame timer when the bar is busy and visible, stops it otherwise.
    void FollowState();
    void PaintMarquee();
    // Where the block of `frame` lies: one rectangle, or two when it wraps.
    QRegion Block(int frame) const;

    QBasicTimer timer_;
    int frame_ = 0;
    bool mapped_ = false;  // shown on screen: false while its window is minimised
};
