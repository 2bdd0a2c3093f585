#pragma once
// A survey log's stations as contiguous arrays in key order, for the
// whole-log calculation: each station's depth and survey angles (element 0
// is the tie-in), and the results last written into each station. The log
// says which stations changed; only those are read again, through their
// locks. A recalculation runs over the arrays in vectors and writes into a
// station only the results that differ from what it holds, without the
// station's locks: every reader of the log's stations holds the log's lock,
// under which alone this is used.
#include <array>
#include <climits>
#include <cstddef>
#include <map>
#include <vector>

#include "core/Stations/SurveyCourse.h"

class TSurveyLogStation;

class TSurveyLogColumns {
public:
    // The stations from `key` down were added, removed or edited; INT_MIN: all of them.
    void ChangedFrom(int key);
    // Reads again the stations changed since the last call.
    void Refresh(std::map<int, TSurveyLogStation>& stations);
    // Course lengths, positions, closures and dog legs of the stations from
    // `fromKey` down, from the station above them (or the tie-in); the ones
    // above keep theirs. Refresh first. When only the plane changed since
    // the last calculation, only the sections are worked out and written.
    void Recalculate(int fromKey, const TSurveyLogStation& tieIn, SurveyCourse::EMethod method, double plane);

private:
    struct TResults {
        std::vector<double> course, north, east, vertical, dogLeg, distance, direction, section, leftRight;
        std::vector<std::vector<double>*> All();
    };
    void Resize(std::size_t columns);
    // The block's results (`run`'s) for the columns from `from` into the
    // stations that do not hold them yet. `closures`: compare the closures too.
    void WriteBack(const SurveyCourse::TCourseArrays& run, std::size_t from, std::size_t count, bool closures);
    // Every station's section and left/right for the plane from the
    // positions it holds, into the stations whose differ.
    void RecalculateSections(SurveyCourse::EMethod method, double plane);

    int changedFrom_ = INT_MIN;
    std::vector<int> keys_;                     // one per station
    std::vector<TSurveyLogStation*> stations_;  // one per station
    // One per column: the tie-in, then the stations.
    std::vector<double> depth_, inclination_, azimuth_;
    TResults written_;  // what the stations hold, one per column
    // One block's working space and the results of its courses.
    std::vector<double> blockWorking_, blockResults_;
    // Columns from here on hold results no calculation has written into their station.
    std::size_t unwrittenFrom_ = 1;
    // The tie-in of the last calculation from the top: depth, angles, position.
    std::array<double, 6> tieIn_{};
    // Every column written was calculated with this plane and method: its
    // closure then follows from its north and east, and need not be compared.
    bool writtenAlike_ = false;
    double writtenPlane_ = 0;
    SurveyCourse::EMethod writtenMethod_ = SurveyCourse::EMethod::MinimumCurvature;
};
