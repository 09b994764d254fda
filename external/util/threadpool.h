// util::ThreadPool: runs queued jobs, first in first out, on worker threads.
#ifndef ZEMBO_UTIL_THREADPOOL_H
#define ZEMBO_UTIL_THREADPOOL_H

#include <queue>
#include <vector>

#include "external/util/base_thread.h"
#include "external/util/mutex.h"
#include "external/util/win32.h"

namespace util {

// The pool starts with the workers that init asks for, adds one whenever the
// jobs queued or running outnumber its workers (at most one per addJob, up to
// the maximum, never above 64) and never removes one while it runs. It owns
// every job handed to addJob and deletes each exactly once: a worker right
// after running it, or, unrun, the pool when the job cannot be queued or is
// still queued at destruction.
//
// Calling order: construct, init once, addJob from any threads, stop once,
// destroy.
class ThreadPool {
public:
    // A unit of work; the pool deletes it through this base.
    class Job {
    public:
        virtual ~Job();
        virtual void run() = 0;
    };

    // A worker: takes jobs until the pool's quit event is set.
    class WorkThread final : public BaseThread {
    public:
        explicit WorkThread(ThreadPool* pPool);

        // Waits for the quit event or a queued job; runs and deletes each job
        // it takes, then lowers the pending count. Returns 0 when the quit
        // event is set (it wins over queued jobs) and 1 when the wait fails.
        unsigned int run() override;

    private:
        ThreadPool* m_pPool;
    };

    ThreadPool();

    // Stops the workers when stop has not been called, deletes them, deletes
    // the jobs still queued without running them (oldest first) and closes
    // the handles.
    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Sets the maximum (above 64 taken as 64; a negative maximum still never
    // lets the pool pass 64 workers) and creates and starts count workers,
    // no more than bring the pool to 64. False only when the lock fails,
    // with nothing created.
    bool init(int count, int maximum);

    // Queues pJob, adds a worker when the growth rule asks for one and wakes
    // one worker. The pool owns pJob from this call on: when it cannot be
    // queued (the lock fails) it is deleted at once without being run. A null
    // job is ignored.
    void addJob(Job* pJob);

    // Sets the quit event and waits without time-out until every started
    // worker has ended; a worker running a job finishes it first. Queued jobs
    // stay queued and are never run. A stopped pool is not restarted.
    void stop();

protected:
    // Each of these takes the lock for its whole body and does nothing more
    // (popJob: returns null) when the lock cannot be taken.
    void increasePending();  // +1 pending; adds a worker when pending > workers
    void decreasePending();  // -1 pending
    void addThread();        // one more started worker, below the maximum
    Job* popJob();           // the oldest queued job, or null
    void clear();            // deletes workers, then queued jobs unrun

    std::queue<Job*> m_jobs;
    std::vector<WorkThread*> m_threads;
    Mutex m_mutex;
    HANDLE m_hSemaphore;
    HANDLE m_hQuitEvent;
    int m_nPending;
    int m_nMaxThreads;
};

}  // namespace util

#endif  // ZEMBO_UTIL_THREADPOOL_H
