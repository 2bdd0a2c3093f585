#pragma once
// The downhill simplex minimiser (Nelder and Mead: reflect, expand, contract,
// shrink) over a caller-held simplex of ndim + 1 vertices.
#include <cstdint>
#include <type_traits>
#include <utility>

// A non-owning reference to the objective: any callable taking a pointer to
// ndim doubles and returning a double. The callable carries its own context,
// so several minimisations may run at once.
class TObjective {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TObjective>)
    TObjective(F& callable)  // NOLINT: implicit on purpose
        : Context(&callable),
          Call([](void* context, const double* x) { return (*static_cast<F*>(context))(x); })
    {
    }

    double operator()(const double* x) const { return Call(Context, x); }

private:
    void* Context;
    double (*Call)(void*, const double*);
};

struct TSimplexResult {
    int Evaluations = 0;  // objective calls (a shrink counts ndim)
    double Highest = 0.0;
    double Lowest = 0.0;  // always the value of vertex 0 on return
    int LowestIndex = 0;  // always 0 on return
};

// Largest ndim the minimiser's working arrays hold.
inline constexpr int SimplexMaxDimensions = 8;

// Moves vertex `ihi` by `factor` through the centroid of the others (-1
// reflects, 2 reflects and expands, 0.5 contracts) and keeps the trial point
// when it is better. Returns the objective at the trial point.
double SimplexTry(double* const* vertices, double* values, double* psum, TObjective objective, int ihi,
                  int& evaluations, double factor, int ndim);

// Minimises in place. `values` holds the objective at each vertex on entry and
// is kept current. Stops when the relative spread of the values falls below
// `tolerance`, when `stopOnSmallValues` is set and the highest value is below
// `tolerance`, or when the pass counter reaches `iterationLimit` (0: no
// limit). On return the lowest vertex and its value are in slot 0. Throws
// std::invalid_argument for ndim outside 1..SimplexMaxDimensions; exceptions
// of the objective pass through.
TSimplexResult SimplexMinimise(double* const* vertices, double* values, const double& tolerance, TObjective objective,
                               int ndim, std::uint16_t iterationLimit, bool stopOnSmallValues);
