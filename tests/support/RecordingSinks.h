#pragma once
// Progress controls for tests: they keep what they were given and the
// thread that gave it.
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ProgressSinks.h"

class TRecordingLabel : public qvp::ILabelSink {
public:
    void SetText(const std::string& text) override;
    void SetLine(const std::string& text, const std::string& detail) override;
    std::string Text() const;
    std::vector<std::string> History() const;
    // The fuller wording given with each line of History(), empty where none.
    std::vector<std::string> Details() const;
    std::vector<std::thread::id> Threads() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> history_;
    std::vector<std::string> details_;
    std::vector<std::thread::id> threads_;
};

// A list box `visibleLines` lines tall (item height 13).
class TRecordingList : public qvp::IListSink {
public:
    explicit TRecordingList(std::int32_t visibleLines, std::int32_t itemHeight = 13);
    std::int32_t Height() const override;
    std::int32_t ItemHeight() const override;
    std::int32_t Count() const override;
    void DeleteFirst() override;
    void Append(const std::string& line) override;

    std::vector<std::string> Lines() const;
    // Every line ever appended, with the thread that appended it.
    std::vector<std::string> Appended() const;
    std::vector<std::thread::id> Threads() const;

private:
    mutable std::mutex mutex_;
    std::int32_t height_;
    std::int32_t itemHeight_;
    std::vector<std::string> lines_;
    std::vector<std::string> appended_;
    std::vector<std::thread::id> threads_;
};

class TRecordingBar : public qvp::IProgressBarSink {
public:
    TRecordingBar(std::int32_t minimum = 0, std::int32_t maximum = 100) : min_(minimum), max_(maximum) {}
    std::int32_t Minimum() const override { return min_; }
    std::int32_t Maximum() const override { return max_; }
    std::int32_t Position() const override { return position_; }
    void SetMaximum(std::int32_t value) override { max_ = value; }
    void SetPosition(std::int32_t value) override { position_ = value; }
    void SetMarquee(bool marquee) override { marquee_ = marquee; }
    bool IsMarquee() const { return marquee_; }

private:
    std::int32_t min_;
    std::int32_t max_;
    std::int32_t position_ = 0;
    bool marquee_ = false;
};
