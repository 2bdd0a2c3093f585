#pragma once
// The worker of the memory download: checks the tool (digest, calibration,
// survey name), then either dumps the whole stored survey at stepped depths
// or asks the tool for the packets stored around each time/depth entry,
// adds those the survey data does not hold already as raw stations and
// saves the survey file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Thread.h"

class TDownloadDataForm;
class TGyroDataModel;
class TLogFile;
class TTimeDepthLog;

class TDownloadDataThread : public qvp::TThread {
public:
    static constexpr const char* LogSource = "LongProgress\\DownloadData\\DownloadDataThread";
    static constexpr int DigestProgressSeconds = 14;
    static constexpr int NameCheckSeconds = 20;
    static constexpr int CalibrationSeconds = 40;
    static constexpr int DumpSeconds = 30;
    static constexpr double UnsetDepth = 3535.5353;
    static constexpr double UnsetDepthTolerance = 1e-6;

    // Starts at once.
    explicit TDownloadDataThread(TDownloadDataForm& window);
    ~TDownloadDataThread() override;

protected:
    void Execute() override;

private:
    bool Download();
    bool CheckToolAndSurvey();
    // False also when the dump ended before the tool's closing line; what came is added all the same.
    bool FullDataDump();
    bool QueryDataDump();
    // `which`: "Entry 2 of 3", for what is told about the answer's lines.
    void AddQueriedStation(std::int32_t timestamp, const std::vector<std::string>& lines, const std::string& which);
    // The tool's last line of an answer, '!' or '>' first.
    static bool IsClosingLine(const std::string& line);
    // Why a read ended without the tool's closing line: Stop, the link, or the tool.
    std::string WhyTheToolWentQuiet();
    // A station line that is no gyro packet: skipped, and the operator is told.
    void ReportUnreadableLine(const std::string& which, const std::string& error);
    // "2 of 3 entries found." once a query went through.
    void ReportEntriesFound(TTimeDepthLog& log, const std::vector<std::int32_t>& timestamps);
    // Stations that came before a failure stay, and go into the survey file.
    void KeepStationsOfFailedDownload();
    // The raw station already made from this reading of the tool (a Restart,
    // or a second download of the same survey), or 0; a held one is counted
    // and logged, not added again.
    std::int32_t HeldReadingOf(const TGyroDataModel& packet);
    // The depth, in metres, of the survey's raw station `number`.
    std::optional<double> HeldDepthOf(std::int32_t number);
    // How many readings were held already, once the dump is through.
    void ReportReadingsHeld();
    int RetryCount();

    TDownloadDataForm& Window;
    TLogFile& SoftwareLog;
    bool Success = false;
    std::int32_t StationsAdded = 0;
    std::int32_t StationsHeld = 0;
};
