/*
 * Makes an unchanging copy of a log from its live station map and looks stations up in it. The
 * constructor shares the leading full blocks of an earlier copy, then has MakeBlock build the rest
 * side by side. The lookups rely on every block but the last holding exactly BlockSize stations: a
 * station's number is its block's index times BlockSize plus its place in the block.
 */
#include "core/SurveyLogs/SurveyLogCopy.h"

#include <algorithm>
#include <limits>

#include "core/common/ParallelRuns.h"

// The settings are made even for an empty log, because the getters follow settings_ without
// testing it.
TSurveyLogCopy::TSurveyLogCopy() : settings_(std::make_shared<const TSurveyLogSettings>()) {}

// `previous` must be a copy of the same log, and `changedFrom` no deeper than the first station
// changed since: stations are not compared here. With 600 stations and a change at the 301st, the
// first block is shared and the other 344 stations are copied into blocks of 256 and 88.
TSurveyLogCopy::TSurveyLogCopy(std::uint64_t origin, std::uint64_t stamp, const TSurveyLogSettings& settings,
                               const TStationMap& stations, const TSurveyLogCopy* previous, int changedFrom)
    : origin_(origin), stamp_(stamp)
{
    auto ownSettings = std::make_shared<TSurveyLogSettings>(settings);
    ownSettings->TieIn().CopyDistancesFrom(settings.TieIn());
    settings_ = std::move(ownSettings);

    // Full blocks wholly above the change stay as they are; a short one is
    // taken again with what follows, so blocks keep their size.
    auto next = stations.begin();
    if (previous) {
        for (const auto& block : previous->blocks_) {
            // Stops at the first block that fails, since shared blocks must be an unbroken run
            // from the top. The size test comes first, so back() is not reached for an empty
            // block.
            if (block->keys.size() < BlockSize || block->keys.back() >= changedFrom) break;
            blocks_.push_back(block);
        }
        if (!blocks_.empty()) next = stations.upper_bound(blocks_.back()->keys.back());
    }
    const std::size_t shared = blocks_.size();
    count_ = shared * BlockSize;
    const std::size_t added = static_cast<std::size_t>(std::distance(next, stations.end()));
    count_ += added;
    // Each new block's first station; the blocks are made side by side (a
    // whole log, a survey file just loaded, is a copy of every station).
    std::vector<TStationMap::const_iterator> firsts;
    // Rounded up to whole blocks: 344 added stations give (344 + 255) / 256 = 2.
    firsts.reserve((added + BlockSize - 1) / BlockSize);
    for (std::size_t at = 0; at < added; at += BlockSize) {
        firsts.push_back(next);
        std::advance(next, std::min(BlockSize, added - at));
    }
    // Sized before the runs start, so each run fills only its own slots and the vector does not
    // move under them.
    blocks_.resize(shared + firsts.size());
    RunInParallel(firsts.size(), ParallelBlocks, [&](std::size_t first, std::size_t last) {
        for (std::size_t b = first; b < last; ++b)
            blocks_[shared + b] = MakeBlock(firsts[b], std::min(BlockSize, added - b * BlockSize));
    });
}

std::shared_ptr<const TSurveyLogCopy::TBlock> TSurveyLogCopy::MakeBlock(TStationMap::const_iterator first,
                                                                        std::size_t count)
{
    auto block = std::make_shared<TBlock>();
    block->keys.reserve(count);
    block->stations.reserve(count);
    for (auto& column : block->values) column.resize(count);
    block->minimum.fill(std::numeric_limits<double>::infinity());
    block->maximum.fill(-std::numeric_limits<double>::infinity());
    auto it = first;
    for (std::size_t n = 0; n < count; ++n, ++it) {
        const TSurveyLogStation& station = it->second;
        block->keys.push_back(it->first);
        TSurveyLogStation& copy = block->stations.emplace_back(station);
        copy.CopyDistancesFrom(station);
        // Read from the copy, not the live station, so the columns agree with the stations stored
        // beside them.
        const auto values = copy.GetValues();
        for (std::size_t v = 0; v < TStationPosition::PlotValueCount; ++v) {
            const double value = values[v];
            block->values[v][n] = value;
            // Both comparisons are false for NaN, which is how it stays out of the range.
            if (value < block->minimum[v]) block->minimum[v] = value;
            if (value > block->maximum[v]) block->maximum[v] = value;
        }
        copy.VisitDistances([&](const TSurveyLogStation::TDistanceMap& collisions,
                                const TSurveyLogStation::TDistanceMap& plans) {
            const auto station32 = static_cast<std::uint32_t>(n);
            for (const auto& [key, entry] : collisions)
                if (entry.ratio <= 1.0) block->thresholdEntries.push_back({station32, false, entry});
            for (const auto& [key, entry] : plans)
                if (entry.ratio >= 1.0) block->thresholdEntries.push_back({station32, true, entry});
        });
    }
    return block;
}

const TSurveyLogStation* TSurveyLogCopy::FindStation(int key) const
{
    const std::size_t n = Find(key);
    return n == count_ ? nullptr : &Station(n);
}

// Two binary searches, first for the block, then within it. A key at place 40 of the second block
// gives 1 * 256 + 40 = 296.
std::size_t TSurveyLogCopy::Find(int key) const
{
    // The first block whose last key is not below the key holds it, if any does.
    const auto block = std::partition_point(blocks_.begin(), blocks_.end(),
                                            [key](const auto& b) { return b->keys.back() < key; });
    if (block == blocks_.end()) return count_;
    const std::vector<int>& keys = (*block)->keys;
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    // A key that falls between two stations lands on the next larger one, so it has to be
    // compared.
    if (at == keys.end() || *at != key) return count_;
    return static_cast<std::size_t>(block - blocks_.begin()) * BlockSize + static_cast<std::size_t>(at - keys.begin());
}

// A station may have key 0 as well, so `isTieIn` and not the key tells the tie-in apart.
void TSurveyLogCopy::VisitStations(
    const std::function<void(const TSurveyLogStation& station, int key, bool isTieIn)>& visit) const
{
    visit(TieIn(), 0, true);
    for (const auto& block : blocks_)
        for (std::size_t n = 0; n < block->keys.size(); ++n) visit(block->stations[n], block->keys[n], false);
}
