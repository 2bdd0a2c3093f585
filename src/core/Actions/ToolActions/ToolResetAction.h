#pragma once
// Resets the program's record of the survey, then brings the tool back to
// its ready prompt in terminal mode.
#include "core/CommActions/ICommAction.h"

class TLogFile;

class TToolResetAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ToolActions\\ToolResetAction";

    TToolResetAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    TToolResetAction(const TToolResetAction& other);
    ~TToolResetAction() override;

    bool Execute() override;
    // Never refuses.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // True when the tool answered; the program's state is reset either way.
    static bool ResetTool(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView, TLogFile& log);
};
