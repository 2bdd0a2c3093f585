/*
 * Builds the settings groups, fills them from the INI file and answers questions that need more
 * than one group. Loading and saving hand a single INI object to the groups in turn, while the
 * survey file goes through one JSON block that is checked before a group takes a value from it.
 * The measurement getters choose between the operator's and the expert's survey settings at the
 * moment of the call. The durations, the tool texts and the comparison with the tool build on
 * those getters, so they follow an override at once. The INI path comes from the option group,
 * which must exist before a load or save.
 */
#include "core/Settings/SettingsManager.h"

#include <filesystem>
#include <system_error>

#include "core/Logging/LogManager.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/MovementThresholdSettings.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/Settings/TimerSettings.h"
#include "core/common/IniFile.h"
#include "core/common/MXLock.h"

namespace {

// Guards both the hook slot, which all managers in the process share, and each manager's
// iniReadError_. As a local static it is made on first use, so setting a hook does not depend on
// the order in which source files are initialised.
TMutex& IniLoadedHookMutex()
{
    static TMutex mutex;
    return mutex;
}

// Callers hold IniLoadedHookMutex while they use the returned reference. Until a hook is set the
// slot is empty, and LoadIni then calls nothing.
TSettingsManager::TIniLoadedHook& IniLoadedHookSlot()
{
    static TSettingsManager::TIniLoadedHook hook;
    return hook;
}

}  // namespace

// The groups are all made before LoadIni runs, since it reads into them and asks options_ for the
// path. A hook set earlier is called from inside this constructor; one set later waits for the
// next LoadIni.
TSettingsManager::TSettingsManager(const std::string& settingsFolder)
{
    display_ = std::make_unique<TDisplaySettingsEx>();
    timers_ = std::make_unique<TTimerSettings>();
    options_ = std::make_unique<TOptionSettings>(settingsFolder);
    survey_ = std::make_unique<TSurveySettings>();
    testing_ = std::make_unique<TTestingSettings>();
    toolMeasurement_ = std::make_unique<TMeasurementSettings>();
    offsets_ = std::make_unique<TOffsetSettings>();
    LoadIni();
}

// Defined here, where the group types are complete: the header only forward-declares them, and a
// unique_ptr cannot delete an incomplete type.
TSettingsManager::~TSettingsManager() = default;

// The offsets and the tool's measurement settings are not read from the INI file. The hook runs
// after a failed read as well and can ask IniReadError which case it has.
bool TSettingsManager::LoadIni()
{
    // One read of the file for every group: key by key, a large file took seconds.
    const TIniFile ini(IniFilePath(), TIniFile::EMode::Batched);
    survey_->ReadIni(ini);
    display_->ReadIni(ini);
    timers_->ReadIni(ini);
    options_->ReadIni(ini);
    testing_->ReadIni(ini);
    const std::string why = ini.ReadError();
    {
        // The hook's lock serves here too: a load may run on another thread than a reader.
        TMXLock lock(IniLoadedHookMutex());
        // Stored after a good read too, as an empty text, so the error of an earlier load does not
        // linger.
        iniReadError_ = why;
    }
    if (!why.empty())
        TLogManager::Instance().SoftwareLog().Warn(
            "Settings File Not Read, Default Settings Used: " + IniFilePath() + ": " + why, "Settings\\SettingsManager",
            __LINE__);
    // Copied under the lock but called after its release, so the hook may itself use IniReadError
    // or SetIniLoadedHook, which take the same lock.
    TIniLoadedHook hook;
    {
        TMXLock lock(IniLoadedHookMutex());
        hook = IniLoadedHookSlot();
    }
    if (hook)
        hook(*this);
    return why.empty();
}

std::string TSettingsManager::IniReadError() const
{
    TMXLock lock(IniLoadedHookMutex());
    return iniReadError_;
}

// An empty function turns the hook off. A load that has already copied the previous hook may still
// call it after this returns.
void TSettingsManager::SetIniLoadedHook(TIniLoadedHook hook)
{
    TMXLock lock(IniLoadedHookMutex());
    IniLoadedHookSlot() = std::move(hook);
}

void TSettingsManager::SaveIni()
{
    // The error-code form does not throw; a folder that could not be made shows when the file
    // itself is written.
    std::error_code error;
    std::filesystem::create_directories(SettingsFolder(), error);
    // Every group's keys reach the file in one replacement: all of them or,
    // when the write fails, none.
    TIniFile ini(IniFilePath(), TIniFile::EMode::Batched);
    survey_->WriteIni(ini);
    display_->WriteIni(ini);
    timers_->WriteIni(ini);
    options_->WriteIni(ini);
    testing_->WriteIni(ini);
    ini.Flush();
}

std::string TSettingsManager::IniFilePath() const { return options_->IniFilePath(); }
std::string TSettingsManager::SettingsFolder() const { return options_->GetSettingsFolder(); }

// The two fixed entries identify the block, and ReadJsonRefusal turns down a block in which either
// differs, so both places must change together. The timers and the testing settings do not go into
// the survey file.
void TSettingsManager::WriteJson(TJson& document)
{
    TJson block = TJson::object();
    block["Velmora"] = "Tools";
    block["Zarn Dolvik"] = "2D";
    display_->WriteJson(block);
    offsets_->WriteJson(block);
    survey_->WriteJson(block);
    options_->WriteJson(block);
    document["Settings"] = std::move(block);
}

// The first check that fails gives the text. The identity is tested before the name, so a foreign
// block is reported as such and not as a bad name.
std::string TSettingsManager::ReadJsonRefusal(const TJson& document, bool latitudeRequired) const
{
    const TJson* block = SettingsBlock(document);
    if (block == nullptr) return "The survey file holds no survey settings.";
    if (JsonReadString("Velmora", block) != "Tools" || JsonReadString("Zarn Dolvik", block) != "2D")
        return "The survey file's settings were not written by this program.";
    const std::string nameError = TOptionSettings::SurveyNameSafetyError(JsonReadString("Name", block));
    if (!nameError.empty()) return "The survey file's name cannot be used. " + nameError;
    // Reading keeps the latitude set now where the block gives none it can take.
    const TJson survey = SurveyBlockFilled(block);
    // The filled block already carries the present latitude where the file's is missing or empty.
    // IsLatitudeSet covers the other case, a latitude that is there but cannot be taken.
    if (latitudeRequired && !TSurveySettings::ReadsLatitude(&survey) && !survey_->IsLatitudeSet())
        return "The survey file's settings give no latitude.";
    return std::string();
}

// Does not require a latitude, so a file without one is still taken. Each call rewrites the error
// text, which is empty after success.
bool TSettingsManager::ReadJson(const TJson& document)
{
    // Checked before anything is taken, so a refused file leaves every setting as it was.
    readJsonError_ = ReadJsonRefusal(document);
    if (!readJsonError_.empty()) return false;
    // Not null here, since ReadJsonRefusal has already refused a document without a block.
    const TJson* block = SettingsBlock(document);
    display_->ReadJson(block);
    offsets_->ReadJson(block);
    const TJson survey = SurveyBlockFilled(block);
    survey_->ReadJson(&survey);
    options_->ReadJson(block);
    return true;
}

// Works on a copy, so the document stays as it was read. A null or non-object block has no keys to
// complete and is passed through unfilled.
TJson TSettingsManager::SurveyBlockFilled(const TJson* block) const
{
    if (block == nullptr || !block->is_object()) return block ? *block : TJson();
    TJson filled = *block;
    TJson now = TJson::object();
    survey_->WriteJson(now);
    // An entry that is present but empty counts as lacking. A block with only a Name gets all
    // three values from survey_; one that also gives a latitude keeps it and gets the other two.
    for (const char* key : {"Orientation", "Latitude", "Starting Azimuth"})
        if (JsonReadString(key, block).empty()) filled[key] = now[key];
    return filled;
}

// The pointer leads into `document`, so it holds only while that object lives unchanged. When both
// names are present, "Settings" wins.
const TJson* TSettingsManager::SettingsBlock(const TJson& document)
{
    if (!document.is_object()) return nullptr;
    auto found = document.find("Settings");
    if (found == document.end()) found = document.find("Survey Parameters");
    return found == document.end() ? nullptr : &*found;
}

// Each override is judged by itself: with only OverrideFilter on, GetFilter reads the expert's
// settings while GetFlipCount still reads the operator's.
const TSurveySettings& TSettingsManager::Effective(bool (TTestingSettings::*flag)() const) const
{
    return ((*testing_).*flag)() ? testing_->GetSurveySettings() : *survey_;
}

std::uint16_t TSettingsManager::GetBin0Count() const
{
    return Effective(&TTestingSettings::OverrideBinCounts).GetMeasurementSettings().GetBin0Count();
}

std::uint16_t TSettingsManager::GetBin1Count() const
{
    return Effective(&TTestingSettings::OverrideBinCounts).GetMeasurementSettings().GetBin1Count();
}

std::uint16_t TSettingsManager::GetBin2Count() const
{
    return Effective(&TTestingSettings::OverrideBinCounts).GetMeasurementSettings().GetBin2Count();
}

std::uint16_t TSettingsManager::GetOptimalBin() const
{
    return Effective(&TTestingSettings::OverrideOptimalBin).GetMeasurementSettings().GetOptimalBin();
}

std::uint16_t TSettingsManager::GetFilter() const
{
    return Effective(&TTestingSettings::OverrideFilter).GetMeasurementSettings().GetFilter();
}

std::string TSettingsManager::GetFilterCodeText() const
{
    return Effective(&TTestingSettings::OverrideFilter).GetMeasurementSettings().FilterCodeText();
}

bool TSettingsManager::IsFlipPlaneOptimal() const
{
    return Effective(&TTestingSettings::OverrideFlipPlane).GetMeasurementSettings().GetFlipPlane() == 1;
}

std::uint16_t TSettingsManager::GetFlipCount() const
{
    return Effective(&TTestingSettings::OverrideFlipCount).GetMeasurementSettings().GetFlipCount();
}

// Takes an int because the header only forward-declares TMovementThresholdSettings and cannot name
// its nested enum. One override switches all the thresholds together.
std::int32_t TSettingsManager::EffectiveThreshold(int which) const
{
    return Effective(&TTestingSettings::OverrideMovementThresholds)
        .GetMovementThresholds()
        .Get(static_cast<TMovementThresholdSettings::EThreshold>(which));
}

std::int32_t TSettingsManager::GetZAccelMean() const { return EffectiveThreshold(TMovementThresholdSettings::ZAccelMean); }
std::int32_t TSettingsManager::GetXYAccelMean() const { return EffectiveThreshold(TMovementThresholdSettings::XYAccelMean); }
std::int32_t TSettingsManager::GetZGyroMean() const { return EffectiveThreshold(TMovementThresholdSettings::ZGyroMean); }
std::int32_t TSettingsManager::GetZHGyroMean() const { return EffectiveThreshold(TMovementThresholdSettings::ZHGyroMean); }
std::int32_t TSettingsManager::GetZAccelVariance() const
{
    return EffectiveThreshold(TMovementThresholdSettings::ZAccelVariance);
}
std::int32_t TSettingsManager::GetXYAccelVariance() const
{
    return EffectiveThreshold(TMovementThresholdSettings::XYAccelVariance);
}
std::int32_t TSettingsManager::GetZGyroVariance() const
{
    return EffectiveThreshold(TMovementThresholdSettings::ZGyroVariance);
}
std::int32_t TSettingsManager::GetZHGyroVariance() const
{
    return EffectiveThreshold(TMovementThresholdSettings::ZHGyroVariance);
}

// The leading :: reaches the free function; without it the name would find this member, which
// takes no arguments.
std::int32_t TSettingsManager::GyroMeasurementSeconds() const
{
    return ::GyroMeasurementSeconds(GetBin0Count(), GetBin1Count(), GetBin2Count(), GetFlipCount(), GetFilter());
}

namespace {
// Adds in 64 bits so that the sum of two 32-bit values cannot overflow before it is limited:
// 2147483640 + 10 gives 2147483647 instead of wrapping to a negative timeout.
std::int32_t SaturatingAdd(std::int64_t a, std::int64_t b)
{
    const std::int64_t sum = a + b;
    return sum > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(sum);
}
}  // namespace

std::int32_t TSettingsManager::WirelineMeasurementTimeout() const { return SaturatingAdd(GyroMeasurementSeconds(), 10); }

// With a gyro measurement of 120 s and a rest time of 30 s, the wireline timeout is 130 s and this
// one 160 s.
std::int32_t TSettingsManager::MemoryMeasurementTimeout() const
{
    return SaturatingAdd(survey_->GetRestTime(), WirelineMeasurementTimeout());
}

std::int32_t TSettingsManager::AccelMeasurementSeconds() const { return AccelSeconds(GetOptimalBin(), GetFilter()); }

// The minus sign counts towards the width: -42 at width 7 becomes -000042. A longer number is
// never cut, and the size test also keeps the unsigned subtraction from wrapping.
std::string TSettingsManager::ZeroFilledText(std::int64_t value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    const int signWidth = value < 0 ? 1 : 0;
    if (static_cast<int>(digits.size()) + signWidth < width)
        digits.insert(0, static_cast<std::size_t>(width - signWidth) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

std::string TSettingsManager::FlipCountText() const { return ZeroFilledText(GetFlipCount(), 3); }
std::string TSettingsManager::RestTimeText() const { return ZeroFilledText(survey_->GetRestTime(), 2); }
std::string TSettingsManager::MaxRestReadingsText() const { return ZeroFilledText(survey_->GetMaxRestReadings(), 2); }
std::string TSettingsManager::SearchBackText() const { return ZeroFilledText(survey_->GetSearchBack(), 4); }
std::string TSettingsManager::SearchForwardText() const { return ZeroFilledText(survey_->GetSearchForward(), 4); }
std::string TSettingsManager::ZAccelMeanText() const { return ZeroFilledText(GetZAccelMean(), 7); }
std::string TSettingsManager::XYAccelMeanText() const { return ZeroFilledText(GetXYAccelMean(), 7); }
std::string TSettingsManager::ZGyroMeanText() const { return ZeroFilledText(GetZGyroMean(), 7); }
std::string TSettingsManager::ZHGyroMeanText() const { return ZeroFilledText(GetZHGyroMean(), 7); }
std::string TSettingsManager::ZAccelVarianceText() const { return ZeroFilledText(GetZAccelVariance(), 7); }
std::string TSettingsManager::XYAccelVarianceText() const { return ZeroFilledText(GetXYAccelVariance(), 7); }
std::string TSettingsManager::ZGyroVarianceText() const { return ZeroFilledText(GetZGyroVariance(), 7); }
std::string TSettingsManager::ZHGyroVarianceText() const { return ZeroFilledText(GetZHGyroVariance(), 7); }
std::string TSettingsManager::SurveyNameText() const { return options_->SurveyNameToolText(); }

// Compares with the effective values, overrides included. The flip plane is compared only as 1 or
// not 1, and the movement thresholds are not compared.
bool TSettingsManager::ToolSettingsEqual(const TMeasurementSettings& measurement) const
{
    return measurement.GetBin0Count() == GetBin0Count() && measurement.GetBin1Count() == GetBin1Count() &&
           measurement.GetBin2Count() == GetBin2Count() && measurement.GetOptimalBin() == GetOptimalBin() &&
           measurement.GetFilter() == GetFilter() && measurement.GetFlipCount() == GetFlipCount() &&
           (measurement.GetFlipPlane() == 1) == IsFlipPlaneOptimal();
}

bool TSettingsManager::ToolSettingsDiffer(const TMeasurementSettings& measurement) const
{
    return !ToolSettingsEqual(measurement);
}

// The packet switches are compared with the public Tool flags, which callers must keep in step
// with the tool.
bool TSettingsManager::ToolSettingsUpToDate() const
{
    return ToolSettingsEqual(*toolMeasurement_) && testing_->GyroDebugPackets() == ToolGyroDebug &&
           testing_->MotionDetectionPackets() == ToolMotionDetection;
}

// Records the effective value at the time of the call, so it must run before the settings or the
// override change again.
void TSettingsManager::RecordToolFlipPlaneSent()
{
    toolMeasurement_->SetFlipPlane(IsFlipPlaneOptimal() ? 1 : 0);
}

// The options come first and may show dialogs; if they fail, the survey settings are not checked.
bool TSettingsManager::CanStartSurvey() { return options_->IsValid(true) && survey_->IsValid(); }

bool TSettingsManager::UsePreferredAzimuth() const
{
    return testing_->AlwaysUsePreferredAzimuth() || survey_->IsHorizontal();
}

bool TSettingsManager::PreferredAzimuthFromLastStation() const { return testing_->PreferredAzimuthFromLastStation(); }
