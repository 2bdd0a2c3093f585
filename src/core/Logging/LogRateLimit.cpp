#include "core/Logging/LogRateLimit.h"

TLogRateLimit::TVerdict TLogRateLimit::Take(long source, std::uint64_t nowMs)
{
    if (totalLogged_ == 0 || nowMs - totalStartMs_ >= PeriodMs) {
        totalStartMs_ = nowMs;
        totalLogged_ = 0;
    }
    if (!sources_.contains(source) && sources_.size() >= MaxSources) source = -1;
    auto [it, added] = sources_.try_emplace(source, TSource{nowMs, 0, 0});
    TSource& counted = it->second;
    TVerdict verdict;
    if (!added && nowMs - counted.StartMs >= PeriodMs) {
        verdict.HeldBack = counted.HeldBack;
        counted = TSource{nowMs, 0, 0};
    }
    if (counted.Logged < LinesPerPeriod && totalLogged_ < TotalPerPeriod) {
        ++counted.Logged;
        ++totalLogged_;
        verdict.Log = true;
    } else {
        ++counted.HeldBack;
    }
    return verdict;
}

std::vector<std::pair<long, std::size_t>> TLogRateLimit::Flush(std::uint64_t nowMs)
{
    std::vector<std::pair<long, std::size_t>> over;
    for (auto it = sources_.begin(); it != sources_.end();) {
        if (nowMs - it->second.StartMs < PeriodMs) {
            ++it;
            continue;
        }
        if (it->second.HeldBack > 0) over.emplace_back(it->first, it->second.HeldBack);
        it = sources_.erase(it);
    }
    return over;
}

std::size_t TLogRateLimit::HeldBack() const
{
    std::size_t lines = 0;
    for (const auto& [source, counted] : sources_) lines += counted.HeldBack;
    return lines;
}
