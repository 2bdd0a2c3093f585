/*
 * Settles which calibration a connected tool works with, the one saved on this computer or the
 * tool's own, and activates it in the holder. Load gathers both copies and reads from the tool
 * only when the cached answer has another checksum or does not parse. Choose then compares the
 * two, asks the user where needed and may write to the tool. ReadFromTool puts a fresh answer in
 * the holder, so its checksum can match next time.
 */
#include "core/Tool/CalibrationLoader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "core/Commands/QV2DException.h"
#include "core/Commands/TerminalCommands.h"
#include "core/DataModels/QVCalibration.h"
#include "core/Logging/LogManager.h"
#include "core/Tool/QVTool.h"
#include "core/Tool/ToolCache.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/MessageBoxCodes.h"

namespace {

// The checksum of a tool answer holds at most this many characters after its last ':'.
constexpr std::size_t ChecksumLength = 8;

TLogFile& LoaderLog()
{
    return TLogManager::Instance().SoftwareLog();
}

// Only an explicit Yes counts; any other result of the box is a No.
bool AskYesNo(const char* caption, const char* text)
{
    TUserResponse question;
    return question.Ask(caption, text, qvp::mb::YesNo | qvp::mb::IconQuestion) == qvp::answer::Yes;
}

}  // namespace

TCalibrationLoader::TCalibrationLoader(TQVTool& tool, TQVCalibration& holder) : Tool(tool), Holder(holder) {}

TCalibrationLoader::~TCalibrationLoader() = default;

bool TCalibrationLoader::Load(ICommunicator& communicator)
{
    // The calibration commands are terminal commands.
    if (!Tool.IsIdle())
        return false;
    // A serial that was never received reads "-", which IsToolFileSerial turns away below.
    const std::string serial = Tool.GetSerialNumberText();
    if (serial.empty())
        return false;
    // The serial names the calibration and cache files; one that cannot name
    // a file inside the data folder is not used at all.
    if (!IsToolFileSerial(serial)) {
        LoaderLog().Warn("Calibration Not Loaded: Invalid Serial Number \"" + serial + "\"", __FILE__, __LINE__);
        return false;
    }

    TCalItem computer;
    computer.LoadFromFolder(Holder.GetFolder(), serial);

    const std::string dataFolder = std::filesystem::path(Holder.GetFolder()).parent_path().string();
    // Must run before the checksum comparison, which reads what the cache put in the holder.
    LoadCachedCalibration(dataFolder, serial, Holder);

    TCalItem toolCopy;
    if (Holder.GetCalChecksum() == Tool.GetCalibrationChecksumText()) {
        // A matching checksum is not enough: a cached answer that does not parse is replaced by a
        // fresh read.
        if (!toolCopy.LoadFromToolResponse(Holder.GetCalResponse(), serial))
            ReadFromTool(communicator, toolCopy);
    } else {
        // A failed read is not fatal, since the computer's copy may still be valid.
        ReadFromTool(communicator, toolCopy);
    }

    if (!computer.IsValid() && !toolCopy.IsValid())
        return false;
    const TCalItem chosen = Choose(computer, toolCopy, communicator, serial);
    // Reached only when Choose returns, so an exception from it leaves the active calibration as
    // it was.
    Holder.Activate(chosen);
    return true;
}

TCalItem TCalibrationLoader::Choose(const TCalItem& computer, TCalItem& tool, ICommunicator& communicator,
                                    const std::string& serial)
{
    if (!computer.IsValid() && !tool.IsValid())
        throw std::runtime_error("No Valid Calibration Found");
    if (computer.IsSameAs(tool))
        return computer;

    // Same time stamp but different contents: neither is known to be newer,
    // so the user picks, and nothing is sent to the tool either way.
    const ECalAge age = tool.CompareAge(computer);
    // The question comes up only on a conflict; a tool copy that is NotOlder wins without asking.
    const bool useTool = age == ECalAge::NotOlder || (age == ECalAge::Conflict && AskYesNo(ConflictCaption, ConflictText));
    if (useTool) {
        // A failed save is only logged, and the tool's calibration is still used for this
        // connection.
        if (!tool.SaveToFolder(Holder.GetFolder()))
            LoaderLog().Warn("Could Not Save Tool Calibration For " + serial, __FILE__, __LINE__);
        return tool;
    }
    // The user answered No to the conflict; returning here skips the update question and the
    // write.
    if (age == ECalAge::Conflict)
        return computer;

    if (AskYesNo(UpdateCaption, UpdateText)) {
        const auto& bytes = computer.GetRecord().Bytes;
        SendCalibration(communicator, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), bytes.size());
    }
    // The computer's copy is used even when the user declines to update the tool.
    return computer;
}

bool TCalibrationLoader::ReadFromTool(ICommunicator& communicator, TCalItem& tool)
{
    std::string response;
    try {
        if (!ReadCalibration(communicator, response))
            return false;
    } catch (const EQV2DException& e) {
        LoaderLog().Error("Could Not Read Calibration From Tool: " + e.Message(), __FILE__, __LINE__);
        return false;
    }
    const std::size_t colon = response.rfind(':');
    if (colon == std::string::npos)
        return false;
    // At most eight characters are kept: an answer ending in ":00ab12cdXY" gives "00AB12CD". Upper
    // case is needed because Load compares this text with the tool's upper-case hex digits.
    std::string checksum = response.substr(colon + 1, ChecksumLength);
    std::transform(checksum.begin(), checksum.end(), checksum.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (!tool.LoadFromToolResponse(response, Tool.GetSerialNumberText()))
        return false;
    // Stored only after the answer parsed, so an unreadable one never replaces the holder's entry.
    Holder.SetCalibration(checksum, response);
    return true;
}
