#pragma once
// The current depth and depth increment that the main and compass windows
// share, as the tool operations use them.
class IDepthPresenter {
public:
    virtual ~IDepthPresenter() = default;

    // The current depth in metres; any thread.
    virtual double GetCurrentDepth() = 0;
    // Moves the current depth by the increment in the main window's
    // direction, clamped to the depth limits, and shows it. Any thread: the
    // move is made on the user-interface thread while the caller waits (at
    // once when called there).
    virtual void StepDepth() = 0;
    // The same after a measurement taken at `measuredMetres`, unless the
    // depth was changed since that measurement began: the depth given then
    // is the next station's, and stays. Any thread.
    virtual void StepDepthAfterMeasurement(double measuredMetres) = 0;
    // The current depth set to `metres` (a station's already held), then
    // stepped: the next station's depth follows that one. Any thread.
    virtual void StepDepthFrom(double metres) = 0;
};
