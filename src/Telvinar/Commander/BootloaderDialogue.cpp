/*
 * Carries out the single request and reply steps of a firmware update, from starting the
 * bootloader through line confirmations, the file verdict and the downhole copy to the wake-up
 * check. Replies are recognised by fixed pieces of text, and a missing reply mostly ends in an
 * exception through ReadOrThrow. The functions keep no state between calls; the one value that
 * spans several of them, the total byte count, belongs to the caller.
 */
#include "Telvinar/Commander/BootloaderDialogue.h"

#include <stdexcept>

#include "Telvinar/Bootloader/BootloaderExceptions.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/Logging/LogManager.h"
#include "core/ViewFramework/ProgressView.h"

namespace Telvinar {
namespace {

constexpr const char* ReadyText = "Bootloader: Ready to receive .gbl file";
constexpr const char* BootloaderKey = "Bootloader: ";
constexpr std::uint32_t AfterCrcReplyMs = 2000;

TLogFile& Log(ICommunicator& comm) { return comm.ConnectionState().SoftwareLog(); }

std::string ReadOrThrow(ICommunicator& comm, const std::string& awaited)
{
    std::string reply;
    if (!TModemCommunicator::ReadResponse(comm, reply)) throw EBootloaderNoResponse(awaited);
    return reply;
}

std::string Trimmed(const std::string& text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

// The whole text as a decimal integer.
bool ParseInt(const std::string& text, std::int32_t& value)
{
    const bool signed_ = !text.empty() && (text[0] == '-' || text[0] == '+');
    std::size_t i = signed_ ? 1 : 0;
    // A lone sign or an empty text is refused. Nine digits at most, leading zeros included, keep n
    // at or below 999999999, so it cannot overflow 32 bits.
    if (i == text.size() || text.size() - i > 9) return false;
    std::int32_t n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + (text[i] - '0');
    }
    value = signed_ && text[0] == '-' ? -n : n;
    return true;
}

}  // namespace

void StartBootloader(ICommunicator& comm)
{
    // Bytes left from earlier traffic would otherwise be read as the answer to this command.
    comm.bDrainRx();
    if (!TModemCommunicator::bSendCommand(comm, 'B')) throw EBootloaderSend("Unable to start bootloader");
    const std::string reply = ReadOrThrow(comm, "Bootloader response");
    if (reply.find(ReadyText) == std::string::npos)
        throw EBootloaderUnexpectedResponse("Unable to start bootloader", reply);
}

// Returns only for code 0. For anything else code is set before the throw, to the modem's number
// or to -1 for an unreadable reply, so the caller can still use it after catching.
bool ReadLineConfirmation(ICommunicator& comm, std::int32_t& code)
{
    const std::string reply = ReadOrThrow(comm, "Line confirmation");
    std::int32_t value = 0;
    // The last character is taken to be the line end and dropped, so "0" with a line feed gives 0.
    // An empty reply gives an empty text, which ParseInt refuses.
    if (!ParseInt(reply.substr(0, reply.size() - 1), value)) {
        code = -1;
        throw EUnexpectedBootloaderLine("Could not parse confirmation code", reply);
    }
    code = value;
    if (code != 0) throw EBootloaderConfirmationCode(code);
    return true;
}

bool CheckUHFileReceived(ICommunicator& comm)
{
    std::string reply;
    // Other lines may come before the bootloader's message and are skipped. The 2000 ms apply to
    // each read, not to the whole loop. It also ends on a timeout, hence the second search below.
    while (TModemCommunicator::ReadResponse(comm, reply, AfterCrcReplyMs))
        if (reply.find(BootloaderKey) != std::string::npos) break;
    Log(comm).Info("UH Received Gbl: " + reply, __FILE__, __LINE__);
    if (reply.find(BootloaderKey) == std::string::npos) throw std::runtime_error("No Bootloader Message");
    reply = ReadOrThrow(comm, "File is ok");
    if (reply.find("File is OK") != std::string::npos) return true;
    Log(comm).Error("File Is Not Ok", __FILE__, __LINE__);
    Log(comm).Error(reply, __FILE__, __LINE__);
    return false;
}

bool ParseRemainingBytes(const std::string& reply, std::int32_t& total, std::int32_t& percentage, std::string& detail)
{
    const std::size_t colon = reply.find(':');
    const std::size_t bytes = reply.find("bytes");
    if (colon == std::string::npos || bytes == std::string::npos || bytes <= colon) return false;
    std::int32_t n = 0;
    if (!ParseInt(Trimmed(reply.substr(colon + 1, bytes - colon - 1)), n)) return false;
    // The first report fixes the total, and later ones are measured against it: 5000, then 1250
    // left, gives 3750 * 100 / 5000 = 75. A first report of 0 leaves total at 0, so the next one
    // counts as first and the division never sees 0.
    if (total == 0) {
        total = n;
        percentage = 0;
        detail = "Waiting for modem to start transferring data.";
        return true;
    }
    TLogManager::Instance().SoftwareLog().Debug("Left To Transfer: " + std::to_string(n), __FILE__, __LINE__);
    // The product needs 64 bits: 30000000 bytes times 100 exceeds the 32-bit range.
    percentage = static_cast<std::int32_t>((static_cast<std::int64_t>(total) - n) * 100 / total);
    detail = std::to_string(total - n) + " Bytes / " + std::to_string(total) + " Bytes\r\n" + std::to_string(percentage) +
             " %";
    return true;
}

// Reads one reply per call and hands it back even when it is no progress report, so the caller can
// recognise what ends the transfer. It returns true or throws on silence; total must be kept
// between calls.
bool ReadDHTransferProgress(ICommunicator& comm, TProgressView& progress, std::int32_t& total, std::string& reply)
{
    reply = ReadOrThrow(comm, "Remaining Line");
    std::int32_t percentage = 0;
    std::string detail;
    if (reply.find("Remaining:") != std::string::npos && ParseRemainingBytes(reply, total, percentage, detail)) {
        const std::string text = "Sent " + std::to_string(percentage) + "% of file";
        Log(comm).Verbose(text, __FILE__, __LINE__);
        progress.Progress(percentage, text);
    }
    return true;
}

// Success takes two replies in order, the match and the announcement of programming. The exception
// carries the last one read, which shows at which of the two it stopped.
void ConfirmTransferMatch(ICommunicator& comm)
{
    std::string reply = ReadOrThrow(comm, "File transfer match");
    // The whole reply must be "Match": "No Match" or "Match failed" are not.
    if (Trimmed(reply.substr(0, reply.empty() ? 0 : reply.size() - 1)) == "Match") {
        reply = ReadOrThrow(comm, "UH and DH restarting");
        if (reply.find("UH and DH will be programmed now") != std::string::npos) {
            comm.bWaitForCharInUnits('\n', 1);
            return;
        }
    }
    throw EFileTransferToDH(reply);
}

// Letter case separates the modems: 'P' is answered by "PING" uphole, 'p' by "ping" downhole.
// Silence or another answer gives false, so a caller can poll again; only a failed send throws.
// Draining first drops late answers to an earlier poll.
bool IsModemAwake(ICommunicator& comm, std::uint32_t ms, bool uphole)
{
    comm.bDrainRx();
    if (!TModemCommunicator::bSendCommand(comm, uphole ? 'P' : 'p'))
        throw EBootloaderSend("Failed to send command to check modem is awake");
    std::string reply;
    return TModemCommunicator::ReadResponse(comm, reply, ms) && reply.find(uphole ? "PING" : "ping") != std::string::npos;
}

}  // namespace Telvinar
