#pragma once
// The auto-connect window run from the tool thread: the thread waits in the
// synchronised call while the window's worker uses the link.
#include "core/CommActions/QVToolCommAction.h"

class TConnectionManager;

class TAutoConnectAction : public IQVToolCommAction {
public:
    static constexpr const char* LogSource = "Actions\\ConnectionActions\\AutoConnectAction";

    TAutoConnectAction(TConnectionManager& manager, TProgressView* progressView, TQVTool* tool);
    TAutoConnectAction(const TAutoConnectAction& other);
    ~TAutoConnectAction() override;

    // Whether the link is up afterwards.
    bool Execute() override;
    // Never refuses.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // The window between its progress lines; whether the link is up afterwards.
    bool RunAutoConnect();
    // User-interface thread: creates, shows modally and frees the window
    // (following the manager's device watcher while it is shown).
    static void ShowAutoConnectForm(TConnectionManager& manager, TQVTool& tool);

protected:
    TConnectionManager& Manager;
};
