// qvsim: serves a simulated tool (behind the two wireline modems unless
// --direct is given) on a pseudo-terminal and prints the device path, so that
// the programs, `screen` or a small client can be pointed at it by hand.
#include <algorithm>
#include <csignal>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/lib/SimFirmwareImage.h"
#include "tests/sim/lib/SimPtyServer.h"
#include "tests/sim/serve/SimServe.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto options = qvsim::TSimServe::Parse(arguments);
    if (!options) {
        std::cout << qvsim::TSimServe::Usage();
        const bool help = std::find(arguments.begin(), arguments.end(), "--help") != arguments.end() ||
                          std::find(arguments.begin(), arguments.end(), "-h") != arguments.end();
        return help ? 0 : 2;
    }

    if (!options->imagePath.empty()) {
        std::ofstream image(options->imagePath, std::ios::binary | std::ios::trunc);
        image << qvsim::FirmwareImage(200);
        if (!image.flush()) {
            std::cerr << "qvsim: cannot write " << options->imagePath << "\n";
            return 1;
        }
    }

    qvsim::TSimServe served(*options);
    qvsim::TSimPtyServer server(served.Endpoint());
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
    for (const auto& error : served.Tool().FramingErrors()) std::cerr << "framing: " << error << "\n";
    return 0;
}
