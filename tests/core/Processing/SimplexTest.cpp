/*
 * Exercises a downhill simplex minimiser on functions with known minima and on awkward input. The
 * caller owns the vertices and their values: it evaluates the starting points first, then
 * SimplexMinimise rewrites both in place and leaves the best vertex in slot 0. Counting wrappers
 * compare the reported evaluations with the real calls. The remaining tests cover the stopping
 * rules, NaN values, exceptions, refused dimensions and a single SimplexTry step.
 */
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/Processing/Simplex.h"

namespace {

// A simplex held the way the minimiser takes it: rows of ndim doubles.
struct TSimplex {
    // Rows point into the buffers of Points, so they are taken after the move. Changes made
    // through Rows appear in Points, but a copied TSimplex would still point at the buffers of its
    // source.
    explicit TSimplex(std::vector<std::vector<double>> points) : Points(std::move(points))
    {
        for (auto& p : Points)
            Rows.push_back(p.data());
        Values.resize(Points.size());
    }
    template <class F>
    void Evaluate(F& f)
    {
        // The function is taken by reference, so a TCounted also counts these calls; tests that
        // compare counts reset Calls afterwards.
        for (std::size_t i = 0; i < Points.size(); ++i)
            Values[i] = f(Points[i].data());
    }
    std::vector<std::vector<double>> Points;
    std::vector<double*> Rows;
    std::vector<double> Values;
};

// Counts its own calls, to check the minimiser's evaluation count.
struct TCounted {
    double (*F)(const double*);
    int Calls = 0;
    double operator()(const double* x)
    {
        ++Calls;
        return F(x);
    }
};

double Bowl(const double* x)
{
    // The minimum is 0.125 at (1.5, -0.25, 2). As it is not zero, the sum of the highest and
    // lowest values stays near 0.25 and the relative spread can shrink to the tolerance.
    return (x[0] - 1.5) * (x[0] - 1.5) + 3.0 * (x[1] + 0.25) * (x[1] + 0.25) + 0.5 * (x[2] - 2.0) * (x[2] - 2.0) + 0.125;
}

double Rosenbrock(const double* x)
{
    return 100.0 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1.0 - x[0]) * (1.0 - x[0]);
}

double NotANumber(const double*)
{
    return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

TEST(Simplex, FindsTheBottomOfABowlAndLeavesItInSlotZero)
{
    TCounted f{Bowl};
    TSimplex s({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    s.Evaluate(f);
    f.Calls = 0;
    const TSimplexResult r = SimplexMinimise(s.Rows.data(), s.Values.data(), 1e-12, f, 3, 4000, false);
    EXPECT_NEAR(s.Points[0][0], 1.5, 1e-4);
    EXPECT_NEAR(s.Points[0][1], -0.25, 1e-4);
    EXPECT_NEAR(s.Points[0][2], 2.0, 1e-4);
    EXPECT_EQ(r.LowestIndex, 0);
    EXPECT_EQ(r.Lowest, s.Values[0]);
    EXPECT_EQ(s.Values[0], Bowl(s.Points[0].data()));
    for (std::size_t i = 1; i < s.Values.size(); ++i) {
        EXPECT_GE(s.Values[i], s.Values[0]);
        // Guards against a vertex being moved or swapped without its value following it.
        EXPECT_EQ(s.Values[i], Bowl(s.Points[i].data())) << "vertex " << i << " holds a stale value";
    }
    EXPECT_LE(r.Highest - r.Lowest, 1e-12 * (r.Highest + r.Lowest));
    EXPECT_EQ(r.Evaluations, f.Calls);
}

TEST(Simplex, WithoutLimitFollowsTheRosenbrockValley)
{
    TCounted f{Rosenbrock};
    TSimplex s({{-1.2, 1.0}, {-1.0, 1.0}, {-1.2, 1.2}});
    s.Evaluate(f);
    f.Calls = 0;
    // A limit of 0 means no limit, so only the tolerance ends this run.
    const TSimplexResult r = SimplexMinimise(s.Rows.data(), s.Values.data(), 1e-14, f, 2, 0, false);
    EXPECT_NEAR(s.Points[0][0], 1.0, 1e-4);
    EXPECT_NEAR(s.Points[0][1], 1.0, 1e-4);
    EXPECT_GT(r.Evaluations, 100);
    EXPECT_EQ(r.Evaluations, f.Calls);  // shrinks count ndim and call ndim times
}

TEST(Simplex, EqualValuesStopAtOnceWithTheLastVertexInSlotZero)
{
    TSimplex s({{0, 0}, {1, 0}, {0, 1}});
    s.Values = {2.0, 2.0, 2.0};
    TCounted f{Bowl};
    const TSimplexResult r = SimplexMinimise(s.Rows.data(), s.Values.data(), 1e-8, f, 2, 4000, false);
    EXPECT_EQ(r.Evaluations, 0);
    EXPECT_EQ(f.Calls, 0);
    // Among equal values the last index counts as the lowest, so vertices 0 and 2 trade places
    // even though nothing was evaluated.
    EXPECT_EQ(s.Points[0], (std::vector<double>{0, 1}));
    EXPECT_EQ(s.Points[2], (std::vector<double>{0, 0}));
}

TEST(Simplex, SmallValuesStopOnlyWhenAskedTo)
{
    // Relative spread 2, highest value below the tolerance.
    for (const bool stopOnSmall : {true, false}) {
        TCounted f{Bowl};
        TSimplex s({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        // Set by hand instead of evaluated. The spread is 2 * 1e-10 / 1e-10 = 2, far above 1e-8,
        // so only the small-value rule can stop at once. The limit of 2 keeps the other run short.
        s.Values = {0.0, 1e-10, 5e-11, 2e-11};
        const TSimplexResult r = SimplexMinimise(s.Rows.data(), s.Values.data(), 1e-8, f, 3, 2, stopOnSmall);
        if (stopOnSmall) {
            EXPECT_EQ(f.Calls, 0);
            EXPECT_EQ(r.Highest, 1e-10);
            EXPECT_EQ(r.Lowest, 0.0);
        } else {
            EXPECT_GT(f.Calls, 0);
        }
    }
}

TEST(Simplex, NaNSpreadRunsToTheLimitAndEndsWithoutOne)
{
    struct Case {
        std::uint16_t limit;
        int evaluations;  // a NaN trial neither expands nor contracts: one call per pass
    } const cases[] = {{1, 0}, {2, 1}, {50, 49}, {4000, 3999}, {0, 0}};
    // A limit of n allows n - 1 passes here, so 50 gives 49 calls. With limit 0 there is no count
    // to stop at, and a NaN spread has to end the run before the first call.
    for (const auto& c : cases) {
        TCounted f{NotANumber};
        TSimplex s({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        s.Evaluate(f);
        f.Calls = 0;
        const TSimplexResult r = SimplexMinimise(s.Rows.data(), s.Values.data(), 1e-8, f, 3, c.limit, true);
        EXPECT_EQ(r.Evaluations, c.evaluations) << "limit " << c.limit;
        EXPECT_EQ(f.Calls, c.evaluations) << "limit " << c.limit;
    }
}

TEST(Simplex, ObjectiveErrorsPassThrough)
{
    int calls = 0;
    auto throwing = [&calls](const double* x) {
        // The first two calls succeed and the third throws, so the error arises in the middle of
        // the search.
        if (++calls > 2)
            throw std::runtime_error("objective failed");
        return x[0] * x[0];
    };
    TSimplex s({{3}, {4}});
    s.Values = {9, 16};
    EXPECT_THROW(SimplexMinimise(s.Rows.data(), s.Values.data(), 1e-12, throwing, 1, 0, false), std::runtime_error);
}

TEST(Simplex, RefusesDimensionsItHasNoRoomFor)
{
    auto f = [](const double*) { return 0.0; };
    // One element is enough because the dimension has to be refused before any further row is
    // read.
    double row[1] = {0};
    double* rows[1] = {row};
    double values[1] = {0};
    EXPECT_THROW(SimplexMinimise(rows, values, 1e-8, f, 0, 10, false), std::invalid_argument);
    EXPECT_THROW(SimplexMinimise(rows, values, 1e-8, f, SimplexMaxDimensions + 1, 10, false), std::invalid_argument);
}

TEST(Simplex, TryMovesTheWorstVertexOnlyWhenTheTrialIsBetter)
{
    auto f = [](const double* x) { return x[0] * x[0] + x[1] * x[1]; };
    TSimplex s({{1, 1}, {2, 1}, {4, 4}});
    s.Evaluate(f);
    // The column sums over all vertices: 1 + 2 + 4 and 1 + 1 + 4. SimplexTry derives the centroid
    // of the other vertices from them, here (7 - 4) / 2 = 1.5 and (6 - 4) / 2 = 1.
    double psum[2] = {7, 6};
    int count = 0;
    // Reflection of (4, 4) through the centroid (1.5, 1) is (-1, -2): value 5 < 32.
    const double y = SimplexTry(s.Rows.data(), s.Values.data(), psum, f, 2, count, -1.0, 2);
    EXPECT_EQ(y, 5.0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(s.Points[2], (std::vector<double>{-1, -2}));
    // An accepted move must update the sums too, since the next try relies on them: 1 + 2 - 1 = 2
    // and 1 + 1 - 2 = 0.
    EXPECT_EQ(psum[0], 2.0);
    EXPECT_EQ(psum[1], 0.0);
    // (1, 1) pushed to twice its distance from the centroid (0.5, -0.5) of
    // the others: (1.5, 2.5), value 8.5, worse; nothing moves.
    const double worse = SimplexTry(s.Rows.data(), s.Values.data(), psum, f, 0, count, 2.0, 2);
    // A rejected trial still returns its own value and still adds to the count.
    EXPECT_EQ(worse, 8.5);
    EXPECT_EQ(s.Points[0], (std::vector<double>{1, 1}));
    EXPECT_EQ(s.Values[0], 2.0);
    EXPECT_EQ(count, 2);
}
