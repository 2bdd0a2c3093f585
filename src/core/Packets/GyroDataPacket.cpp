/*
 * Receives one packet of a running measurement and sorts it by its type byte. A gyro packet is
 * decoded into Gyro, logged and then checked for flags; the two other accepted types are only
 * logged. The remaining methods answer from the last decoded gyro packet, so vRxPacket has to run
 * first.
 */
#include "core/Packets/GyroDataPacket.h"

#include "core/Connections/Communicator.h"
#include "core/Logging/LogManager.h"
#include "core/PacketModels/PacketModelException.h"
#include "core/Packets/PacketRequest.h"
#include "core/Packets/RxPacketException.h"

TGyroDataPacket::TGyroDataPacket() : PacketsLog(&TLogManager::Instance().PacketsLog()), Buffer(Capacity) {}

TGyroDataPacket::TGyroDataPacket(TLogFile& softwareLog, TLogFile& packetsLog)
    : TZarnDolvikPacket(softwareLog), PacketsLog(&packetsLog), Buffer(Capacity)
{
}

void TGyroDataPacket::vRxPacket(ICommunicator& communicator, std::uint8_t& packetType)
{
    SoftwareLog->Verbose("TGyroDataPacket::vRxPacket", __FILE__, __LINE__);
    std::uint8_t start = 0;
    if (!PacketRequest::WaitForStartByte(communicator, StartBytes, start))
        throw ENoResponsePacket("Start Of Packet Not Found");
    ReadBinaryPacket(start, communicator, Buffer.data(), Buffer.size());
    // Taken from the buffer and not from the start byte, since 'c' may start a packet but is not
    // accepted as a type below. It is set before the checks, so the caller has it even when one of
    // them throws.
    packetType = Buffer[0];

    if (packetType == '?' || packetType == 'M') {
        SoftwareLog->Verbose("Non-Gyro Packet Received", __FILE__, __LINE__);
        PacketRequest::LogPacketLine(PacketsLog, GetReadText());
        // Gyro is left alone here, so the getters go on describing the previous gyro packet.
        return;
    }
    if (packetType != 'N' && packetType != 'n') throw ECorruptedPacket("Unknown Packet Type");

    SoftwareLog->Verbose("Gyro Packet Received", __FILE__, __LINE__);
    try {
        Gyro = std::make_unique<TGyroDataModel>(Buffer.data(), PacketRequest::PacketLength(Buffer.data(), Capacity));
    } catch (const EPacketModelException& e) {
        // Turned into a receive error, so callers need to handle one error family only.
        throw ECorruptedPacket("Packet Corrupted: " + e.Message());
    }
    PacketRequest::LogPacketLine(PacketsLog, GetPacketText());

    // Checked after the model is stored and logged, so the packet that raised the error can still
    // be examined.
    if (Gyro->HasFatalError()) {
        SoftwareLog->Error("Fatal Flags Set", __FILE__, __LINE__);
        throw EFatalPacketFlagSet("Gyro Data", Gyro->GetFatalFlagsText());
    }
    if (Gyro->HasTransientFlags()) {
        // A motion abort is a warning and other transient flags are information; neither stops the
        // read.
        if (Gyro->IsMotionAbort()) SoftwareLog->Warn(Gyro->GetMotionAbortText(), __FILE__, __LINE__);
        else SoftwareLog->Info("Non-Fatal Flag Set: " + Gyro->GetTransientFlagsText(), __FILE__, __LINE__);
    }
    if (Gyro->IsEncoderSpreadTooHigh()) SoftwareLog->Warn(Gyro->GetEncoderSpreadText(), __FILE__, __LINE__);
    SoftwareLog->Info("Gyro Packet Received", __FILE__, __LINE__);
}

bool TGyroDataPacket::IsMeasurementFinished(int flipLimit) const
{
    if (!Gyro) return false;
    // Either condition is enough: with a limit of 4, a packet with flip count 4 finishes the
    // measurement even if it is not the final one.
    return Gyro->IsFinal() || Gyro->GetFlipCount() >= flipLimit;
}

std::uint16_t TGyroDataPacket::GetStationNumber() const
{
    return Gyro ? Gyro->GetStationNumber() : 0;
}

std::string TGyroDataPacket::GetPacketText() const
{
    return Gyro ? Gyro->GetPacketText() : "No Packet";
}
