#pragma once
// The window's Check Tool: the tool's digest header through the modems,
// its serial number and version texts kept for the tool box.
#include "Telvinar/ModemThread/CommAction.h"

namespace Telvinar {

class TToolDetails;

// The digest header asked of the tool with `tries` tries, the outcome in
// `details` (active or not, serial number, versions) and on the progress view.
bool CheckToolDigest(ICommunicator& comm, TProgressView& progress, TToolDetails& details, int tries);

class TToolDigestAction : public ICommAction {
public:
    static constexpr int Tries = 3;

    TToolDigestAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView,
                      TToolDetails& details);
    bool Execute() override { return GetDigest(); }
    ICommAction* Clone() const override { return new TToolDigestAction(*this); }

    bool GetDigest();

private:
    TToolDetails& Details;
};

}  // namespace Telvinar
