#include "CommActions/CommActionsQueue.h"

#include <algorithm>
#include <stdexcept>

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
    TMXLock lock(mutex_);
    const TQVActor handedIn(action.release());
    queue_.push_back(handedIn);
}

void ICommActionsQueue::PushUnique(std::unique_ptr<ICommAction> action)
{
    TMXLock lock(mutex_);
    const TQVActor handedIn(action.release());
    if (std::find(queue_.begin(), queue_.end(), handedIn) == queue_.end())
        queue_.push_back(handedIn);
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
