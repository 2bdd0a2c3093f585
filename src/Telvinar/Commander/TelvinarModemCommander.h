#pragma once
// The utility's command sequences against the two wireline modems, each on
// the link's communicator and reporting its steps as progress lines. They
// never throw for a silent modem: a failure ends the sequence with false.
#include <cstdint>
#include <string>

class ICommunicator;
class TProgressView;

namespace Telvinar {

bool GetModemStatus(ICommunicator& comm, TProgressView& progress);
bool ResetModem(ICommunicator& comm, TProgressView& progress);
bool ToolPowerOff(ICommunicator& comm, TProgressView& progress);
bool ToolPowerOn(ICommunicator& comm, TProgressView& progress);
bool SetToolPower26V(ICommunicator& comm, TProgressView& progress);
bool SetToolPower12V(ICommunicator& comm, TProgressView& progress);
// Asks for a text file name, fetches the modem's log and packs it under that
// name, with the program's logs, into "yy-mm-dd#ModemLogs.zip" beside it; no
// file is written or removed at the chosen name, which the question after the
// dialog says, with the archive's path. A log cut short is packed as
// far as it came, and the fetch fails. The wait for the modem's answer is
// counted down on `progress` when given, which is then told where the log went.
bool SaveModemLogToZip(ICommunicator& comm, TProgressView* progress = nullptr);
// That line: the name in the archive, the archive, and that a file at the
// chosen name was left alone; with the files' names, or with their whole paths.
std::string ModemLogPackedText(const std::string& chosenFile, const std::string& archive, bool whole, bool wholePaths);

// The first archive name of the day not yet taken in `folder`:
// "yy-mm-dd#ModemLogs.zip", then "yy-mm-dd#ModemLogs(2).zip", ...
std::string ModemLogArchivePath(const std::string& folder, std::int64_t unixSeconds);

}  // namespace Telvinar
