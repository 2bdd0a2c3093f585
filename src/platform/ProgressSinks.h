#pragma once
// The three kinds of control a progress line can go to. The user-interface
// thread is the only caller; the Qt build adapts a progress bar, a label and
// a list widget, tests record what they were given.
#include <cstdint>
#include <string>

namespace qvp {

class IProgressBarSink {
public:
    virtual ~IProgressBarSink() = default;
    virtual std::int32_t Minimum() const = 0;
    virtual std::int32_t Maximum() const = 0;
    virtual std::int32_t Position() const = 0;
    virtual void SetMaximum(std::int32_t value) = 0;
    virtual void SetPosition(std::int32_t value) = 0;
    // Marquee: a bar that shows activity without a position.
    virtual void SetMarquee(bool marquee) = 0;
};

class ILabelSink {
public:
    virtual ~ILabelSink() = default;
    virtual void SetText(const std::string& text) = 0;
    // A line with a fuller wording, for a control that can show it on
    // demand; the others show the line alone.
    virtual void SetLine(const std::string& text, const std::string& /*detail*/) { SetText(text); }
};

class IListSink {
public:
    virtual ~IListSink() = default;
    // Height of the visible area and of one line, in the same units.
    virtual std::int32_t Height() const = 0;
    virtual std::int32_t ItemHeight() const = 0;
    virtual std::int32_t Count() const = 0;
    virtual void DeleteFirst() = 0;
    virtual void Append(const std::string& line) = 0;
};

}  // namespace qvp
