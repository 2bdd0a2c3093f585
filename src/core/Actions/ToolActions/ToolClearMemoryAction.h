#pragma once
// Erases the tool's memory once the operator agreed, shown the memory use.
#include <string>

#include "core/CommActions/ICommAction.h"

class TLogFile;

class TToolClearMemoryAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ToolActions\\ToolClearMemoryAction";

    TToolClearMemoryAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    TToolClearMemoryAction(const TToolClearMemoryAction& other);
    ~TToolClearMemoryAction() override;

    bool Execute() override;
    // Refused during a survey.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // The question with the memory use of the digest read last.
    static std::string QuestionText(TQVTool& tool);
    // True when the operator answered Yes.
    static bool ConfirmClearMemory(TQVTool& tool);
    // True when the tool confirmed the erasing.
    static bool ClearMemory(ICommunicator& communicator, TProgressView& progressView, TLogFile& log);
};
