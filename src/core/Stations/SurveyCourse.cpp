#include "Stations/SurveyCourse.h"

namespace SurveyCourse {

void TRun::Resize(std::size_t stations)
{
    depth.resize(stations);
    inclination.resize(stations);
    azimuth.resize(stations);
    angles.resize(stations);
    const std::size_t courses = stations == 0 ? 0 : stations - 1;
    course.resize(courses);
    north.resize(courses);
    east.resize(courses);
    vertical.resize(courses);
    dogLeg.resize(courses);
    closure.resize(courses);
}

namespace {

// One loop per method, so the method is not asked again for every course.
template <EMethod Method>
void Courses(TRun& run)
{
    const std::vector<TAngles>& angles = run.angles;
    const std::size_t courses = run.course.size();
    for (std::size_t k = 0; k < courses; ++k) {
        const double md = run.depth[k + 1] - run.depth[k];
        const TStep step = Step(Method, md, angles[k], angles[k + 1]);
        run.course[k] = md;
        run.north[k] = step.north;
        run.east[k] = step.east;
        run.vertical[k] = step.vertical;
        run.dogLeg[k] = step.dogLeg;
    }
}

}  // namespace

void TRun::Calculate(EMethod method, double plane)
{
    const std::size_t stations = depth.size();
    if (stations < 2) return;
    // Every station's sines and cosines once; each serves the course above
    // the station and the one below it.
    for (std::size_t k = 0; k < stations; ++k) angles[k] = TAngles::Of(inclination[k], azimuth[k]);
    switch (method) {
    case EMethod::MinimumCurvature: Courses<EMethod::MinimumCurvature>(*this); break;
    case EMethod::RadiusOfCurvature: Courses<EMethod::RadiusOfCurvature>(*this); break;
    case EMethod::BalancedTangential: Courses<EMethod::BalancedTangential>(*this); break;
    case EMethod::AverageAngle: Courses<EMethod::AverageAngle>(*this); break;
    }
    // Positions add up from the start in order, as station by station.
    double n = startNorth, e = startEast, v = startVertical;
    for (std::size_t k = 0; k < course.size(); ++k) {
        n += north[k];
        e += east[k];
        v += vertical[k];
        north[k] = n;
        east[k] = e;
        vertical[k] = v;
    }
    for (std::size_t k = 0; k < course.size(); ++k) closure[k] = Closure(north[k], east[k], plane);
}

}  // namespace SurveyCourse
