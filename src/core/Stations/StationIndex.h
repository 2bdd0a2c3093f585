#pragma once
// A k-d tree over the stations of one survey log (its tie-in last), for the
// nearest station in whole millimetres as the plain search finds it: the
// smallest `DepthKey` of the distance, and among equal keys the station
// earliest in the log's order.
#include <array>
#include <cstddef>
#include <vector>

class TSurveyLogStation;

class TStationIndex {
public:
    struct TPoint {
        std::array<double, 3> at;  // north-south, east-west, true vertical depth
        const TSurveyLogStation* station = nullptr;
        bool isTieIn = false;
    };
    struct TNearest {
        std::size_t order = 0;  // position in the list the index was built from
        int key = 0;            // DepthKey of the distance
    };

    // `points` in the order that wins a tie; at least one.
    explicit TStationIndex(std::vector<TPoint> points);

    TNearest Nearest(const std::array<double, 3>& here) const;
    const TPoint& Point(std::size_t order) const { return points_[order]; }
    std::size_t Size() const { return points_.size(); }

private:
    void Build(std::size_t lo, std::size_t hi);
    void Closest(const std::array<double, 3>& here, std::size_t lo, std::size_t hi, double& best) const;
    void Earliest(const std::array<double, 3>& here, std::size_t lo, std::size_t hi, double bound, int key,
                  TNearest& found) const;
    TNearest Scan(const std::array<double, 3>& here) const;
    double BoxSquare(const std::array<double, 3>& here, std::size_t node) const;

    struct TBox {
        std::array<double, 3> low, high;
    };

    std::vector<TPoint> points_;
    // The tree: positions into points_, each node the median of its range
    // along the axis in axis_ at the same place.
    std::vector<std::size_t> tree_;
    std::vector<unsigned char> axis_;
    // Bounds of the subtree under each node.
    std::vector<TBox> boxes_;
    bool finite_ = true;
};
