/*
 * Declares a packet reader that keeps a fixed receive buffer and the model of the last reply that
 * parsed.
 */
#pragma once
// Asks the tool for the survey settings it holds ('e', binary).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/PacketModels/SurveySettingsModel.h"
#include "core/Packets/ZarnDolvikPacket.h"

class ICommunicator;

class TSurveyParamsPacket : public TZarnDolvikPacket {
public:
    static constexpr std::size_t Capacity = 200;
    static constexpr std::uint8_t RequestByte = 'e';
    // 'c' is the compressed form, which is expanded before parsing.
    static constexpr const char* StartBytes = "2mc";

    TSurveyParamsPacket();
    TSurveyParamsPacket(TLogFile& softwareLog, TLogFile& packetsLog);

    bool Request(ICommunicator& communicator);
    bool ReadOnce(ICommunicator& communicator);
    std::string GetPacketText() const;  // "No Packet" before the first
    // Null before the first parsed reply; the next successful read destroys the model this points
    // to.
    const TSurveySettingsModel* Model() const { return Settings.get(); }

protected:
    void ReadPacket(ICommunicator& communicator);

    TLogFile* PacketsLog;
    std::unique_ptr<TSurveySettingsModel> Settings;

private:
    std::array<std::uint8_t, Capacity> Buffer{};
};
