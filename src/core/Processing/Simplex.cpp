/*
 * Walks a simplex downhill by replacing its worst vertex until the values agree closely enough.
 * Each pass of SimplexMinimise ranks the vertices, tests for the end, then has SimplexTry reflect
 * the worst one and, depending on the result, expand or contract it. Both share psum, the
 * per-coordinate sum over the vertices, which must match them before every try.
 */
#include "core/Processing/Simplex.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace {

using TWork = std::array<double, SimplexMaxDimensions>;

void ColumnSums(double* const* vertices, int ndim, double* psum)
{
    for (int j = 0; j < ndim; ++j) {
        double sum = 0.0;
        for (int i = 0; i <= ndim; ++i)
            sum += vertices[i][j];
        psum[j] = sum;
    }
}

}  // namespace

double SimplexTry(double* const* vertices, double* values, double* psum, TObjective objective, int ihi,
                  int& evaluations, double factor, int ndim)
{
    TWork trial{};
    // Gives (1 - factor) * centroid + factor * worst without forming the centroid. For ndim 3 and
    // factor -1, fac1 is 2/3 and fac2 is 5/3, which comes to 2 * centroid - worst.
    const double fac1 = (1.0 - factor) / ndim;
    const double fac2 = fac1 - factor;
    for (int j = 0; j < ndim; ++j)
        trial[j] = psum[j] * fac1 - vertices[ihi][j] * fac2;
    const double ytry = objective(trial.data());
    ++evaluations;
    if (ytry < values[ihi]) {
        values[ihi] = ytry;
        for (int j = 0; j < ndim; ++j) {
            // Adjusts the sum by the change, before the old coordinate is overwritten.
            psum[j] += trial[j] - vertices[ihi][j];
            vertices[ihi][j] = trial[j];
        }
    }
    return ytry;
}

TSimplexResult SimplexMinimise(double* const* vertices, double* values, const double& tolerance, TObjective objective,
                               int ndim, std::uint16_t iterationLimit, bool stopOnSmallValues)
{
    if (ndim < 1 || ndim > SimplexMaxDimensions)
        throw std::invalid_argument("SimplexMinimise: unsupported number of dimensions");

    TSimplexResult result;
    TWork psum{};
    unsigned passes = 0;
    ColumnSums(vertices, ndim, psum.data());

    int ilo = 0;
    int ihi = 0;
    for (;;) {
        ilo = 0;
        int inhi = 0;
        if (values[0] > values[1]) {
            ihi = 0;
            inhi = 1;
        } else {
            ihi = 1;
            inhi = 0;
        }
        for (int i = 0; i <= ndim; ++i) {
            if (values[i] <= values[ilo])
                ilo = i;
            if (values[i] > values[ihi]) {
                inhi = ihi;
                // Without i != ihi the highest vertex could also become second highest: values 3,
                // 1 start with ihi 0 and inhi 1, and i = 0 would pass the first test.
                ihi = i;
            } else if (values[i] > values[inhi] && i != ihi) {
                inhi = i;
            }
        }

        // The 1e-20 keeps all-zero values from dividing 0 by 0; the spread is then 0 and the loop
        // ends.
        const double rtol = 2.0 * std::fabs(values[ihi] - values[ilo]) /
                            (std::fabs(values[ihi]) + std::fabs(values[ilo]) + 1e-20);
        if (rtol < tolerance || (stopOnSmallValues && values[ihi] < tolerance))
            break;
        if (iterationLimit != 0) {
            // Counted before the move, so a limit of N allows at most N - 1 moves.
            if (++passes >= iterationLimit)
                break;
        } else if (std::isnan(rtol)) {
            // Without a limit nothing else would end a NaN spread.
            break;
        }

        double ytry = SimplexTry(vertices, values, psum.data(), objective, ihi, result.Evaluations, -1.0, ndim);
        if (ytry <= values[ilo]) {
            // Slot ihi now holds the reflected point, so factor 2 goes further the same way; if
            // that is no better, the reflection stays.
            SimplexTry(vertices, values, psum.data(), objective, ihi, result.Evaluations, 2.0, ndim);
        } else if (ytry >= values[inhi]) {
            // Read after the reflection, so this is the reflected value if that was accepted.
            const double ysave = values[ihi];
            ytry = SimplexTry(vertices, values, psum.data(), objective, ihi, result.Evaluations, 0.5, ndim);
            if (ytry >= ysave) {
                for (int i = 0; i <= ndim; ++i) {
                    if (i == ilo)
                        continue;
                    // psum serves here as scratch for the new point passed to the objective, so
                    // the sums must be rebuilt afterwards.
                    for (int j = 0; j < ndim; ++j)
                        vertices[i][j] = psum[j] = 0.5 * (vertices[i][j] + vertices[ilo][j]);
                    values[i] = objective(psum.data());
                }
                result.Evaluations += ndim;
                ColumnSums(vertices, ndim, psum.data());
            }
        }
    }

    result.Highest = values[ihi];
    result.Lowest = values[ilo];
    // Swaps coordinates, not row pointers, so the caller's rows keep their storage.
    for (int j = 0; j < ndim; ++j)
        std::swap(vertices[0][j], vertices[ilo][j]);
    std::swap(values[0], values[ilo]);
    result.LowestIndex = 0;
    return result;
}
