#pragma once
// Where the text that the tool sends on its own is shown: the terminal
// window implements it. Called on the user-interface thread only.
#include <string>

class ITerminalSink {
public:
    virtual ~ITerminalSink() = default;

    // The bytes as they were received when the link reads characters, the
    // hexadecimal trace of them when it reads binary. They need not be
    // UTF-8: a byte that is not part of a valid UTF-8 sequence is shown as
    // one character of its own.
    virtual void AppendToolText(const std::string& text) = 0;
};
