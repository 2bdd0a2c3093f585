#include "core/Processing/SphereLeastSquares.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool SphereAllFinite(const TSphereVector& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

double SphereDot(const TSphereVector& a, const TSphereVector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

void SymmetricEigen(TSphereMatrix a, TSphereVector& values, TSphereMatrix& vectors)
{
    // Columns of v collect the rotations: A = V diag V'.
    TSphereMatrix v{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
    constexpr std::pair<int, int> Pairs[] = {{0, 1}, {0, 2}, {1, 2}};
    for (int sweep = 0; sweep < 32; ++sweep) {
        bool rotated = false;
        for (const auto& [p, q] : Pairs) {
            const double apq = a[p][q];
            // Below the rounding of both diagonal terms it changes nothing.
            if (std::fabs(apq) <= 1e-18 * (std::fabs(a[p][p]) + std::fabs(a[q][q]))) {
                a[p][q] = a[q][p] = 0.0;
                continue;
            }
            rotated = true;
            const double theta = (a[q][q] - a[p][p]) / (2.0 * apq);
            const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
            const double c = 1.0 / std::sqrt(t * t + 1.0);
            const double s = t * c;
            for (int k = 0; k < 3; ++k) {
                const double akp = a[k][p];
                const double akq = a[k][q];
                a[k][p] = c * akp - s * akq;
                a[k][q] = s * akp + c * akq;
            }
            for (int k = 0; k < 3; ++k) {
                const double apk = a[p][k];
                const double aqk = a[q][k];
                a[p][k] = c * apk - s * aqk;
                a[q][k] = s * apk + c * aqk;
            }
            a[p][q] = a[q][p] = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double vkp = v[k][p];
                const double vkq = v[k][q];
                v[k][p] = c * vkp - s * vkq;
                v[k][q] = s * vkp + c * vkq;
            }
        }
        if (!rotated)
            break;
    }
    std::array<int, 3> order{0, 1, 2};
    std::sort(order.begin(), order.end(), [&a](int i, int j) { return a[i][i] < a[j][j]; });
    for (int i = 0; i < 3; ++i) {
        values[i] = a[order[i]][order[i]];
        for (int k = 0; k < 3; ++k)
            vectors[i][k] = v[k][order[i]];
    }
}

bool SolveSphereLeastSquares(const TSphereMatrix& h, const TSphereVector& b, TSphereLeastSquares& fit)
{
    if (!SphereAllFinite(h[0]) || !SphereAllFinite(h[1]) || !SphereAllFinite(h[2]) || !SphereAllFinite(b))
        return false;
    TSphereVector lambda{};
    TSphereMatrix q{};
    SymmetricEigen(h, lambda, q);
    const TSphereVector beta{SphereDot(q[0], b), SphereDot(q[1], b), SphereDot(q[2], b)};

    // Stationary points: (H - mu I) u = b on the sphere. The global minimum
    // takes the one mu below the smallest eigenvalue where
    // psi(mu) = sum beta_i^2 / (lambda_i - mu)^2 reaches 1. psi rises towards
    // that eigenvalue; keep psi(low) <= 1 < psi(high) and step by Newton on
    // 1 / sqrt(psi) - 1, nearly straight in mu, bisecting when a step leaves
    // the bracket.
    const auto psi = [&](double mu, double& slope) {
        double sum = 0.0;
        slope = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double inverse = 1.0 / (lambda[i] - mu);
            const double u = beta[i] * inverse;
            sum += u * u;
            slope += u * u * inverse;
        }
        return sum;
    };
    const double length = std::sqrt(SphereDot(b, b));
    double low = lambda[0] - length - 1.0;
    double high = lambda[0];
    double mu = low;
    for (int i = 0; i < 2200; ++i) {
        double slope = 0.0;
        const double value = psi(mu, slope);
        if (std::fabs(value - 1.0) <= 1e-15) {
            low = mu;
            break;
        }
        (value <= 1.0 ? low : high) = mu;
        double next = mu + value * (1.0 - std::sqrt(value)) / slope;
        if (!(next > low && next < high))
            next = 0.5 * (low + high);
        if (next <= low || next >= high)
            break;
        mu = next;
    }
    if (!std::isfinite(low))
        return false;

    // The two better determined components from the multiplier; the least
    // determined one takes what the unit length leaves, on the side b pulls
    // it to. When b has nothing along it (psi stays below 1 right up to the
    // eigenvalue) both sides are minima, and the mirror is the other one.
    const double u1 = beta[1] / (lambda[1] - low);
    const double u2 = beta[2] / (lambda[2] - low);
    const double rest = std::sqrt(std::max(0.0, 1.0 - u1 * u1 - u2 * u2));
    const double u0 = beta[0] < 0.0 ? -rest : rest;
    TSphereLeastSquares result;
    for (int k = 0; k < 3; ++k) {
        const double common = u1 * q[1][k] + u2 * q[2][k];
        result.Best[k] = common + u0 * q[0][k];
        result.Mirror[k] = common - u0 * q[0][k];
    }
    if (!SphereAllFinite(result.Best) || !SphereAllFinite(result.Mirror))
        return false;
    fit = result;
    return true;
}
