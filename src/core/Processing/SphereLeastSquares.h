#pragma once
// Least squares on the unit sphere: the unit vector u for which |A u - c|^2 is
// least, found from the normal equations H = A'A and b = A'c through the
// eigenvectors of H and the one Lagrange multiplier that puts the answer on
// the sphere.
#include <array>

using TSphereVector = std::array<double, 3>;
using TSphereMatrix = std::array<TSphereVector, 3>;

struct TSphereLeastSquares {
    // The global minimiser.
    TSphereVector Best{};
    // Best reflected through the plane across the eigenvector of H's smallest
    // eigenvalue, the direction A determines least. When A leaves that
    // direction undetermined this is the other minimiser of equal value;
    // near that it is a point in the basin of the other local minimum.
    TSphereVector Mirror{};
};

// Eigenvalues of the symmetric `h` in ascending order, with their unit
// eigenvectors as rows of `vectors` (Jacobi rotations).
void SymmetricEigen(TSphereMatrix h, TSphereVector& values, TSphereMatrix& vectors);

// False, with `fit` untouched, when h or b holds a value that is not finite.
bool SolveSphereLeastSquares(const TSphereMatrix& h, const TSphereVector& b, TSphereLeastSquares& fit);
