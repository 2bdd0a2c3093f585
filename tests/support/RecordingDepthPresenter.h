#pragma once
// The shared depth for tests of the tool operations: a depth the test sets,
// and depth steps made on the user-interface thread as the main window makes
// them, each recorded with the thread it ran on.
#include <mutex>
#include <thread>
#include <vector>

#include "core/MainServices/IDepthPresenter.h"

class TRecordingDepthPresenter : public IDepthPresenter {
public:
    explicit TRecordingDepthPresenter(double depth = 0.0, double increment = 10.0)
        : depth_(depth), increment_(increment) {}

    double GetCurrentDepth() override;
    // Through the installed dispatcher; a step that is refused (no
    // user-interface thread) is not made and not recorded.
    void StepDepth() override;
    // A step as StepDepth, unless the depth is no longer the measured one.
    void StepDepthAfterMeasurement(double measuredMetres) override;
    void StepDepthFrom(double metres) override;

    void SetDepth(double depth);
    // The threads the steps ran on, one per step made.
    std::vector<std::thread::id> Steps() const;

private:
    mutable std::mutex mutex_;
    double depth_;
    double increment_;
    std::vector<std::thread::id> steps_;
};
