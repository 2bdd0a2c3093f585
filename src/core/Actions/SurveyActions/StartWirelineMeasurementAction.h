#pragma once
// Starts one wireline measurement of a running survey: on a modem link the
// modems' status and their power to the tool first, then the tool's voltages
// (asking the operator when they are missing or low), the start command, the
// tool's status for the number of the station now measured, the wait through
// the tool's accelerometer phase, and the program's measurement clock.
#include <cstdint>
#include <optional>

#include "core/CommActions/QVToolCommAction.h"

class IMainPresenter;
class TConnectionManager;

class TStartWirelineMeasurementAction : public IQVToolCommAction {
public:
    static constexpr const char* LogSource = "Actions\\SurveyActions\\StartWirelineMeasurementAction";
    static constexpr std::uint64_t SettleStepMs = 100;

    // The communicator is the manager's current one. `atPress`: the depth is
    // the one current now; otherwise the one current when the start runs.
    TStartWirelineMeasurementAction(TConnectionManager& manager, TQVTool* tool, IMainPresenter& main,
                                    TProgressView* progressView, bool atPress = true);
    TStartWirelineMeasurementAction(const TStartWirelineMeasurementAction& other);
    ~TStartWirelineMeasurementAction() override;

    // True when the measurement was started.
    bool Execute() override;
    // Refused without a survey and while a measurement runs.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // True at once on a link without modems.
    static bool CheckModem(ICommunicator& communicator, bool wantedPower, bool wantedLowPower,
                           TProgressView& progressView);
    // True when the start may go on.
    bool CheckToolVoltages(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView, TLogFile& log);
    // False, with nothing waited for and no measurement clock, when the start
    // command did not go out.
    bool SendStartMeasurement(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView, TLogFile& log);

private:
    IMainPresenter* Main;
    TConnectionManager* Manager;
    // Metres, read at the press: a depth typed while the start waits behind
    // another action is the next station's. None for a start no one pressed.
    std::optional<double> Depth;
    int Tries = 3;
};
