/*
 * Manages where a survey is saved and under which name, and decides whether that file may be
 * written. IsValid is the gate: it checks name and folder, then tests writing, claims the file for
 * this process and settles overwriting. An agreed overwrite is kept in overwriteAccepted_, belongs
 * to the current name and folder, and is dropped when either changes. The fields are guarded by
 * mutex_, which nested calls lock again on the same thread and which these methods do not hold
 * while a dialog waits.
 */
#include "core/Settings/OptionSettings.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/Settings/SurveyFileOwnership.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/IniFile.h"
#include "platform/MessageBoxCodes.h"
#include "platform/ReplaceFile.h"
#include "platform/SeenFiles.h"
#include "platform/SurveyFileLock.h"
#include "platform/UserFolders.h"

namespace {

// An empty folder stays empty, so it does not turn into the root folder "/"; "/data" becomes
// "/data/".
std::string WithTrailingSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// An empty survey file (what the start check of older versions left) holds nothing to lose.
bool HoldsData(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return !error && size > 0;
}

}  // namespace

// Builds the label and pattern list of a file dialog: for ".a" and ".b" the part after the type
// name is "(*.a;*.b)|*.a;*.b".
std::string SurveyFileDialogFilter(const std::string& extension, const std::string& secondExtension)
{
    std::string patterns = "*" + extension;
    if (!secondExtension.empty()) patterns += ";*" + secondExtension;
    return std::string(SurveyFileTypeName) + " (" + patterns + ")|" + patterns;
}

const std::string SurveyFileFilter = SurveyFileDialogFilter(SurveyFileExtension);
const std::string SurveyOpenFilter = SurveyFileDialogFilter(SurveyFileExtension, ProcessedSurveyFileExtension);
const std::string ReprocessFilter = SurveyFileDialogFilter(SurveyFileExtension, RawStationFileExtension);

TOptionSettings::TOptionSettings(std::string settingsFolder) : settingsFolder_(WithTrailingSlash(std::move(settingsFolder)))
{
    ResetDefaults();
}

// The access rule file, the settings folder and the ownership pointer are left as they are.
void TOptionSettings::ResetDefaults()
{
    TMXLock lock(mutex_);
    surveyDataDirectory_ = DocumentsDirectory();
    surveyName_.clear();
    overwriteAccepted_ = false;
}

void TOptionSettings::WriteIni(TIniFile& ini)
{
    TMXLock lock(mutex_);
    ini.WriteString(Section, "SurveyDataDirectory", surveyDataDirectory_);
    ini.WriteString(Section, "AccessRuleFile", accessRuleFile_);
}

bool TOptionSettings::ReadIni(const TIniFile& ini)
{
    // The current folder is the fallback; an empty entry gives the default data folder, not the
    // Documents folder that ResetDefaults uses.
    std::string folder = ini.ReadString(Section, "SurveyDataDirectory", GetSurveyDataDirectory());
    if (folder.empty()) folder = DefaultDataDirectory();
    SetSurveyDataDirectory(folder);
    SetAccessRuleFile(ini.ReadString(Section, "AccessRuleFile", GetAccessRuleFile()));
    return true;
}

void TOptionSettings::WriteJson(TJson& object)
{
    TMXLock lock(mutex_);
    object["Name"] = surveyName_;
}

bool TOptionSettings::ReadJson(const TJson* value)
{
    const std::string name = JsonReadString("Name", value);
    // An empty name passes this check and clears the stored one; a refused name changes nothing.
    if (!SurveyNameSafetyError(name).empty()) return false;
    TMXLock lock(mutex_);
    // The overwrite agreed to was for the file of the old name, as in SetSurveyName.
    if (name != surveyName_) overwriteAccepted_ = false;
    surveyName_ = name;
    return true;
}

// Returns the first rule broken, or an empty text. An empty name is accepted here;
// SurveyNameTextError is what refuses it. The name becomes part of a path, so separators and ".."
// are refused to keep the file inside the chosen folder.
std::string TOptionSettings::SurveyNameSafetyError(const std::string& name)
{
    if (!name.empty() && name.front() == '!') return "Survey name may not start with a '!'";
    // Counts bytes, not characters: a letter that takes two bytes in UTF-8 uses up two.
    if (name.size() > SurveyNameSize) return "Survey name may be at most 32 bytes long.";
    if (name.find("..") != std::string::npos || name.find_first_of("/\\") != std::string::npos)
        return "Survey name may not contain '/', '\\' or \"..\".";
    // Unsigned, because bytes from 0x80 up can be negative as plain char and would then fall below
    // 0x20 and be refused.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return "Survey name may not contain control characters.";
    }
    if (name.find_first_of("!?[]>") != std::string::npos)
        return "Survey name may not contain '!', '?', '[', ']' or '>'.";
    return std::string();
}

bool TOptionSettings::SetSurveyName(const std::string& name)
{
    if (!SurveyNameSafetyError(name).empty()) return false;
    TMXLock lock(mutex_);
    if (name != surveyName_) overwriteAccepted_ = false;
    surveyName_ = name;
    return true;
}

std::string TOptionSettings::GetSurveyName() const
{
    TMXLock lock(mutex_);
    return surveyName_;
}

// Pads with spaces to SurveyNameSize bytes. The setters already refuse longer names, so nothing
// needs cutting.
std::string TOptionSettings::SurveyNameToolText() const
{
    std::string text = GetSurveyName();
    if (text.size() < SurveyNameSize) text.append(SurveyNameSize - text.size(), ' ');
    return text;
}

void TOptionSettings::SetSurveyDataDirectory(const std::string& folder)
{
    TMXLock lock(mutex_);
    // Compared as text: changing "/data" to "/data/" counts as a new folder and withdraws the
    // agreement.
    if (folder != surveyDataDirectory_) overwriteAccepted_ = false;
    surveyDataDirectory_ = folder;
}

std::string TOptionSettings::GetSurveyDataDirectory() const
{
    TMXLock lock(mutex_);
    return surveyDataDirectory_;
}

std::string TOptionSettings::JoinSurveyPath(const std::string& extension) const
{
    TMXLock lock(mutex_);
    return WithTrailingSlash(surveyDataDirectory_) + surveyName_ + extension;
}

std::string TOptionSettings::SurveyFilePath() const { return JoinSurveyPath(SurveyFileExtension); }

std::string TOptionSettings::SurveyFilePathWithExtension(const std::string& extension) const
{
    return JoinSurveyPath(extension);
}

std::string TOptionSettings::SafeSurveyFilePath() const
{
    // Held over the tests and the join, so that both see the same name and folder.
    TMXLock lock(mutex_);
    if (surveyName_.empty() || surveyDataDirectory_.empty() || !SurveyNameSafetyError(surveyName_).empty())
        return std::string();
    return SurveyFilePath();
}

std::string TOptionSettings::IniFilePath() const { return GetSettingsFolder() + SettingsIniFileName; }

std::string TOptionSettings::GetSettingsFolder() const
{
    TMXLock lock(mutex_);
    return settingsFolder_;
}

bool TOptionSettings::GetOverwriteAccepted() const
{
    TMXLock lock(mutex_);
    return overwriteAccepted_;
}

void TOptionSettings::SetOverwriteAccepted(bool accepted) { WriteLocked(mutex_, overwriteAccepted_, accepted); }

// The object is not owned: it must stay alive until another pointer or null is set here.
void TOptionSettings::SetFileOwnership(TSurveyFileOwnership* ownership)
{
    TMXLock lock(mutex_);
    fileOwnership_ = ownership;
}

// An agreement covers only the current folder and name. Otherwise the ownership object is asked
// about the file, and with none set the answer is no.
bool TOptionSettings::MayOverwrite(const std::string& folder, const std::string& name) const
{
    {
        TMXLock lock(mutex_);
        if (overwriteAccepted_ && folder == surveyDataDirectory_ && name == surveyName_) return true;
        if (!fileOwnership_) return false;
    }
    if (folder.empty() || name.empty() || !SurveyNameSafetyError(name).empty()) return false;
    const std::string path = WithTrailingSlash(folder) + name + SurveyFileExtension;
    TSurveyFileOwnership* ownership = nullptr;
    {
        TMXLock lock(mutex_);
        // Read again, as the pointer may have been cleared since the first look.
        ownership = fileOwnership_;
    }
    // Asked without this lock: it asks the survey data's collections what they
    // hold. The survey data is ended on the thread that asks this.
    return ownership && ownership->HoldsAllOf(path);
}

void TOptionSettings::SetAccessRuleFile(const std::string& path)
{
    WriteLocked(mutex_, accessRuleFile_, path);
}

std::string TOptionSettings::GetAccessRuleFile() const
{
    TMXLock lock(mutex_);
    return accessRuleFile_;
}

std::string TOptionSettings::AccessRuleFilePath() const
{
    TMXLock lock(mutex_);
    if (accessRuleFile_.empty()) return std::string();
    const std::filesystem::path path(accessRuleFile_);
    // With settings folder "/cfg/", "rules.txt" gives "/cfg/rules.txt"; an absolute path is
    // returned unchanged.
    return path.is_absolute() ? accessRuleFile_ : (std::filesystem::path(settingsFolder_) / path).string();
}

std::string TOptionSettings::TimestampText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own structure, where localtime would share one static buffer
    // between threads. With a four-digit year the text takes 17 characters and fits the buffer.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H%M%S", &local);
    return text;
}

std::string TOptionSettings::DefaultDataDirectory()
{
    return qvp::DataHomeFolder() + "Velmora/Quovane2D/";
}

std::string TOptionSettings::DocumentsDirectory()
{
    return WithTrailingSlash(qvp::EnvironmentOr("XDG_DOCUMENTS_DIR", qvp::HomeFolder() + "/Documents"));
}

bool TOptionSettings::CanWriteSurveyFile(bool showDialogs)
{
    // Tried beside the file: an empty file left in its place would be what a
    // crash during the first save leaves, and could not be loaded.
    const std::string path = SafeSurveyFilePath();
    // An empty path means that the name or folder was refused, and counts as not writable. The
    // message therefore shows SurveyFilePath, which is built without checks.
    if (!path.empty() && qvp::CanReplaceFile(path)) return true;
    if (showDialogs) {
        TUserResponse().Ask("Can't open file!",
                            "Could not write to the file selected\n\n" + SurveyFilePath() +
                                "\r\n\r\nEnter a new survey name or select a different location.",
                            qvp::mb::Ok | qvp::mb::IconWarning);
    }
    return false;
}

// Lets an agreed overwrite and a missing or empty file through, and asks about the rest. With
// showDialogs false nothing can be asked, so a file with data is a refusal.
bool TOptionSettings::ConfirmOverwrite(bool showDialogs)
{
    const std::string path = SurveyFilePath();
    // What the survey may replace: the file there now, or none (a file
    // another program puts there before the survey's first save is not).
    const std::optional<qvp::TSeenFiles::TIdentity> there = qvp::TSeenFiles::IdentityAt(path);
    // Records the identity read before the question, so a file swapped in while the dialog was
    // open is not the one recorded.
    const auto agreed = [&] {
        qvp::TSeenFiles::Note(path, there);
        TMXLock lock(mutex_);
        if (fileOwnership_) fileOwnership_->AgreedToReplace(path, there);
        return true;
    };
    // Agreed to at an earlier check of this file (the survey's start, or the
    // operator's Yes): what was agreed to then stands, and is kept up to date
    // by the survey's own saves. The check runs again each time the settings
    // open and at each start: it does not agree to a file another program
    // wrote since.
    if (GetOverwriteAccepted()) return true;
    // Passing here leaves overwriteAccepted_ false, so the next call looks at the file again.
    if (!HoldsData(path)) return agreed();
    if (!showDialogs) return false;
    const std::int32_t answer =
        TUserResponse().Ask("File already exists!",
                            "A Survey file already exists at this location:\n" + path +
                                "\n\nWould you like to overwrite this data?",
                            qvp::mb::YesNo | qvp::mb::IconQuestion | qvp::mb::DefaultButton2);
    {
        TMXLock lock(mutex_);
        // The lock was free while the dialog was open, so name or folder may have changed: a Yes
        // counts only if the path is still the one shown.
        overwriteAccepted_ = answer == qvp::answer::Yes && path == SurveyFilePath();
        if (!overwriteAccepted_) return false;
    }
    return agreed();
}

// Asks the process-wide lock for the file. Held is the only success; Failed reports why locking
// did not work, and the remaining case names the program holding the file.
bool TOptionSettings::ClaimSurveyFile(bool showDialogs)
{
    const std::string path = SafeSurveyFilePath();
    if (path.empty()) return false;
    std::string holder, reason, why;
    switch (qvp::TSurveyFileLock::Process().Claim(path, holder, reason)) {
        case qvp::TSurveyFileLock::EClaim::Held: return true;
        case qvp::TSurveyFileLock::EClaim::Failed:
            // Every save of the survey would be refused the same way.
            why =
                "This survey file cannot be locked for writing (" + reason + "), so the survey could not be saved:\n\n";
            break;
        default: why = "This survey file is being written by another running program, " + holder + ":\n\n"; break;
    }
    if (showDialogs) {
        TUserResponse().Ask(InUseCaption,
                            why + path + "\r\n\r\nEnter a new survey name or select a different location.",
                            qvp::mb::Ok | qvp::mb::IconWarning);
    }
    return false;
}

// Each step runs only if the one before passed, so a call shows at most one dialog. A bad name or
// an empty folder is refused without one; SurveyNameError and SurveyDataDirectoryError supply
// those texts.
bool TOptionSettings::IsValid(bool showDialogs)
{
    if (!SurveyNameError().empty() || GetSurveyDataDirectory().empty()) return false;
    // Another program writing the file is told before any question about
    // overwriting it: a Yes there would have the two saves alternate.
    return CanWriteSurveyFile(showDialogs) && ClaimSurveyFile(showDialogs) && ConfirmOverwrite(showDialogs);
}

std::string TOptionSettings::SurveyNameError() const { return SurveyNameTextError(GetSurveyName()); }

std::string TOptionSettings::SurveyNameTextError(const std::string& name)
{
    if (name.empty()) return "Please set a survey name";
    return SurveyNameSafetyError(name);
}

std::string TOptionSettings::SurveyDataDirectoryError() const
{
    if (GetSurveyDataDirectory().empty()) return "Select a location to save survey data.";
    if (GetSurveyName().empty()) return std::string();
    const std::string path = SafeSurveyFilePath();
    if (path.empty() || !qvp::CanReplaceFile(path)) return "Can't save file. Please select a different location.";
    if (!MayOverwrite(GetSurveyDataDirectory(), GetSurveyName()) && HoldsData(path))
        return "Select a different location to avoid overwriting data.";
    return std::string();
}

// Checks a folder and name that need not be the stored ones, using permission queries;
// SurveyDataDirectoryError asks CanReplaceFile instead. The caller says whether overwriting was
// agreed to.
std::string TOptionSettings::SurveyLocationError(const std::string& folder, const std::string& name,
                                                 bool overwriteAccepted)
{
    if (folder.empty()) return "Select a location to save survey data.";
    if (name.empty()) return std::string();
    const std::string path =
        SurveyNameSafetyError(name).empty() ? WithTrailingSlash(folder) + name + SurveyFileExtension : std::string();
    bool writable = false;
    // An existing file must be a regular one that is writable; a missing one needs a folder with
    // both write and search permission, as creating an entry takes both.
    if (!path.empty()) {
        std::error_code error;
        const std::filesystem::path file(path);
        if (std::filesystem::exists(file, error))
            writable = std::filesystem::is_regular_file(file, error) && ::access(path.c_str(), W_OK) == 0;
        else
            writable = std::filesystem::is_directory(file.parent_path(), error) &&
                       ::access(file.parent_path().c_str(), W_OK | X_OK) == 0;
    }
    if (!writable) return "Can't save file. Please select a different location.";
    if (!overwriteAccepted && HoldsData(path)) return "Select a different location to avoid overwriting data.";
    return std::string();
}

// True only when the folder is missing and its nearest existing parent can take it: for
// "/data/a/b" with only "/data" present, "/data" is tested.
bool TOptionSettings::CanCreateFolder(const std::string& folder)
{
    if (folder.empty()) return false;
    std::error_code error;
    std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
    if (std::filesystem::exists(path, error)) return false;
    // Up to the nearest parent that is there: only a folder we may write into can take the new ones.
    while (path.has_relative_path() && !std::filesystem::exists(path, error)) path = path.parent_path();
    // A relative "a/b" with nothing there climbs to an empty path, which stands for the working
    // folder.
    if (path.empty()) path = ".";
    return std::filesystem::is_directory(path, error) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// An empty result means no error, which includes an empty folder argument and a folder that is
// already there.
std::string TOptionSettings::CreateSurveyDataDirectory(const std::string& folder)
{
    if (folder.empty()) return std::string();
    std::error_code error;
    const std::filesystem::path path(folder);
    if (std::filesystem::is_directory(path, error)) return std::string();
    if (std::filesystem::exists(path, error)) return "Can't save survey data in " + folder + ": it is not a folder.";
    std::filesystem::create_directories(path, error);
    if (error) return "Could not create the folder " + folder + ": " + error.message() + ".";
    if (!std::filesystem::is_directory(path, error)) return "Could not create the folder " + folder + ".";
    return std::string();
}
