#pragma once
// How many lines one source (a process at the other end of a socket, by its
// id) may put into a log: at most LinesPerPeriod in each PeriodMs of the
// program's clock, and all sources together at most TotalPerPeriod. What is
// held back is counted, to be told in one line once the source's period is
// over, so a peer that floods the program costs the disk next to nothing.
// Not thread-safe: one thread uses it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class TLogRateLimit {
public:
    static constexpr std::uint64_t PeriodMs = 1000;
    static constexpr std::size_t LinesPerPeriod = 5;
    static constexpr std::size_t TotalPerPeriod = 20;
    // Sources told apart at once; any more share one count (source -1).
    static constexpr std::size_t MaxSources = 256;

    struct TVerdict {
        bool Log = false;          // this line may be logged
        std::size_t HeldBack = 0;  // lines of this source held back in its period just over: tell them first
    };

    TVerdict Take(long source, std::uint64_t nowMs);
    // The sources whose period is over, each with the lines held back in it
    // (none listed that held nothing back); they are forgotten then.
    std::vector<std::pair<long, std::size_t>> Flush(std::uint64_t nowMs);
    // Sources still counted, and the lines they hold back so far (tests).
    std::size_t Sources() const { return sources_.size(); }
    std::size_t HeldBack() const;

private:
    struct TSource {
        std::uint64_t StartMs = 0;
        std::size_t Logged = 0;
        std::size_t HeldBack = 0;
    };
    std::map<long, TSource> sources_;
    std::uint64_t totalStartMs_ = 0;
    std::size_t totalLogged_ = 0;
};
