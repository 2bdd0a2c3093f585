#pragma once
// The window's Update Status: the status listings of both modems. Every
// step runs whatever the one before gave, each reporting its own line; the
// status area is refreshed half-way, once the uphole listing is in.
#include "Telvinar/ModemThread/CommAction.h"

namespace Telvinar {

class IPresenterRequests;

class TModemStatusAction : public ICommAction {
public:
    TModemStatusAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView,
                       IPresenterRequests& presenter);
    bool Execute() override { return GetModemStatus(); }
    ICommAction* Clone() const override { return new TModemStatusAction(*this); }

    bool GetModemStatus();

private:
    IPresenterRequests& Presenter;
};

}  // namespace Telvinar
