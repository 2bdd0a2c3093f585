#pragma once
// The attenuation dialog, shown modally from the modem thread. Afterwards
// the settings it sent are reported, and the modems' status is read so that
// the status area shows the attenuation they now use (they answer no setting).
#include <string>

#include "Telvinar/Actions/ShowDialogAction.h"

namespace Telvinar {

class TShowAttenuationAction : public TShowDialogAction {
public:
    TShowAttenuationAction(TConnections& connections, TProgressView& progressView);
    ICommAction* Clone() const override { return new TShowAttenuationAction(*this); }
    bool Execute() override;

    // "UH attenuation set to automatic." / "DH attenuation set to manual, level 2."
    static std::string SentText(bool uphole, const std::string& code);
};

}  // namespace Telvinar
