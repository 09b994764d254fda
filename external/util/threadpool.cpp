/*
 * Runs queued jobs, oldest first, on worker threads whose number grows with the load. addJob
 * queues a job and releases the semaphore once; a worker's loop waits for that, pops the job, runs
 * it and deletes it. One mutex guards the queue, the worker list and the pending count, and it
 * must be re-entrant, since addJob, increasePending and addThread take it nested. Workers must
 * have ended before clear deletes them under that lock.
 */
#include "external/util/threadpool.h"

#include <cassert>

#include "external/util/mutex_lock.h"
#include "external/util/scoped_array.h"

namespace util {

namespace {

// One wait covers at most this many handles, and stop waits for all workers
// in one wait.
const unsigned int kMostWorkers = MAXIMUM_WAIT_OBJECTS;

}  // namespace

ThreadPool::Job::~Job() = default;

ThreadPool::WorkThread::WorkThread(ThreadPool* pPool)
    : m_pPool(pPool)
{
}

unsigned int ThreadPool::WorkThread::run()
{
    // The quit event stands first because the wait reports the lowest signalled index, so quitting
    // wins over jobs still queued.
    const HANDLE handles[2] = {m_pPool->m_hQuitEvent, m_pPool->m_hSemaphore};
    for (;;) {
        const DWORD ret = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (ret == WAIT_OBJECT_0) {
            return 0;
        }
        if (ret != WAIT_OBJECT_0 + 1) {
            return 1;  // the pool's handles are unusable; nothing can arrive
        }
        Job* pJob = m_pPool->popJob();
        if (pJob == nullptr) {
            continue;
        }
        pJob->run();
        delete pJob;
        // Lowered only after the job has ended, so a busy worker still counts against the growth
        // rule in increasePending.
        m_pPool->decreasePending();
    }
}

// The semaphore counts wake-ups for queued jobs. The quit event is manual-reset, so one SetEvent
// reaches all workers and stays set for those still busy.
ThreadPool::ThreadPool()
    : m_hSemaphore(CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr)),
      m_hQuitEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_nPending(0),
      m_nMaxThreads(0)
{
}

ThreadPool::~ThreadPool()
{
    // A worker still waiting would never end under clear's lock.
    stop();
    clear();
    if (m_hSemaphore != nullptr) {
        CloseHandle(m_hSemaphore);
    }
    if (m_hQuitEvent != nullptr) {
        CloseHandle(m_hQuitEvent);
    }
}

bool ThreadPool::init(int count, int maximum)
{
    MutexLock lock(m_mutex.handle());
    if (!lock.lock()) {
        return false;
    }
    m_nMaxThreads = maximum > 64 ? 64 : maximum;
    // Only the limit of 64 bounds this loop, not maximum: init(8, 4) starts eight workers, and
    // addThread then adds none.
    for (int i = 0; i < count && m_threads.size() < kMostWorkers; ++i) {
        WorkThread* pWorker = new WorkThread(this);
        pWorker->start();
        m_threads.push_back(pWorker);
    }
    return true;
}

void ThreadPool::addJob(Job* pJob)
{
    if (pJob == nullptr) {
        return;
    }
    {
        MutexLock lock(m_mutex.handle());
        if (lock.lock()) {
            increasePending();
            m_jobs.push(pJob);
            ReleaseSemaphore(m_hSemaphore, 1, nullptr);
            return;
        }
    }
    // Not queued: the pool owns the job, so it ends here, unrun; its
    // destructor is how anyone waiting for it learns of its end.
    delete pJob;
}

void ThreadPool::stop()
{
    SetEvent(m_hQuitEvent);
    m_mutex.lock();
    // Only workers whose thread was started have a handle to wait for.
    ScopedArray<HANDLE> handles(m_threads.empty() ? nullptr : new HANDLE[m_threads.size()]);
    DWORD n = 0;
    for (WorkThread* pWorker : m_threads) {
        if (pWorker != nullptr && pWorker->handle() != INVALID_HANDLE_VALUE) {
            handles[static_cast<int>(n++)] = pWorker->handle();
        }
    }
    // Released before the wait: a worker finishing its job needs this lock in decreasePending, so
    // holding it here would deadlock.
    m_mutex.unlock();
    // WaitForMultipleObjects rejects a count of zero.
    if (n == 0) {
        return;
    }
    const DWORD ret = WaitForMultipleObjects(n, handles.get(), TRUE, INFINITE);
    assert(ret == WAIT_OBJECT_0);
    (void)ret;
}

void ThreadPool::increasePending()
{
    MutexLock lock(m_mutex.handle());
    if (!lock.lock()) {
        return;
    }
    ++m_nPending;
    // Pending includes the job being added: with two workers both busy, a third job makes it 3 > 2
    // and a worker is added.
    if (static_cast<unsigned int>(m_nPending) > m_threads.size()) {
        addThread();
    }
}

void ThreadPool::decreasePending()
{
    MutexLock lock(m_mutex.handle());
    if (!lock.lock()) {
        return;
    }
    --m_nPending;
}

void ThreadPool::addThread()
{
    MutexLock lock(m_mutex.handle());
    if (!lock.lock()) {
        return;
    }
    if (m_threads.size() < static_cast<unsigned int>(m_nMaxThreads) && m_threads.size() < kMostWorkers) {
        WorkThread* pWorker = new WorkThread(this);
        pWorker->start();
        m_threads.push_back(pWorker);
    }
}

ThreadPool::Job* ThreadPool::popJob()
{
    MutexLock lock(m_mutex.handle());
    if (!lock.lock() || m_jobs.empty()) {
        return nullptr;
    }
    Job* pJob = m_jobs.front();
    m_jobs.pop();
    return pJob;
}

void ThreadPool::clear()
{
    MutexLock lock(m_mutex.handle());
    if (!lock.lock()) {
        return;
    }
    for (WorkThread* pWorker : m_threads) {
        if (pWorker != nullptr) {
            pWorker->stop();
            delete pWorker;
        }
    }
    m_threads.clear();
    while (!m_jobs.empty()) {
        delete m_jobs.front();
        m_jobs.pop();
    }
}

}  // namespace util
