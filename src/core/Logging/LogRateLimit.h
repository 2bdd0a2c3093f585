#pragma once
// How many lines the peers of a socket (each a process, by its id) may cause
// to be written into a log, all in one budget: at most TotalPerPeriod lines
// in each PeriodMs of the program's clock, the lines of one source at most
// LinesPerPeriod of them, the notices of what was held back included, and
// the one act a peer may ask for (ActLines lines, at most one a period).
// What is held back is counted and told once the source's period is over,
// one line a source while the budget lasts and one line for all the rest, so
// a peer that floods the program, from as many processes as it likes, costs
// the disk next to nothing. Not thread-safe: one thread uses it.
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
    // What one act writes: the request, the attempt and its outcome.
    static constexpr std::size_t ActLines = 3;
    // Sources told apart at once; any more share one count (source -1).
    static constexpr std::size_t MaxSources = 256;
    // The source of the one notice for held-back lines no notice of their own could tell.
    static constexpr long Untold = -1;

    struct TVerdict {
        bool Log = false;          // this line may be logged (the act may run)
        std::size_t HeldBack = 0;  // lines of this source held back in its period just over: tell them first
    };

    TVerdict Take(long source, std::uint64_t nowMs);
    // A source asks for the act. Granted once a period; asked for again in
    // that period it joins the act granted (the line counts as held back),
    // and one more act is due once the period is over (FlushAct).
    TVerdict Act(long source, std::uint64_t nowMs);
    // The sources whose period is over, each with the lines held back in it
    // (none listed that held nothing back); they are forgotten then. The
    // budget left decides how many are told one by one; the rest come
    // together as source Untold.
    std::vector<std::pair<long, std::size_t>> Flush(std::uint64_t nowMs);
    // True once when an act joined by a later request is due again.
    bool FlushAct(std::uint64_t nowMs);
    // Sources still counted, and the lines held back and not yet told (tests).
    std::size_t Sources() const { return sources_.size(); }
    std::size_t HeldBack() const;

private:
    struct TSource {
        std::uint64_t StartMs = 0;
        std::size_t Logged = 0;
        std::size_t HeldBack = 0;
    };
    // The source's count for this period; a period over gives its held-back lines to tell.
    TSource& Counted(long source, std::uint64_t nowMs, TVerdict& verdict);
    enum ESpent { SpentOnLine, SpentOnPooledNotice, SpentOnAct };
    // Takes `lines` of the period's total when what is kept for others still remains.
    bool Spend(std::size_t lines, ESpent spent, std::uint64_t nowMs);
    // A notice for `lines` of `source`: true when the budget tells it now, otherwise it waits for the pooled notice.
    bool Tell(std::size_t lines, std::uint64_t nowMs);

    std::map<long, TSource> sources_;
    std::uint64_t totalStartMs_ = 0;
    std::size_t totalLogged_ = 0;
    std::size_t untold_ = 0;
    bool actSpent_ = false;  // the act took its lines in this period
    bool actGranted_ = false;
    bool actDue_ = false;
    std::uint64_t actStartMs_ = 0;
};
