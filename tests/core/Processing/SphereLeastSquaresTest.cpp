/*
 * Checks an eigenvalue routine for symmetric 3x3 matrices and a least-squares solver whose answer
 * must have length one. A problem is stated as rows and targets, turned into its normal equations
 * H and b for the solver, and the answer is then judged against the original rows. The eigenvalue
 * routine is tested by itself first, since the solver's test later uses its smallest eigenvalue as
 * the bound for the multiplier. Answers are checked by the properties they must have, not against
 * stored results.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Processing/SphereLeastSquares.h"
#include "tests/sim/SyntheticStation.h"

namespace {

double SphereTestDot(const TSphereVector& a, const TSphereVector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TSphereVector SphereTestTimes(const TSphereMatrix& m, const TSphereVector& v)
{
    return {SphereTestDot(m[0], v), SphereTestDot(m[1], v), SphereTestDot(m[2], v)};
}

// Square root of the sum of squared entries. The tests multiply their tolerances by it, so that
// large and small matrices are held to the same relative accuracy.
double SphereTestNorm(const TSphereMatrix& m)
{
    double sum = 0.0;
    for (const auto& row : m)
        sum += SphereTestDot(row, row);
    return std::sqrt(sum);
}

// |A u - c|^2 written out, and its normal equations.
struct TSphereProblem {
    std::string name;
    TSphereMatrix a;
    TSphereVector c;

    // Sums the outer product of each row with itself, which is A transposed times A. Rows (1,0,0),
    // (0,2,0), (0,0,3) give the diagonal 1, 4, 9.
    TSphereMatrix H() const
    {
        TSphereMatrix h{};
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    h[i][j] += a[r][i] * a[r][j];
        return h;
    }
    // A transposed times c. With the rows above and c = (0.2, 0.3, 0.1) it gives (0.2, 0.6, 0.3).
    TSphereVector B() const
    {
        TSphereVector b{};
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 3; ++i)
                b[i] += c[r] * a[r][i];
        return b;
    }
    // Works from the rows and targets and not from H and b, so a slip in the normal equations
    // can't hide in the value that judges the answer.
    double Value(const TSphereVector& u) const
    {
        double sum = 0.0;
        for (int r = 0; r < 3; ++r) {
            const double d = SphereTestDot(a[r], u) - c[r];
            sum += d * d;
        }
        return sum;
    }
};

TSphereMatrix RandomMatrix(qvsim::TSynthRandom& rng)
{
    TSphereMatrix m{};
    for (auto& row : m)
        for (double& x : row)
            x = 2.0 * rng.Uniform() - 1.0;
    return m;
}

}  // namespace

TEST(SymmetricEigen, ValuesAscendAndVectorsAreOrthonormalEigenvectors)
{
    qvsim::TSynthRandom rng(5);
    const TSphereMatrix random = RandomMatrix(rng);
    TSphereMatrix randomSymmetric{};
    // Adding the transpose makes entries [i][j] and [j][i] the same sum, so the matrix is exactly
    // symmetric.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            randomSymmetric[i][j] = random[i][j] + random[j][i];
    // The expected eigenvalues aren't listed because the checks don't need them. The coupled pair
    // has 1, 3, 5; the double case 2, 4, 4; rank one 0, 0, 14.
    struct Case {
        const char* name;
        TSphereMatrix h;
    } const cases[] = {
        {"diagonal out of order", {{{3, 0, 0}, {0, 1, 0}, {0, 0, 2}}}},
        {"one coupled pair", {{{2, 1, 0}, {1, 2, 0}, {0, 0, 5}}}},
        {"double eigenvalue", {{{4, 0, 0}, {0, 3, 1}, {0, 1, 3}}}},
        {"rank one", {{{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}}},
        {"negative and zero", {{{0, 0, 0}, {0, -2, 0.5}, {0, 0.5, 1}}}},
        {"random", randomSymmetric},
        {"weights as in the solve", {{{400, 3, -2}, {3, 41, 0.7}, {-2, 0.7, 40}}}},
    };
    for (const auto& c : cases) {
        TSphereVector values{};
        TSphereMatrix vectors{};
        SymmetricEigen(c.h, values, vectors);
        // For the last case the norm is about 404, so the residual below may reach about 4e-10.
        const double scale = SphereTestNorm(c.h);
        EXPECT_LE(values[0], values[1]) << c.name;
        EXPECT_LE(values[1], values[2]) << c.name;
        for (int i = 0; i < 3; ++i) {
            // An eigenvector's sign is free, and so is the choice of pair within a double
            // eigenvalue's plane. Lengths and right angles hold for whichever the routine returns.
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(SphereTestDot(vectors[i], vectors[j]), i == j ? 1.0 : 0.0, 1e-12) << c.name;
            const TSphereVector hq = SphereTestTimes(c.h, vectors[i]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(hq[k], values[i] * vectors[i][k], 1e-12 * scale) << c.name << " vector " << i;
        }
    }
}

// The answer must be the global minimum: on the sphere, with a multiplier mu
// such that (H - mu I) u = b and mu at or below H's smallest eigenvalue (the
// condition that makes a stationary point the global minimum), and no point
// of a dense net over the sphere lower.
TEST(SphereLeastSquares, GivesTheGlobalMinimumOnTheSphere)
{
    qvsim::TSynthRandom rng(17);
    const double g = 0.3;  // a tilt of gravity out of the gyros' plane
    // The first two share the diagonal 1, 2, 3 and differ in the target: dividing gives (0.2,
    // 0.15, 0.033), shorter than one, and (4, -2.5, 2), longer than one. With a zero target b
    // vanishes, and the minimum lies along the first axis.
    std::vector<TSphereProblem> problems = {
        {"unconstrained answer inside the sphere", {{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}}, {0.2, 0.3, 0.1}},
        {"unconstrained answer outside the sphere", {{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}}, {4, -5, 6}},
        {"the solve's shape: gravity tilted, two gyros",
         {{{20 * std::sin(g), 0, 20 * std::cos(g)}, {10, 0.1, 0}, {0.2, 10, 0}}},
         {0, 6, -7.5}},
        {"gyros that do not fit together", {{{0, 0, 20}, {10, 0, 0}, {0, 10, 0}}}, {0, 9, 9}},
        {"nearly rank two", {{{1, 0, 1e-6}, {0, 1, 0}, {1, 1, 1e-6}}}, {0.3, -0.5, -0.2}},
        {"no target: the least eigenvector", {{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}}, {0, 0, 0}},
    };
    // Braced lists are evaluated left to right, so the matrix is drawn before the three targets
    // and the sequence of random numbers is well defined.
    for (int i = 0; i < 6; ++i)
        problems.push_back({"random " + std::to_string(i), RandomMatrix(rng),
                            {3.0 * rng.Normal(), 3.0 * rng.Normal(), 3.0 * rng.Normal()}});

    constexpr int NetPoints = 20000;
    for (const auto& p : problems) {
        const TSphereMatrix h = p.H();
        const TSphereVector b = p.B();
        TSphereLeastSquares fit;
        ASSERT_TRUE(SolveSphereLeastSquares(h, b, fit)) << p.name;
        const TSphereVector& u = fit.Best;
        EXPECT_NEAR(SphereTestDot(u, u), 1.0, 1e-12) << p.name;

        const double scale = SphereTestNorm(h) + std::sqrt(SphereTestDot(b, b));
        const TSphereVector hu = SphereTestTimes(h, u);
        // Taking the dot product of (H - mu I) u = b with u, and using |u| = 1, leaves mu = u.Hu -
        // u.b. For the zero target, u = (1,0,0) gives mu = 1.
        const double mu = SphereTestDot(u, hu) - SphereTestDot(u, b);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(hu[k] - mu * u[k], b[k], 1e-9 * scale) << p.name << " component " << k;
        TSphereVector values{};
        TSphereMatrix vectors{};
        SymmetricEigen(h, values, vectors);
        // A stationary point that is no minimum can pass the equation above; this bound rules it
        // out. mu is positive when the unconstrained answer lies inside the sphere and negative
        // when it lies outside.
        EXPECT_LE(mu, values[0] + 1e-9 * scale) << p.name;

        const double best = p.Value(u);
        double lowestOnNet = std::numeric_limits<double>::infinity();
        for (int i = 0; i < NetPoints; ++i) {
            // Equal steps in height cut the sphere into bands of equal area, and the constant turn
            // of about 137.5 degrees spreads the points around it. z runs from 0.99995 to
            // -0.99995, so the root below never gets a negative argument.
            const double z = 1.0 - (2.0 * i + 1.0) / NetPoints;
            const double r = std::sqrt(1.0 - z * z);
            const double phi = i * std::numbers::pi * (3.0 - std::sqrt(5.0));
            lowestOnNet = std::min(lowestOnNet, p.Value({r * std::cos(phi), r * std::sin(phi), z}));
        }
        EXPECT_LE(best, lowestOnNet + 1e-12 * scale) << p.name;
    }
}

// A tool lying horizontal: gravity in the plane of the two gyros, so nothing
// fixes the component along the tool axis but the unit length. Both signs
// fit equally well; the answer gives one and the mirror the other.
TEST(SphereLeastSquares, AnUndeterminedDirectionGivesBothMirrorImages)
{
    // Made to fit (0.6, 0, +-0.8) exactly.
    const TSphereProblem p{"horizontal", {{{0, 20, 0}, {10, 0.5, 0}, {-0.3, 10, 0}}}, {0, 6, -0.18}};
    TSphereLeastSquares fit;
    ASSERT_TRUE(SolveSphereLeastSquares(p.H(), p.B(), fit));
    EXPECT_NEAR(SphereTestDot(fit.Best, fit.Best), 1.0, 1e-12);
    EXPECT_NEAR(SphereTestDot(fit.Mirror, fit.Mirror), 1.0, 1e-12);
    // Either sign may come back as the best answer, so the size alone is compared: the root of 1 -
    // 0.36 is 0.8.
    EXPECT_NEAR(std::fabs(fit.Best[2]), 0.8, 1e-9);
    EXPECT_NEAR(fit.Mirror[2], -fit.Best[2], 1e-12);
    EXPECT_NEAR(fit.Mirror[0], fit.Best[0], 1e-12);
    EXPECT_NEAR(fit.Mirror[1], fit.Best[1], 1e-12);
    EXPECT_NEAR(p.Value(fit.Mirror), p.Value(fit.Best), 1e-12);
    EXPECT_LT(p.Value(fit.Best), 1e-18);
}

TEST(SphereLeastSquares, ValuesThatAreNotFiniteAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Finite and well conditioned, so in the cases that use it b is the sole reason for a refusal.
    const TSphereMatrix good{{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}};
    struct Case {
        const char* name;
        TSphereMatrix h;
        TSphereVector b;
    } const cases[] = {
        {"NaN in H", {{{2, 0, 0}, {0, nan, 0}, {0, 0, 4}}}, {1, 1, 1}},
        {"infinity in H", {{{2, 0, inf}, {0, 3, 0}, {inf, 0, 4}}}, {1, 1, 1}},
        {"NaN in b", good, {1, nan, 1}},
        {"infinity in b", good, {-inf, 1, 1}},
    };
    for (const auto& c : cases) {
        TSphereLeastSquares fit;
        // Length far from one, so these numbers can't be mistaken for an answer; finding them
        // afterwards shows that a refusal leaves Best untouched.
        fit.Best = {7, 8, 9};
        EXPECT_FALSE(SolveSphereLeastSquares(c.h, c.b, fit)) << c.name;
        EXPECT_EQ(fit.Best, (TSphereVector{7, 8, 9})) << c.name;
    }
}
