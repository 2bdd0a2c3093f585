#pragma once
// Reads the status of the uphole and downhole wireline modems.
#include "core/CommActions/ICommAction.h"

class TLogFile;

class TModemStatusAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ModemActions\\ModemStatusAction";

    TModemStatusAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    TModemStatusAction(const TModemStatusAction& other);
    ~TModemStatusAction() override;

    bool Execute() override;
    // Refused during a wireline measurement.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // On a direct link nothing is sent ("Modem not connected.", true).
    static bool GetModemStatus(ICommunicator& communicator, TProgressView& progressView, TLogFile& log);
};
