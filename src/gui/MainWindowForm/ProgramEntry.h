#pragma once
// The survey program's start: its arguments, the guard against a second
// instance, and the run of the main window with the on-screen keypad until
// the window closes. Only the instance holding the single-instance lock
// listens for the modem utility's hand-back message. SIGINT and SIGTERM
// close the window as the close question's OK does; while the program
// starts, they dismiss its dialogs and end it without showing the window.
#include <string>
#include <vector>

#include "gui/MainWindowForm/MainWindow.h"
#include "platform/InstanceLock.h"

class TProgramEntry {
public:
    static constexpr const char* AlreadyRunningCaption = "Already Running ZD4K Quovane Software";
    static constexpr const char* AlreadyRunningText =
        "You are already running ZD4K Quovane software on this computer. Would you like to continue and open a "
        "new instance of this software?";
    static constexpr const char* SerialPortOption = "--serial-port";

    // The arguments after the program's name: "--serial-port <device>", and
    // the data file first among the others.
    explicit TProgramEntry(const std::vector<std::string>& arguments);

    const std::vector<std::string>& Files() const { return Files_; }
    const std::string& SerialPort() const { return SerialPort_; }
    // Arguments that could not be taken, each with the reason.
    const std::vector<std::string>& Refused() const { return Refused_; }

    // The user-interface thread with a QApplication and the program's
    // dispatcher and dialogs installed. Returns the program's exit code: 0
    // at once when another instance runs and the operator answers No.
    int Run(TMainWindow::TOptions options = {});
    // Whether this instance holds the lock (after Run's guard).
    bool HoldsLock() const { return Lock.IsHeld(); }

private:
    std::vector<std::string> Files_;
    std::string SerialPort_;
    std::vector<std::string> Refused_;
    qvp::TInstanceLock Lock;
};
