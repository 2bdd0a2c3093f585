#pragma once
// The two activity lamps of a link: bytes sent, and the pending or last
// read with the seconds left to its deadline. A 35 ms timer follows them
// while they show anything; with both idle it rests until the link's
// tracker reports a send or a read, so an idle window is not woken.
#include <cstdint>
#include <memory>
#include <string>

#include <QLabel>
#include <QPointer>

#include "core/common/MXLock.h"
#include "gui/ConnectionPanel/LampShape.h"


class QSocketNotifier;
class QTimer;
class QWidget;
class TConnectionTracker;

namespace qvp {
class TWakeup;
}


class TCommIndicator {
public:
    static constexpr int TickMs = 35;
    // A send or a read result shows this long (inclusive).
    static constexpr std::uint64_t RecentMs = 350;

    struct TLook {
        std::uint32_t Reply;
        std::uint32_t Send;
        std::string Countdown;
    };
    // What the lamps show for the tracker now.
    static TLook Look(TConnectionTracker& tracker);

    explicit TCommIndicator(TConnectionTracker& tracker);
    ~TCommIndicator();
    TCommIndicator(const TCommIndicator&) = delete;
    TCommIndicator& operator=(const TCommIndicator&) = delete;

    // Forgets the lamps and stops the timer.
    void Reset();
    // New lamps in `parent`; the timer starts with the first build.
    void Build(QWidget* parent);
    // Paints the lamps; the timer rests once both are idle.
    void Tick();

    TLampShape* ReplyLamp() const { return ReplyLamp_; }
    TLampShape* SendLamp() const { return SendLamp_; }
    QLabel* CountdownLabel() const { return Countdown_; }
    bool IsTimerRunning() const;

private:
    TMutex Mutex;
    TConnectionTracker& Tracker;
    std::unique_ptr<QTimer> Timer;
    std::shared_ptr<qvp::TWakeup> Activity;
    std::unique_ptr<QSocketNotifier> ActivityNotifier;
    QPointer<TLampShape> ReplyLamp_;
    QPointer<TLampShape> SendLamp_;
    QPointer<QLabel> Countdown_;
};
