/*
 * Answers the tool's start menu one question at a time. After the start command, a caller repeats
 * AnswerSurveyPrompt until it returns false; each call reads a prompt number, turns it into text
 * from the settings, sends that and waits for the echo. The survey name is the one value checked
 * and padded here.
 */
#include "core/QVCommunicators/QVTerminalComm.h"

#include <vector>

#include "core/Commands/QV2DException.h"
#include "core/Commands/ToolDialogue.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionStateRestorer.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"

using namespace QVTerminalComm;

namespace {

std::string NameValue(TSettingsManager& settings)
{
    // Read once, so the name checked is the name sent.
    std::string name = settings.GetOptionSettings().GetSurveyName();
    const std::string refusal = SurveyNameRefusal(name);
    if (!refusal.empty()) throw EQVCommSendFailed(refusal);
    // Blanks fill the name to the full field width. The subtraction is unsigned, so it relies on a
    // name no longer than the field.
    name.append(TOptionSettings::SurveyNameSize - name.size(), ' ');
    return name;
}

std::string PromptValue(std::uint16_t prompt, TSettingsManager& settings)
{
    using TText = std::string (TSettingsManager::*)() const;
    // Indexed by prompt minus 6: prompt 6 takes the first entry, prompt 10 ZAccelVarianceText,
    // prompt 13 the last. A changed order would answer the wrong questions unnoticed, as the echo
    // is only counted.
    static constexpr TText MeansAndVariances[] = {
        &TSettingsManager::ZAccelMeanText,     &TSettingsManager::XYAccelMeanText,
        &TSettingsManager::ZGyroMeanText,      &TSettingsManager::ZHGyroMeanText,
        &TSettingsManager::ZAccelVarianceText, &TSettingsManager::XYAccelVarianceText,
        &TSettingsManager::ZGyroVarianceText,  &TSettingsManager::ZHGyroVarianceText,
    };
    switch (prompt) {
    case NamePrompt: return NameValue(settings);
    case 2:
    case 3: return "0100";
    case 4: return settings.FlipCountText();
    case 5: return settings.RestTimeText();
    case 14: return settings.MaxRestReadingsText();
    default:
        if (prompt >= 6 && prompt <= 13) return (settings.*MeansAndVariances[prompt - 6])();
        throw EQVCommUnexpectedPrompt("Unexpected Prompt Received");
    }
}

}  // namespace

bool SendSurveyStartCommand(ICommunicator& communicator, bool wireline)
{
    return communicator.bTxCommand(wireline ? WirelineStartByte : MemoryStartByte, TerminalCommand);
}

bool AnswerSurveyPrompt(ICommunicator& communicator, TSettingsManager& settings)
{
    const std::uint16_t prompt = ReadStatePrompt(communicator, true);
    // Every way out below, the throws included, passes the restorer first.
    TConnectionStateRestorer restorer(communicator);
    // Tested before PromptValue, which would throw for this number.
    if (prompt == MenuEndPrompt) return false;
    const std::string value = PromptValue(prompt, settings);
    // The tool reads the name raw; only the flag changes, nothing is sent.
    if (prompt == NamePrompt) communicator.DisableOnesComplement();
    if (!communicator.bTxAnsiString(value.c_str())) throw EQVCommSendFailed("Could Not Send: " + value);
    std::vector<std::uint8_t> echo(value.size() + 1);
    // The echo must be as long as the value: "0100" needs four bytes back, and three count as no
    // response.
    if (communicator.iRxNumCharsInUnits(echo.data(), value.size(), EchoUnits) < value.size())
        throw EQVCommMissingResponse("Did Not Receive Response");
    return true;
}

std::string SurveyNameRefusal(const std::string& name)
{
    const std::string reason =
        name.empty() ? std::string("Please set a survey name") : TOptionSettings::SurveyNameSafetyError(name);
    return reason.empty() ? std::string() : "Survey Name Refused: " + reason;
}
