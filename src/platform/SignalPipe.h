#pragma once
// SIGINT and SIGTERM turned into a byte on a pipe, so the user-interface
// thread can close the program the normal way: a signal handler may do
// nothing but write. One per process; the handlers go back to the default
// when it is destroyed.
namespace qvp {

class TSignalPipe {
public:
    TSignalPipe();
    ~TSignalPipe();
    TSignalPipe(const TSignalPipe&) = delete;
    TSignalPipe& operator=(const TSignalPipe&) = delete;

    // False when no pipe could be made; the signals then keep their default.
    bool IsOpen() const;
    // Readable once a signal came.
    int ReadDescriptor() const;
    // Takes the waiting bytes; true when there were any.
    bool Drain();
};

}  // namespace qvp
