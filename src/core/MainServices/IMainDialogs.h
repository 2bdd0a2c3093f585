#pragma once
// The modal dialogs of the main window that the tool operations open, and
// the status window. Every operation but ShowOffsetSettings runs on the
// user-interface thread: the tool thread reaches it through a synchronised
// call and waits until it returns, so nothing else uses the link while a
// dialog is up.
#include <cstdint>
#include <string>

class IConnectionOptionsTarget;
class ICommunicator;
class TActiveConnection;
class TDisplaySettingsEx;
class TModemCommunicator;
class TOffsetSettings;
class TQVTool;

// What the status window is built with.
struct TStatusWindowSources {
    std::string SettingsFolder;
    TDisplaySettingsEx* DisplaySettings = nullptr;
    TActiveConnection* Connection = nullptr;
    TQVTool* Tool = nullptr;
    TModemCommunicator* Modems = nullptr;
    TOffsetSettings* OffsetSettings = nullptr;
};

class IMainDialogs {
public:
    // Command codes of the connection options dialog (the closing button).
    static constexpr std::uint16_t CodeCancel = 0;
    static constexpr std::uint16_t CodeConnect = 1;
    static constexpr std::uint16_t CodeDisconnect = 2;
    static constexpr std::uint16_t CodeResynchronize = 3;
    static constexpr std::uint16_t CodeToolDigest = 5;
    static constexpr std::uint16_t CodeSystemInfo = 6;
    static constexpr std::uint16_t CodeModemStatus = 7;
    static constexpr std::uint16_t CodeModemReset = 8;
    static constexpr std::uint16_t CodeDiagnostics = 9;
    static constexpr std::uint16_t CodeUpdatePower = 10;
    // Offset wizard modes.
    static constexpr int OffsetInclination = 0;
    static constexpr int OffsetToolFace = 1;

    virtual ~IMainDialogs() = default;

    // Shows the connection options until a button closes them and returns
    // its command code. Before a code other than Cancel is recorded the
    // dialog has switched `manager` to USB or to the chosen serial port;
    // "Update Power" has also written the wanted power.
    virtual std::uint16_t ShowConnectionOptions(IConnectionOptionsTarget& manager) = 0;
    // The offset wizard (mode OffsetInclination or OffsetToolFace); it sets
    // the offset from a typed value or from accelerometer measurements that
    // it takes over the communicator itself.
    virtual void ShowOffsetWizard(TQVTool& tool, TOffsetSettings& offsets, ICommunicator& communicator,
                                  int mode) = 0;
    // The offset settings dialog (the settings presenter's), called on the
    // tool thread: the dialog itself is shown through a synchronised call;
    // when it closes the settings file is saved, "Settings Updated" logged
    // and the offsets applied to the views again, on the calling thread.
    virtual void ShowOffsetSettings() = 0;
    // The "Status" window: built when the tool thread is built, shown (not
    // modal) on request, released when the tool thread's loop ends.
    virtual void CreateStatusWindow(const TStatusWindowSources& sources) = 0;
    virtual void ShowStatusWindow() = 0;
    virtual void ReleaseStatusWindow() = 0;
};
