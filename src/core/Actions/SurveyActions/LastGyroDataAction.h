#pragma once
// Asks the tool to send the gyro packet of the current station again (or of
// the next one, when the tool has moved on) and processes it as a packet of
// the measurement.
#include <cstdint>

#include "core/CommActions/ICommAction.h"

class IMainPresenter;

class TLastGyroDataAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\SurveyActions\\LastGyroDataAction";
    static constexpr int RequestTries = 2;

    TLastGyroDataAction(ICommunicator* communicator, TQVTool* tool, IMainPresenter& main,
                        TProgressView* progressView);
    TLastGyroDataAction(const TLastGyroDataAction& other);
    ~TLastGyroDataAction() override;

    // True when a packet was processed.
    bool Execute() override;
    // Allowed while a survey runs, also during a measurement.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // Station `lastStation`, then the one after it when the first gave no station.
    bool RequestLastGyroData(ICommunicator& communicator, std::int32_t lastStation, IMainPresenter& main);

private:
    IMainPresenter* Main;
};
