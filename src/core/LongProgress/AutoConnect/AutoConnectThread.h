#pragma once
// The worker of the auto-connect operation. Its loop runs the sequence
// (open the link, detect modems or a direct tool, settle the tool's power,
// set the tool up) until it ends; a restart signalled by a step runs it
// again, without a limit (Stop ends them), after asking the user where the
// step says so.
#include <cstdint>
#include <optional>

#include "platform/Thread.h"

class ICommunicator;
class TAutoConnectForm;
class TLogFile;
class TModemCommunicator;
class TQVTool;
class TStatusPacket;

class TAutoConnectThread : public qvp::TThread {
public:
    static constexpr const char* LogSource = "LongProgress\\AutoConnect\\AutoConnectThread";
    static constexpr int SilentUpholeStatusTries = 5;
    static constexpr int StatusTries = 3;
    static constexpr int DigestTries = 3;
    static constexpr int SystemInfoTries = 3;
    static constexpr int SerialLogSeconds = 120;
    static constexpr int UsbLogSeconds = 10;

    // Starts at once; closes the link once more.
    explicit TAutoConnectThread(TAutoConnectForm& window);
    ~TAutoConnectThread() override;

    int Attempts() const { return AttemptCount; }

protected:
    void Execute() override;

private:
    // ---- detection of the link and the modems ----
    void RunSequence(ICommunicator& communicator);
    void CheckModems(ICommunicator& communicator, TModemCommunicator& modems);
    void CheckToolPower(ICommunicator& communicator, TModemCommunicator& modems);
    void ConfirmModemPowerOff(ICommunicator& communicator, TModemCommunicator& modems);
    void EnableModemPower(ICommunicator& communicator, TModemCommunicator& modems);
    void HandleSilentUpholeModem(ICommunicator& communicator, bool newModem);
    void AskConnectionKind(ICommunicator& communicator);

    // ---- set-up of the tool on a settled link ----
    void SetUpTool(ICommunicator& communicator, bool wake, const TStatusPacket* status, TQVTool& tool);
    bool VerifySynchronized(ICommunicator& communicator, const TStatusPacket& status);
    void GetToolDigest(ICommunicator& communicator, TQVTool& tool);
    void CheckFatalFlags(ICommunicator& communicator, TQVTool& tool);
    void SaveFlagsSetLog(ICommunicator& communicator, TQVTool& tool, int seconds);
    void UpdateSystemInfo(ICommunicator& communicator, TQVTool& tool);

    // [F] the step's failure text, then the abort with the advice text.
    [[noreturn]] void Abort(const char* failureLine, const char* advice);
    void ClearStopFlag(ICommunicator& communicator);

    TAutoConnectForm& Window;
    TLogFile& SoftwareLog;
    int AttemptCount = 0;
    // The downhole modem restarted since the snapshot before this attempt's.
    bool DownholeResetSeen = false;
};
