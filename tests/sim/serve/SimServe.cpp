/*
 * Turns a command line into a configured simulated tool, with or without the modems in front of
 * it. Parse either yields a complete set of options or rejects the whole line, and the constructor
 * then applies those options to the tool before it builds the modems. Endpoint hands the host
 * whichever of the two it should talk to. The image path is only carried in the options; nothing
 * here writes the file.
 */
#include "tests/sim/serve/SimServe.h"

#include <ctime>


namespace qvsim {

namespace {

// 1 to 86400 whole seconds, digits only.
bool Seconds(const std::string& text, std::uint32_t& seconds)
{
    // The five-character limit also keeps std::stoul within range, so it cannot throw here.
    // Leading zeros count towards it: "00060" gives 60, "086400" is refused.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long value = std::stoul(text);
    if (value < 1 || value > 86400) return false;
    seconds = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

std::optional<TSimServe::TOptions> TSimServe::Parse(const std::vector<std::string>& arguments)
{
    TOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Only says that another argument follows; its text is not examined, so "--survey --plain"
        // names the survey "--plain".
        const bool valued = i + 1 < arguments.size();
        // A valued option at the end of the line falls through to the final else and is rejected
        // like an unknown one. For --memory-every, `valued` must be tested before arguments[i + 1]
        // is read, and i advances only once Seconds has accepted the text.
        if (arg == "--direct") options.direct = true;
        else if (arg == "--plain") options.plain = true;
        else if (arg == "--lower-hex") options.lowerHex = true;
        else if (arg == "--synthetic-gyro") options.syntheticGyro = true;
        else if (arg == "--survey" && valued) options.survey = arguments[++i];
        else if (arg == "--update-ready" && valued) options.updateReady = arguments[++i];
        else if (arg == "--write-image" && valued) options.imagePath = arguments[++i];
        else if (arg == "--memory-every" && valued && Seconds(arguments[i + 1], options.memoryEverySeconds)) ++i;
        else return std::nullopt;
    }
    return options;
}

const char* TSimServe::Usage()
{
    // The range of SECONDS and the pose figures are repeated by hand from Seconds and
    // SyntheticPose; change them together.
    return "usage: qvsim [--direct] [--plain] [--lower-hex] [--survey NAME] [--memory-every SECONDS]\n"
           "             [--update-ready MOD] [--write-image PATH] [--synthetic-gyro]\n"
           "  --direct     no wireline modems: the tool answers \"+++\" itself\n"
           "  --plain      the tool starts without prefixed commands and ones' complement\n"
           "  --lower-hex  hex-text packets in lower case\n"
           "  --survey N   the tool's memory holds a survey N with three stations\n"
           "  --memory-every SECONDS\n"
           "               a memory survey stores a station by itself at its start and every\n"
           "               SECONDS (1 to 86400) of tool time after\n"
           "  --update-ready MOD\n"
           "               the modems are a pair ready for a firmware update of type MOD\n"
           "  --write-image PATH\n"
           "               writes a firmware image the simulated modems accept to PATH first\n"
           "  --synthetic-gyro\n"
           "               gyro and accelerometer packets computed for one pose (inclination 12.5,\n"
           "               azimuth 47, tool face 30 degrees, latitude 52) with the example\n"
           "               calibration, which the tool also holds and whose serial it reports\n"
           "Prints the pseudo-terminal's path and serves until interrupted.\n";
}

TSynthPose TSimServe::SyntheticPose()
{
    TSynthPose pose;
    pose.inclinationDeg = 12.5;
    pose.azimuthDeg = 47.0;
    pose.toolFaceDeg = 30.0;
    pose.latitudeDeg = 52.0;
    return pose;
}

std::string TSimServe::ModemLog()
{
    return LogHeaderLine("3600") + LogEntryLine(60, "Line is LIVE") + LogEntryLine(75, "Tool power ON") +
           LogEntryLine(3600, "End of Communication Log");
}

TSimServe::TSimServe(const TOptions& options)
{
    if (options.plain) tool_.SetFraming(false, false);
    tool_.SetHexLowerCase(options.lowerHex);
    if (options.syntheticGyro) {
        // Stations with real sums, which the program's processing turns into this pose.
        const TSynthCalibration calibration = ExampleToolCalibration();
        const TSynthPose pose = SyntheticPose();
        // Gyro source, accelerometer reading and calibration record must share one calibration and
        // pose, or processing would not return the pose.
        tool_.SetGyroSource(std::make_shared<TSimSynthGyro>(calibration, pose));
        tool_.SetAccel(SynthAccel(calibration, pose));
        tool_.SetCalibrationRecord(calibration.RecordBytes());
        // A tool holds its own calibration: its digest names the record's serial.
        TSimDigest digest;
        digest.serial = calibration.serial;
        tool_.SetDigest(digest);
    }
    if (!options.survey.empty()) {
        TSimStoredSurvey stored{options.survey, {}};
        const auto now = static_cast<std::uint32_t>(std::time(nullptr));
        for (std::uint16_t n = 1; n <= 3; ++n) {
            TSimGyro station;
            station.station = n;
            // Oldest first, ten minutes apart: station 1 is 1800 s old, station 2 1200 s, station
            // 3 600 s. Only number and time are set, so --synthetic-gyro does not change these
            // stations.
            station.timestamp = now - 600u * (4u - n);
            stored.stations.push_back(station);
        }
        tool_.AddSurvey(stored);
    }
    tool_.SetMemoryStationPeriod(options.memoryEverySeconds);
    if (!options.direct) {
        modems_ = std::make_unique<TSimModems>(tool_);
        modems_->SetLogText(ModemLog());
    }
    // With --direct there are no modems, so --update-ready has no effect.
    if (modems_ && !options.updateReady.empty()) modems_->SetReadyPair(options.updateReady);
}

// The cast gives both branches the common base type, so the result is a reference to the member
// itself.
ISimEndpoint& TSimServe::Endpoint() { return modems_ ? static_cast<ISimEndpoint&>(*modems_) : tool_; }

}  // namespace qvsim
