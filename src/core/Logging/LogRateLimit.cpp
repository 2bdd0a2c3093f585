/*
 * Decides whether a line, a notice or an act may be written, using two limits: a count for each
 * source and one total that they share. Take and Act first bring the source's period up to date
 * through Counted and then ask Spend for room in the total. What is refused is counted, and Flush,
 * or the source's next request, turns the count into a notice. Callers pass the time in, and it
 * must not run backwards, since the differences are unsigned.
 */
#include "core/Logging/LogRateLimit.h"

bool TLogRateLimit::Spend(std::size_t lines, ESpent spent, std::uint64_t nowMs)
{
    if ((totalLogged_ == 0 && !actSpent_) || nowMs - totalStartMs_ >= PeriodMs) {
        totalStartMs_ = nowMs;
        totalLogged_ = 0;
        actSpent_ = false;
    }
    if (spent == SpentOnAct && actSpent_) return false;
    // Every period keeps room for the act until it came, and lines and
    // single notices keep one more for the pooled notice.
    const std::size_t keep = (spent == SpentOnLine ? 1 : 0) + (actSpent_ || spent == SpentOnAct ? 0 : ActLines);
    // Before the act, a line needs 1 + 1 + 3 free, so 16 lines fit in 20. The act then brings the
    // total to 19, and the last place is left for the pooled notice.
    if (totalLogged_ + lines + keep > TotalPerPeriod) return false;
    totalLogged_ += lines;
    if (spent == SpentOnAct) actSpent_ = true;
    return true;
}

// On false the lines have moved into untold_, so the caller must drop its own count or they would
// be told twice.
bool TLogRateLimit::Tell(std::size_t lines, std::uint64_t nowMs)
{
    if (Spend(1, SpentOnLine, nowMs)) return true;
    untold_ += lines;
    return false;
}

TLogRateLimit::TSource& TLogRateLimit::Counted(long source, std::uint64_t nowMs, TVerdict& verdict)
{
    // A new source that finds the table full shares entry -1, so the map holds at most MaxSources
    // + 1 entries.
    if (!sources_.contains(source) && sources_.size() >= MaxSources) source = -1;
    auto [it, added] = sources_.try_emplace(source, TSource{nowMs, 0, 0});
    TSource& counted = it->second;
    if (!added && nowMs - counted.StartMs >= PeriodMs) {
        if (counted.HeldBack > 0 && Tell(counted.HeldBack, nowMs)) verdict.HeldBack = counted.HeldBack;
        counted = TSource{nowMs, 0, 0};
    }
    return counted;
}

TLogRateLimit::TVerdict TLogRateLimit::Take(long source, std::uint64_t nowMs)
{
    TVerdict verdict;
    TSource& counted = Counted(source, nowMs, verdict);
    // The source's own limit is tested first, so a source over its five lines takes nothing from
    // the shared total.
    if (counted.Logged < LinesPerPeriod && Spend(1, SpentOnLine, nowMs)) {
        ++counted.Logged;
        verdict.Log = true;
    } else {
        ++counted.HeldBack;
    }
    return verdict;
}

TLogRateLimit::TVerdict TLogRateLimit::Act(long source, std::uint64_t nowMs)
{
    TVerdict verdict;
    TSource& counted = Counted(source, nowMs, verdict);
    if ((!actGranted_ || nowMs - actStartMs_ >= PeriodMs) && Spend(ActLines, SpentOnAct, nowMs)) {
        actGranted_ = true;
        actDue_ = false;
        actStartMs_ = nowMs;
        verdict.Log = true;
    } else {
        actDue_ = true;
        ++counted.HeldBack;
    }
    return verdict;
}

bool TLogRateLimit::FlushAct(std::uint64_t nowMs)
{
    // If the total has no room, the act stays due and a later call tries again. However many
    // requests joined, one act is granted.
    if (!actDue_ || nowMs - actStartMs_ < PeriodMs || !Spend(ActLines, SpentOnAct, nowMs)) return false;
    actDue_ = false;
    actStartMs_ = nowMs;
    return true;
}

std::vector<std::pair<long, std::size_t>> TLogRateLimit::Flush(std::uint64_t nowMs)
{
    std::vector<std::pair<long, std::size_t>> over;
    for (auto it = sources_.begin(); it != sources_.end();) {
        if (nowMs - it->second.StartMs < PeriodMs) {
            ++it;
            continue;
        }
        const std::size_t lines = it->second.HeldBack;
        if (lines > 0 && Tell(lines, nowMs)) over.emplace_back(it->first, lines);
        it = sources_.erase(it);
    }
    // Runs after the single notices. If 40 sources with held-back lines end in a fresh period, 16
    // are told singly and the other 24 in this one line.
    if (untold_ > 0 && Spend(1, SpentOnPooledNotice, nowMs)) {
        over.emplace_back(Untold, untold_);
        untold_ = 0;
    }
    return over;
}

std::size_t TLogRateLimit::HeldBack() const
{
    std::size_t lines = untold_;
    for (const auto& [source, counted] : sources_) lines += counted.HeldBack;
    return lines;
}
