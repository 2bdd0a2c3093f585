#include "core/Stations/StationIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/Stations/DepthKey.h"

namespace {

// Squared distance written as the plain search writes it, so both see the
// same bits.
double Square(const std::array<double, 3>& here, const std::array<double, 3>& there)
{
    const double dn = there[0] - here[0], de = there[1] - here[1], dv = there[2] - here[2];
    return dn * dn + de * de + dv * dv;
}

}  // namespace

// Squared distance from `here` to the box of a subtree: no station in it is
// nearer, in floating point as well, since rounding keeps the order of
// differences and of sums of squares.
double TStationIndex::BoxSquare(const std::array<double, 3>& here, std::size_t node) const
{
    double sum = 0;
    for (int a = 0; a < 3; ++a) {
        double gap = 0;
        if (here[a] < boxes_[node].low[a]) gap = boxes_[node].low[a] - here[a];
        else if (here[a] > boxes_[node].high[a]) gap = here[a] - boxes_[node].high[a];
        sum += gap * gap;
    }
    return sum;
}

TStationIndex::TStationIndex(std::vector<TPoint> points) : points_(std::move(points))
{
    for (const TPoint& p : points_)
        for (double v : p.at) finite_ = finite_ && std::isfinite(v);
    tree_.resize(points_.size());
    std::iota(tree_.begin(), tree_.end(), std::size_t{0});
    axis_.assign(points_.size(), 0);
    boxes_.resize(points_.size());
    if (finite_) Build(0, tree_.size());
}

void TStationIndex::Build(std::size_t lo, std::size_t hi)
{
    if (lo >= hi) return;
    // Split along the widest extent: a well is long and thin.
    std::array<double, 3> low, high;
    low.fill(std::numeric_limits<double>::infinity());
    high.fill(-std::numeric_limits<double>::infinity());
    for (std::size_t k = lo; k < hi; ++k)
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], points_[tree_[k]].at[a]);
            high[a] = std::max(high[a], points_[tree_[k]].at[a]);
        }
    const std::size_t mid = lo + (hi - lo) / 2;
    boxes_[mid] = {low, high};
    if (hi - lo == 1) return;
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (high[a] - low[a] > high[axis] - low[axis]) axis = a;
    std::nth_element(tree_.begin() + static_cast<std::ptrdiff_t>(lo), tree_.begin() + static_cast<std::ptrdiff_t>(mid),
                     tree_.begin() + static_cast<std::ptrdiff_t>(hi), [&](std::size_t a, std::size_t b) {
                         return points_[a].at[axis] < points_[b].at[axis];
                     });
    axis_[mid] = static_cast<unsigned char>(axis);
    Build(lo, mid);
    Build(mid + 1, hi);
}

// The smallest squared distance; subtrees whose box is farther than the best
// so far are left out.
void TStationIndex::Closest(const std::array<double, 3>& here, std::size_t lo, std::size_t hi, double& best) const
{
    if (lo >= hi) return;
    const std::size_t mid = lo + (hi - lo) / 2;
    if (BoxSquare(here, mid) > best) return;
    const TPoint& p = points_[tree_[mid]];
    best = std::min(best, Square(here, p.at));
    if (hi - lo == 1) return;
    const int axis = axis_[mid];
    const bool lowFirst = p.at[axis] >= here[axis];  // here lies on the low side
    Closest(here, lowFirst ? lo : mid + 1, lowFirst ? mid : hi, best);
    Closest(here, lowFirst ? mid + 1 : lo, lowFirst ? hi : mid, best);
}

// The earliest station whose distance has `key`; all of them lie within
// `bound` (squared).
void TStationIndex::Earliest(const std::array<double, 3>& here, std::size_t lo, std::size_t hi, double bound,
                             int key, TNearest& found) const
{
    if (lo >= hi) return;
    const std::size_t mid = lo + (hi - lo) / 2;
    if (BoxSquare(here, mid) > bound) return;
    const std::size_t order = tree_[mid];
    const double square = Square(here, points_[order].at);
    if (square <= bound && order < found.order && DepthKey(std::sqrt(square)) == key) found.order = order;
    Earliest(here, lo, mid, bound, key, found);
    Earliest(here, mid + 1, hi, bound, key, found);
}

TStationIndex::TNearest TStationIndex::Scan(const std::array<double, 3>& here) const
{
    // The plain search itself, for points the tree cannot order.
    TNearest nearest;
    double bestSquare = 0;
    for (std::size_t k = 0; k < points_.size(); ++k) {
        const double square = Square(here, points_[k].at);
        if (k > 0 && !(square < bestSquare)) continue;
        const int key = DepthKey(std::sqrt(square));
        if (k > 0 && key >= nearest.key) continue;
        nearest = {k, key};
        bestSquare = square;
    }
    return nearest;
}

TStationIndex::TNearest TStationIndex::Nearest(const std::array<double, 3>& here) const
{
    if (!finite_ || !std::isfinite(here[0]) || !std::isfinite(here[1]) || !std::isfinite(here[2]))
        return Scan(here);
    double best = std::numeric_limits<double>::infinity();
    Closest(here, 0, tree_.size(), best);
    TNearest found;
    found.key = DepthKey(std::sqrt(best));
    found.order = points_.size();
    // Every distance with that key is at most (key + 0.5) mm; a little more
    // room covers the rounding of the bound itself.
    const double reach = (found.key + 0.5) / 1000.0 * (1.0 + 1e-9) + 1e-12;
    Earliest(here, 0, tree_.size(), std::max(best, reach * reach), found.key, found);
    if (found.order == points_.size()) return Scan(here);  // cannot happen; the plain search settles it
    return found;
}
