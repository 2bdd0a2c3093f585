#pragma once
// Opens the link again unless it is open (the modem utility handing the
// tool back).
#include "core/CommActions/ICommAction.h"

class TLogFile;

class TReconnectAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ConnectionActions\\ReconnectAction";

    TReconnectAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    TReconnectAction(const TReconnectAction& other);
    ~TReconnectAction() override;

    bool Execute() override;
    // Never refuses.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // True when the link is open afterwards.
    static bool Reconnect(ICommunicator& communicator, TProgressView& progressView, TLogFile& log);
};
