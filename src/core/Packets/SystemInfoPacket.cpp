/*
 * Requests system information, reads the reply in hex text or binary as the communicator is set,
 * and offers the parsed readings through getters. Request repeats both the command and the read
 * until a reply is accepted, and then logs the packet text. ReadOnce reads the framed bytes first
 * and parses them second, a failure in either step giving a log entry and false. A failed read
 * keeps the earlier model, so the getters then return the older values.
 */
#include "core/Packets/SystemInfoPacket.h"

#include "core/Connections/Communicator.h"
#include "core/Logging/LogManager.h"
#include "core/PacketModels/PacketModelException.h"
#include "core/Packets/PacketRequest.h"
#include "core/Packets/RxPacketException.h"

TSystemInfoPacket::TSystemInfoPacket() : PacketsLog(&TLogManager::Instance().PacketsLog()) {}

TSystemInfoPacket::TSystemInfoPacket(TLogFile& softwareLog, TLogFile& packetsLog)
    : TZarnDolvikPacket(softwareLog), PacketsLog(&packetsLog)
{
}

bool TSystemInfoPacket::Request(ICommunicator& communicator, int tries)
{
    if (!communicator.bIsConnected()) {
        SoftwareLog->Warn("Not Connected", __FILE__, __LINE__);
        return false;
    }
    for (int i = 0; i < tries; ++i) {
        // The command is sent anew for each try; a failed send ends the whole request at once,
        // without using up the remaining tries.
        if (!communicator.bTxCommand(RequestByte, SurveyCommand)) return false;
        if (ReadOnce(communicator)) {
            SoftwareLog->Info("System Info Updated", __FILE__, __LINE__);
            PacketRequest::LogPacketLine(PacketsLog, GetPacketText());
            return true;
        }
    }
    SoftwareLog->Error("Could Not Get System Info Packet", __FILE__, __LINE__);
    return false;
}

bool TSystemInfoPacket::ReadOnce(ICommunicator& communicator)
{
    try {
        ReadPacket(communicator, Buffer.data(), Buffer.size());
    } catch (const ERxPacketException& e) {
        SoftwareLog->Error("Failed To Get System Info", __FILE__, __LINE__);
        SoftwareLog->Error(e.Message(), __FILE__, __LINE__);
        return false;
    }
    try {
        Info = std::make_unique<TSystemInfoModel>(Buffer.data(),
                                                  PacketRequest::PacketLength(Buffer.data(), Buffer.size()));
    } catch (const EPacketModelException& e) {
        // Logged here too: a refused packet should not pass without a trace.
        SoftwareLog->Error(e.Message(), __FILE__, __LINE__);
        return false;
    }
    return true;
}

void TSystemInfoPacket::ReadPacket(ICommunicator& communicator, std::uint8_t* buffer, std::size_t capacity)
{
    // Read once so that the framing and the wait for the bracket go by the same answer.
    const bool text = communicator.IsReadAscii();
    PacketRequest::ReadFramedPacket(*this, communicator, text, StartBytes, buffer, capacity, "No First Byte Found");
    if (text) PacketRequest::AwaitClosingBracket(communicator);
}

// Lets the getters share one null check: the member pointer picks the reading, and with no packet
// yet the result is InvalidReading instead of a call through null.
double TSystemInfoPacket::Value(double (TSystemInfoModel::*get)() const) const
{
    return Info ? ((*Info).*get)() : TSystemInfoModel::InvalidReading;
}

double TSystemInfoPacket::GetSystemVoltage() const { return Value(&TSystemInfoModel::GetSystemVoltage); }
double TSystemInfoPacket::GetBatteryVoltage() const { return Value(&TSystemInfoModel::GetBatteryVoltage); }
double TSystemInfoPacket::GetExternalVoltage() const { return Value(&TSystemInfoModel::GetExternalVoltage); }
double TSystemInfoPacket::GetToolCurrent() const { return Value(&TSystemInfoModel::GetToolCurrent); }
double TSystemInfoPacket::GetToolTemperature() const { return Value(&TSystemInfoModel::GetToolTemperature); }

std::string TSystemInfoPacket::GetPacketText() const
{
    return Info ? Info->GetPacketText() : "No Packet";
}
