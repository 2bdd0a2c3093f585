#pragma once
// The one queue of actions for the tool, and the thread that runs them (the
// body comes from the tool thread). Actions are pushed from any thread; the
// tool thread takes a clone of the front, runs it and only then pops the
// front, so a running action still counts as queued for PushUnique. The
// mutex guards the queue only: no action runs under it.
//
// The thread starts when the most-derived class calls Start at the end of
// its construction; that class also ends the thread (Terminate, WaitFor) in
// its destructor. Actions still queued are deleted unrun.
#include <deque>
#include <memory>

#include "CommActions/CommAction.h"
#include "CommActions/QVActor.h"
#include "common/MXLock.h"
#include "platform/Thread.h"

class ICommActionsQueue : public qvp::TThread {
public:
    ICommActionsQueue(TQVTool* tool, TProgressView* progressView);
    ~ICommActionsQueue() override;

    // Takes the action; the queue keeps a clone and the action handed in is
    // deleted before the call returns.
    void Push(std::unique_ptr<ICommAction> action);
    // As Push, but only when no queued or running element holds an action of
    // the same type; the action handed in is deleted either way.
    void PushUnique(std::unique_ptr<ICommAction> action);
    bool HasItems();
    // A copy (a clone of the action) of the front element; throws
    // std::logic_error on an empty queue.
    TQVActor Front();
    // Removes and deletes the front element; nothing on an empty queue.
    void PopFront();

protected:
    // What every action made by the queue is built with.
    TQVTool* QueueTool() const { return tool_; }
    TProgressView* QueueProgressView() const { return progressView_; }

private:
    TMutex mutex_;
    std::deque<TQVActor> queue_;
    TQVTool* tool_;
    TProgressView* progressView_;
};
