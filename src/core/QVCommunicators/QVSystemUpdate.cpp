/*
 * Copies the values of a freshly received system information packet into the tool record, all in
 * one call.
 */
#include "core/QVCommunicators/QVSystemUpdate.h"

#include "core/ToolState/QVToolInfo.h"

bool TQVSystemUpdate::UpdateToolInfo(ICommunicator& communicator, TQVToolInfo& tool, int tries)
{
    if (!Request(communicator, tries)) return false;
    tool.SetSystemInfo(GetSystemVoltage(), GetExternalVoltage(), GetBatteryVoltage(), GetToolCurrent(),
                       GetToolTemperature());
    return true;
}
