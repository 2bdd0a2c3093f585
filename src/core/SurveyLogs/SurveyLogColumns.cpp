#include "core/SurveyLogs/SurveyLogColumns.h"

#include <algorithm>
#include <array>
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
    if (first == 0) {
        depth_[0] = tieIn.GetDepth();
        const std::array<double, 2> angles = tieIn.GetSurveyAngles();
        inclination_[0] = angles[0];
        azimuth_[0] = angles[1];
    }
    const std::array<double, 3> origin = start.GetCoordinates();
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
    // The closures come last.
    const std::size_t compare = closures ? fresh.size() : fresh.size() - 4;
    // Columns before `unwrittenFrom_` hold results their stations have;
    // where the bits are the same there is nothing to write (and no lock to take).
    const std::size_t compared = unwrittenFrom_ > from ? std::min(count, unwrittenFrom_ - from) : 0;
    const auto same = [&](std::size_t begin, std::size_t end) {
        for (std::size_t a = 0; a < compare; ++a)
            if (std::memcmp(fresh[a] + begin, written[a]->data() + from + begin, (end - begin) * sizeof(double)) != 0)
                return false;
        return true;
    };
    for (std::size_t k = same(0, compared) ? compared : 0; k < count; ++k) {
        if (k < compared && same(k, k + 1)) continue;
        const std::size_t column = from + k;
        for (std::size_t a = 0; a < fresh.size(); ++a) (*written[a])[column] = fresh[a][k];
        TSurveyLogStation& station = *stations_[column - 1];
        station.SetCourseLength(run.course[k]);
        station.SetCalculated(run.north[k], run.east[k], run.vertical[k], run.dogLeg[k],
                              {run.distance[k], run.direction[k], run.section[k], run.leftRight[k]});
    }
}
