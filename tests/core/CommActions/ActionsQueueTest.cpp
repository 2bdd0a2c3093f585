// The action framework: what is queued is a clone, what runs is a further
// clone, a refused precondition never reaches the work, and a type that is
// queued or running is not queued twice by PushUnique.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/CommActions/CommActionsQueue.h"
#include "core/CommActions/QVActor.h"
#include "core/CommActions/QVToolCommAction.h"
#include "core/Tool/QVTool.h"
#include "tests/support/TempDir.h"

namespace {

// What the actions of one test did, shared by every clone.
struct TLedger {
    // Guards both lists and both blocker flags, which the test thread and the tool thread share.
    // The two counters are atomic instead, because clones are made and deleted without holding
    // this lock.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> executed;  // "name#id" of the object whose Execute ran
    std::vector<std::string> refused;
    std::atomic<int> live{0};
    std::atomic<int> nextId{0};
    bool blockerStarted = false;
    bool blockerReleased = false;

    // The list passed in has to be one of this ledger's own, since the lock taken here is what
    // protects it. Notifying after the inner block lets a woken waiter take the mutex at once.
    void Note(std::vector<std::string>& list, const std::string& entry)
    {
        {
            std::lock_guard lock(mutex);
            list.push_back(entry);
        }
        changed.notify_all();
    }
    // Returns a copy made under the lock, so the caller can walk it while the tool thread goes on
    // appending.
    std::vector<std::string> Executed()
    {
        std::lock_guard lock(mutex);
        return executed;
    }
    // Real time only as a limit for a test that hangs.
    template <class Pred>
    bool WaitUntil(Pred pred)
    {
        // The predicate runs with the mutex held, so it reads the fields directly; calling
        // Executed() or Note() from it would lock the same mutex twice. On a timeout the result is
        // the predicate's last value, false if the condition still does not hold.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(90), pred);
    }
};

class TNoteAction : public ICommAction {
public:
    TNoteAction(TLedger& ledger, std::string name, bool allowed = true)
        : ICommAction(nullptr, nullptr, nullptr), Ledger(ledger), Name(std::move(name)), Allowed(allowed),
          Id(++ledger.nextId)
    {
        ++Ledger.live;
    }
    // A copy keeps name, ledger and permission but draws a fresh id, so an entry such as "first#5"
    // tells which object ran and not just which action it came from.
    TNoteAction(const TNoteAction& other)
        : ICommAction(other), Ledger(other.Ledger), Name(other.Name), Allowed(other.Allowed), Id(++Ledger.nextId)
    {
        ++Ledger.live;
    }
    ~TNoteAction() override { --Ledger.live; }

    bool Execute() override
    {
        Ledger.Note(Ledger.executed, Name + "#" + std::to_string(Id));
        return true;
    }
    bool CanExecute(TQVTool*, TProgressView*) override
    {
        // Runs on whichever thread calls Run(). Refusals are noted by name without the id, so
        // entries from different clones of one action compare equal.
        if (!Allowed) Ledger.Note(Ledger.refused, Name);
        return Allowed;
    }
    ICommAction* Clone() const override { return new TNoteAction(*this); }

    // A reference shared by all clones: the ledger has to outlive the queue and every actor. The
    // tests therefore declare the ledger first, so that it is destroyed last.
    TLedger& Ledger;
    std::string Name;
    bool Allowed;
    int Id;
};

// Another type with the same contents.
class TOtherNoteAction : public TNoteAction {
public:
    using TNoteAction::TNoteAction;
    // Without this override a clone would be sliced to a TNoteAction, and the comparison by type
    // would take the two classes for one.
    ICommAction* Clone() const override { return new TOtherNoteAction(*this); }
};

// Runs until the test releases it.
class TBlockingAction : public TNoteAction {
public:
    using TNoteAction::TNoteAction;
    bool Execute() override
    {
        // The wait gives up the mutex while it sleeps, which lets the test thread look at the
        // ledger and set the release flag.
        std::unique_lock lock(Ledger.mutex);
        Ledger.blockerStarted = true;
        Ledger.changed.notify_all();
        Ledger.changed.wait(lock, [this] { return Ledger.blockerReleased; });
        // The base Execute locks the same non-recursive mutex through Note(), so it must be free
        // before that call.
        lock.unlock();
        return TNoteAction::Execute();
    }
    ICommAction* Clone() const override { return new TBlockingAction(*this); }
};

class TToolAction : public IQVToolCommAction {
public:
    using IQVToolCommAction::IQVToolCommAction;
    bool Execute() override { return true; }
    bool CanExecute(TQVTool*, TProgressView*) override { return true; }
    ICommAction* Clone() const override { return new TToolAction(*this); }
};

// The loop of the tool thread, reduced to its queue handling: a clone of
// the front runs while the element stays at the front, then it is popped.
class TTestQueue : public ICommActionsQueue {
public:
    TTestQueue() : ICommActionsQueue(nullptr, nullptr) {}
    ~TTestQueue() override
    {
        // The thread has to be stopped and joined here, while Processed and this class's Execute
        // still exist; once this destructor has finished, a running loop would use a destroyed
        // object.
        Terminate();
        WaitFor();
    }
    std::atomic<int> Processed{0};

protected:
    void Execute() override
    {
        // Termination is looked at between turns only. An element whose turn has begun is still
        // run, popped and counted after Terminate().
        while (!Terminated()) {
            if (!HasItems()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            TQVActor running = Front();
            running.Run();
            // Popping after the run keeps the type visible in the queue while its clone works,
            // which is how PushUnique can count a running action.
            PopFront();
            ++Processed;
        }
    }
};

template <class T>
std::unique_ptr<ICommAction> Make(TLedger& ledger, const std::string& name, bool allowed = true)
{
    return std::make_unique<T>(ledger, name, allowed);
}

}  // namespace

TEST(ActionsQueue, PushesOfOneTypeRunInOrderAndNeverAsTheObjectPushed)
{
    TLedger ledger;
    TTestQueue queue;
    queue.Push(Make<TNoteAction>(ledger, "first"));   // id 1, its queued clone 2
    queue.Push(Make<TNoteAction>(ledger, "second"));  // id 3, its queued clone 4
    EXPECT_EQ(ledger.live.load(), 2) << "the queue keeps one clone of each; the pushed ones are gone";
    EXPECT_TRUE(queue.HasItems());

    // Starting after both pushes makes the ids predictable: 1 to 4 are used up by then, so the
    // clones made for running get 5 and 6.
    queue.Start();
    ASSERT_TRUE(ledger.WaitUntil([&] { return ledger.executed.size() == 2; }));
    // The tool thread ran a further clone of each queued one.
    EXPECT_EQ(ledger.Executed(), (std::vector<std::string>{"first#5", "second#6"}));
    // The last action notes itself before it is popped. Joining the thread lets that turn finish,
    // so the queue is empty and its clones are gone when they are counted.
    queue.Terminate();
    queue.WaitFor();
    EXPECT_FALSE(queue.HasItems());
    EXPECT_EQ(ledger.live.load(), 0);
}

TEST(ActionsQueue, PushUniqueQueuesOnlyATypeNotQueuedAlready)
{
    struct TCase {
        const char* what;
        bool otherType;
        int liveAfter;  // elements queued after the second push
    };
    for (const TCase& c : {TCase{"same type queued", false, 1}, TCase{"another type", true, 2}}) {
        SCOPED_TRACE(c.what);
        // A ledger for each case keeps the counts apart. The thread is not started until the live
        // count has been checked, so that count covers queued clones and no running ones.
        TLedger ledger;
        {
            TTestQueue queue;
            queue.Push(Make<TNoteAction>(ledger, "queued"));
            if (c.otherType) queue.PushUnique(Make<TOtherNoteAction>(ledger, "new"));
            else queue.PushUnique(Make<TNoteAction>(ledger, "new"));
            EXPECT_EQ(ledger.live.load(), c.liveAfter) << "the new action is deleted in both cases";
            queue.Start();
            ASSERT_TRUE(ledger.WaitUntil([&] { return ledger.executed.size() == static_cast<std::size_t>(c.liveAfter); }));
        }
        std::vector<std::string> names;
        // Cuts the id off, so "queued#4" becomes "queued"; the ids differ between the cases and do
        // not matter here.
        for (const std::string& e : ledger.Executed()) names.push_back(e.substr(0, e.find('#')));
        const std::vector<std::string> expected =
            c.otherType ? std::vector<std::string>{"queued", "new"} : std::vector<std::string>{"queued"};
        EXPECT_EQ(names, expected);
    }
}

TEST(ActionsQueue, PushUniqueCountsTheRunningAction)
{
    TLedger ledger;
    TTestQueue queue;
    queue.Push(Make<TBlockingAction>(ledger, "blocker"));
    queue.Start();
    // Once the blocker has started, its element is certain to be at the front with a clone
    // running, so the pushes below meet a busy queue.
    ASSERT_TRUE(ledger.WaitUntil([&] { return ledger.blockerStarted; }));
    EXPECT_EQ(ledger.live.load(), 2) << "the running clone and the element left at the front";

    queue.PushUnique(Make<TBlockingAction>(ledger, "second blocker"));
    EXPECT_EQ(ledger.live.load(), 2) << "nothing queued, the new one deleted";
    queue.PushUnique(Make<TNoteAction>(ledger, "other"));
    EXPECT_EQ(ledger.live.load(), 3);

    {
        // Setting the flag under the mutex keeps the blocker from missing it between testing its
        // predicate and going to sleep.
        std::lock_guard lock(ledger.mutex);
        ledger.blockerReleased = true;
    }
    ledger.changed.notify_all();
    ASSERT_TRUE(ledger.WaitUntil([&] { return ledger.executed.size() == 2; }));
    const auto executed = ledger.Executed();
    EXPECT_EQ(executed[0].substr(0, 8), "blocker#");
    EXPECT_EQ(executed[1].substr(0, 6), "other#");
}

TEST(ActionsQueue, ARefusedActionIsPoppedWithoutItsWork)
{
    TLedger ledger;
    TNoteAction refused(ledger, "refused", false);
    EXPECT_FALSE(refused.Run());
    EXPECT_TRUE(ledger.Executed().empty());

    TTestQueue queue;
    queue.Push(Make<TNoteAction>(ledger, "refused", false));
    queue.Push(Make<TNoteAction>(ledger, "allowed"));
    queue.Start();
    // The refused action is ahead in the queue, so by the time "allowed" has executed the refused
    // one has already had its turn.
    ASSERT_TRUE(ledger.WaitUntil([&] { return ledger.executed.size() == 1; }));
    // The loop ends after the turn it is in, which pops what it ran.
    queue.Terminate();
    queue.WaitFor();
    EXPECT_EQ(queue.Processed.load(), 2);
    EXPECT_FALSE(queue.HasItems());
    // One entry comes from the direct Run() above and one from the queue. The list is read without
    // the lock because the tool thread has been joined.
    EXPECT_EQ(ledger.refused, (std::vector<std::string>{"refused", "refused"}));
    EXPECT_EQ(ledger.Executed()[0].substr(0, 8), "allowed#");
}

TEST(ActionsQueue, EmptyQueueAndUnrunActions)
{
    TLedger ledger;
    {
        TTestQueue queue;
        // Popping an empty queue does nothing, while asking for its front throws. This queue is
        // never started, so nothing competes for its elements.
        queue.PopFront();
        EXPECT_FALSE(queue.HasItems());
        EXPECT_THROW(queue.Front(), std::logic_error);
        queue.Push(Make<TNoteAction>(ledger, "never run"));
        queue.Push(Make<TNoteAction>(ledger, "never run either"));
        const TQVActor front = queue.Front();
        EXPECT_EQ(ledger.live.load(), 3) << "the front comes back as a clone";
        EXPECT_THROW(queue.Push(nullptr), std::invalid_argument);
    }
    EXPECT_EQ(ledger.live.load(), 0) << "queued actions are deleted with the queue";
    EXPECT_TRUE(ledger.Executed().empty());
}

TEST(ActionsQueue, ActorsAreEqualByTheTypeOfTheirAction)
{
    TLedger ledger;
    // The actor takes over the raw pointer without cloning it: three actors and one copy make the
    // four live objects counted at the end.
    const TQVActor a(new TNoteAction(ledger, "a"));
    const TQVActor b(new TNoteAction(ledger, "b", false));
    const TQVActor other(new TOtherNoteAction(ledger, "a"));
    EXPECT_TRUE(a == b) << "contents are not compared";
    EXPECT_FALSE(a == other) << "a derived type is another type";
    const TQVActor copy(a);
    EXPECT_TRUE(copy == a);
    EXPECT_EQ(ledger.live.load(), 4) << "a copy holds a clone of its own";
}

TEST(ToolCommAction, GetQVToolNeedsATool)
{
    TToolAction without(nullptr, nullptr, nullptr);
    try {
        without.GetQVTool();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot convert generic Tool to Quovane Tool.");
    }

    TTempDir data;
    TQVTool tool(data.Path().string());
    TToolAction with(nullptr, nullptr, &tool);
    // The addresses are compared because the accessor has to hand out the very tool it was given.
    EXPECT_EQ(&with.GetQVTool(), &tool);
    const std::unique_ptr<ICommAction> clone(with.Clone());
    EXPECT_EQ(&static_cast<TToolAction&>(*clone).GetQVTool(), &tool) << "a clone refers to the same tool";
}
