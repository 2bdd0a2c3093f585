#include "gui/MainWindowForm/ProgramEntry.h"

#include <memory>

#include <QApplication>
#include <QThread>

#include "core/Logging/LogFile.h"
#include "core/ViewFramework/UserResponse.h"
#include "gui/Forms/DigitInput.h"
#include "gui/QtPlatform/DialogDismisser.h"
#include "gui/QtPlatform/SignalNotifier.h"
#include "platform/HandBackListener.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SignalPipe.h"

namespace {

constexpr const char* EntrySource = "QVSoftware";

}  // namespace

TProgramEntry::TProgramEntry(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == SerialPortOption) {
            if (i + 1 < arguments.size()) SerialPort_ = arguments[++i];
            else Refused_.push_back(argument + ": no device named");
        } else if (argument.rfind("--", 0) == 0) {
            Refused_.push_back(argument + ": unknown option");
        } else {
            Files_.push_back(argument);
        }
    }
}

int TProgramEntry::Run(TMainWindow::TOptions options)
{
    // Taken from the first moment: a signal while a question or the command
    // line's load shows ends the program as cleanly as one later on.
    qvp::TSignalPipe signalPipe;
    TMainWindow* running = nullptr;
    bool endAtStart = false;
    std::unique_ptr<TDialogDismisser> dismisser;
    // After what the handler reaches: it goes first.
    QObject signalContext;
    CallOnSignals(signalPipe, &signalContext, [&running, &endAtStart, &dismisser] {
        // Nobody answers a question once a signal ends the program. The
        // running window dismisses its dialogs itself, for as long as its
        // close is under way.
        if (running) {
            running->CloseWithoutQuestion();
            return;
        }
        // Still starting: a load in progress is stopped, every dialog, open
        // now or shown later, is dismissed, and the window is never shown.
        if (!dismisser) dismisser = std::make_unique<TDialogDismisser>();
        endAtStart = true;
        TDialogDismisser::DismissOpenDialogs();
    });

    std::string reason;
    if (!Lock.TryAcquire(reason) && reason.empty()) {
        // Kept as the program always had it: Yes runs a second full instance
        // on the same folder, without the lock and without the hand-back.
        const std::int32_t answer =
            TUserResponse().Ask(AlreadyRunningCaption, AlreadyRunningText, qvp::mb::YesNo | qvp::mb::IconWarning);
        if (answer != qvp::answer::Yes || endAtStart) return 0;
    }

    qvp::THandBackListener handBack;
    std::string listenError;
    if (Lock.IsHeld() && handBack.Listen(listenError)) options.HandBack = &handBack;
    options.Files = Files_;
    options.SerialPort = SerialPort_;

    TMainWindow window(std::move(options));
    TLogFile& log = window.Presenter()->GetSoftwareLog();
    if (!reason.empty()) log.Warn("Single Instance Lock Not Taken: " + reason, EntrySource, __LINE__);
    if (!listenError.empty()) log.Warn("Not Listening For The Modem Utility: " + listenError, EntrySource, __LINE__);
    for (const std::string& refused : Refused_) log.Warn("Argument Refused: " + refused, EntrySource, __LINE__);
    if (endAtStart) {
        log.Info("Ended By A Signal While Starting", EntrySource, __LINE__);
        window.CloseConfirmed();
        return 0;
    }

    TDigitInput keypad(nullptr);
    window.SetKeypad(&keypad);

    running = &window;
    window.SetOwnLoopLevel(QThread::currentThread()->loopLevel() + 1);
    // Hidden secondary windows must not keep the program alive.
    window.SetClosedHandler([] { QApplication::quit(); });
    window.showMaximized();
    QApplication::exec();
    // The close question may have been passed by the session ending.
    window.CloseConfirmed();
    running = nullptr;
    return 0;
}
