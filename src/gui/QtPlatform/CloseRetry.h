#pragma once
// A window's close that something still holds up: a dialog deep in this
// thread's stack, or a call still in a loop of its own (closing would free
// what it returns into). The close is tried again a moment later until it
// goes through; once it has waited GiveUpMs on the injectable clock it gives
// up with a line in the log, and the window stays open.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

class QObject;
class TLogFile;

class TCloseRetry {
public:
    static constexpr int RetryMs = 20;
    static constexpr std::uint64_t GiveUpMs = 10000;

    // `context` ends a retry still to come with it; `source` names the log lines.
    TCloseRetry(QObject& context, const char* source);

    // The loop level the window is served at (the program's exec): a deeper
    // loop is a call that has not returned. Unset, no loop counts.
    void SetOwnLoopLevel(int level) { ownLoopLevel_ = level; }
    // A call of the user-interface dispatcher runs, or a loop deeper than
    // the window's own.
    bool InCall() const;
    // Runs `again` after RetryMs; when this close has waited GiveUpMs
    // already, schedules nothing, logs to `log` (when given) and returns false.
    bool Schedule(TLogFile* log, std::function<void()> again);
    // The close went through: the next one waits anew.
    void Reset() { since_.reset(); }

private:
    QObject& context_;
    const char* source_;
    int ownLoopLevel_ = std::numeric_limits<int>::max();
    std::optional<std::uint64_t> since_;
};
