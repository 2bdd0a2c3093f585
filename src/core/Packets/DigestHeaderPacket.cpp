/*
 * Asks the tool for its digest and serves the decoded fields. Request sends the request byte and
 * calls ReadOnce, which first receives the packet into Buffer and then decodes it into Digest. The
 * getters read from Digest and fall back to a default while it is null. A failed read keeps the
 * earlier digest, so after a false result the getters may still return older values.
 */
#include "core/Packets/DigestHeaderPacket.h"

#include "core/Connections/Communicator.h"
#include "core/Logging/LogManager.h"
#include "core/PacketModels/PacketModelException.h"
#include "core/Packets/PacketRequest.h"
#include "core/Packets/RxPacketException.h"

TDigestHeaderPacket::TDigestHeaderPacket() : PacketsLog(&TLogManager::Instance().PacketsLog()) {}

TDigestHeaderPacket::TDigestHeaderPacket(TLogFile& softwareLog, TLogFile& packetsLog)
    : TZarnDolvikPacket(softwareLog), PacketsLog(&packetsLog)
{
}

bool TDigestHeaderPacket::Request(ICommunicator& communicator, int tries)
{
    for (int i = 0; i < tries; ++i) {
        // A failed send ends the whole request at once, whatever tries are left; only a failed
        // read leads to another try.
        if (!communicator.bTxChar(RequestByte)) {
            SoftwareLog->Error("Could Not Send '*'", __FILE__, __LINE__);
            return false;
        }
        if (ReadOnce(communicator)) {
            // Awaited only after a good read in text mode. The packet is already decoded by then,
            // so the result stays true even if the bracket does not come.
            if (communicator.IsReadAscii()) PacketRequest::AwaitClosingBracket(communicator);
            PacketRequest::LogPacketLine(PacketsLog, GetPacketText());
            return true;
        }
    }
    return false;
}

bool TDigestHeaderPacket::ReadOnce(ICommunicator& communicator)
{
    try {
        ReadPacket(communicator, Buffer.data(), Buffer.size());
    } catch (const ERxPacketException& e) {
        SoftwareLog->Error("Failed To Get Digest Packet", __FILE__, __LINE__);
        SoftwareLog->Error(e.Message(), __FILE__, __LINE__);
        return false;
    }
    // Decoding has its own try block because its errors have another base class, and so that the
    // log tells a receive failure from a decode failure.
    try {
        Digest = std::make_unique<TDigestHeaderModel>(Buffer.data(),
                                                      PacketRequest::PacketLength(Buffer.data(), Buffer.size()));
    } catch (const EPacketModelException& e) {
        SoftwareLog->Error("Bytes Not Converted To Digest", __FILE__, __LINE__);
        SoftwareLog->Error(e.Message(), __FILE__, __LINE__);
        return false;
    }
    return true;
}

void TDigestHeaderPacket::ReadPacket(ICommunicator& communicator, std::uint8_t* buffer, std::size_t capacity)
{
    // The framing is asked from the communicator on each read, so a change of mode between two
    // tries is followed.
    PacketRequest::ReadFramedPacket(*this, communicator, communicator.IsReadAscii(), StartBytes, buffer, capacity,
                                    "No Starting Bytes");
}

std::string TDigestHeaderPacket::GetSerialNumber() const { return Digest ? Digest->GetSerialNumber() : ""; }
// A zero from this getter may also be a real value; Model() is null only when no packet has been
// decoded.
double TDigestHeaderPacket::GetVersionNumber() const { return Digest ? Digest->GetVersionNumber() : 0.0; }
double TDigestHeaderPacket::GetRevisionNumber() const { return Digest ? Digest->GetRevisionNumber() : 0.0; }
std::string TDigestHeaderPacket::GetFirmwareVersionText() const
{
    return Digest ? Digest->GetFirmwareVersionText() : std::string();
}

std::string TDigestHeaderPacket::GetHardwareVersionText() const
{
    return Digest ? Digest->GetHardwareVersionText() : std::string();
}

double TDigestHeaderPacket::GetMemoryUsage() const { return Digest ? Digest->GetMemoryUsage() : 0.0; }

double TDigestHeaderPacket::GetMemoryUsagePercent() const
{
    if (!Digest) return 0.0;
    const double fraction = Digest->GetMemoryUsage();
    // The unknown value must pass through unscaled, or callers comparing with the model's constant
    // would no longer recognise it. A known fraction of 0.25 becomes 25.0.
    if (fraction == TDigestHeaderModel::UnknownMemoryUsage) return fraction;
    return fraction * 100.0;
}

std::int32_t TDigestHeaderPacket::GetToolTimeOffset() const { return Digest ? Digest->GetToolTimeOffset() : 0; }

std::uint32_t TDigestHeaderPacket::GetCalibrationChecksum() const
{
    return Digest ? Digest->GetCalibrationChecksum() : 0;
}

std::uint32_t TDigestHeaderPacket::GetSystemFlags() const { return Digest ? Digest->GetSystemFlags() : 0; }
std::string TDigestHeaderPacket::GetPacketText() const { return Digest ? Digest->GetPacketText() : "No Data"; }
