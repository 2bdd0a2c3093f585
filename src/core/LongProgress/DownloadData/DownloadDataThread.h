#pragma once
// The worker of the memory download: checks the tool (digest, calibration,
// survey name), then either dumps the whole stored survey at stepped depths
// or asks the tool for the packets stored around each time/depth entry,
// adds them as raw stations and saves the survey file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Thread.h"

class TDownloadDataForm;
class TLogFile;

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
    bool FullDataDump();
    bool QueryDataDump();
    void AddQueriedStation(std::int32_t timestamp, const std::vector<std::string>& lines);
    int RetryCount();

    TDownloadDataForm& Window;
    TLogFile& SoftwareLog;
    bool Success = false;
};
