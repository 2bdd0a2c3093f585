#pragma once
// One command for the tool or the wireline modems as a small object that
// knows whether it may run now (CanExecute) and how to run (Execute).
// Actions are made on any thread, queued, and run one at a time on the tool
// thread; what runs is always a clone (Clone), never the object queued.
//
// An action refers to what it works with and owns none of it; its extra
// members are plain values, so a clone is cheap and independent.
class ICommunicator;
class TLogFile;
class TProgressView;
class TQVTool;

class ICommAction {
public:
    // Any of the three may be absent; the software log is the process's.
    ICommAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    ICommAction(const ICommAction& other);
    ICommAction& operator=(const ICommAction&) = delete;

    virtual bool Execute() = 0;
    // A refusal is reported by the action itself, as one line on the progress view.
    virtual bool CanExecute(TQVTool* tool, TProgressView* progressView) = 0;
    virtual ~ICommAction();
    // A new action of the same type, made by the copy constructor; the caller owns it.
    virtual ICommAction* Clone() const = 0;

    // CanExecute with the action's own tool and progress view, then Execute
    // when allowed; false when refused. Catches nothing.
    bool Run();

protected:
    TQVTool* Tool() const { return tool_; }
    TLogFile& SoftwareLog() const { return *softwareLog_; }
    ICommunicator* Communicator() const { return communicator_; }
    TProgressView* ProgressView() const { return progressView_; }

private:
    TQVTool* tool_;
    TLogFile* softwareLog_;
    ICommunicator* communicator_;
    TProgressView* progressView_;
};
