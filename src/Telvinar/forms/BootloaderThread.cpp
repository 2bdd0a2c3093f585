/*
 * Carries out a firmware update on its own thread as a fixed sequence of steps, each handing the
 * protocol work to Engine. A step first has its title, bar position and button state shown on the
 * user-interface thread, then works and reports success or failure. The first failure ends the
 * sequence and leaves its explanation in ErrorText and ErrorDetail. The window waits until the
 * thread has finished and then reads Success and GetErrorText.
 */
#include "Telvinar/forms/BootloaderThread.h"

#include <filesystem>

#include <QLabel>

#include "Telvinar/Bootloader/BootloaderExceptions.h"
#include "Telvinar/forms/Bootloader.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Logging/LogManager.h"
#include "gui/QtPlatform/QtLabelSink.h"
#include "gui/QtPlatform/QtProgressBarSink.h"
#include "platform/UiServices.h"

namespace Telvinar {
namespace {

constexpr const char* ThreadSource = "Bootloader\\BootloaderThread";

TLogFile& Log() { return TLogManager::Instance().SoftwareLog(); }

TModemState& StateOf(ICommunicator& comm) { return comm.ConnectionState().ModemCommunicator(); }

}  // namespace

// Engine is built from the member Communicator, because the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so Communicator must be declared
// before Engine.
TBootloaderThread::TBootloaderThread(TBootloader& window, std::shared_ptr<ICommunicator> communicator,
                                     std::string filePath)
    : Window(window), Communicator(std::move(communicator)), FilePath(std::move(filePath)),
      Engine(std::make_unique<TModemBootloader>(StateOf(*Communicator)))
{
    // The bar and label are registered before the start, so the first progress report already has
    // somewhere to go.
    Progress.RegisterView(window.objectName().toStdString(),
                          std::make_shared<qvp::TQtProgressBarSink>(window.BootloadProgressBar),
                          std::static_pointer_cast<qvp::ILabelSink>(
                              std::make_shared<qvp::TQtLabelSink>(window.BootloadProgressLabel)));
    // Must come last: Execute may run at once and uses the members set up above.
    Start();
}

// Waits for Execute to return before the members it uses are destroyed.
TBootloaderThread::~TBootloaderThread()
{
    Terminate();
    WaitFor();
}

void TBootloaderThread::Execute()
{
    qvp::SetCurrentThreadName("Bootloader");
    Log().Info("Bootloading started", ThreadSource, __LINE__);
    Log().Info(StateOf(*Communicator).SummaryText(), ThreadSource, __LINE__);
    Success_ = false;
    struct TStep {
        bool (TBootloaderThread::*run)();
        const char* closing;
    };
    // The order matters: the uphole modem receives the image before its transfer to the downhole
    // modem is tracked, and the result is confirmed after both restarts. Each closing text goes
    // with the step beside it.
    static constexpr TStep Steps[] = {
        {&TBootloaderThread::SendToUH, "Failed: Could not send firmware to Uphole Modem."},
        {&TBootloaderThread::TrackTransferToDH, "Failed: Firmware not sent to Downhole Modem."},
        {&TBootloaderThread::WaitUHRestart, "Failed: Error processing firmware file."},
        {&TBootloaderThread::WaitDHRestart, "Failed: Error processing firmware file."},
        {&TBootloaderThread::ConfirmBootload, "Failed: Could not confirm bootloader succeeded."},
    };
    for (const TStep& step : Steps) {
        // A step that returns true moves on to the next. If TrackTransferToDH fails, for example,
        // the restart waits and the confirmation are skipped and Success_ stays false.
        if ((this->*step.run)()) continue;
        Log().Error(ErrorText, ThreadSource, __LINE__);
        Log().Error(ErrorDetail, ThreadSource, __LINE__);
        Progress.Finish(step.closing);
        return;
    }
    // Reached when all steps have succeeded, and set before Execute returns, so the window reads
    // the final value.
    Success_ = true;
    Log().Info("Finished Bootloading", ThreadSource, __LINE__);
    Progress.Finish("Firmware update completed.");
}

// Meant for use after the thread has finished: the steps write both strings without a lock.
std::string TBootloaderThread::GetErrorText()
{
    Log().Error(ErrorText, ThreadSource, __LINE__);
    Log().Error(ErrorDetail, ThreadSource, __LINE__);
    return ErrorText + "\r\n" + ErrorDetail;
}

// Widgets may be touched on the user-interface thread alone, so the display is run there. The
// lambda refers to this call's parameter and therefore relies on RunOnUiThread not returning
// before it has run.
void TBootloaderThread::Show(void (TBootloaderThread::*display)())
{
    (void)qvp::RunOnUiThread([&] { (this->*display)(); });
}

// Turns an exception into a false result, keeping the step's fixed text as the headline and the
// exception's own message as the detail. Execute can then handle every failed step alike.
template <typename TStep>
bool TBootloaderThread::RunStep(TStep step, const char* errorText)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        ErrorText = errorText;
        ErrorDetail = e.what();
        return false;
    }
}

bool TBootloaderThread::SendToUH()
{
    Show(&TBootloaderThread::ShowSendStep);
    std::error_code error;
    if (!std::filesystem::exists(FilePath, error)) {
        ErrorText.clear();
        ErrorDetail.clear();
        return false;
    }
    // The first matching handler wins, so the general one must stay last. The specific ones add
    // what their exception knows, such as a file name, a line number or the reply received.
    try {
        Engine->SendFileToUH(*Communicator, Progress, FilePath);
        return true;
    } catch (const EGblFileFailure& e) {
        ErrorText = "Error With Gbl File: " + e.GetFileName() + ".";
        ErrorDetail = e.what();
    } catch (const EBootloaderConfirmationCode& e) {
        ErrorText = "Failure In Gbl File On Line " + e.GetLineNumberText() + ".";
        ErrorDetail = e.what();
    } catch (const EUnexpectedBootloaderLine& e) {
        ErrorText = std::string("Unexpected Response. ") + e.what() + " at line " + e.GetLineNumberText();
        ErrorDetail = "Received: " + e.GetReply();
    } catch (const EBootloaderUnexpectedResponse& e) {
        ErrorText = "Unexpected Response. " + e.GetDescription();
        ErrorDetail = e.what();
    } catch (const EBootloaderSend& e) {
        ErrorText = "Unable to send to modem.";
        ErrorDetail = e.what();
    } catch (const std::exception& e) {
        ErrorText = "Failed to send firmware to modem.";
        ErrorDetail = e.what();
    }
    return false;
}

bool TBootloaderThread::TrackTransferToDH()
{
    Show(&TBootloaderThread::ShowTransferStep);
    return RunStep([&] { Engine->TrackTransferToDH(*Communicator, Progress); }, "Tracking .gbl transfer to DH failed.");
}

bool TBootloaderThread::WaitUHRestart()
{
    Show(&TBootloaderThread::ShowUHUpdateStep);
    return RunStep([&] { Engine->WaitUHRestart(*Communicator, Progress); }, "UH reset couldn't be verified.");
}

bool TBootloaderThread::WaitDHRestart()
{
    Show(&TBootloaderThread::ShowDHUpdateStep);
    return RunStep([&] { Engine->WaitDHRestart(*Communicator, Progress); }, "DH reset couldn't be verified.");
}

bool TBootloaderThread::ConfirmBootload()
{
    Show(&TBootloaderThread::ShowConfirmStep);
    return RunStep([&] { Engine->VerifyBootload(*Communicator, Progress); }, "Bootload confirmation failed.");
}

// Touches widgets, so it is reached through Show. The tag is TagStop in each step, so a click
// during the update cannot close the window.
void TBootloaderThread::ShowStep(const char* title, int position, const char* button, bool enabled)
{
    Window.ProgressTitleLabel->setText(QString::fromUtf8(title));
    Window.BootloadProgressBar->setValue(position);
    Window.SetCancelCloseButton(QString::fromUtf8(button), TBootloader::TagStop, enabled);
}

// The one step that leaves the button enabled; the later ones show "Can't Stop" and disable it.
void TBootloaderThread::ShowSendStep()
{
    ShowStep("Sending Firmware To Uphole Modem", Window.BootloadProgressBar->minimum(), "Stop Sending To UH", true);
}

void TBootloaderThread::ShowTransferStep()
{
    ShowStep("Transferring Firmware To Downhole Modem", Window.BootloadProgressBar->minimum(), "Can't Stop", false);
}

void TBootloaderThread::ShowUHUpdateStep()
{
    ShowStep("UH Modem Updating Firmware", Window.BootloadProgressBar->minimum(), "Can't Stop", false);
}

// Starts halfway, where the uphole update started at the minimum: with a range of 0 to 100 the
// position is (100 - 0) / 2 = 50.
void TBootloaderThread::ShowDHUpdateStep()
{
    const QProgressBar* bar = Window.BootloadProgressBar;
    ShowStep("DH Modem Updating Firmware", (bar->maximum() - bar->minimum()) / 2, "Can't Stop", false);
}

void TBootloaderThread::ShowConfirmStep()
{
    ShowStep("Confirming Bootload Succeeded", Window.BootloadProgressBar->minimum(), "Can't Stop", false);
}

}  // namespace Telvinar
