#pragma once
// Clears the tool's transient system flags once the operator agreed. Works
// from the digest read last: without one no flag counts as set.
#include "core/CommActions/ICommAction.h"

class TLogFile;

class TToolClearFlagsAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ToolActions\\ToolClearFlagsAction";

    TToolClearFlagsAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    TToolClearFlagsAction(const TToolClearFlagsAction& other);
    ~TToolClearFlagsAction() override;

    bool Execute() override;
    // Refused during a survey.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // False, with the finish line, when no flag is set or the operator said no.
    static bool ShouldClearFlags(TQVTool& tool, TProgressView& progressView, TLogFile& log);
    // True when the tool confirmed every clearing.
    static bool ClearFlags(ICommunicator& communicator, TProgressView& progressView, TLogFile& log);
};
