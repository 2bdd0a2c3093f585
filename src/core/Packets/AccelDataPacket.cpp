/*
 * Requests accelerometer readings, reads the binary answer and turns it into a model. Request
 * repeats RequestOnce, which sends the command and calls ReadPacket; that one reports failure by
 * throwing, and RequestOnce turns the receive errors into false. The model is replaced only after
 * a complete decode, so a failed request leaves the earlier one in place.
 */
#include "core/Packets/AccelDataPacket.h"

#include "core/Connections/Communicator.h"
#include "core/Logging/LogManager.h"
#include "core/PacketModels/PacketModelException.h"
#include "core/Packets/PacketRequest.h"
#include "core/Packets/RxPacketException.h"

TAccelDataPacket::TAccelDataPacket() : PacketsLog(&TLogManager::Instance().PacketsLog()) {}

TAccelDataPacket::TAccelDataPacket(TLogFile& softwareLog, TLogFile& packetsLog)
    : TZarnDolvikPacket(softwareLog), PacketsLog(&packetsLog)
{
}

bool TAccelDataPacket::Request(std::uint8_t requestCharacter, ICommunicator& communicator, int tries)
{
    // With tries at zero or below nothing is sent, and the call ends in the error below.
    for (int i = 0; i < tries; ++i) {
        if (RequestOnce(requestCharacter, communicator)) {
            PacketRequest::LogPacketLine(PacketsLog, GetPacketText());
            SoftwareLog->Verbose("Accel Packet Received", __FILE__, __LINE__);
            return true;
        }
    }
    SoftwareLog->Error("Accel Data Not Received", __FILE__, __LINE__);
    return false;
}

bool TAccelDataPacket::RequestOnce(std::uint8_t requestCharacter, ICommunicator& communicator)
{
    SoftwareLog->Verbose("Getting Accel Data", __FILE__, __LINE__);
    // A failed send costs one try only; Request goes on with the next.
    if (!communicator.bTxCommand(requestCharacter, SurveyCommand)) return false;
    try {
        ReadPacket(communicator, Buffer.data(), Buffer.size());
    } catch (const ERxPacketException& e) {
        SoftwareLog->Error(e.Message(), __FILE__, __LINE__);
        return false;
    }
    return true;
}

void TAccelDataPacket::ReadPacket(ICommunicator& communicator, std::uint8_t* buffer, std::size_t capacity)
{
    std::uint8_t start = 0;
    if (!PacketRequest::WaitForStartByte(communicator, StartBytes, start)) {
        SoftwareLog->Error("No Accel Data received.", __FILE__, __LINE__);
        throw ENoResponsePacket("Start Of Packet Not Received");
    }
    ReadBinaryPacket(start, communicator, buffer, capacity);
    try {
        // The new model is fully built before the assignment, so a throwing constructor leaves
        // Accel as it was.
        Accel = std::make_unique<TAccelDataModel>(buffer, PacketRequest::PacketLength(buffer, capacity));
    } catch (const EPacketModelException& e) {
        SoftwareLog->Error(e.Message(), __FILE__, __LINE__);
        // Decode errors do not derive from ERxPacketException, the one type RequestOnce catches,
        // so without this conversion they would escape from Request and end the retries.
        throw ECorruptedPacket("Packet Corrupted: " + e.Message());
    }
}

std::string TAccelDataPacket::GetPacketText() const
{
    return Accel ? Accel->GetPacketText() : "No Data";
}
