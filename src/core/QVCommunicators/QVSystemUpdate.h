#pragma once
// Reads the tool's system information ('&') into the tool record.
#include "core/Packets/SystemInfoPacket.h"

class ICommunicator;
class TQVToolInfo;

class TQVSystemUpdate : public TSystemInfoPacket {
public:
    using TSystemInfoPacket::TSystemInfoPacket;
    // Voltages, current and temperature into `tool`; false, the record
    // untouched, when no packet came within `tries`.
    bool UpdateToolInfo(ICommunicator& communicator, TQVToolInfo& tool, int tries);
};
