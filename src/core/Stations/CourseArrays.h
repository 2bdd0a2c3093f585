#pragma once
// A run of stations in contiguous arrays, and the minimum curvature pass
// over them in vectors: the
// stations' sines and cosines, each course's step and dog leg, the positions
// summed in order and each station's closure. One version per instruction
// set (SSE2, AVX2 with FMA, AVX-512), the widest this processor runs chosen
// at the first call; SLEEF gives the vector sine, cosine, arc sine and arc
// tangent. Results agree with the station-by-station formulas over the C
// library's functions to a few units in the last place; every lane of a
// version gives the same bits for the same course, so a run and a single
// course agree exactly.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace SurveyCourse {

// A run of stations in contiguous arrays: `stations` elements of inputs and
// working space, `stations - 1` of results (one per course, the first
// station being where the run starts from); the pointers are not owned.
struct TCourseArrays {
    std::size_t stations = 0;
    const double* depth = nullptr;
    const double* inclination = nullptr;
    const double* azimuth = nullptr;
    double startNorth = 0, startEast = 0, startVertical = 0;
    double plane = 0;
    double cosPlane = 1, sinPlane = 0;  // of the plane; set by SurveyCourse::CalculateRun
    // The limits of SurveyCourse, handed in so the kernels need no header of ours beyond this one.
    double straight = 0, smallestDogLeg = 0, minimumCourse = 0, dogLegCourse = 0, minimumClosure = 0;
    // Working space, `stations` elements each.
    double *sinI = nullptr, *cosI = nullptr, *northT = nullptr, *eastT = nullptr;
    // Results.
    double *course = nullptr, *north = nullptr, *east = nullptr, *vertical = nullptr, *dogLeg = nullptr;
    double *distance = nullptr, *direction = nullptr, *section = nullptr, *leftRight = nullptr;
    // Only the section and left/right, for a new plane, from north and east
    // as an earlier run of the same stations left them: nothing else a plane
    // moves. Neither the inputs nor the working space are read.
    bool sectionsOnly = false;

    static constexpr std::size_t WorkingArrays = 4;
    static constexpr std::size_t ResultArrays = 9;
    // Points the working space into `working` (WorkingArrays x `capacity`
    // elements) and the results into `results` (ResultArrays x (`capacity`
    // - 1)), for runs of up to `capacity` stations.
    void Place(double* working, double* results, std::size_t capacity);
    // course, north, east, vertical, dogLeg, distance, direction, section, leftRight.
    std::array<double*, ResultArrays> Results() const;
};

using TMinimumCurvatureKernelFunction = void (*)(const TCourseArrays& run);

struct TMinimumCurvatureKernelVersion {
    std::string name;
    TMinimumCurvatureKernelFunction run;
};

// Every version this processor can run, the widest first; the first is the one used.
const std::vector<TMinimumCurvatureKernelVersion>& MinimumCurvatureKernels();
void RunMinimumCurvature(const TCourseArrays& run);

// The versions, one per file compiled for its instruction set.
void MinimumCurvatureSse2(const TCourseArrays& run);
void MinimumCurvatureAvx2(const TCourseArrays& run);
void MinimumCurvatureAvx512(const TCourseArrays& run);

}  // namespace SurveyCourse
