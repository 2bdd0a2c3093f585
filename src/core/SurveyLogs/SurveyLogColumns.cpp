#include "core/SurveyLogs/SurveyLogColumns.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/Stations/SurveyLogStation.h"

namespace {

// Courses calculated at a time: a block's arrays stay in the processor's
// cache from its calculation to its comparison with what the stations hold.
constexpr std::size_t Block = 1024;

}  // namespace

std::vector<std::vector<double>*> TSurveyLogColumns::TResults::All()
{
    return {&course, &north, &east, &vertical, &dogLeg, &distance, &direction, &section, &leftRight};
}

void TSurveyLogColumns::ChangedFrom(int key) { changedFrom_ = std::min(changedFrom_, key); }

void TSurveyLogColumns::Resize(std::size_t columns)
{
    for (auto* v : {&depth_, &inclination_, &azimuth_}) v->resize(columns);
    for (auto* v : written_.All()) v->resize(columns);
}

void TSurveyLogColumns::Refresh(std::map<int, TSurveyLogStation>& stations)
{
    if (changedFrom_ == INT_MAX) return;
    // The stations above the first change are the same ones, unchanged.
    const std::size_t kept =
        static_cast<std::size_t>(std::lower_bound(keys_.begin(), keys_.end(), changedFrom_) - keys_.begin());
    keys_.resize(kept);
    stations_.resize(kept);
    const std::size_t columns = stations.size() + 1;
    Resize(std::max(columns, kept + 1));
    unwrittenFrom_ = std::min(unwrittenFrom_, kept + 1);
    std::size_t column = kept + 1;
    for (auto it = stations.lower_bound(changedFrom_); it != stations.end(); ++it, ++column) {
        TSurveyLogStation& station = it->second;
        keys_.push_back(it->first);
        stations_.push_back(&station);
        depth_[column] = station.GetDepth();
        const std::array<double, 2> angles = station.GetSurveyAngles();
        inclination_[column] = angles[0];
        azimuth_[column] = angles[1];
    }
    Resize(columns);
    changedFrom_ = INT_MAX;
}

void TSurveyLogColumns::Recalculate(int fromKey, const TSurveyLogStation& tieIn, SurveyCourse::EMethod method,
                                    double plane)
{
    const std::size_t stations = keys_.size();
    const std::size_t first =
        static_cast<std::size_t>(std::lower_bound(keys_.begin(), keys_.end(), fromKey) - keys_.begin());
    if (first == stations) return;
    // The run starts from the column above the first station recalculated:
    // the tie-in (read afresh every time) or a station kept.
    const TSurveyLogStation& start = first == 0 ? tieIn : *stations_[first - 1];
    const std::array<double, 3> origin = start.GetCoordinates();
    std::array<double, 6> tieInNow{};
    if (first == 0) {
        const std::array<double, 2> angles = tieIn.GetSurveyAngles();
        tieInNow = {tieIn.GetDepth(), angles[0], angles[1], origin[0], origin[1], origin[2]};
        depth_[0] = tieInNow[0];
        inclination_[0] = angles[0];
        azimuth_[0] = angles[1];
        // Every station holds what a calculation from this tie-in by this
        // method gave its present inputs, and would give them again: a new
        // plane changes its section and left/right alone.
        if (unwrittenFrom_ > stations && writtenAlike_ && method == writtenMethod_ &&
            std::memcmp(&plane, &writtenPlane_, sizeof plane) != 0 &&
            std::memcmp(tieInNow.data(), tieIn_.data(), sizeof tieInNow) == 0) {
            RecalculateSections(method, plane);
            writtenPlane_ = plane;
            return;
        }
    }
    blockWorking_.resize(SurveyCourse::TCourseArrays::WorkingArrays * (Block + 1));
    blockResults_.resize(SurveyCourse::TCourseArrays::ResultArrays * Block);
    SurveyCourse::TCourseArrays run;
    run.startNorth = origin[0];
    run.startEast = origin[1];
    run.startVertical = origin[2];
    run.plane = plane;
    run.Place(blockWorking_.data(), blockResults_.data(), Block + 1);
    const bool alike = writtenAlike_ && method == writtenMethod_ &&
                       std::memcmp(&plane, &writtenPlane_, sizeof plane) == 0;
    // Each block starts from the last station of the one before, and its
    // positions add on to that station's: the bits of one run over all.
    for (std::size_t begin = first; begin < stations; begin += Block) {
        const std::size_t courses = std::min(Block, stations - begin);
        run.stations = courses + 1;
        run.depth = depth_.data() + begin;
        run.inclination = inclination_.data() + begin;
        run.azimuth = azimuth_.data() + begin;
        SurveyCourse::CalculateRun(method, run);
        WriteBack(run, begin + 1, courses, !alike);
        run.startNorth = run.north[courses - 1];
        run.startEast = run.east[courses - 1];
        run.startVertical = run.vertical[courses - 1];
    }
    if (unwrittenFrom_ >= first + 1) unwrittenFrom_ = stations + 1;
    if (first == 0) tieIn_ = tieInNow;
    // From the top, every station now holds this plane's and method's
    // results; from further down, only when the ones above had them already.
    writtenAlike_ = first == 0 || alike;
    writtenPlane_ = plane;
    writtenMethod_ = method;
}

void TSurveyLogColumns::WriteBack(const SurveyCourse::TCourseArrays& run, std::size_t from, std::size_t count,
                                  bool closures)
{
    const auto fresh = run.Results();
    const std::vector<std::vector<double>*> written = written_.All();
    std::array<double*, SurveyCourse::TCourseArrays::ResultArrays> held;
    for (std::size_t a = 0; a < held.size(); ++a) held[a] = written[a]->data() + from;
    // The closures come last.
    const std::size_t compare = closures ? fresh.size() : fresh.size() - 4;
    // Columns before `unwrittenFrom_` hold results their stations have;
    // where the bits are the same there is nothing to write. Compared array
    // by array: one that holds the same bits throughout (the positions,
    // when only the plane changed) costs one memcmp.
    const std::size_t compared = unwrittenFrom_ > from ? std::min(count, unwrittenFrom_ - from) : 0;
    std::array<std::uint8_t, Block> differs{};
    bool any = false;
    for (std::size_t a = 0; a < compare; ++a) {
        if (std::memcmp(fresh[a], held[a], compared * sizeof(double)) == 0) continue;
        any = true;
        for (std::size_t k = 0; k < compared; ++k)
            differs[k] |= std::bit_cast<std::uint64_t>(fresh[a][k]) != std::bit_cast<std::uint64_t>(held[a][k]);
    }
    // Under the log's lock, which every reader of its stations holds: the
    // stations are written without their own locks, a few ahead fetched
    // into the cache meanwhile.
    constexpr std::size_t Ahead = 16;
    for (std::size_t k = any ? 0 : compared; k < count; ++k) {
        if (k + Ahead < count && (k + Ahead >= compared || differs[k + Ahead]))
            stations_[from + k + Ahead - 1]->PrefetchCalculated();
        if (k < compared && !differs[k]) continue;
        for (std::size_t a = 0; a < fresh.size(); ++a) held[a][k] = fresh[a][k];
        stations_[from + k - 1]->SetCalculatedUnlocked(
            run.course[k], run.north[k], run.east[k], run.vertical[k], run.dogLeg[k],
            {run.distance[k], run.direction[k], run.section[k], run.leftRight[k]});
    }
}

void TSurveyLogColumns::RecalculateSections(SurveyCourse::EMethod method, double plane)
{
    const std::size_t stations = keys_.size();
    blockResults_.resize(2 * Block);
    double* const section = blockResults_.data();
    double* const leftRight = section + Block;
    SurveyCourse::TCourseArrays run;
    run.plane = plane;
    run.sectionsOnly = true;
    run.section = section;
    run.leftRight = leftRight;
    constexpr std::size_t Ahead = 16;
    for (std::size_t begin = 0; begin < stations; begin += Block) {
        const std::size_t count = std::min(Block, stations - begin);
        const std::size_t from = begin + 1;
        run.stations = count + 1;
        run.north = written_.north.data() + from;
        run.east = written_.east.data() + from;
        SurveyCourse::CalculateRun(method, run);
        double* const heldSection = written_.section.data() + from;
        double* const heldLeftRight = written_.leftRight.data() + from;
        // Under the log's lock, as WriteBack.
        for (std::size_t k = 0; k < count; ++k) {
            if (begin + k + Ahead < stations) stations_[begin + k + Ahead]->PrefetchSection();
            if (std::bit_cast<std::uint64_t>(section[k]) == std::bit_cast<std::uint64_t>(heldSection[k]) &&
                std::bit_cast<std::uint64_t>(leftRight[k]) == std::bit_cast<std::uint64_t>(heldLeftRight[k]))
                continue;
            heldSection[k] = section[k];
            heldLeftRight[k] = leftRight[k];
            stations_[begin + k]->SetSectionUnlocked(section[k], leftRight[k]);
        }
    }
}
