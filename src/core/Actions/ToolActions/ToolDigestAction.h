#pragma once
// Reads the tool's digest (identity, memory use, flags) into the tool object.
#include "core/CommActions/ICommAction.h"

class TLogFile;

class TToolDigestAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ToolActions\\ToolDigestAction";

    TToolDigestAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool);
    TToolDigestAction(const TToolDigestAction& other);
    ~TToolDigestAction() override;

    bool Execute() override;
    // Refused during a wireline measurement.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // True when a digest packet arrived and was stored.
    static bool GetDigest(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView, TLogFile& log,
                          int tries);

private:
    int Tries = 3;
};
