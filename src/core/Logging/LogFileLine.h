#pragma once
// One queued log record and its rendering into a line of text.
#include <chrono>
#include <cstdint>
#include <string>

enum TLogLevel : std::uint16_t {
    LogError = 0,
    LogWarning = 1,
    LogInformation = 2,
    LogVerbose = 3,
    LogDebug = 4,
    LogAll = 5,
    LogUntagged = 6,
    LogEmptyMarker = 7,
};

class TLogFileLine {
public:
    static constexpr std::int32_t RawLine = -1;
    static constexpr std::int32_t TrafficLine = -2;

    std::string Text;
    std::string Source;
    std::int32_t Line = 0;
    std::chrono::system_clock::time_point Time{};
    std::uint32_t Milliseconds = 0;
    std::uint16_t Level = LogEmptyMarker;

    static TLogFileLine Normal(std::string text, std::string source, std::uint16_t level, std::int32_t line);
    static TLogFileLine Traffic(std::string text, std::string method);
    static TLogFileLine Raw(std::string text);
    static TLogFileLine EmptyMarker();

    // The rendered line, ended by CR LF.
    std::string Format() const;
    static std::string LevelTag(std::uint16_t level);
    // The file name of a source path without folder and extension.
    static std::string SourceFileName(const std::string& source);
};
