#pragma once
// Where the program's files live: the settings folder, the survey data
// folder and the current survey's name, from which the survey file's path
// follows; and the checks made before a survey starts.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"
#include "platform/SeenFiles.h"

class TIniFile;
class TSurveyFileOwnership;

inline constexpr const char* SettingsIniFileName = "ZD4KSettings.ini";
inline constexpr const char* SurveyFileExtension = ".qvd";
inline constexpr const char* RawStationFileExtension = ".zdrw";
inline constexpr const char* ProcessedSurveyFileExtension = ".zdpr";
inline constexpr const char* SurveyFileTypeName = "QV Data";
// name (*.ext[;*.ext2])|*.ext[;*.ext2]
std::string SurveyFileDialogFilter(const std::string& extension, const std::string& secondExtension = std::string());
extern const std::string SurveyFileFilter;  // save dialog
extern const std::string SurveyOpenFilter;  // open dialog
extern const std::string ReprocessFilter;   // reprocess dialog

class TOptionSettings {
public:
    static constexpr const char* Section = "OptionSettings";
    static constexpr const char* InUseCaption = "Survey file in use!";
    // Bytes of the tool's survey-name field.
    static constexpr std::size_t SurveyNameSize = 32;

    // `settingsFolder` gets a trailing '/' when it lacks one.
    explicit TOptionSettings(std::string settingsFolder);
    TOptionSettings(const TOptionSettings&) = delete;
    TOptionSettings& operator=(const TOptionSettings&) = delete;

    void ResetDefaults();
    void WriteIni(TIniFile& ini);
    // An empty SurveyDataDirectory in the file means the program's data folder.
    bool ReadIni(const TIniFile& ini);
    void WriteJson(TJson& object);
    // False, keeping the current name, when the file's Name is not a safe
    // survey name (see SurveyNameSafetyError). Otherwise, as SetSurveyName,
    // a name other than the stored one clears overwrite accepted.
    bool ReadJson(const TJson* value);

    // Why `name` cannot be a survey name, or "" when it can: it becomes part
    // of a file path and is typed into the tool's 32-byte name field, so
    // path separators, "..", control characters, the characters the tool's
    // dialogue reads as its own ('!', '?', '[', ']', '>') and names longer
    // than 32 bytes are refused. The empty name passes (it means "not set").
    static std::string SurveyNameSafetyError(const std::string& name);
    // False, changing nothing, for a name SurveyNameSafetyError refuses.
    // Otherwise a name other than the stored one clears overwrite accepted.
    bool SetSurveyName(const std::string& name);
    std::string GetSurveyName() const;
    // The name padded with blanks to 32 bytes.
    std::string SurveyNameToolText() const;

    void SetSurveyDataDirectory(const std::string& folder);
    std::string GetSurveyDataDirectory() const;
    std::string SurveyFilePath() const;
    std::string SurveyFilePathWithExtension(const std::string& extension) const;
    std::string IniFilePath() const;
    std::string GetSettingsFolder() const;
    bool GetOverwriteAccepted() const;
    // A survey just started under this name: its file is written without the overwrite question.
    void SetOverwriteAccepted(bool accepted);
    // The record of which files the survey data holds all of, asked by the
    // checks below; none: it holds none. Set by the survey data, which owns it.
    void SetFileOwnership(TSurveyFileOwnership* ownership);
    // Whether the survey file of `folder` and `name` is no other survey's to
    // warn of: a survey was started under them or the operator agreed to
    // overwrite it (both only while they are the stored ones), or the survey
    // data holds all of that file.
    bool MayOverwrite(const std::string& folder, const std::string& name) const;

    // The file holding the tool's access rule, as the INI file names it
    // (empty: none). The rule is the tool maker's and never part of the
    // program, so it reaches the program only through this file.
    void SetAccessRuleFile(const std::string& path);
    std::string GetAccessRuleFile() const;
    // The file's path, a relative name taken from the settings folder; empty
    // when none is named.
    std::string AccessRuleFilePath() const;

    // Local time as "yyyy-mm-dd hhnnss", offered as a survey name.
    static std::string TimestampText();
    // The program's data folder (XDG data home + "Velmora/Quovane2D/").
    static std::string DefaultDataDirectory();
    // The user's documents folder, with a trailing '/'.
    static std::string DocumentsDirectory();

    // Whether the survey file can be saved at its path (the folder takes a
    // new file; a file already there is writable); nothing is created or
    // changed. On failure, with showDialogs, tells the user.
    bool CanWriteSurveyFile(bool showDialogs);
    // True when the survey file is missing or empty, or the user agreed (now
    // or before for this path) to overwrite it. Asked even for a file the
    // survey data holds: the survey start may yet clear the survey data.
    // What is agreed to is told to the file ownership record.
    bool ConfirmOverwrite(bool showDialogs);
    // Takes the survey file for this process (qvp::TSurveyFileLock): false
    // when another running program writes it, or its lock cannot be taken
    // (every save of the survey would be refused), with showDialogs telling
    // the user which and the way out.
    bool ClaimSurveyFile(bool showDialogs);
    bool IsValid(bool showDialogs);
    std::string SurveyNameError() const;
    // Creates nothing: a missing survey file is judged by its folder.
    std::string SurveyDataDirectoryError() const;

    // The same judgements of a name and a folder as typed, before they are stored.
    static std::string SurveyNameTextError(const std::string& name);
    static std::string SurveyLocationError(const std::string& folder, const std::string& name,
                                           bool overwriteAccepted);
    // A folder that does not exist yet but could be made: its nearest
    // existing parent is a folder this user may write into.
    static bool CanCreateFolder(const std::string& folder);
    // Makes the survey data folder (and its missing parents) unless it is
    // there already; why it could not, or "" when the folder is there now.
    // An empty text makes nothing.
    static std::string CreateSurveyDataDirectory(const std::string& folder);

private:
    std::string JoinSurveyPath(const std::string& extension) const;
    // Empty when the name is unsafe or either part is missing.
    std::string SafeSurveyFilePath() const;

    mutable TMutex mutex_;
    std::string settingsFolder_;
    std::string surveyDataDirectory_;
    std::string surveyName_;
    std::string accessRuleFile_;
    bool overwriteAccepted_ = false;
    TSurveyFileOwnership* fileOwnership_ = nullptr;
};
