/*
 * Keeps the actions waiting for the tool thread and lets that thread sleep until there is
 * something to do. Pushes and reads work on clones under the mutex, and the wake-up is sent after
 * the mutex is released, so the woken thread does not run straight into a held lock.
 */
#include "core/CommActions/CommActionsQueue.h"

#include <algorithm>
#include <stdexcept>

#include <poll.h>

#include "core/Connections/Communicator.h"
#include "platform/Clock.h"

ICommActionsQueue::ICommActionsQueue(TQVTool* tool, TProgressView* progressView)
    : tool_(tool), progressView_(progressView)
{
}

ICommActionsQueue::~ICommActionsQueue()
{
    // Normally already done by the class that supplied the body.
    Terminate();
    WaitFor();
}

void ICommActionsQueue::Push(std::unique_ptr<ICommAction> action)
{
    {
        TMXLock lock(mutex_);
        // TQVActor has no move constructor, so push_back clones the action and handedIn deletes
        // the original at the end of the block. A null action throws here, before the queue
        // changes.
        const TQVActor handedIn(action.release());
        queue_.push_back(handedIn);
    }
    Wake();
}

void ICommActionsQueue::PushUnique(std::unique_ptr<ICommAction> action)
{
    {
        TMXLock lock(mutex_);
        const TQVActor handedIn(action.release());
        if (std::find(queue_.begin(), queue_.end(), handedIn) == queue_.end())
            queue_.push_back(handedIn);
    }
    Wake();
}

bool ICommActionsQueue::HasItems()
{
    TMXLock lock(mutex_);
    return !queue_.empty();
}

TQVActor ICommActionsQueue::Front()
{
    TMXLock lock(mutex_);
    if (queue_.empty())
        throw std::logic_error("no action queued");
    return queue_.front();
}

void ICommActionsQueue::PopFront()
{
    TMXLock lock(mutex_);
    if (!queue_.empty())
        queue_.pop_front();
}

void ICommActionsQueue::WaitForWork(ICommunicator* link, std::uint64_t limit, const std::function<bool()>& ready)
{
    Wakeup().Clear();
    if (Terminated() || HasItems() || (ready && ready())) return;
    pollfd watched[2] = {{Wakeup().Descriptor(), POLLIN, 0}, {-1, POLLIN, 0}};
    std::size_t count = 1;
    if (link && link->bIsConnected()) {
        if (link->iRxQueueCount() > 0) return;
        watched[1].fd = link->RxWaitDescriptor();
        // Without a descriptor the link cannot wake the poll, so only the wake-up is watched and
        // the limit is cut to at most UnwatchedPollMs.
        if (watched[1].fd >= 0) ++count;
        else limit = std::min<std::uint64_t>(limit, IConnection::UnwatchedPollMs);
    }
    qvp::Clock().Poll(watched, count, limit);
}
