// qvsim: serves a simulated tool (behind the two wireline modems unless
// --direct is given) on a pseudo-terminal and prints the device path, so that
// the programs, `screen` or a small client can be pointed at it by hand.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "SimFirmwareImage.h"
#include "SimSynthGyro.h"
#include "SimModems.h"
#include "SimPtyServer.h"
#include "SimTool.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

void Usage()
{
    std::cout << "usage: qvsim [--direct] [--plain] [--lower-hex] [--survey NAME] [--update-ready MOD]\n"
                 "             [--write-image PATH] [--synthetic-gyro]\n"
                 "  --direct     no wireline modems: the tool answers \"+++\" itself\n"
                 "  --plain      the tool starts without prefixed commands and ones' complement\n"
                 "  --lower-hex  hex-text packets in lower case\n"
                 "  --survey N   the tool's memory holds a survey N with three stations\n"
                 "  --update-ready MOD\n"
                 "               the modems are a pair ready for a firmware update of type MOD\n"
                 "  --write-image PATH\n"
                 "               writes a firmware image the simulated modems accept to PATH first\n"
                 "  --synthetic-gyro\n"
                 "               gyro and accelerometer packets computed for one pose (inclination 12.5,\n"
                 "               azimuth 47, tool face 30 degrees, latitude 52) with the example\n"
                 "               calibration, which the tool also holds\n"
                 "Prints the pseudo-terminal's path and serves until interrupted.\n";
}

}  // namespace

int main(int argc, char** argv)
{
    bool direct = false, plain = false, lower = false, synthetic = false;
    std::string survey, updateReady, imagePath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--direct") direct = true;
        else if (arg == "--plain") plain = true;
        else if (arg == "--lower-hex") lower = true;
        else if (arg == "--synthetic-gyro") synthetic = true;
        else if (arg == "--survey" && i + 1 < argc) survey = argv[++i];
        else if (arg == "--update-ready" && i + 1 < argc) updateReady = argv[++i];
        else if (arg == "--write-image" && i + 1 < argc) imagePath = argv[++i];
        else {
            Usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }

    if (!imagePath.empty()) {
        std::ofstream image(imagePath, std::ios::binary | std::ios::trunc);
        image << qvsim::FirmwareImage(200);
        if (!image.flush()) {
            std::cerr << "qvsim: cannot write " << imagePath << "\n";
            return 1;
        }
    }

    qvsim::TSimTool tool;
    if (plain) tool.SetFraming(false, false);
    tool.SetHexLowerCase(lower);
    if (synthetic) {
        // Stations with real sums, which the program's processing turns into this pose.
        const qvsim::TSynthCalibration calibration = qvsim::ExampleToolCalibration();
        qvsim::TSynthPose pose;
        pose.inclinationDeg = 12.5;
        pose.azimuthDeg = 47.0;
        pose.toolFaceDeg = 30.0;
        pose.latitudeDeg = 52.0;
        tool.SetGyroSource(std::make_shared<qvsim::TSimSynthGyro>(calibration, pose));
        tool.SetAccel(qvsim::SynthAccel(calibration, pose));
        tool.SetCalibrationRecord(calibration.RecordBytes());
    }
    if (!survey.empty()) {
        qvsim::TSimStoredSurvey stored{survey, {}};
        const auto now = static_cast<std::uint32_t>(std::time(nullptr));
        for (std::uint16_t n = 1; n <= 3; ++n) {
            qvsim::TSimGyro station;
            station.station = n;
            station.timestamp = now - 600u * (4u - n);
            stored.stations.push_back(station);
        }
        tool.AddSurvey(stored);
    }
    std::unique_ptr<qvsim::TSimModems> modems;
    if (!direct) modems = std::make_unique<qvsim::TSimModems>(tool);
    if (modems && !updateReady.empty()) modems->SetReadyPair(updateReady);
    qvsim::ISimEndpoint& endpoint = modems ? static_cast<qvsim::ISimEndpoint&>(*modems) : tool;

    qvsim::TSimPtyServer server(endpoint);
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::cerr << "qvsim: " << e.what() << "\n";
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::cout << server.SlavePath() << std::endl;
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Stop();
    for (const auto& error : tool.FramingErrors()) std::cerr << "framing: " << error << "\n";
    return 0;
}
