#pragma once
// The connection options dialog and the command chosen in it, run as an
// action so that nothing else uses the link meanwhile.
#include "core/CommActions/QVToolCommAction.h"

class TConnectionManager;

class TConnectionFormAction : public IQVToolCommAction {
public:
    // Built with the manager's current communicator; `retries` is the number
    // of tries the chosen command gets.
    TConnectionFormAction(TConnectionManager& manager, TQVTool* tool, int retries, TProgressView* progressView);
    TConnectionFormAction(const TConnectionFormAction& other);
    ~TConnectionFormAction() override;

    // The chosen command's result.
    bool Execute() override;
    // Never refuses.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

private:
    TConnectionManager& Manager;
    int Retries;
};
