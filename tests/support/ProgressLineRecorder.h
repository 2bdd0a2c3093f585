#pragma once
// A progress bar with its label that records every line shown, with its
// kind: "M text" marquee, "F text" finish, "P<n> text" position n (a start
// line is P0), and the clock time at which it was shown.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/ProgressSinks.h"

class TProgressLineRecorder : public qvp::IProgressBarSink, public qvp::ILabelSink {
public:
    std::int32_t Minimum() const override { return 0; }
    std::int32_t Maximum() const override { return 100; }
    std::int32_t Position() const override { return position_; }
    void SetMaximum(std::int32_t) override {}
    void SetPosition(std::int32_t value) override
    {
        position_ = value;
        kind_ = "P" + std::to_string(value);
    }
    // A finish line sets the bar full and ends the marquee.
    void SetMarquee(bool on) override { kind_ = on ? "M" : "F"; }
    void SetText(const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        lines.push_back(kind_ + " " + text);
        stamps_.push_back(qvp::Clock().TickMs());
    }

    // Read directly only once the posting call has returned; from another
    // thread while lines may come, use the copies below.
    std::vector<std::string> lines;

    std::vector<std::string> Texts() const
    {
        std::lock_guard lock(mutex_);
        return lines;
    }
    std::vector<std::uint64_t> Stamps() const
    {
        std::lock_guard lock(mutex_);
        return stamps_;
    }
    // The lines from the first one equal to `first` on.
    std::vector<std::string> TextsFrom(const std::string& first) const
    {
        const auto all = Texts();
        return {std::find(all.begin(), all.end(), first), all.end()};
    }
    std::size_t Count(const std::string& text) const
    {
        const auto all = Texts();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), text));
    }
    bool Has(const std::string& text) const { return Count(text) > 0; }
    // The clock time of the first line equal to `text`.
    std::uint64_t StampOf(const std::string& text) const
    {
        std::lock_guard lock(mutex_);
        const auto at = std::find(lines.begin(), lines.end(), text);
        if (at != lines.end()) return stamps_[static_cast<std::size_t>(at - lines.begin())];
        ADD_FAILURE() << "no line " << text;
        return 0;
    }

private:
    mutable std::mutex mutex_;
    std::int32_t position_ = 0;
    std::string kind_;
    std::vector<std::uint64_t> stamps_;
};
