#pragma once
// The process's three logs (packets, communication, software), their files
// named after the start date, and the log archive.
#include <memory>
#include <string>
#include <vector>

#include "core/Logging/LogFile.h"

class TLogManager {
public:
    static TLogManager& Instance();

    // A manager of its own (tests); the program uses Instance().
    TLogManager();
    ~TLogManager();
    TLogManager(const TLogManager&) = delete;
    TLogManager& operator=(const TLogManager&) = delete;

    void Start(const std::string& baseFolder);
    void StartLogs(const std::string& baseFolder, bool software, bool communication, bool packets);
    // Writes what is queued and ends the writers (also done on destruction).
    void StopLogs();

    TLogFile& PacketsLog() { return *packets_; }
    TLogFile& CommunicationLog() { return *communication_; }
    TLogFile& SoftwareLog() { return *software_; }

    // Packs the listed files, every file of the log folder whose extension
    // does not contain "zip" and "ZD4KSurvey.log" into a new archive, then
    // deletes them. Nothing is deleted unless the archive was written; a
    // failure is logged and thrown as std::runtime_error. The running logs'
    // files are set aside for it (TLogFile::SetAside); those an earlier
    // archive set aside and did not write are packed first, under their
    // logs' names.
    void ZipLogs(const std::vector<std::string>& files, const std::string& archivePath);

    // A text packed under a name of its own, never a file on the disk: a log
    // read from a device goes straight into the archive, and the name the
    // operator gave it touches no file that may already have it.
    struct TArchiveText {
        std::string Name;
        std::string Bytes;
    };
    // The same with texts packed before the listed files. The archive is
    // written through ReplaceFile (its mode kept, a survey's file refused);
    // the message of a failed write says why ("Unable to write to ...: ...").
    void ZipLogs(const std::vector<std::string>& files, const std::string& archivePath,
                 const std::vector<TArchiveText>& texts);
    // `path`, or where a file is there already "<stem>(2)<ext>", "(3)"...: the
    // first name no file has, so that no archive replaces an earlier one.
    static std::string UnusedArchivePath(const std::string& path);
    // "<what> packed as <chosen's name> into <archive>" and, when a file is
    // at the name the operator chose for the log, "; <chosen> is left as it
    // was.": with the files' names, or with their whole paths.
    static std::string PackedText(const std::string& what, const std::string& chosenFile, const std::string& archive,
                                  bool wholePaths);
    // The question before a log is packed under the chosen name: what is
    // made, and where, and that no file is made at that name (or the file
    // there is left as it was).
    static std::string PackQuestion(const std::string& what, const std::string& chosenFile, const std::string& archive);

    std::string LogFilePath(const std::string& logFolder, const std::string& suffix) const;
    const std::string& BaseFolder() const { return BaseFolder_; }
    const std::string& ProgramFileName() const { return ProgramFileName_; }

    static constexpr const char* LogsFolderName = "Logs";
    static constexpr const char* PacketsSuffix = "#Packets.txt";
    static constexpr const char* CommunicationSuffix = "#Communication.txt";
    static constexpr const char* SoftwareSuffix = "#Software.txt";
    static constexpr const char* SurveyLogFileName = "ZD4KSurvey.log";

private:
    void StartLog(TLogFile& log, const std::string& path);

    std::string BaseFolder_;
    std::string ProgramFileName_;
    std::unique_ptr<TLogFile> packets_;
    std::unique_ptr<TLogFile> communication_;
    std::unique_ptr<TLogFile> software_;
};
