/*
 * Sends a firmware image to the uphole modem line by line, follows its transfer to the downhole
 * modem, waits for a modem to restart and reads the status afterwards. SendFileToUH keeps a
 * running CRC of the lines sent in SentCrc and holds the image's own CRC line back in
 * StoredCrcLine; SendCrcLine releases that line only when the values agree. Failures leave as
 * exceptions.
 */
#include "Telvinar/Bootloader/ModemBootloader.h"

#include <filesystem>

#include "Telvinar/Bootloader/BootloaderExceptions.h"
#include "Telvinar/Bootloader/Crc32.h"
#include "Telvinar/Commander/BootloaderDialogue.h"
#include "Telvinar/Commander/TelvinarModemCommander.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ConnectionStateRestorer.h"
#include "core/Lintrel/ModemException.h"
#include "core/Lintrel/ModemState.h"
#include "core/Logging/LogManager.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Clock.h"


namespace {

constexpr const char* Source = "Bootloader\\ModemBootloader";
constexpr int ConfirmWaits = 20;
constexpr std::uint32_t ConfirmWaitMs = 100;
constexpr std::uint32_t RestartSettleMs = 500;

TLogFile& Log() { return TLogManager::Instance().SoftwareLog(); }

}  // namespace

TModemBootloader::TModemBootloader(TModemState& modemState)
    : TModemBootloader(modemState, TGblCrcSettings::ReadDefaultFile())
{
}

// The same settings go to the image file and to the CRC of the lines sent, so the two values can
// be compared.
TModemBootloader::TModemBootloader(TModemState& modemState, const TGblCrcSettings& crcSettings)
    : ModemState(modemState), CrcSettings(crcSettings), ImageFile(crcSettings)
{
}

void TModemBootloader::SendFileToUH(ICommunicator& comm, TProgressView& progress, const std::string& filePath)
{
    Log().Info("Sending Firmware To Uphole Modem", Source, __LINE__);
    ImageFile.Load(filePath);
    Log().Info("Sending: " + ImageFile.GetFileName(), Source, __LINE__);
    Log().Info(ImageFile.GetSummary(), Source, __LINE__);

    // Unbuffered, so that every line is read from the file when it is sent.
    std::ifstream stream;
    stream.rdbuf()->pubsetbuf(nullptr, 0);
    stream.open(std::filesystem::path(filePath), std::ios::binary);
    if (!stream) throw EGblFileFailure(filePath, "Unable to open file");
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    stream.seekg(0);

    // Made before the framing and logging are changed, so that both come back even when a line
    // throws.
    TConnectionStateRestorer restorer(comm);
    comm.DisableOnesComplement();
    Telvinar::StartBootloader(comm);

    const TCrc32Parameters& parameters = CrcSettings.GetParameters();
    // SentCrc and StoredCrcLine are members shared with SendLine and SendCrcLine, so each transfer
    // has to reset them.
    SentCrc = CrcStart(parameters);
    StoredCrcLine.clear();
    std::int64_t line = 1;
    // The image's bytes and the replies would flood the communication log.
    comm.DisableLogging();
    // Ends at the size measured above, or earlier when SendLine meets the CRC line and returns
    // false.
    while (stream.tellg() < size) {
        try {
            if (!SendLine(comm, stream)) break;
        } catch (EBootloaderLine& e) {
            // SendLine does not know its line number, so it is added here, counted from 1, before
            // the same exception travels on.
            e.SetLineNumber(static_cast<std::int32_t>(line));
            throw;
        }
        std::int32_t percentage = 0;
        const std::string text = ImageFile.GetProgressText(line, percentage);
        // The lines fill the first three quarters of the bar: 80 percent of the image shows as 60.
        progress.Progress(percentage * 3 / 4, text);
        ++line;
    }
    // Nothing may follow the CRC line of an image that was checked.
    if (!StoredCrcLine.empty() && stream.peek() != std::ifstream::traits_type::eof())
        throw EGblFileFailure(filePath, "File Changed Since It Was Checked");
    comm.ResumeLogging();

    SendCrcLine(comm);
    for (int i = 0; i < ConfirmWaits; ++i) {
        qvp::Clock().SleepMs(ConfirmWaitMs);
        // Twenty waits of 100 ms make two seconds, during which the bar goes from 75 to 84 (75 +
        // 19 / 2).
        progress.Progress(75 + i / 2, "Waiting for modem to confirm.");
    }
    if (!Telvinar::CheckUHFileReceived(comm)) throw EGblFileFailure(filePath, "File transfer to UH failed.");
    Log().Info("Finished Sending Firmware File To Modem", Source, __LINE__);
    progress.Finish("Finished sending firmware file to modem.");
}

bool TModemBootloader::SendLine(ICommunicator& comm, std::ifstream& stream)
{
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(ImageFile.GetLineLength()));
    stream.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    const std::size_t got = static_cast<std::size_t>(stream.gcount());
    if (got == 0) {
        Log().Error("Could Not Read From File", Source, __LINE__);
        throw EGblFileFailure(ImageFile.GetFilePath(), "Could Not Read From File.");
    }
    // A short last chunk leaves the stream failed; its position is still wanted.
    if (!stream) stream.clear(std::ios::eofbit);
    // Cut to the bytes really read, so that the rest of the buffer is neither sent nor counted in
    // the CRC.
    chunk.resize(got);
    if (IsCrcLine(chunk.data(), got)) {
        Log().Info("Found " + std::string(chunk.begin(), chunk.end()), Source, __LINE__);
        // The CRC line is kept, not sent, and stays out of SentCrc; returning false ends the
        // caller's loop.
        StoredCrcLine = chunk;
        return false;
    }
    if (!comm.bTxChars(chunk.data(), got)) {
        Log().Error("Line Tx Failed", Source, __LINE__);
        throw EBootloaderSend("Could not send .gbl line");
    }
    const TCrc32Parameters& parameters = CrcSettings.GetParameters();
    // Only bytes that bTxChars accepted enter the CRC, in the order they were sent.
    SentCrc = CrcUpdate(SentCrc, chunk.data(), got, parameters);
    std::int32_t code = 0;
    Telvinar::ReadLineConfirmation(comm, code);
    return true;
}

void TModemBootloader::SendCrcLine(ICommunicator& comm)
{
    // The modem checks the image against the CRC line it gets, so that line
    // must be the one that was checked, over exactly the lines sent.
    std::uint32_t storedValue = 0;
    const bool stored = ImageFile.ParseCrcLine(StoredCrcLine.data(), StoredCrcLine.size(), storedValue);
    const std::uint32_t sent = CrcFinalize(SentCrc, CrcSettings.GetParameters());
    // Three values must agree: the CRC in the line held back, the CRC of the loaded image and the
    // CRC of the lines sent. Otherwise the CRC line is not sent.
    if (!stored || storedValue != ImageFile.GetCrc() || sent != storedValue) {
        Log().Error("Crc Of Lines Sent: " + std::to_string(sent) + " Checked: " + std::to_string(ImageFile.GetCrc()),
                    Source, __LINE__);
        throw EGblFileFailure(ImageFile.GetFilePath(), "File Changed Since It Was Checked");
    }
    if (!comm.bTxChars(StoredCrcLine.data(), StoredCrcLine.size())) {
        Log().Error("Crc Tx Failed", Source, __LINE__);
        throw EBootloaderSend("Could not send .gbl crc");
    }
}

void TModemBootloader::TrackTransferToDH(ICommunicator& comm, TProgressView& progress)
{
    try {
        Log().Info("Tracking Transfer UH To DH", Source, __LINE__);
        progress.Progress(0, "Tracking file transfer to Downhole Modem.");
        std::int32_t total = 0;
        std::string reply;
        // Reads replies until one contains the completion text; before that, only an exception
        // ends the loop. The total is declared outside it and so carries over from one call to the
        // next.
        do Telvinar::ReadDHTransferProgress(comm, progress, total, reply);
        while (reply.find("File transfer complete") == std::string::npos);
        Log().Info("File Transfer Complete", Source, __LINE__);
        progress.Finish("File Transferred To DH Modem.");
        // Inside the same try block, so a missing reply during the confirmation is logged like one
        // during the transfer.
        ConfirmTransfers(comm, progress);
    } catch (const EBootloaderNoResponse&) {
        Log().Error("No Response From Modem", Source, __LINE__);
        throw;
    }
}

void TModemBootloader::ConfirmTransfers(ICommunicator& comm, TProgressView& progress)
{
    Log().Info("Confirming File Transfers", Source, __LINE__);
    progress.Marquee("Confirming File Transferred Correctly");
    Telvinar::ConfirmTransferMatch(comm);
}

void TModemBootloader::WaitModemRestart(ICommunicator& comm, TProgressView& progress, bool uphole)
{
    const std::string name = uphole ? "UH" : "DH";
    // The uphole wait starts at 5 on the bar and the downhole wait at 50, so one wait can follow
    // the other.
    const std::int32_t base = uphole ? 5 : 50;
    Log().Info("Tracking " + name + " Processing", Source, __LINE__);
    progress.Progress(base, name + " Modem processing firmware.");
    const auto waiting = [&](std::int32_t n) {
        return "Waiting " + std::to_string(n) + " seconds for " + name + " modem to restart";
    };
    // Counts the seconds shown and also sets the bar, at base + 45 - n: for the uphole modem 5 at
    // n = 45 and 50 at n = 0.
    std::int32_t n = 45;
    // This part of the wait only sleeps and sends nothing to the modem; polling starts after it
    // with the n that is left.
    for (int second = 0; second < FixedRestartSeconds; ++second, --n) {
        qvp::Clock().SleepMs(1000);
        const std::int32_t position = base + 45 - n;
        progress.Progress(position, waiting(n));
        Log().Verbose("Waiting: " + std::to_string(n) + " Progress: " + std::to_string(position), Source, __LINE__);
    }
    while (!Telvinar::IsModemAwake(comm, AwakePollMs, uphole)) {
        // Tested only after a poll has failed: from n = 1 a failed poll leaves -1, one more poll
        // follows, and the wait gives up if that fails too.
        if (n < 0)
            throw EModemBootloader("Timed out waiting for modem to restart.\r\nCheck communication");
        const std::int32_t position = base + 45 - n;
        progress.Progress(position, waiting(n));
        // Each failed poll is counted as two seconds.
        n -= 2;
        Log().Verbose("Trying To Read: " + std::to_string(n) + " Progress: " + std::to_string(position), Source,
                      __LINE__);
    }
    Log().Info(name + " Bootload Complete", Source, __LINE__);
    if (uphole)
        progress.Progress(50, name + " Modem firmware programmed");
    else
        progress.Finish("DH Modem firmware programmed");
    // Runs for either modem, so a pause follows before the caller can send its next command.
    qvp::Clock().SleepMs(RestartSettleMs);
}

void TModemBootloader::VerifyBootload(ICommunicator& comm, TProgressView& progress)
{
    // Copied before the status read, so that the log can show the old versions beside the ones
    // held afterwards.
    const std::string oldUphole = ModemState.UpholeFirmwareText();
    const std::string oldDownhole = ModemState.DownholeFirmwareText();
    Log().Info("Updating Modem Status", Source, __LINE__);
    progress.Marquee("Updating modem status");
    // This is the general modem exception, so a handler for EModemBootloader alone does not catch
    // it.
    if (!Telvinar::GetModemStatus(comm, progress)) throw EModemException("Modem State Not Received");
    Log().Info("Verifying Modem bootload", Source, __LINE__);
    // The versions are logged and not compared; a status that could not be read is the failure
    // reported here.
    Log().Info("UH: " + oldUphole + " -> " + ModemState.UpholeFirmwareText(), Source, __LINE__);
    Log().Info("DH: " + oldDownhole + " -> " + ModemState.DownholeFirmwareText(), Source, __LINE__);
}
