#pragma once
// The firmware transfer to both wireline modems, in five steps run one after
// the other on one object: the image line by line to the uphole modem, the
// uphole modem's copy to the downhole modem, each modem's restart, and the
// status read after it. Every failure is thrown as a firmware-update
// exception; progress goes to the given view.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Telvinar/Bootloader/GblCrcSettings.h"
#include "Telvinar/Bootloader/ModemGblFile.h"

class ICommunicator;
class TModemState;
class TProgressView;

class TModemBootloader {
public:
    // Wake-up polls wait this long for the modem's answer.
    static constexpr std::uint32_t AwakePollMs = 1600;
    static constexpr int FixedRestartSeconds = 25;

    explicit TModemBootloader(TModemState& modemState);
    TModemBootloader(TModemState& modemState, const TGblCrcSettings& crcSettings);
    TModemBootloader(const TModemBootloader&) = delete;
    TModemBootloader& operator=(const TModemBootloader&) = delete;
    ~TModemBootloader() = default;

    void SendFileToUH(ICommunicator& comm, TProgressView& progress, const std::string& filePath);
    void TrackTransferToDH(ICommunicator& comm, TProgressView& progress);
    void WaitUHRestart(ICommunicator& comm, TProgressView& progress) { WaitModemRestart(comm, progress, true); }
    void WaitDHRestart(ICommunicator& comm, TProgressView& progress) { WaitModemRestart(comm, progress, false); }
    void VerifyBootload(ICommunicator& comm, TProgressView& progress);

private:
    // One chunk of the image: sent and confirmed, or kept when it is the
    // image's CRC line. False when it was the CRC line.
    bool SendLine(ICommunicator& comm, std::ifstream& stream);
    // The image's own CRC line, only when the lines sent give its value.
    void SendCrcLine(ICommunicator& comm);
    void ConfirmTransfers(ICommunicator& comm, TProgressView& progress);
    void WaitModemRestart(ICommunicator& comm, TProgressView& progress, bool uphole);

    TModemState& ModemState;
    TGblCrcSettings CrcSettings;
    TModemGblFile ImageFile;
    // The CRC register over the lines sent so far, and the stored CRC line.
    std::uint32_t SentCrc = 0;
    std::vector<std::uint8_t> StoredCrcLine;
};
