/*
 * Checks who owns a lock, an event signal or an array at each moment, using the wrappers Mutex,
 * MutexLock, Event and ScopedArray. A Windows mutex belongs to a thread, which may take it
 * repeatedly, so whether it is free is asked from a helper thread, and another helper leaves it
 * abandoned on purpose. The array tests count destructor calls in a static counter, which has to
 * be zeroed before use.
 */
#include <gtest/gtest.h>

#include <thread>

#include "external/util/event.h"
#include "external/util/mutex.h"
#include "external/util/mutex_lock.h"
#include "external/util/scoped_array.h"

namespace {

// True when another thread can take the mutex right now (it gives it back).
bool freeForOtherThreads(HANDLE mutex)
{
    bool taken = false;
    // The probe needs its own thread, since a wait by the owner would succeed and merely raise its
    // lock count.
    std::thread probe([&] {
        const DWORD ret = WaitForSingleObject(mutex, 0);
        // An abandoned mutex is also granted to the waiter, so both results must be followed by a
        // release; otherwise the probe would abandon the mutex itself.
        taken = ret == WAIT_OBJECT_0 || ret == WAIT_ABANDONED;
        if (taken) {
            ReleaseMutex(mutex);
        }
    });
    // Joining makes the write to taken visible here, so a plain bool is enough.
    probe.join();
    return taken;
}

// Leaves the mutex abandoned: a thread takes it and ends without releasing.
void abandon(HANDLE mutex)
{
    std::thread owner([&] { WaitForSingleObject(mutex, INFINITE); });
    owner.join();
}

// The hold count goes 1, 2, then 3 inside the block and back to 2 when the inner guard ends. Two
// unlocks bring it to 0, and a third has nothing to release.
TEST(Mutex, OwnerLocksAgainAndOnlyTheOutermostReleaseFreesIt)
{
    util::Mutex mutex;
    ASSERT_TRUE(mutex.lock());
    ASSERT_TRUE(mutex.lock());
    {
        util::MutexLock inner(mutex.handle());
        ASSERT_TRUE(inner.lock());
    }
    EXPECT_FALSE(freeForOtherThreads(mutex.handle()));
    EXPECT_TRUE(mutex.unlock());
    EXPECT_FALSE(freeForOtherThreads(mutex.handle()));
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(freeForOtherThreads(mutex.handle()));
    EXPECT_FALSE(mutex.unlock()) << "a release without ownership fails";
}

// The false result reports the abandonment, not a missing hold, so the caller still has to unlock.
TEST(Mutex, AbandonedWaitIsAFailureThatStillOwns)
{
    util::Mutex mutex;
    abandon(mutex.handle());
    EXPECT_FALSE(mutex.lock());
    EXPECT_FALSE(freeForOtherThreads(mutex.handle()));
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(freeForOtherThreads(mutex.handle()));
}

// The guard must go by ownership and not by the result of lock, or the mutex would stay held after
// the block.
TEST(MutexLock, ReleasesAfterAnAbandonedLockThatReturnedFalse)
{
    util::Mutex mutex;
    abandon(mutex.handle());
    {
        util::MutexLock lock(mutex.handle());
        EXPECT_FALSE(lock.lock());
        EXPECT_FALSE(freeForOtherThreads(mutex.handle()));
    }
    EXPECT_TRUE(freeForOtherThreads(mutex.handle()));
}

TEST(MutexLock, FailedLockOnAnInvalidHandleReleasesNothing)
{
    util::MutexLock lock(nullptr);
    EXPECT_FALSE(lock.lock());
}

// Constructing a guard does not lock. A release in its destructor would succeed here, because this
// thread owns the mutex, and would silently end the outer hold.
TEST(MutexLock, NeverReleasesAHoldItDidNotTake)
{
    util::Mutex mutex;
    ASSERT_TRUE(mutex.lock());  // an enclosing owner
    { util::MutexLock unused(mutex.handle()); }
    EXPECT_FALSE(freeForOtherThreads(mutex.handle())) << "the enclosing hold must survive";
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(freeForOtherThreads(mutex.handle()));
}

// The event taken ensures that the other thread owns the mutex before the guard exists, and done
// keeps it owned until the check is over.
TEST(MutexLock, DoesNotTouchAMutexOwnedByAnotherThread)
{
    util::Mutex mutex;
    util::Event taken;
    util::Event done;
    std::thread owner([&] {
        mutex.lock();
        taken.set();
        done.wait(INFINITE);
        mutex.unlock();
    });
    taken.wait(INFINITE);
    { util::MutexLock unused(mutex.handle()); }
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(mutex.handle(), 0));
    done.set();
    owner.join();
}

TEST(Event, AutoResetReleasesOneWaitPerSet)
{
    util::Event event;
    EXPECT_EQ(static_cast<unsigned int>(WAIT_TIMEOUT), event.wait(0));
    event.set();
    EXPECT_EQ(static_cast<unsigned int>(WAIT_OBJECT_0), event.wait(0));
    EXPECT_EQ(static_cast<unsigned int>(WAIT_TIMEOUT), event.wait(0));
    event.set();
    event.reset();
    EXPECT_EQ(static_cast<unsigned int>(WAIT_TIMEOUT), event.wait(0));
}

// The set may come before or after the waiter begins to wait; the event stays signalled until a
// wait consumes it. The result starts at 1 because WAIT_OBJECT_0 is 0.
TEST(Event, SetWakesAWaiterOnAnotherThread)
{
    util::Event event;
    unsigned int result = 1;
    std::thread waiter([&] { result = event.wait(INFINITE); });
    event.set();
    waiter.join();
    EXPECT_EQ(static_cast<unsigned int>(WAIT_OBJECT_0), result);
}

// Freeing an array of n elements adds n to the counter, so arrays of different lengths show which
// one was freed.
struct Counted {
    static int destroyed;
    ~Counted() { ++destroyed; }
};
int Counted::destroyed = 0;

// The counter goes 0, 3, 5 and 9: the first array has three elements, its replacement two and the
// last one four.
TEST(ScopedArray, ResetFreesOnlyWhenThePointerChanges)
{
    Counted::destroyed = 0;
    Counted* first = new Counted[3];
    {
        util::ScopedArray<Counted> holder(first);
        holder.reset(first);
        EXPECT_EQ(0, Counted::destroyed) << "the same pointer frees nothing";
        EXPECT_EQ(first, holder.get());

        holder.reset(new Counted[2]);
        EXPECT_EQ(3, Counted::destroyed) << "a new pointer frees the old array";

        holder.reset(nullptr);
        EXPECT_EQ(5, Counted::destroyed);
        EXPECT_EQ(nullptr, holder.get());
        holder.reset(nullptr);
        EXPECT_EQ(5, Counted::destroyed) << "null on an empty holder does nothing";
    }
    EXPECT_EQ(5, Counted::destroyed) << "an empty holder frees nothing at its end";

    { util::ScopedArray<Counted> holder(new Counted[4]); }
    EXPECT_EQ(9, Counted::destroyed) << "the destructor frees the held array";
}

TEST(ScopedArray, IndexesTheHeldArray)
{
    util::ScopedArray<HANDLE> handles(new HANDLE[2]);
    handles[0] = INVALID_HANDLE_VALUE;
    handles[1] = nullptr;
    EXPECT_EQ(INVALID_HANDLE_VALUE, handles.get()[0]);
    EXPECT_EQ(nullptr, handles.get()[1]);
}

}  // namespace
