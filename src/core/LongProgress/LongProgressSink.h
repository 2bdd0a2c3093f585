#pragma once
// The window side of a long operation. The operation's own logic (the lines,
// the list of finished lines, the number box, the run contract) lives in
// TLongProgress; a window implements this to show it. Every call comes on
// the user-interface thread.
#include <cstdint>
#include <functional>
#include <string>

class ILongProgressSink {
public:
    virtual ~ILongProgressSink() = default;

    // The list of finished lines: each entry is the kind letter and the text.
    virtual void AppendEntry(const std::string& entry) = 0;
    virtual void RemoveFirstEntry() = 0;
    virtual void ClearEntries() = 0;
    virtual void ScrollToEnd() = 0;
    virtual void ShowCurrentLine(const std::string& text, std::uint16_t kind) = 0;
    // The number box; "" empties it.
    virtual void ShowNumber(const std::string& text) = 0;
    // Finished: the Copy/Restart/Done buttons instead of Stop, the bar back
    // to position style; running: the reverse, the bar a marquee.
    virtual void ShowFinishedLook(bool finished) = 0;
    // A full bar in the error state.
    virtual void ShowErrorBar() = 0;
    // Closes the window once the current handler has returned.
    virtual void PostClose() = 0;
    // A plain message box; returns when it is closed.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void CopyToClipboard(const std::string& text) = 0;
    // Lets the window handle its pending events once (repaints).
    virtual void ProcessMessages() = 0;
    // Keeps the user-interface thread handling events (the worker's
    // synchronised calls among them) until `done` holds.
    virtual void ProcessUntil(const std::function<bool()>& done) = 0;
};
