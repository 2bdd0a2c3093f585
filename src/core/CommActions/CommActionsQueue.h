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
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "core/CommActions/ICommAction.h"
#include "core/CommActions/QVActor.h"
#include "core/common/MXLock.h"
#include "platform/Thread.h"

class ICommActionsQueue : public qvp::TThread {
public:
    ICommActionsQueue(TQVTool* tool, TProgressView* progressView);
    ~ICommActionsQueue() override;

    // Takes the action; the queue keeps a clone and the action handed in is
    // deleted before the call returns. Both pushes wake the waiting thread.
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
    // The thread's wait when nothing is queued: sleeps until an action is
    // pushed, Terminate or Wake is called, `link` (when given and open) has
    // bytes, or `limit` ms of the program's clock pass (IClock::Forever: no
    // limit; a link with nothing to wait on is looked at every
    // UnwatchedPollMs). Returns at once when `ready` holds: it is asked after
    // the wake flag is lowered, so a wake meanwhile is not lost.
    void WaitForWork(ICommunicator* link, std::uint64_t limit, const std::function<bool()>& ready = {});

    // What every action made by the queue is built with.
    TQVTool* QueueTool() const { return tool_; }
    TProgressView* QueueProgressView() const { return progressView_; }

private:
    TMutex mutex_;
    std::deque<TQVActor> queue_;
    TQVTool* tool_;
    TProgressView* progressView_;
};
