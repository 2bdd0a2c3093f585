#pragma once
// Clears the waiting-for flags when a tool action ends, however it ends.
class TQVWaitingState;

class TQVWaitingRestore {
public:
    explicit TQVWaitingRestore(TQVWaitingState* state) : State(state) {}
    ~TQVWaitingRestore();
    TQVWaitingRestore(const TQVWaitingRestore&) = delete;
    TQVWaitingRestore& operator=(const TQVWaitingRestore&) = delete;

private:
    TQVWaitingState* State;
};
