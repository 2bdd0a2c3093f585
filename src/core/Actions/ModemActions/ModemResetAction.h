#pragma once
// Resets the wireline modems (sleep, wake, then their status).
#include "core/CommActions/ICommAction.h"

class TLogFile;

class TModemResetAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ModemActions\\ModemResetAction";

    TModemResetAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    TModemResetAction(const TModemResetAction& other);
    ~TModemResetAction() override;

    bool Execute() override;
    // Refused during a wireline measurement.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // On a direct link nothing is sent ("Modem not connected.", true).
    static bool ResetModem(ICommunicator& communicator, TProgressView& progressView, TLogFile& log);
};
