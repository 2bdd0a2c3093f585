#pragma once
// The queue's element: owns exactly one action. A copy holds a clone of the
// other element's action, so two elements never share one. Two elements are
// equal when their actions have the same dynamic type; contents are not
// compared.
#include <memory>
#include <string>

class ICommAction;

class TQVActor {
public:
    // Takes ownership of the action.
    explicit TQVActor(ICommAction* action);
    TQVActor(const TQVActor& other);
    TQVActor& operator=(const TQVActor&) = delete;
    ~TQVActor();

    bool operator==(const TQVActor& other) const;
    // The held action's Run.
    bool Run();
    // The class name of the held action ("TToolResetAction"), for log lines.
    std::string ActionTypeName() const;

private:
    std::unique_ptr<ICommAction> Action;
};
