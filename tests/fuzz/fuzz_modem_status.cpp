// Fuzz target: the wireline modems' status listings. The bytes are read as
// the modems send them (the uphole listing, then the downhole one) through
// the modem communicator over an in-memory link, and again split at every
// '*' straight into a modem state, lines of any length. Whatever the
// listing, the readers end, a Rev 1 line is the only exception, and every
// text of the state can be shown afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/Lintrel/ModemState.h"
#include "core/Lintrel/Rev1Modem.h"
#include "core/Logging/LogFile.h"
#include "core/Logging/LogManager.h"
#include "platform/Clock.h"
#include "tests/core/Packets/ScriptedTool.h"

namespace {

void ShowAll(TModemState& state)
{
    std::size_t total = 0;
    for (bool celsius : {false, true}) total += state.TemperatureText(celsius).size();
    total += state.FirmwareText().size() + state.HardwareText().size() + state.UpholeSerialText().size() +
             state.DownholeSerialText().size() + state.ToolPowerText().size() + state.LinePowerText().size() +
             state.SummaryText().size() + state.GetUHAttenuationText().size() + state.GetDHAttenuationText().size() +
             state.GetUHUptimeText().size() + state.GetDHUptimeText().size() + state.GetUHModTypeText().size() +
             state.GetDHToolPowerVoltageText().size() + state.GetUHBootloaderResultText().size() +
             state.GetDHBootloaderResultText().size();
    (void)state.bDownholeResetDetected();
    (void)state.IsToolPowerLowLevel();
    (void)state.ShouldModemPowerTool();
    if (total == 0)
        std::abort();  // every text shows at least "-"
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TLogManager::Instance().SoftwareLog().SetLevel(LogError);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static qvp::TManualClock clock;
    static qvp::TClockOverride use(clock);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        TLogFile software, communication;
        TConnectionState state(software, communication);
        state.SetDirect();
        TScriptedTool tool(communication, state, 1000);
        tool.Send(bytes);
        TModemCommunicator& modem = state.ModemCommunicator();
        if (modem.bReadUpholeStatus(tool))
            (void)modem.bReadDownholeStatus(tool);
        ShowAll(modem);
    }
    {
        TModemState state;
        for (std::size_t from = 0; from < bytes.size();) {
            const std::size_t star = bytes.find('*', from);
            const std::size_t end = star == std::string_view::npos ? bytes.size() : star + 1;
            const std::string_view line = bytes.substr(from, end - from);
            from = end;
            try {
                if (!state.bParseStatusLine(line))
                    std::abort();  // a line no key takes is still a line of the listing
            } catch (const ERev1Modem&) {
                // Both records are marked before the throw.
                if (line.find("Rev 1.0") == std::string_view::npos || state.FirmwareText() != "Rev 1.0/Rev 1.0")
                    std::abort();
            }
            (void)state.bIsEndOfStatus(line);
        }
        ShowAll(state);
    }
    return 0;
}
