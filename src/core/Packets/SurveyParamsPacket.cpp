/*
 * Requests the survey settings, reads the binary reply into a fixed buffer and parses it into a
 * model. Request sends the command once and makes one read attempt; ReadOnce turns receive
 * failures into false and, on success, writes the packet's text to the packets log. The model is
 * replaced only when parsing succeeds, so an earlier one survives a failed read.
 */
#include "core/Packets/SurveyParamsPacket.h"

#include "core/Connections/Communicator.h"
#include "core/Logging/LogManager.h"
#include "core/PacketModels/PacketModelException.h"
#include "core/Packets/PacketRequest.h"
#include "core/Packets/RxPacketException.h"

TSurveyParamsPacket::TSurveyParamsPacket() : PacketsLog(&TLogManager::Instance().PacketsLog()) {}

TSurveyParamsPacket::TSurveyParamsPacket(TLogFile& softwareLog, TLogFile& packetsLog)
    : TZarnDolvikPacket(softwareLog), PacketsLog(&packetsLog)
{
}

bool TSurveyParamsPacket::Request(ICommunicator& communicator)
{
    if (!communicator.bTxCommand(RequestByte, SurveyCommand)) return false;
    return ReadOnce(communicator);
}

bool TSurveyParamsPacket::ReadOnce(ICommunicator& communicator)
{
    try {
        ReadPacket(communicator);
    } catch (const ERxPacketException& e) {
        SoftwareLog->Error("Failed Settings Packet: " + e.Message(), __FILE__, __LINE__);
        return false;
    }
    // Logged here rather than in Request, so a caller that uses ReadOnce directly also gets its
    // packet line.
    PacketRequest::LogPacketLine(PacketsLog, GetPacketText());
    return true;
}

void TSurveyParamsPacket::ReadPacket(ICommunicator& communicator)
{
    std::uint8_t start = 0;
    if (!PacketRequest::WaitForStartByte(communicator, StartBytes, start))
        throw ENoResponsePacket("First Byte Not Found");
    ReadBinaryPacket(start, communicator, Buffer.data(), Buffer.size());
    try {
        // A 'c' reply has already been expanded in the buffer by now, so the length is taken from
        // the decoded bytes.
        Settings = std::make_unique<TSurveySettingsModel>(Buffer.data(),
                                                          PacketRequest::PacketLength(Buffer.data(), Buffer.size()));
    } catch (const EPacketModelException& e) {
        throw ECorruptedPacket(e.Message());
    }
}

std::string TSurveyParamsPacket::GetPacketText() const
{
    return Settings ? Settings->GetPacketText() : "No Packet";
}
