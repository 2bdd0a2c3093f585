#pragma once
// One command of the utility's main window, queued for the modem thread.
// It keeps a share of the communicator that was current when it was made,
// so a link replaced meanwhile stays alive (closed) until the command has
// run, and the progress view it reports to. Unlike the survey program's
// actions it has no precondition: running it is executing it.
#include <memory>

#include "core/CommActions/ICommAction.h"

class ICommunicator;
class TProgressView;

namespace Telvinar {

class ICommAction : public ::ICommAction {
public:
    ICommAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView);

    bool CanExecute(TQVTool* tool, TProgressView* progressView) final;

protected:
    // The command's own communicator; only for commands made with one.
    ICommunicator& Comm() const { return *Shared; }
    TProgressView& Progress() const { return *ProgressView(); }
    // The frame of a one-step command: the start line, the step, and the
    // finishing line for its outcome; the outcome.
    template <class TStep>
    bool ReportStep(const char* start, TStep&& step, const char* done, const char* failed)
    {
        StartLine(start);
        const bool ok = step();
        FinishLine(ok ? done : failed);
        return ok;
    }

private:
    void StartLine(const char* text) const;
    void FinishLine(const char* text) const;

    std::shared_ptr<ICommunicator> Shared;
};

}  // namespace Telvinar
