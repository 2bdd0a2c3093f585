#pragma once
// Saves the communicator's framing flags for a scope and brings them back
// (and resumes the communication log) when the scope ends.
class ICommunicator;

class TConnectionStateRestorer {
public:
    explicit TConnectionStateRestorer(ICommunicator& communicator);
    ~TConnectionStateRestorer();
    TConnectionStateRestorer(const TConnectionStateRestorer&) = delete;
    TConnectionStateRestorer& operator=(const TConnectionStateRestorer&) = delete;

private:
    ICommunicator& Communicator;
};
