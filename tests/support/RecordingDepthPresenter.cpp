/*
 * Holds one depth under a mutex and moves it by a set increment in closures passed to the
 * user-interface dispatcher. The three steps differ in their starting point: the present depth,
 * that depth if it still equals a measured one, or a given depth. GetCurrentDepth and SetDepth act
 * at once on the caller's thread.
 */
#include "tests/support/RecordingDepthPresenter.h"

#include "platform/UiServices.h"

double TRecordingDepthPresenter::GetCurrentDepth()
{
    std::lock_guard lock(mutex_);
    return depth_;
}

void TRecordingDepthPresenter::StepDepth()
{
    (void)qvp::RunOnUiThread([this] {
        std::lock_guard lock(mutex_);
        depth_ += increment_;
        steps_.push_back(std::this_thread::get_id());
    });
}

void TRecordingDepthPresenter::StepDepthAfterMeasurement(double measuredMetres)
{
    (void)qvp::RunOnUiThread([this, measuredMetres] {
        std::lock_guard lock(mutex_);
        // Compared exactly, and when the step runs rather than when it was asked for: measured at
        // 120 but since set to 125, the depth stays 125 and no step is recorded.
        if (depth_ != measuredMetres) return;
        depth_ += increment_;
        steps_.push_back(std::this_thread::get_id());
    });
}

void TRecordingDepthPresenter::StepDepthFrom(double metres)
{
    (void)qvp::RunOnUiThread([this, metres] {
        std::lock_guard lock(mutex_);
        depth_ = metres + increment_;
        steps_.push_back(std::this_thread::get_id());
    });
}

void TRecordingDepthPresenter::SetDepth(double depth)
{
    std::lock_guard lock(mutex_);
    depth_ = depth;
}

std::vector<std::thread::id> TRecordingDepthPresenter::Steps() const
{
    std::lock_guard lock(mutex_);
    return steps_;
}
