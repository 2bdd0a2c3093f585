/*
 * Turns the tracker's state into two lamp colours and a countdown, and paints them on a timer.
 * Look derives the picture without touching a widget; Tick applies it and stops the timer once
 * there is nothing to show. The tracker then signals the shared wakeup, whose descriptor the
 * socket notifier watches, and that starts the timer again. The widgets belong to their parent and
 * are held by QPointer, so they may vanish between ticks.
 */
#include "gui/ConnectionPanel/CommIndicator.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>

#include "core/Connections/ConnectionTracker.h"
#include "gui/ConnectionPanel/ConnectionPainter.h"
#include "gui/ConnectionPanel/LampShape.h"
#include "gui/ConnectionPanel/PanelColours.h"
#include "platform/Wakeup.h"

TCommIndicator::TLook TCommIndicator::Look(TConnectionTracker& tracker)
{
    TLook look{PanelColours::Idle, PanelColours::Idle, {}};
    // A pending read hides the result of the one before. Otherwise the result shows up to and
    // including 350 ms and the lamp is idle from 351.
    if (tracker.IsAwaitingReply()) {
        look.Reply = PanelColours::Waiting;
        look.Countdown = tracker.SecondsToDeadlineText();
    } else if (tracker.MsSinceLastResult() <= RecentMs) {
        look.Reply = tracker.IsLastReadOk() ? PanelColours::Green : PanelColours::Red;
    }
    if (tracker.MsSinceLastTx() <= RecentMs) look.Send = PanelColours::Green;
    return look;
}

TCommIndicator::TCommIndicator(TConnectionTracker& tracker) : Tracker(tracker) { Reset(); }

TCommIndicator::~TCommIndicator() = default;

void TCommIndicator::Reset()
{
    TMXLock lock(Mutex);
    ReplyLamp_ = nullptr;
    SendLamp_ = nullptr;
    Countdown_ = nullptr;
    // The notifier goes first, as it watches the descriptor of the wakeup released after it.
    ActivityNotifier.reset();
    Activity.reset();
    Timer.reset();
}

bool TCommIndicator::IsTimerRunning() const { return Timer && Timer->isActive(); }

void TCommIndicator::Build(QWidget* parent)
{
    // Later builds replace only the lamps; the timer, wakeup and notifier are kept, so the tracker
    // is given one wakeup until a Reset.
    if (!Timer) {
        Timer = std::make_unique<QTimer>();
        Timer->setInterval(TickMs);
        QObject::connect(Timer.get(), &QTimer::timeout, [this] { Tick(); });
        Timer->start();
        // A send or a read wakes a resting timer.
        Activity = std::make_shared<qvp::TWakeup>();
        Tracker.WatchActivity(Activity);
        ActivityNotifier = std::make_unique<QSocketNotifier>(Activity->Descriptor(), QSocketNotifier::Read);
        QObject::connect(ActivityNotifier.get(), &QSocketNotifier::activated, [this] {
            // Cleared before the tick, so a report arriving while the lamps are painted is not
            // wiped along with this one.
            Activity->Clear();
            // Started before the tick, which may stop it again if the lamps are already idle.
            if (!Timer->isActive()) Timer->start();
            Tick();
        });
    }
    const bool sideBySide = parent->width() > parent->height();
    QWidget* grid = TConnectionPainter::AddGrid(parent, !sideBySide);
    auto* cells = static_cast<QBoxLayout*>(grid->layout());
    SendLamp_ = new TLampShape(grid);
    ReplyLamp_ = new TLampShape(grid);
    cells->addWidget(SendLamp_, 1);
    cells->addWidget(ReplyLamp_, 1);
    Countdown_ = new QLabel(ReplyLamp_);
    Countdown_->setAlignment(Qt::AlignCenter);
    // A layout on the lamp itself spreads the label over the circle and centres the seconds in it.
    auto* over = new QVBoxLayout(ReplyLamp_);
    over->setContentsMargins(0, 0, 0, 0);
    over->addWidget(Countdown_);
    TConnectionPainter::Realise(grid);
}

void TCommIndicator::Tick()
{
    if (!ReplyLamp_ || !SendLamp_ || !Countdown_) return;
    const TLook look = Look(Tracker);
    ReplyLamp_->SetColour(ToQColor(look.Reply));
    SendLamp_->SetColour(ToQColor(look.Send));
    const QString text = QString::fromStdString(look.Countdown);
    // An unchanged text is not set again at every 35 ms tick.
    if (Countdown_->text() != text) Countdown_->setText(text);
    // Idle lamps stay idle until the tracker reports something.
    if (Timer && look.Reply == PanelColours::Idle && look.Send == PanelColours::Idle && look.Countdown.empty())
        Timer->stop();
}
