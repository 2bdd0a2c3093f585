#include "core/Processing/ZD4KProcess.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "core/Processing/Simplex.h"
#include "core/Processing/SphereLeastSquares.h"
#include "core/common/PacketBytes.h"

namespace {

constexpr double Tolerance = 1e-8;
constexpr std::uint16_t IterationLimit = 4000;
// A start is restarted while its result keeps improving; this only bounds a
// pathological objective that would improve forever.
constexpr int MaxRunsPerStart = 1000;
// Below this a direction cosine counts as zero: the earth-rate estimate divides by it.
constexpr double SmallestCosine = 1e-6;

// Weights of terms 1 to 5 per objective variant; exponents 2, 2, 2, 2, 6.
constexpr double Weights[TZD4KProcess::NumberOfVariants][5] = {
    {10, 10, 10, 10, 1},
    {10, 10, 20, 20, 1},
    {10, 10, 50, 50, 1},
    {10, 20, 10, 10, 1},
};

// Fields of the normalised gyro record.
constexpr std::size_t IndexerAngle = 16;
constexpr std::size_t GyroFlipCountOffset = 26;
constexpr std::size_t SampleCounts = 28;
constexpr std::size_t SumsA = 34;
constexpr std::size_t SumsB = 46;

// Vertex distance from the centre in the start table.
constexpr double DefaultStartRadius = 1.5;

constexpr double IndexerUnit = 3.14159265358979323846 / 7200.0;

bool AllFinite(const TVector3& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

TVector3 ReadVector(const CalibrationRecord& cal, std::size_t offset)
{
    return {cal.GetDouble(offset), cal.GetDouble(offset + 8), cal.GetDouble(offset + 16)};
}

// (x, y, z) of the sensor frame as the solve frame's (z, y, -x).
TVector3 ToSolveFrame(const TVector3& v)
{
    return {v[2], v[1], -v[0]};
}

TVector3 FromSolveFrame(const TVector3& v)
{
    return {-v[2], v[1], v[0]};
}

}  // namespace

// Seven regular tetrahedra centred on the origin, vertices 1.5 from the centre.
const std::array<TZD4KProcess::TStart, TZD4KProcess::NumberOfStarts> TZD4KProcess::DefaultStarts = {{
    {{{1.22474487, 0, -0.8660254}, {-1.22474487, 0, -0.8660254}, {0, 1.22474487, 0.8660254},
      {0, -1.22474487, 0.8660254}}},
    {{{-0.61237244, 1.06066017, -0.8660254}, {0.61237244, -1.06066017, -0.8660254},
      {-1.06066017, -0.61237244, 0.8660254}, {1.06066017, 0.61237244, 0.8660254}}},
    {{{-1.36237244, 0, -0.62764747}, {-0.13762756, 0, 1.49367287}, {0.75, 1.22474487, -0.4330127},
      {0.75, -1.22474487, -0.4330127}}},
    {{{1.22474487, 0.75, 0.4330127}, {-1.22474487, 0.75, 0.4330127}, {0, -1.36237244, 0.62764747},
      {0, -0.13762756, -1.49367287}}},
    {{{-0.61237244, -1.06066017, -0.8660254}, {0.61237244, 1.06066017, -0.8660254},
      {1.06066017, -0.61237244, 0.8660254}, {-1.06066017, 0.61237244, 0.8660254}}},
    {{{0.13762756, 0, 1.49367287}, {1.36237244, 0, -0.62764747}, {-0.75, 1.22474487, -0.4330127},
      {-0.75, -1.22474487, -0.4330127}}},
    {{{1.22474487, 0, 0.8660254}, {-1.22474487, 0, 0.8660254}, {0, -1.22474487, -0.8660254},
      {0, 1.22474487, -0.8660254}}},
}};

void TZD4KProcess::SetObjectiveVariant(std::int16_t variant)
{
    if (variant < 0 || variant >= NumberOfVariants)
        throw std::invalid_argument("Unknown Objective Variant: " + std::to_string(variant));
    Variant = variant;
    WeighTerms();
}

double TZD4KProcess::Dot(const TVector3& a, const TVector3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TVector3 TZD4KProcess::Cross(const TVector3& a, const TVector3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double TZD4KProcess::Normalise(TVector3& v)
{
    double length = std::sqrt(Dot(v, v));
    if (length <= 1e-20)
        length = 1e-20;
    for (double& c : v)
        c /= length;
    return length;
}

double TZD4KProcess::ModelRate(double measured, double latitude, double scaleFactor, const TVector3& gravity,
                               const TVector3& axis)
{
    return measured / (scaleFactor * EarthRotationRate) + Dot(gravity, axis) * std::sin(latitude);
}

void TZD4KProcess::WeighTerms()
{
    const double* w = Weights[Variant];
    const double rateWeight[2] = {w[2] * CosLatitude, w[3] * CosLatitude};
    for (int j = 0; j < 3; ++j) {
        WeightedAxes[0][j] = w[1] * Gravity[j];
        WeightedAxes[1][j] = rateWeight[0] * SensorA[j];
        WeightedAxes[2][j] = rateWeight[1] * SensorB[j];
    }
    WeightedTargets = {0.0, w[2] * RateA, w[3] * RateB};
}

double TZD4KProcess::Objective(const double* x) const
{
    const TVector3 p{x[0], x[1], x[2]};
    const double n = Dot(p, p);
    const double radial = Weights[Variant][0] * (n - 1.0);
    double f = radial * radial;

    double r = std::sqrt(n);
    if (r < 1e-20)
        r = 1e-20;
    // Terms 2 to 4, w (target - u . axis), with the weights (and cos
    // latitude) in the axes and targets: one division for all three.
    const double inverse = 1.0 / r;
    for (int t = 0; t < 3; ++t) {
        const double term = WeightedTargets[t] - Dot(p, WeightedAxes[t]) * inverse;
        f += term * term;
    }

    if (UsePreferredAzimuth) {
        const double* w = Weights[Variant];
        const TVector3 u{p[0] * inverse, p[1] * inverse, p[2] * inverse};
        TVector3 east = Cross(Gravity, u);
        Normalise(east);
        // The azimuth a of the tool axis (solve-frame x) is atan2(east.x,
        // u.x); sin((a - preferred) / 2)^2 comes from the cosine and sine of
        // the difference without the angle itself.
        double cosAzimuth = 1.0;
        double sinAzimuth = 0.0;
        const double h = std::sqrt(east[0] * east[0] + u[0] * u[0]);
        if (h > 0.0) {
            cosAzimuth = u[0] / h;
            sinAzimuth = east[0] / h;
        } else {
            const double azimuth = std::atan2(east[0], u[0]);
            cosAzimuth = std::cos(azimuth);
            sinAzimuth = std::sin(azimuth);
        }
        const double cosDifference = cosAzimuth * CosPreferred + sinAzimuth * SinPreferred;
        const double sinDifference = sinAzimuth * CosPreferred - cosAzimuth * SinPreferred;
        // (1 - cos d) / 2, or sin^2 d / (2 (1 + cos d)) where that loses nothing to cancellation.
        const double halfSine2 = cosDifference > 0.0
                                     ? sinDifference * sinDifference / (2.0 * (1.0 + cosDifference))
                                     : 0.5 * (1.0 - cosDifference);
        const double w5Squared = w[4] * w[4];
        const double term = w5Squared * halfSine2;
        f += term * term * term;
    }
    return f;
}

std::int16_t TZD4KProcess::Refuse(std::int16_t code, std::string reason)
{
    FailureReason = std::move(reason);
    return code;
}

void TZD4KProcess::SolveStart(int start, const TVector3& centre, double scale, bool fixed, TVector3& point,
                              double& value)
{
    const auto& starts = *Starts;
    const auto place = [fixed, scale](const TVector3& at, const TVector3& offset) {
        if (fixed)
            return offset;
        return TVector3{at[0] + scale * offset[0], at[1] + scale * offset[1], at[2] + scale * offset[2]};
    };
    std::array<TVector3, 4> vertex{};
    std::array<double, 4> values{};
    std::array<double*, 4> rows{};
    for (int v = 0; v < 4; ++v) {
        // Around a centre the centre is a vertex, as a restart keeps vertex
        // 3: the minimiser never ends above it.
        vertex[v] = v == 3 && !fixed ? centre : place(centre, starts[start][v]);
        rows[v] = vertex[v].data();
        values[v] = Objective(rows[v]);
    }
    auto objective = [this](const double* x) { return Objective(x); };

    double previous = DBL_MAX;
    double lowest = values[0];
    for (int k = 1;; ++k) {
        const TSimplexResult run = SimplexMinimise(rows.data(), values.data(), Tolerance, objective, 3,
                                                   IterationLimit, true);
        Evaluations += run.Evaluations;
        const double highest = run.Highest;
        lowest = run.Lowest;
        // 2 (prev - h) overflows to infinity for the first run, so every start
        // runs at least twice; a NaN ratio ends the restarts.
        if (!(2.0 * (previous - highest) / (previous + highest) > 0.001) || k >= MaxRunsPerStart)
            break;
        previous = highest;
        // Vertex 3 stays; the others start afresh. Around a centre the
        // lowest point so far becomes vertex 3 first, so no restart loses it.
        const TVector3 lowestPoint = vertex[0];
        if (!fixed) {
            vertex[3] = lowestPoint;
            values[3] = values[0];
        }
        for (int v = 0; v < 3; ++v) {
            TVector3 offset = starts[(start + k) % NumberOfStarts][v];
            if (RestartMode == RestartFromStartOne) {
                for (int j = 0; j < 3; ++j)
                    offset[j] = -starts[1][v][j];
            }
            vertex[v] = place(lowestPoint, offset);
            values[v] = Objective(rows[v]);
        }
    }
    point = vertex[0];
    value = lowest;
}

bool TZD4KProcess::SolveFromEstimate(std::array<TVector3, NumberOfStarts>& points,
                                     std::array<double, NumberOfStarts>& values)
{
    // Terms 2 to 4 are |A u - c|^2 for the unit vector u, A's rows the
    // weighted axes and c the weighted targets; term 1 only holds the length
    // at 1. Their least-squares u is where those terms are least.
    TSphereMatrix h{};
    TSphereVector b{};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < 3; ++i) {
            b[i] += WeightedTargets[r] * WeightedAxes[r][i];
            for (int j = 0; j < 3; ++j)
                h[i][j] += WeightedAxes[r][i] * WeightedAxes[r][j];
        }
    }
    TSphereLeastSquares fit;
    if (!SolveSphereLeastSquares(h, b, fit))
        return false;
    const double scale = EstimateSimplexRadius / DefaultStartRadius;
    SolveStart(0, fit.Best, scale, false, points[0], values[0]);
    // The preferred-azimuth term (at most 1) can make the other of two
    // nearly equal minima the lower, as for a horizontal tool.
    if (UsePreferredAzimuth)
        SolveStart(1, fit.Mirror, scale, false, points[1], values[1]);
    return true;
}

std::int16_t TZD4KProcess::Solve(TResultRecord& result, const CalibrationRecord& cal, double latitude,
                                 const TGyroDataModel::TRecord& gyro, int measurementIndex,
                                 bool usePreferredAzimuth, double preferredAzimuth)
{
    FailureReason.clear();
    BestStart = -1;
    Evaluations = 0;

    const std::uint16_t flips = ReadLe16(&gyro[GyroFlipCountOffset]);
    if (flips == 0)
        return Refuse(NoSamples, "No Gyro Result In Packet");
    if (measurementIndex < 0 || measurementIndex > 2)
        return Refuse(UnusableInput, "Measurement Index Out Of Range");
    const auto i = static_cast<std::size_t>(measurementIndex);
    const std::uint16_t samples = ReadLe16(&gyro[SampleCounts + 2 * i]);
    if (samples == 0)
        return Refuse(UnusableInput, "Zero Sample Count In Bin " + std::to_string(measurementIndex));
    if (!std::isfinite(latitude))
        return Refuse(UnusableInput, "Latitude Not Usable");
    if (usePreferredAzimuth && !std::isfinite(preferredAzimuth))
        return Refuse(UnusableInput, "Preferred Azimuth Not Usable");

    const double scaleA = cal.GetDouble(CalibrationRecord::GyroScaleOffset);
    const double scaleB = cal.GetDouble(CalibrationRecord::GyroScaleOffset + 8);
    const TVector3 cosinesA = ReadVector(cal, CalibrationRecord::GyroCosinesOffset);
    const TVector3 cosinesB = ReadVector(cal, CalibrationRecord::GyroCosinesOffset + 24);
    if (!std::isfinite(scaleA) || !std::isfinite(scaleB) || scaleA == 0.0 || scaleB == 0.0)
        return Refuse(UnusableInput, "Gyro Scale Factor Not Usable");
    if (!AllFinite(cosinesA) || !AllFinite(cosinesB))
        return Refuse(UnusableInput, "Gyro Direction Cosines Not Usable");
    if (!(std::fabs(cosinesA[0]) > SmallestCosine) || !(std::fabs(cosinesB[1]) > SmallestCosine))
        return Refuse(UnusableInput, "Gyro Sensor Cosine Is Zero");
    if (!AllFinite(result.Gravity) || Dot(result.Gravity, result.Gravity) == 0.0)
        return Refuse(UnusableInput, "No Gravity Direction");

    const double theta = static_cast<std::int32_t>(ReadLe32(&gyro[IndexerAngle])) * IndexerUnit;
    {
        const double c = std::cos(-theta);
        const double s = std::sin(-theta);
        const TVector3& g = result.Gravity;
        Gravity = ToSolveFrame({c * g[0] - s * g[1], c * g[1] + s * g[0], g[2]});
    }
    SensorA = ToSolveFrame(cosinesA);
    SensorB = ToSolveFrame(cosinesB);
    CosLatitude = std::cos(latitude);
    UsePreferredAzimuth = usePreferredAzimuth;
    PreferredAzimuth = preferredAzimuth;
    CosPreferred = std::cos(preferredAzimuth);
    SinPreferred = std::sin(preferredAzimuth);

    // In floating point: an integer division here would drop the fraction.
    const double perFlip = static_cast<double>(flips) * static_cast<double>(samples);
    const double rawA = static_cast<std::int32_t>(ReadLe32(&gyro[SumsA + 4 * i])) / perFlip / 2.0;
    const double rawB = static_cast<std::int32_t>(ReadLe32(&gyro[SumsB + 4 * i])) / perFlip / 2.0;
    RateA = ModelRate(rawA, latitude, scaleA, Gravity, SensorA);
    RateB = ModelRate(rawB, latitude, scaleB, Gravity, SensorB);
    WeighTerms();

    std::array<TVector3, NumberOfStarts> points{};
    std::array<double, NumberOfStarts> values{};
    values.fill(DBL_MAX);
    SearchUsed = Search;
    if (Search != TStartSearch::FromEstimate || !SolveFromEstimate(points, values)) {
        SearchUsed = TStartSearch::FixedStarts;
        for (int s = 0; s < NumberOfStarts; ++s)
            SolveStart(s, {0.0, 0.0, 0.0}, 1.0, true, points[s], values[s]);
    }

    double best = DBL_MAX;
    for (int s = 0; s < NumberOfStarts; ++s) {
        if (values[s] < best) {
            best = values[s];
            BestStart = s;
        }
    }
    if (BestStart < 0)
        return Refuse(NoUsableStart, "No Solution Found");

    TVector3 p = points[BestStart];
    Normalise(p);
    TVector3 q = Cross(Gravity, p);
    Normalise(q);

    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const TVector3 pt = FromSolveFrame(p);
    const TVector3 qt = FromSolveFrame(q);
    const TVector3 north{c * pt[0] - s * pt[1], s * pt[0] + c * pt[1], pt[2]};
    const TVector3 east{c * qt[0] - s * qt[1], s * qt[0] + c * qt[1], qt[2]};

    const double k = RateA * EarthRotationRate / cosinesA[0];
    const double l = RateB * EarthRotationRate / cosinesB[1];
    const TVector3 earthRate{c * k - s * l, s * k + c * l, p[0] * CosLatitude * EarthRotationRate};
    const double azimuth = std::atan2(east[2], north[2]);
    const double gyroToolFace = std::atan2(east[0], north[0]);
    if (!AllFinite(earthRate) || !std::isfinite(azimuth) || !std::isfinite(gyroToolFace))
        return Refuse(NoUsableStart, "No Solution Found");

    result.Azimuth = azimuth;
    result.GyroToolFace = gyroToolFace;
    result.SolutionResidual = best;
    result.EarthRate = earthRate;
    return Solved;
}
