/*
 * Sends a one-byte status request to the tool and turns its hex-text reply into a status model
 * that the mode and station getters read. Request sends once and then calls ReadOnce until one
 * reply is accepted; ReadOnce turns receive exceptions into a log line and false. A failed read
 * leaves the previous model in place, so the getters can still answer from an earlier reply.
 */
#include "core/Packets/StatusPacket.h"

#include "core/Connections/Communicator.h"
#include "core/Logging/LogFile.h"
#include "core/PacketModels/PacketModelException.h"
#include "core/Packets/PacketRequest.h"
#include "core/Packets/RxPacketException.h"

TStatusPacket::TStatusPacket() = default;

TStatusPacket::TStatusPacket(TLogFile& softwareLog) : TZarnDolvikPacket(softwareLog) {}

TStatusPacket::TStatusPacket(const TStatusPacket& source)
    : TZarnDolvikPacket(source), Status(source.Status ? std::make_unique<TStatusModel>(*source.Status) : nullptr)
{
}

bool TStatusPacket::Request(ICommunicator& communicator, int tries)
{
    communicator.SaveModes();
    communicator.EnableOnesComplement();
    const bool sent = communicator.bTxChar(RequestByte);
    // Restored before the send result is looked at, so a failed send also leaves the communicator
    // in its former modes.
    communicator.RestoreModes();
    if (!sent) return false;
    for (int i = 0; i < tries; ++i)
        if (ReadOnce(communicator)) return true;
    SoftwareLog->Error("No Status Packet", __FILE__, __LINE__);
    return false;
}

bool TStatusPacket::ReadOnce(ICommunicator& communicator)
{
    try {
        ReadPacket(communicator, Buffer.data(), Buffer.size());
    } catch (const ERxPacketException& e) {
        SoftwareLog->Error("Status Rx Error: " + e.Message(), __FILE__, __LINE__);
        return false;
    }
    if (Status->IsTerminalMode()) PacketRequest::AwaitClosingBracket(communicator);
    return true;
}

void TStatusPacket::ReadPacket(ICommunicator& communicator, std::uint8_t* buffer, std::size_t capacity)
{
    std::uint8_t start = 0;
    // 's' is 0x73, so the reply is recognised by the two characters "73".
    if (!SyncHexStart(communicator, StartBytes, start)) throw ENoResponsePacket("First Byte Not Found");
    ReadHexPacket(start, communicator, buffer, capacity);
    try {
        Status = std::make_unique<TStatusModel>(buffer, PacketRequest::PacketLength(buffer, capacity));
    } catch (const EPacketModelException& e) {
        // Rethrown as a receive exception because that is the only kind ReadOnce catches.
        throw ECorruptedPacket("Status Model Corrupted: " + e.Message());
    }
}

bool TStatusPacket::IsPrefixedMode() const { return Status && Status->IsPrefixedMode(); }
bool TStatusPacket::IsOnesComplementMode() const { return Status && Status->IsOnesComplementMode(); }
bool TStatusPacket::IsTerminalMode() const { return Status && Status->IsTerminalMode(); }
bool TStatusPacket::IsFullySynchronised() const { return IsPrefixedMode() && IsOnesComplementMode(); }
std::uint16_t TStatusPacket::GetStationNumber() const { return Status ? Status->GetStationNumber() : 0; }
