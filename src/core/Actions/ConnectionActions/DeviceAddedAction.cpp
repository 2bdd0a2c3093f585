/*
 * Counts down the settling time, then lets the inherited RunAutoConnect show the window and test
 * the link.
 */
#include "core/Actions/ConnectionActions/DeviceAddedAction.h"

#include "core/Logging/LogFile.h"
#include "core/ViewFramework/ProgressView.h"

TDeviceAddedAction::TDeviceAddedAction(const TDeviceAddedAction& other) = default;

TDeviceAddedAction::~TDeviceAddedAction() = default;

bool TDeviceAddedAction::CanExecute(TQVTool*, TProgressView*) { return true; }

ICommAction* TDeviceAddedAction::Clone() const { return new TDeviceAddedAction(*this); }

bool TDeviceAddedAction::Execute()
{
    if (ProgressView()) ProgressView()->Countdown(SettleSeconds, "Waiting for tool to finish connecting.");
    SoftwareLog().Info("Device Connected", LogSource, __LINE__);
    // RunAutoConnect writes its own closing line; the Finish below follows it with the wording for
    // a plugged-in device.
    const bool up = RunAutoConnect();
    if (ProgressView()) ProgressView()->Finish(up ? "Connection established." : "Unable to establish connection.");
    return up;
}
