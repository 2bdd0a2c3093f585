#pragma once
// Asks the tool to stop the running wireline measurement once the operator
// agreed. The tool finishes the flip it is in and sends its packet; the tool
// thread ends the measurement after that packet.
#include "core/CommActions/ICommAction.h"

class TStopWirelineMeasurementAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\SurveyActions\\StopWirelineMeasurementAction";

    TStopWirelineMeasurementAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    TStopWirelineMeasurementAction(const TStopWirelineMeasurementAction& other);
    ~TStopWirelineMeasurementAction() override;

    // A declined question counts as done (true); otherwise whether the stop went out.
    bool Execute() override;
    // Allowed only while a wireline measurement runs.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // True when the operator answered Yes.
    static bool ConfirmStopMeasurement();
    // True when the stop command went out.
    static bool SendStopMeasurement(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView,
                                    TLogFile& log);
};
