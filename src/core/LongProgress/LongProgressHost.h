#pragma once
// Where the tool operations open a long operation's window: the program
// installs a host that shows the window modally (the Qt window, or a
// recording one in tests). The operation runs while the window is up and
// the caller waits until it has closed.
class TLongProgress;

class ILongProgressHost {
public:
    virtual ~ILongProgressHost() = default;

    // User-interface thread: shows the operation's window and returns once it
    // has closed (the operation runs when the window is first shown).
    virtual void ShowModal(TLongProgress& operation) = 0;

    // The host every later Show uses; nullptr removes it. The caller keeps it
    // alive while installed.
    static void Install(ILongProgressHost* host);
    // Any thread: the window shown on the user-interface thread while the
    // caller waits. False, showing nothing, without a host or while the
    // program shuts down.
    static bool Show(TLongProgress& operation);
};
