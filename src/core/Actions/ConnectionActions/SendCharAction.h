#pragma once
// One byte typed in the terminal window, sent raw (no command framing).
#include <cstdint>

#include "core/CommActions/ICommAction.h"

class TLogFile;

class TSendCharAction : public ICommAction {
public:
    static constexpr const char* LogSource = "Actions\\ConnectionActions\\SendCharAction";

    TSendCharAction(ICommunicator* communicator, TProgressView* progressView, std::uint8_t byte, TQVTool* tool);
    TSendCharAction(const TSendCharAction& other);
    ~TSendCharAction() override;

    bool Execute() override;
    // Never refuses.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // True when the byte went out.
    static bool SendChar(ICommunicator& communicator, std::uint8_t byte, TProgressView& progressView, TLogFile& log);

private:
    std::uint8_t Byte;
};
