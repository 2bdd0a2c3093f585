#pragma once
// Reads the tool's voltages, current and temperature into the tool object.
#include "core/CommActions/ICommAction.h"

class TLogFile;

class TToolSystemInfoAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ToolActions\\ToolSystemInfoAction";

    TToolSystemInfoAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    TToolSystemInfoAction(const TToolSystemInfoAction& other);
    ~TToolSystemInfoAction() override;

    bool Execute() override;
    // Refused during a wireline measurement.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // True when a system-information packet arrived and was stored.
    static bool GetSystemInfo(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView, TLogFile& log,
                              int tries);

private:
    int Tries = 3;
};
