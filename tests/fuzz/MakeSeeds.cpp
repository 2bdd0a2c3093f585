// Writes the fuzz seeds that are bytes rather than text, made by the
// simulated tool's own encoders: packets of every kind and version, plain and
// compressed, for the models and the packet readers; LZW streams; and modem
// status listings of each firmware generation; and the files the program
// writes: its settings file, window placements and grid column layouts, and
// a raw survey file with its calibration. Usage: fuzz_make_seeds <corpus>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/DataModels/QVCalibration.h"
#include "core/DataModels/SurveyData.h"
#include "core/Processing/CalItem.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/common/IniFile.h"
#include "tests/core/Processing/ProcessingFixture.h"
#include "tests/sim/SyntheticStation.h"
#include "tests/sim/lib/SimLzw.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using qvsim::TBytes;

fs::path corpus;

void Write(const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path folder = corpus / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

std::string Text(const TBytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The models take the packet as it is when the first byte is even.
void Model(const std::string& target, const std::string& name, const TBytes& packet)
{
    Write(target, name, std::string(1, '\0') + Text(packet));
}

// The readers take a buffer capacity in the first two bytes.
std::string WithCapacity(const std::string& bytes)
{
    return std::string("\x70\x17", 2) + bytes;  // 6000
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ProgramFiles()
{
    TTempDir dir;
    {
        TSettingsManager settings(dir / "Settings");
        settings.GetOptionSettings().SetSurveyDataDirectory(dir / "Surveys");
        settings.SaveIni();
        Write("fuzz_settings_ini", "written", ReadAll(settings.IniFilePath()));
        TIniFile ini(settings.IniFilePath());
        ini.WriteString("OptionSettings", "AccessRuleFile", "access-rule.txt");
        ini.WriteString("StringGridColumns", "RawStations", "v1;3;0,100,1;2,80,0;1,60,1");
        for (const char* form : {"TMainForm", "TSurveyLogForm"}) {
            ini.WriteInteger(form, "Left", 120);
            ini.WriteInteger(form, "Top", -8);
            ini.WriteInteger(form, "Height", 700);
            ini.WriteInteger(form, "Width", 1024);
        }
        Write("fuzz_settings_ini", "with_layouts", ReadAll(settings.IniFilePath()));
    }

    // A raw survey file as another computer saved it: the settings with a
    // latitude, the tool's calibration and two stations of its packets.
    TSettingsManager settings(dir / "Raw");
    settings.GetSurveySettings().SetLatitude(52 * proctest::Deg);
    settings.GetOptionSettings().SetSurveyDataDirectory(dir / "Surveys");
    settings.GetOptionSettings().SetSurveyName("Well 7");
    TQVCalibration holder(dir / "Data");
    TSurveyData doc(settings, holder);
    const qvsim::TSynthCalibration cal = proctest::RealisticCalibration();
    TCalItem item;
    proctest::LoadItem(item, cal);
    holder.Activate(item);
    const qvsim::TSynthPose poses[] = {{25, 310, 140, 52}, {31, 47, 20, 52}};
    for (std::uint16_t n = 0; n < 2; ++n) {
        const auto packet = qvsim::SyntheticGyroPacket(qvsim::MakeSyntheticStation(cal, poses[n]), n + 1, 1700000000u + n);
        doc.AddRawStation(TGyroDataModel(packet.data(), packet.size()), 100, 500.0 + 25 * n);
    }
    if (!doc.SaveToFile(dir / "raw.zdrw"))
        throw std::runtime_error("raw survey file not saved");
    Write("fuzz_raw_import", "raw.zdrw", ReadAll(dir / "raw.zdrw"));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
    corpus = argv[1];

    struct TPacket {
        std::string model, name;
        TBytes bytes;
    };
    std::vector<TPacket> packets = {
        {"fuzz_status_model", "status", qvsim::StatusPacket({})},
        {"fuzz_survey_settings_model", "survey_settings", qvsim::SurveySettingsPacket({})},
        {"fuzz_accel_data_model", "accel", qvsim::AccelPacket({})},
    };
    for (int version : {1, 2}) {
        const std::string v = "_v" + std::to_string(version);
        packets.push_back({"fuzz_digest_header_model", "digest" + v, qvsim::DigestPacket({}, version)});
        packets.push_back({"fuzz_system_info_model", "system_info" + v, qvsim::SystemInfoPacket({}, version)});
    }
    for (int version = 1; version <= 4; ++version)
        if (qvsim::GyroPacketSize(version) != 0)
            packets.push_back({"fuzz_gyro_model", "gyro_v" + std::to_string(version), qvsim::GyroPacket({}, version)});

    for (const auto& [model, name, packet] : packets) {
        Model(model, name, packet);
        Write("fuzz_binary_reader", name, WithCapacity(Text(packet)));
        Write("fuzz_hex_reader", name, WithCapacity(qvsim::HexFraming(packet, {}, false)));
        for (int dictionary : {0, 3}) {
            const qvsim::TLzwOptions lzw{dictionary, qvsim::ELzwMode::Normal};
            const TBytes compressed = qvsim::CompressPacket(packet, lzw);
            const std::string suffix = "_lzw" + std::to_string(dictionary);
            Write("fuzz_binary_reader", name + suffix, WithCapacity(Text(compressed)));
            Write("fuzz_hex_reader", name + suffix, WithCapacity(qvsim::HexFraming(compressed, {}, true)));
            Write("fuzz_lzw", name + suffix, WithCapacity(Text(qvsim::LzwEncode(packet, lzw))));
        }
    }
    for (const auto& [model, name, packet] : packets)
        if (model == "fuzz_gyro_model")
            Write(model, name + "_text", qvsim::HexText(packet));

    // Listings as the modems send them: uphole, then downhole.
    for (double firmware : {1.005, 1.006, 1.008}) {
        const std::string text = qvsim::ListingText(qvsim::UpholeListing(firmware, 1000, "LIVE")) +
                                 qvsim::ListingText(qvsim::DownholeListing(firmware, 995, true, false));
        Write("fuzz_modem_status", "listing_" + std::to_string(static_cast<int>(firmware * 1000)), text);
    }
    Write("fuzz_modem_status", "listing_low_power",
          qvsim::ListingText(qvsim::UpholeListing(1.008, 40000, "DISCONNECTED")) +
              qvsim::ListingText(qvsim::DownholeListing(1.008, 100, false, true)));
    Write("fuzz_modem_status", "listing_rev1",
          qvsim::ListingText(qvsim::UpholeListing(1.008, 1000)) + "*Rev 1.0*\r\n*v\t36.0 V*\r\n*t\t25.0 C*\r\n");
    ProgramFiles();
    return 0;
}
