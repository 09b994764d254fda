#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "external/util/mutex_lock.h"
#include "external/util/threadpool.h"

namespace {

// Reads the pool's state under its lock, and reaches its handles.
class PoolProbe : public util::ThreadPool {
public:
    // Counts worker objects, including one that was listed but never started.
    int workers() { return read([this] { return static_cast<int>(m_threads.size()); }); }
    // Covers queued jobs, running jobs and a job whose destructor has not yet returned.
    int pending() { return read([this] { return m_nPending; }); }
    int maximum() { return read([this] { return m_nMaxThreads; }); }
    HANDLE quitEvent() const { return m_hQuitEvent; }
    HANDLE mutexHandle() const { return m_mutex.handle(); }

    // A worker as init or addThread leave it when its start fails.
    void addUnstartedWorker()
    {
        util::MutexLock lock(m_mutex.handle());
        lock.lock();
        // Listed without being started, so it has no running thread that could take jobs or answer
        // a stop.
        m_threads.push_back(new WorkThread(this));
    }

    // Blocks until every queued or running job has been run and deleted.
    void waitIdle()
    {
        // Each turn takes the mutex and gives it back, so workers can go on in between. The loop
        // does not end while a job is held at a closed gate or when no worker exists to run the
        // queue.
        while (pending() != 0) {
            Sleep(1);
        }
    }

private:
    // The guard is destroyed after the result of f has been computed, so the whole read happens
    // under the lock. The function must return a value and no reference into the pool.
    template <typename F>
    int read(F f)
    {
        util::MutexLock lock(m_mutex.handle());
        lock.lock();
        return f();
    }
};

// What the jobs of one test report: per job, how often it ran and how often
// it was deleted; a semaphore counts starts; a manual-reset gate holds runs.
struct Tracker {
    explicit Tracker(int jobs)
        : runs(new std::atomic<int>[jobs]), deletes(new std::atomic<int>[jobs]), count(jobs)
    {
        // Before C++20 a default-constructed atomic holds no defined value, so the counters are
        // set explicitly.
        for (int i = 0; i < jobs; ++i) {
            runs[i] = 0;
            deletes[i] = 0;
        }
    }
    // No job may still be running here, since held jobs wait on the gate and each start releases
    // the semaphore.
    ~Tracker()
    {
        CloseHandle(started);
        CloseHandle(gate);
    }

    // Each wait uses up one start, so a second call would wait for n further starts and not count
    // the earlier ones again.
    void waitStarts(int n)
    {
        for (int i = 0; i < n; ++i) {
            WaitForSingleObject(started, INFINITE);
        }
    }
    int totalRuns() const { return sum(runs.get()); }
    int totalDeletes() const { return sum(deletes.get()); }
    int sum(const std::atomic<int>* v) const
    {
        int total = 0;
        for (int i = 0; i < count; ++i) {
            total += v[i];
        }
        return total;
    }
    // Looks at the jobs one by one, because the totals would still be right if one job ran twice
    // and another not at all.
    bool eachRanAndWasDeletedOnce() const
    {
        for (int i = 0; i < count; ++i) {
            if (runs[i] != 1 || deletes[i] != 1) {
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<std::atomic<int>[]> runs;
    std::unique_ptr<std::atomic<int>[]> deletes;
    int count;
    HANDLE started = CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr);
    // A single SetEvent has to let go both the jobs already waiting and those that start later,
    // which an auto-reset event would not do.
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set: runs go on
    std::mutex orderLock;
    // Workers append under orderLock; a test may read it without the lock once no job is pending.
    std::vector<int> runOrder;
};

// The pool deletes the job, and the destructor records it, so a job dropped without running shows
// as deleted but not run.
class TrackedJob : public util::ThreadPool::Job {
public:
    TrackedJob(Tracker& tracker, int index, bool hold)
        : m_tracker(tracker), m_index(index), m_hold(hold) {}
    ~TrackedJob() override { ++m_tracker.deletes[m_index]; }

    void run() override
    {
        // Counted before the semaphore is released, so after waitStarts(n) at least n runs are
        // visible in the counters.
        ++m_tracker.runs[m_index];
        {
            // The inner block frees the lock before the wait at the gate; a held job would
            // otherwise stop the others from recording their start.
            std::lock_guard<std::mutex> guard(m_tracker.orderLock);
            m_tracker.runOrder.push_back(m_index);
        }
        ReleaseSemaphore(m_tracker.started, 1, nullptr);
        if (m_hold) {
            WaitForSingleObject(m_tracker.gate, INFINITE);
        }
    }

private:
    Tracker& m_tracker;
    int m_index;
    bool m_hold;
};

// The two arguments are limited separately: a count of 100 with a maximum of 10 still creates 64
// workers. The maximum restrains later growth, not the workers made by init.
TEST(ThreadPool, InitCreatesWorkersAndCapsTheMaximum)
{
    struct Case { int count; int maximum; int workers; int storedMaximum; const char* why; };
    const Case cases[] = {
        {2, 64, 2, 64, "the HTTP client's pool"},
        {2, 100, 2, 64, "a maximum above 64 is 64"},
        {0, 1, 0, 1, "no workers until the first job"},
        {100, 10, 64, 10, "a count above 64 creates 64"},
        {3, -1, 3, -1, "a negative maximum is stored as given"},
    };
    for (const Case& c : cases) {
        PoolProbe pool;
        EXPECT_TRUE(pool.init(c.count, c.maximum)) << c.why;
        EXPECT_EQ(c.workers, pool.workers()) << c.why;
        EXPECT_EQ(c.storedMaximum, pool.maximum()) << c.why;
        pool.stop();
    }
}

// Held jobs stay pending, so the third job makes three pending for two workers and forces a new
// one. With only two workers the wait for three starts would never end, as the gate is still
// closed.
TEST(ThreadPool, ThirdConcurrentJobAddsAThirdWorker)
{
    Tracker tracker(3);
    PoolProbe pool;
    pool.init(2, 64);
    pool.addJob(new TrackedJob(tracker, 0, true));
    pool.addJob(new TrackedJob(tracker, 1, true));
    EXPECT_EQ(2, pool.workers()) << "two jobs fit two workers";
    pool.addJob(new TrackedJob(tracker, 2, true));
    EXPECT_EQ(3, pool.workers());
    tracker.waitStarts(3);  // all three run at once
    SetEvent(tracker.gate);
    pool.waitIdle();
    EXPECT_TRUE(tracker.eachRanAndWasDeletedOnce());
    EXPECT_EQ(3, pool.workers()) << "workers are kept";
    pool.stop();
}

// Of 70 held jobs 64 run and 6 stay queued, yet all 70 are pending. A maximum of -1 sets no lower
// limit, so growth ends at the same 64.
TEST(ThreadPool, NeverGrowsBeyond64Workers)
{
    const int maxima[] = {100, -1, 64};
    for (int maximum : maxima) {
        const int jobs = 70;
        Tracker tracker(jobs);
        PoolProbe pool;
        pool.init(2, maximum);
        for (int i = 0; i < jobs; ++i) {
            pool.addJob(new TrackedJob(tracker, i, true));
        }
        tracker.waitStarts(64);
        EXPECT_EQ(64, pool.workers()) << "maximum " << maximum;
        EXPECT_EQ(64, tracker.totalRuns()) << "the rest wait in the queue";
        EXPECT_EQ(jobs, pool.pending());
        SetEvent(tracker.gate);
        pool.waitIdle();
        EXPECT_TRUE(tracker.eachRanAndWasDeletedOnce()) << "maximum " << maximum;
        pool.stop();
    }
}

// The second job must not add a worker, whether or not the first has finished by then.
TEST(ThreadPool, CountZeroMaximumOneCreatesTheWorkerForTheFirstJob)
{
    Tracker tracker(2);
    PoolProbe pool;
    pool.init(0, 1);
    EXPECT_EQ(0, pool.workers());
    pool.addJob(new TrackedJob(tracker, 0, false));
    pool.addJob(new TrackedJob(tracker, 1, false));
    EXPECT_EQ(1, pool.workers());
    pool.waitIdle();
    EXPECT_TRUE(tracker.eachRanAndWasDeletedOnce());
    pool.stop();
}

// Adding a job before init only queues it; the worker that init creates has to find both jobs
// without a further addJob.
TEST(ThreadPool, JobsQueuedBeforeInitRunAfterIt)
{
    Tracker tracker(2);
    PoolProbe pool;
    pool.addJob(new TrackedJob(tracker, 0, false));
    pool.addJob(new TrackedJob(tracker, 1, false));
    EXPECT_EQ(0, pool.workers());
    pool.init(1, 1);
    pool.waitIdle();
    EXPECT_TRUE(tracker.eachRanAndWasDeletedOnce());
    pool.stop();
}

// The order is certain only with a single worker, as several could overtake one another between
// taking a job and recording it.
TEST(ThreadPool, OneWorkerRunsJobsInQueueOrder)
{
    const int jobs = 50;
    Tracker tracker(jobs);
    PoolProbe pool;
    pool.addJob(new TrackedJob(tracker, 0, true));  // holds the worker while the rest queue
    pool.init(1, 1);
    for (int i = 1; i < jobs; ++i) {
        pool.addJob(new TrackedJob(tracker, i, false));
    }
    SetEvent(tracker.gate);
    pool.waitIdle();
    std::vector<int> expected;
    for (int i = 0; i < jobs; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(expected, tracker.runOrder);
    pool.stop();
}

// A job whose destructor blocks until released.
class SlowDeleteJob : public util::ThreadPool::Job {
public:
    // Both handles are borrowed; the test closes them after the pool has stopped.
    SlowDeleteJob(HANDLE inDestructor, HANDLE release) : m_in(inDestructor), m_release(release) {}
    ~SlowDeleteJob() override
    {
        SetEvent(m_in);
        WaitForSingleObject(m_release, INFINITE);
    }
    void run() override {}

private:
    HANDLE m_in;
    HANDLE m_release;
};

// If the pending count fell before the deletion, the second job would see a free worker, no other
// would be added, and the job would be stuck behind the blocked destructor. Its start is awaited
// before release is set, which proves that a second worker runs it.
TEST(ThreadPool, AJobCountsAsPendingUntilItIsDeleted)
{
    const HANDLE inDestructor = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Tracker tracker(1);
    PoolProbe pool;
    pool.init(1, 2);
    pool.addJob(new SlowDeleteJob(inDestructor, release));
    WaitForSingleObject(inDestructor, INFINITE);
    EXPECT_EQ(1, pool.pending()) << "run has returned, the job is being deleted";
    pool.addJob(new TrackedJob(tracker, 0, false));
    EXPECT_EQ(2, pool.workers()) << "the job in deletion still occupies its worker";
    tracker.waitStarts(1);
    SetEvent(release);
    pool.waitIdle();
    EXPECT_TRUE(tracker.eachRanAndWasDeletedOnce());
    pool.stop();
    CloseHandle(inDestructor);
    CloseHandle(release);
}

TEST(ThreadPool, StopLetsTheRunningJobFinishAndLeavesQueuedJobsUnrun)
{
    const int jobs = 4;
    Tracker tracker(jobs);
    auto pool = std::make_unique<PoolProbe>();
    pool->init(1, 1);
    for (int i = 0; i < jobs; ++i) {
        pool->addJob(new TrackedJob(tracker, i, true));
    }
    tracker.waitStarts(1);
    // Needs its own thread, because stop blocks until the running job ends and that job waits for
    // the gate opened below.
    std::thread stopper([&] { pool->stop(); });
    // Opening the gate earlier would let the worker finish job 0 and take job 1 before it is told
    // to quit.
    WaitForSingleObject(pool->quitEvent(), INFINITE);  // stop has begun
    SetEvent(tracker.gate);
    stopper.join();
    EXPECT_EQ(1, tracker.runs[0].load());
    EXPECT_EQ(1, tracker.deletes[0].load()) << "the running job is deleted by its worker";
    EXPECT_EQ(1, tracker.totalRuns());
    EXPECT_EQ(1, tracker.totalDeletes()) << "queued jobs wait for the destructor";
    // Destroying the pool deletes the three jobs still queued, without running them.
    pool.reset();
    for (int i = 1; i < jobs; ++i) {
        EXPECT_EQ(0, tracker.runs[i].load()) << i;
        EXPECT_EQ(1, tracker.deletes[i].load()) << i;
    }
}

// Stopping leaves the queue untouched in both cases, so the delete count is still 0 after it and
// reaches 3 only when the pool is destroyed.
TEST(ThreadPool, JobsThatCannotRunAreDeletedUnrunByTheDestructor)
{
    struct Case { int count; int maximum; bool stopFirst; const char* why; };
    const Case cases[] = {
        {0, 0, false, "maximum 0: no worker ever comes"},
        {2, 64, true, "queued after stop"},
    };
    for (const Case& c : cases) {
        Tracker tracker(3);
        auto pool = std::make_unique<PoolProbe>();
        pool->init(c.count, c.maximum);
        if (c.stopFirst) {
            pool->stop();
        }
        for (int i = 0; i < 3; ++i) {
            pool->addJob(new TrackedJob(tracker, i, false));
        }
        pool->stop();
        EXPECT_EQ(0, tracker.totalDeletes()) << c.why;
        pool.reset();
        EXPECT_EQ(0, tracker.totalRuns()) << c.why;
        EXPECT_EQ(3, tracker.totalDeletes()) << c.why;
    }
}

// True when a thread other than the caller can take the mutex at once.
bool freeForAnotherThread(HANDLE mutex)
{
    bool taken = false;
    std::thread([&] {
        taken = WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0;
        if (taken) {
            ReleaseMutex(mutex);
        }
    }).join();
    return taken;
}

TEST(ThreadPool, StopWithoutWorkersReturnsAtOnce)
{
    PoolProbe uninitialised;
    uninitialised.stop();
    PoolProbe empty;
    empty.init(0, 0);
    empty.stop();
    empty.stop();
    for (PoolProbe* pool : {&uninitialised, &empty}) {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pool->quitEvent(), 0)) << "quit is set";
        EXPECT_TRUE(freeForAnotherThread(pool->mutexHandle())) << "stop has let go of the lock";
    }
}

// The pool lists two workers of which one has no running thread. The job has to reach the other,
// and stop must return although the unstarted one will never end.
TEST(ThreadPool, StopDoesNotWaitForAWorkerThatNeverStarted)
{
    Tracker tracker(1);
    PoolProbe pool;
    pool.init(1, 64);
    pool.addUnstartedWorker();
    pool.addJob(new TrackedJob(tracker, 0, false));
    pool.waitIdle();
    pool.stop();
    EXPECT_TRUE(tracker.eachRanAndWasDeletedOnce());
}

TEST(ThreadPool, DestructionWithoutStopEndsTheWorkers)
{
    Tracker tracker(2);
    {
        PoolProbe pool;
        pool.init(2, 64);
        pool.addJob(new TrackedJob(tracker, 0, false));
        pool.addJob(new TrackedJob(tracker, 1, false));
        pool.waitIdle();
    }
    EXPECT_TRUE(tracker.eachRanAndWasDeletedOnce());
}

// The helper thread ends while owning the pool's mutex, so the lock inside addJob reports failure.
// The job is then deleted and not queued, and the mutex must be released again, or the next addJob
// and the worker could not go on.
TEST(ThreadPool, AJobThatCannotBeQueuedIsDeletedAtOnce)
{
    Tracker tracker(2);
    PoolProbe pool;
    pool.init(1, 1);
    const HANDLE mutex = pool.mutexHandle();
    std::thread([mutex] { WaitForSingleObject(mutex, INFINITE); }).join();  // abandoned
    pool.addJob(new TrackedJob(tracker, 0, false));
    EXPECT_EQ(0, tracker.runs[0].load());
    EXPECT_EQ(1, tracker.deletes[0].load()) << "deleting it is what wakes its waiter";
    EXPECT_EQ(0, pool.pending());
    pool.addJob(new TrackedJob(tracker, 1, false));
    pool.waitIdle();
    EXPECT_EQ(1, tracker.runs[1].load()) << "the pool works on after the abandoned lock";
    pool.stop();
}

// Pending must stay 0, since a counted null would never be finished; the job after it shows that
// the worker was not disturbed.
TEST(ThreadPool, NullJobIsIgnored)
{
    Tracker tracker(1);
    PoolProbe pool;
    pool.init(1, 1);
    pool.addJob(nullptr);
    EXPECT_EQ(0, pool.pending());
    pool.addJob(new TrackedJob(tracker, 0, false));
    pool.waitIdle();
    EXPECT_TRUE(tracker.eachRanAndWasDeletedOnce());
    pool.stop();
}

// Counts live jobs so that a leak shows.
std::atomic<int> g_liveJobs{0};

// Does without gate, semaphore and order list, so that the jobs are short and the producers and
// workers contend for the pool itself.
class StressJob : public util::ThreadPool::Job {
public:
    StressJob(Tracker& tracker, int index) : m_tracker(tracker), m_index(index) { ++g_liveJobs; }
    ~StressJob() override
    {
        ++m_tracker.deletes[m_index];
        --g_liveJobs;
    }
    void run() override { ++m_tracker.runs[m_index]; }

private:
    Tracker& m_tracker;
    int m_index;
};

TEST(ThreadPool, ManyProducersEveryJobRunsAndIsDeletedOnce)
{
    const int producers = 16;
    const int perProducer = 1250;  // 20,000 in all
    const int jobs = producers * perProducer;
    Tracker tracker(jobs);
    auto pool = std::make_unique<PoolProbe>();
    pool->init(2, 64);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        // The producer number p is captured by value because the loop changes it while the threads
        // run. It gives each job an index of its own: producer 2 with i = 5 uses 2 * 1250 + 5 =
        // 2505.
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) {
                pool->addJob(new StressJob(tracker, p * perProducer + i));
            }
        });
    }
    // All producers must be done before waiting for idle, because pending can touch 0 between two
    // additions.
    for (std::thread& t : threads) {
        t.join();
    }
    pool->waitIdle();
    EXPECT_EQ(0, pool->pending());
    EXPECT_GE(pool->workers(), 2);
    EXPECT_LE(pool->workers(), 64);
    EXPECT_TRUE(tracker.eachRanAndWasDeletedOnce());
    EXPECT_EQ(jobs, tracker.totalRuns());
    pool->stop();
    pool.reset();
    EXPECT_EQ(0, g_liveJobs.load());
}

}  // namespace
