#pragma once
// Reads the tool's status and brings the link's framing and the program's
// survey state in line with it (the connection manager's resynchronisation).
#include "core/CommActions/ICommAction.h"

class TLogFile;

class TToolResyncAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ToolActions\\ToolResyncAction";

    TToolResyncAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    TToolResyncAction(const TToolResyncAction& other);
    ~TToolResyncAction() override;

    bool Execute() override;
    // Never refuses.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    static bool Resync(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView, TLogFile& log);
};
