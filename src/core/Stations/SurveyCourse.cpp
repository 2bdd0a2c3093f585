/*
 * Turns the depths and survey angles of a run of stations into displacements, positions and
 * closures by one of four methods. TRun owns the vectors and lends their memory to CalculateRun,
 * so a caller sizes the run, fills in the inputs and the start, then calculates. Minimum curvature
 * goes to a kernel in one call; the other methods first work out each course's displacement, then
 * sum these into positions in the same arrays. Result k belongs to the course from station k to
 * station k + 1.
 */
#include "core/Stations/SurveyCourse.h"

#include <cmath>

namespace SurveyCourse {

void TRun::Resize(std::size_t stations)
{
    for (auto* v : {&depth, &inclination, &azimuth, &sinI, &cosI, &northT, &eastT}) v->resize(stations);
    // Five stations make four courses. The count is unsigned, so 0 - 1 would wrap to a huge size;
    // an empty run gets empty results instead.
    const std::size_t courses = stations == 0 ? 0 : stations - 1;
    for (auto* v : {&course, &north, &east, &vertical, &dogLeg, &closureDistance, &closureDirection, &verticalSection,
                    &leftRight})
        v->resize(courses);
}

void TRun::Calculate(EMethod method, double plane, TMinimumCurvatureKernelFunction kernel)
{
    // The struct borrows the vectors' memory, so its pointers hold only until a vector is resized.
    // The count comes from depth, and the other vectors must match it, as Resize leaves them.
    TCourseArrays run;
    run.stations = depth.size();
    run.depth = depth.data();
    run.inclination = inclination.data();
    run.azimuth = azimuth.data();
    run.startNorth = startNorth;
    run.startEast = startEast;
    run.startVertical = startVertical;
    run.plane = plane;
    run.sinI = sinI.data();
    run.cosI = cosI.data();
    run.northT = northT.data();
    run.eastT = eastT.data();
    run.course = course.data();
    run.north = north.data();
    run.east = east.data();
    run.vertical = vertical.data();
    run.dogLeg = dogLeg.data();
    run.distance = closureDistance.data();
    run.direction = closureDirection.data();
    run.section = verticalSection.data();
    run.leftRight = leftRight.data();
    CalculateRun(method, run, kernel);
}

namespace {

// One loop per method, so the method is not asked again for every course.
template <EMethod Method>
void Courses(const TCourseArrays& run, const std::vector<TAngles>& angles)
{
    for (std::size_t k = 0; k + 1 < run.stations; ++k) {
        const double md = run.depth[k + 1] - run.depth[k];
        const TStep step = Step(Method, md, angles[k], angles[k + 1]);
        run.course[k] = md;
        // For now these hold the displacement of one course; the second pass in CalculateRun makes
        // them positions.
        run.north[k] = step.north;
        run.east[k] = step.east;
        run.vertical[k] = step.vertical;
        run.dogLeg[k] = step.dogLeg;
    }
}

}  // namespace

void CalculateRun(EMethod method, const TCourseArrays& arrays, TMinimumCurvatureKernelFunction kernel)
{
    if (arrays.stations < 2) return;
    if (method == EMethod::MinimumCurvature) {
        TCourseArrays run = arrays;
        run.straight = MinimumCurvatureStraight;
        run.smallestDogLeg = SmallestDogLegAngle;
        run.minimumCourse = MinimumCourse;
        run.dogLegCourse = DogLegCourse;
        run.minimumClosure = MinimumClosure;
        run.cosPlane = std::cos(arrays.plane);
        run.sinPlane = std::sin(arrays.plane);
        if (kernel)
            kernel(run);
        else
            RunMinimumCurvature(run);
        return;
    }
    // Here north and east are read as finished positions and just the section and left/right are
    // written, so a new plane needs no angles.
    if (arrays.sectionsOnly) {
        for (std::size_t k = 0; k + 1 < arrays.stations; ++k) {
            const TClosure c = Closure(arrays.north[k], arrays.east[k], arrays.plane);
            arrays.section[k] = c.section;
            arrays.leftRight[k] = c.leftRight;
        }
        return;
    }
    // Every station's sines and cosines once; each serves the course above
    // the station and the one below it.
    std::vector<TAngles> angles(arrays.stations);
    for (std::size_t k = 0; k < arrays.stations; ++k) angles[k] = TAngles::Of(arrays.inclination[k], arrays.azimuth[k]);
    switch (method) {
    case EMethod::RadiusOfCurvature: Courses<EMethod::RadiusOfCurvature>(arrays, angles); break;
    case EMethod::BalancedTangential: Courses<EMethod::BalancedTangential>(arrays, angles); break;
    case EMethod::AverageAngle: Courses<EMethod::AverageAngle>(arrays, angles); break;
    case EMethod::MinimumCurvature: break;
    }
    // Positions add up from the start in order, as station by station.
    double n = arrays.startNorth, e = arrays.startEast, v = arrays.startVertical;
    // Each element is read as a displacement before a position overwrites it: from a start of 100,
    // displacements 3 and 4 become 103 and 107.
    for (std::size_t k = 0; k + 1 < arrays.stations; ++k) {
        n += arrays.north[k];
        e += arrays.east[k];
        v += arrays.vertical[k];
        arrays.north[k] = n;
        arrays.east[k] = e;
        arrays.vertical[k] = v;
        const TClosure c = Closure(n, e, arrays.plane);
        arrays.distance[k] = c.distance;
        arrays.direction[k] = c.direction;
        arrays.section[k] = c.section;
        arrays.leftRight[k] = c.leftRight;
    }
}

}  // namespace SurveyCourse
