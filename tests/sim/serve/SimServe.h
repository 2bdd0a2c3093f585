#pragma once
// What `qvsim` serves, from its command line: the simulated tool, behind the
// two wireline modems unless --direct is given, set up as the options ask.
// The program and the tests that follow scripts/demo build it the same way.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/sim/synth/SimSynthGyro.h"

namespace qvsim {

class TSimServe {
public:
    struct TOptions {
        bool direct = false;
        bool plain = false;
        bool lowerHex = false;
        bool syntheticGyro = false;
        std::string survey;
        std::string updateReady;
        std::string imagePath;
        std::uint32_t memoryEverySeconds = 0;
    };

    // The options after the program's name; nullopt for an argument it does
    // not know (also "--help"), or an option without its value.
    static std::optional<TOptions> Parse(const std::vector<std::string>& arguments);
    static const char* Usage();
    // The one pose whose sums --synthetic-gyro serves.
    static TSynthPose SyntheticPose();
    // The communication log the served modems answer 'L' with.
    static std::string ModemLog();

    explicit TSimServe(const TOptions& options);
    TSimServe(const TSimServe&) = delete;
    TSimServe& operator=(const TSimServe&) = delete;

    TSimTool& Tool() { return tool_; }
    // Null with --direct.
    TSimModems* Modems() { return modems_.get(); }
    // What the host talks to: the modems, or the tool itself.
    ISimEndpoint& Endpoint();

private:
    TSimTool tool_;
    std::unique_ptr<TSimModems> modems_;
};

}  // namespace qvsim
