#pragma once
// Runs the five steps of the firmware update on a thread of its own and
// turns a failed step's exception into an error text and its detail. The
// steps are shown on the window through synchronised calls; progress lines
// go to the window's bar and label through the thread's own view.
#include <memory>
#include <string>

#include "Telvinar/Bootloader/ModemBootloader.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Thread.h"

class ICommunicator;

namespace Telvinar {

class TBootloader;

class TBootloaderThread : public qvp::TThread {
public:
    // Starts at once. The path and the link's communicator are taken now.
    TBootloaderThread(TBootloader& window, std::shared_ptr<ICommunicator> communicator, std::string filePath);
    ~TBootloaderThread() override;

    bool Success() const { return Success_; }
    // Error text CR LF error detail, both logged.
    std::string GetErrorText();

protected:
    void Execute() override;

private:
    bool SendToUH();
    bool TrackTransferToDH();
    bool WaitUHRestart();
    bool WaitDHRestart();
    bool ConfirmBootload();
    void ShowSendStep();
    void ShowTransferStep();
    void ShowUHUpdateStep();
    void ShowDHUpdateStep();
    void ShowConfirmStep();
    // A step display on the user-interface thread.
    void Show(void (TBootloaderThread::*display)());
    // Runs one engine step; on an exception the error text is `errorText`
    // and the detail the exception's message.
    template <typename TStep>
    bool RunStep(TStep step, const char* errorText);
    void ShowStep(const char* title, int position, const char* button, bool enabled);

    TBootloader& Window;
    std::shared_ptr<ICommunicator> Communicator;
    std::string FilePath;
    std::unique_ptr<TModemBootloader> Engine;
    bool Success_ = false;
    std::string ErrorText;
    std::string ErrorDetail;
    TProgressView Progress;
};

}  // namespace Telvinar
