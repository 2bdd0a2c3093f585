// Fuzz target: the comma-separated station import of a survey log. The
// first byte picks the depth, azimuth and inclination columns among the
// first four fields (or asks for all at once), the second the units and the
// inclination convention; the rest are the lines. Whatever the lines, each
// one is either imported as one station or refused with its number, and
// every station the log then holds has finite values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "SurveyLogs/SurveyLog.h"

namespace {

std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    lines.push_back(line);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int depthColumn = data[0] & 3, azimuthColumn = (data[0] >> 2) & 3, inclinationColumn = (data[0] >> 4) & 3;
    const bool metric = (data[1] & 1) != 0, dip = (data[1] & 2) != 0;
    const std::vector<std::string> lines = Lines(data + 2, size - 2);

    TSurveyLog log(0, "Import");
    int count = 0;
    std::vector<std::string> refused;
    if (!log.ImportStations(lines, count, depthColumn, azimuthColumn, inclinationColumn, metric, dip, &refused))
        std::abort();
    if (count < 0 || static_cast<std::size_t>(count) + refused.size() != lines.size() || log.GetStationCount() != count)
        std::abort();
    for (const std::string& why : refused)
        if (why.rfind("Line ", 0) != 0)
            std::abort();

    std::ostringstream exported;
    log.ExportStations(exported, metric);
    const std::string text = exported.str();
    if (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos)
        std::abort();
    return 0;
}
