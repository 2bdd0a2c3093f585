#pragma once
// The process-wide progress channel: any thread posts a line (a value, a
// text and a bar operation); it is applied on the user-interface thread to
// every registered view, strictly in posting order, and the poster waits
// until its own line has been applied.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "core/common/MXLock.h"
#include "platform/ProgressSinks.h"

class TProgressView {
public:
    struct TUpdateDetails {
        std::int32_t Value = 0;
        std::string Text;  // UTF-8
        std::int16_t Kind = 0;
        std::uint64_t Sequence = 0;  // order of posting
        std::string Detail;          // the text's fuller wording, UTF-8; may be empty
    };

    // One named view; each control may be absent. The view shares the
    // adaptors, the adaptors only refer to the controls.
    struct TUpdateView {
        std::shared_ptr<qvp::IProgressBarSink> Bar;
        std::shared_ptr<qvp::ILabelSink> Label;
        std::shared_ptr<qvp::IListSink> List;
    };

    // Bar operations.
    static constexpr std::int16_t KindSetMaximum = 1;
    static constexpr std::int16_t KindSetPosition = 2;
    static constexpr std::int16_t KindToMinimum = 3;
    static constexpr std::int16_t KindToMaximum = 4;
    static constexpr std::int16_t KindMarquee = 6;
    // The bar at rest (empty, no marquee); no text.
    static constexpr std::int16_t KindRest = 7;

    TProgressView();
    ~TProgressView();
    TProgressView(const TProgressView&) = delete;
    TProgressView& operator=(const TProgressView&) = delete;

    void Start(const std::string& text);
    void Progress(std::int32_t value, const std::string& text);
    void Finish(const std::string& text);
    // A short line whose fuller wording a label may show on demand (a tooltip).
    void Finish(const std::string& text, const std::string& detail);
    void Marquee(const std::string& text);
    // Nothing running any more: the bar empties; the lines stay as they are.
    void Rest();
    // Whether the last bar operation posted left it empty (any thread).
    bool BarAtRest();
    // The text, then "Waiting: n seconds." down to 2 and "Waiting: 1 second.",
    // one line a second; returns after the last second. Stops early when the
    // program is closing.
    void Countdown(std::int32_t seconds, const std::string& text);

    // A name already registered keeps its first view.
    void AddLabel(const std::string& name, std::shared_ptr<qvp::ILabelSink> label);
    // A bar with a label (no list), or a bar with a list (no label).
    void RegisterView(const std::string& name, std::shared_ptr<qvp::IProgressBarSink> bar,
                      std::shared_ptr<qvp::ILabelSink> label);
    void RegisterView(const std::string& name, std::shared_ptr<qvp::IProgressBarSink> bar,
                      std::shared_ptr<qvp::IListSink> list);

    // User-interface thread: applies the oldest queued line to every view.
    void ApplyNext();

    std::size_t QueuedCount();

private:
    // Queues the line and waits until it has been applied. False when the
    // user-interface thread refused it (shutdown); the line is then dropped.
    bool Post(std::int32_t value, const std::string& text, std::int16_t kind, const std::string& detail = {});
    void ApplyThrough(std::uint64_t sequence);
    void AddView(const std::string& name, TUpdateView view);
    static void ApplyToView(const TUpdateView& view, const TUpdateDetails& details);

    TMutex Mutex;
    std::deque<TUpdateDetails> Queue;
    bool barAtRest_ = true;
    std::map<std::string, TUpdateView> Views;
    std::uint64_t LastSequence = 0;
};
