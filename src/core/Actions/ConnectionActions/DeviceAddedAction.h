#pragma once
// A serial device plugged in while no link is open: lets it settle for a
// few seconds, then runs the auto-connect window.
#include "core/Actions/ConnectionActions/AutoConnectAction.h"

class TDeviceAddedAction : public TAutoConnectAction {
public:
    static constexpr const char* LogSource = "Actions\\ConnectionActions\\DeviceAddedAction";
    static constexpr int SettleSeconds = 5;

    using TAutoConnectAction::TAutoConnectAction;
    TDeviceAddedAction(const TDeviceAddedAction& other);
    ~TDeviceAddedAction() override;

    bool Execute() override;
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;
};
