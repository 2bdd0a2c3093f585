/*
 * Carries progress lines from any thread to the registered bars, labels and lists. The public
 * calls build a line and hand it to Post, which numbers and queues it under Mutex, then runs
 * ApplyThrough on the user-interface thread; that applies the queue from the front up to the
 * poster's own number. Mutex guards the queue, the views and the at-rest flag, and ApplyNext takes
 * it again while ApplyThrough holds it, so it must let its own thread re-enter.
 */
#include "core/ViewFramework/ProgressView.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "platform/Clock.h"
#include "platform/UiServices.h"

TProgressView::TProgressView() = default;

TProgressView::~TProgressView() = default;

void TProgressView::Start(const std::string& text) { Post(0, text, KindSetPosition); }

void TProgressView::Progress(std::int32_t value, const std::string& text) { Post(value, text, KindSetPosition); }

void TProgressView::Finish(const std::string& text) { Post(0, text, KindToMaximum); }

void TProgressView::Finish(const std::string& text, const std::string& detail) { Post(0, text, KindToMaximum, detail); }

void TProgressView::Marquee(const std::string& text) { Post(0, text, KindMarquee); }

void TProgressView::Rest() { Post(0, std::string(), KindRest); }

void TProgressView::Countdown(std::int32_t seconds, const std::string& text)
{
    // Widened so that n - 1 cannot overflow for the smallest 32-bit value.
    const std::int64_t n = seconds;
    if (!Post(0, text, KindToMaximum)) return;
    qvp::Clock().SleepMs(1000);
    // For 5 seconds the text stands for the first, the loop shows 4, 3 and 2, and the line after
    // it shows 1: five lines, five sleeps.
    for (std::int64_t i = 1; i < n - 1; ++i) {
        if (!Post(0, fmt::format("Waiting: {} seconds.", n - i), KindToMaximum)) return;
        qvp::Clock().SleepMs(1000);
    }
    if (!Post(0, "Waiting: 1 second.", KindToMaximum)) return;
    qvp::Clock().SleepMs(1000);
}

bool TProgressView::BarAtRest()
{
    TMXLock lock(Mutex);
    return barAtRest_;
}

bool TProgressView::Post(std::int32_t value, const std::string& text, std::int16_t kind, const std::string& detail)
{
    std::uint64_t sequence = 0;
    {
        TMXLock lock(Mutex);
        // Follows the posted operation, not the drawn bar: Start posts position 0 and so counts as
        // at rest, while Progress with 40 does not.
        switch (kind) {
        case KindSetPosition: barAtRest_ = value == 0; break;
        case KindToMaximum:
        case KindMarquee: barAtRest_ = false; break;
        case KindToMinimum:
        case KindRest: barAtRest_ = true; break;
        default: break;
        }
        sequence = ++LastSequence;
        Queue.push_back(TUpdateDetails{value, text, kind, sequence, detail});
    }
    // Called with Mutex released: ApplyThrough takes it on the user-interface thread, so another
    // thread holding it while waiting here would block both.
    if (!qvp::RunOnUiThread([this, sequence] { ApplyThrough(sequence); })) {
        TMXLock lock(Mutex);
        // Found by number, since other threads may have queued lines before and after this one.
        std::erase_if(Queue, [sequence](const TUpdateDetails& d) { return d.Sequence == sequence; });
        return false;
    }
    // Repaint now when posting from the user-interface thread itself, which
    // may be busy for a while after this line.
    qvp::IUiDispatcher* dispatcher = qvp::InstalledUiDispatcher();
    if (dispatcher && dispatcher->IsUiThread()) dispatcher->ProcessPendingEvents();
    return true;
}

// Another poster's turn may already have applied this line (it applies the
// oldest first); otherwise apply everything older, then this one. So the
// order stays the posting order and no poster returns before its own line.
void TProgressView::ApplyThrough(std::uint64_t sequence)
{
    TMXLock lock(Mutex);
    while (!Queue.empty() && Queue.front().Sequence <= sequence) ApplyNext();
}

void TProgressView::ApplyNext()
{
    TMXLock lock(Mutex);
    if (Queue.empty()) return;
    const TUpdateDetails details = Queue.front();
    for (const auto& [name, view] : Views) ApplyToView(view, details);
    Queue.pop_front();
}

void TProgressView::ApplyToView(const TUpdateView& view, const TUpdateDetails& details)
{
    if (view.Bar) {
        qvp::IProgressBarSink& bar = *view.Bar;
        switch (details.Kind) {
        case KindSetMaximum:
            bar.SetMaximum(details.Value);
            break;
        case KindSetPosition:
            bar.SetPosition(details.Value);
            break;
        case KindToMinimum:
            bar.SetPosition(bar.Minimum());
            break;
        case KindToMaximum:
            bar.SetPosition(bar.Maximum());
            bar.SetMarquee(false);
            break;
        case KindMarquee:
            bar.SetMarquee(true);
            break;
        case KindRest:
            bar.SetMarquee(false);
            bar.SetPosition(bar.Minimum());
            break;
        default: {
            // A kind not named above moves the bar by Value. The sum is taken in 64 bits and
            // clamped, so 2147483647 plus 1 stays at 2147483647.
            const std::int64_t stepped = std::int64_t{bar.Position()} + details.Value;
            bar.SetPosition(static_cast<std::int32_t>(
                std::clamp<std::int64_t>(stepped, INT32_MIN, INT32_MAX)));
            break;
        }
        }
    }
    // Rest carries an empty text, which would otherwise be appended to the list as a blank line.
    if (details.Kind == KindRest) return;
    if (view.Label && !details.Text.empty()) view.Label->SetLine(details.Text, details.Detail);
    if (view.List) {
        qvp::IListSink& list = *view.List;
        const std::int32_t itemHeight = list.ItemHeight();
        // A height of 100 with items of 16 gives 6 visible lines; old ones go until 5 remain, and
        // the new one makes 6.
        const std::int32_t visible = itemHeight > 0 ? list.Height() / itemHeight : 0;
        // A list too short for one line still shows the newest one.
        while (list.Count() > 0 && list.Count() > visible - 1) list.DeleteFirst();
        list.Append(details.Text);
    }
}

void TProgressView::AddView(const std::string& name, TUpdateView view)
{
    TMXLock lock(Mutex);
    // A view added later gets only the lines applied from then on; earlier ones are not replayed.
    Views.emplace(name, std::move(view));
}

void TProgressView::AddLabel(const std::string& name, std::shared_ptr<qvp::ILabelSink> label)
{
    AddView(name, TUpdateView{nullptr, std::move(label), nullptr});
}

void TProgressView::RegisterView(const std::string& name, std::shared_ptr<qvp::IProgressBarSink> bar,
                                 std::shared_ptr<qvp::ILabelSink> label)
{
    AddView(name, TUpdateView{std::move(bar), std::move(label), nullptr});
}

void TProgressView::RegisterView(const std::string& name, std::shared_ptr<qvp::IProgressBarSink> bar,
                                 std::shared_ptr<qvp::IListSink> list)
{
    AddView(name, TUpdateView{std::move(bar), nullptr, std::move(list)});
}

std::size_t TProgressView::QueuedCount()
{
    TMXLock lock(Mutex);
    return Queue.size();
}
