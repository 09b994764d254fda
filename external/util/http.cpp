#include "external/util/http.h"

#include <cassert>
#include <climits>
#include <memory>

#include "external/util/http_connection.h"
#include "external/util/http_observer.h"
#include "external/util/http_task.h"
#include "external/util/logger.h"
#include "external/util/threadpool.h"

namespace util {

namespace {

// The constructor stores one less, so the first post yields 10001; 0 stays free to mean refusal.
const int kFirstTaskId = 10001;

// The observer of a task that runs on its caller's thread: the caller is
// there when the task ends, so there is nothing to wake. It has no state, so
// one serves every such task, also one that a worker deletes.
class CallerObserver final : public Http::Observer {
public:
    void notify(int /*taskId*/) override {}
};

// Made on first use, not when the library loads.
CallerObserver& callerObserver()
{
    static CallerObserver observer;
    return observer;
}

// A job that only deletes a task that has run, on a pool worker.
class TaskDisposal final : public ThreadPool::Job {
public:
    explicit TaskDisposal(Http::Task* pTask) : m_pTask(pTask) {}
    ~TaskDisposal() override { delete m_pTask; }
    void run() override {}

private:
    Http::Task* m_pTask;
};

}  // namespace

Http* volatile Http::s_pInstance = nullptr;
volatile LONG Http::s_nCallbacks = 0;

// ---- the process-wide client --------------------------------------------------

bool Http::createInstance(std::wstring userAgent)
{
    if (s_pInstance != nullptr) {
        return true;
    }
    Http* http = new (std::nothrow) Http();
    if (http == nullptr) {
        return false;
    }
    // Published before init, so that destroyInstance can still find and clean up a client whose
    // start failed.
    s_pInstance = http;
    return http->init(std::move(userAgent));
}

// The pointer is cleared before the object goes: a status callback that read
// it earlier has returned by the time the object is deleted.
void Http::destroyInstance()
{
    Http* http = s_pInstance;
    if (http == nullptr) {
        return;
    }
    // The pointer stays set during uninit, because tasks that are ending still get their
    // notifications through it.
    http->uninit();
    InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&s_pInstance), nullptr);
    waitForCallbacks();
    delete http;
}

Http* Http::instance()
{
    return s_pInstance;
}

int Http::request(const Request& request, Response& response)
{
    Http* http = instance();
    if (http == nullptr) {
        return 0;
    }
    return http->runOnCaller(request, response);
}

// Counts the callers in m_nOnCallers: those beyond kMostOnCallers wait on the
// semaphore, which a leaving caller releases once for each one waiting. No
// system call while there are places left. False, with no place taken, when
// the client stops during the wait.
bool Http::takeCallerPlace()
{
    if (InterlockedIncrement(&m_nOnCallers) <= kMostOnCallers) {
        return true;
    }
    const HANDLE handles[2] = {m_hCallerPlace.get(), m_events[2]};
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0) {
        return true;
    }
    InterlockedDecrement(&m_nOnCallers);
    return false;
}

void Http::leaveCallerPlace()
{
    if (InterlockedDecrement(&m_nOnCallers) >= kMostOnCallers) {
        ReleaseSemaphore(m_hCallerPlace.get(), 1, nullptr);
    }
}

int Http::runOnCaller(const Request& request, Response& response)
{
    if (!takeCallerPlace()) {
        return 0;
    }
    Task* task = nullptr;
    const int id = enqueue(request, &callerObserver(), &task);
    if (task != nullptr) {
        task->run();
        // The response was delivered in run: the caller takes it before the
        // task's handles close, as it would once notified.
        try {
            takeResponse(id, response);
        } catch (...) {
            response = Response();
        }
        if (task->leftUnread()) {
            // Closing a redirect left unread may read off its body first:
            // a worker does that, not the caller.
            TaskDisposal* disposal = new (std::nothrow) TaskDisposal(task);
            if (disposal != nullptr) {
                m_pThreadPool->addJob(disposal);
            } else {
                delete task;
            }
        } else {
            delete task;  // as a worker does: notifies, removes the task, closes its handles
        }
    }
    leaveCallerPlace();
    return id;
}

void CALLBACK Http::statusCallback(HINTERNET hInternet, DWORD_PTR context, DWORD status,
                                   LPVOID pInformation, DWORD informationLength)
{
    // Counted before s_pInstance is read: a thread that clears the pointer and then sees zero
    // knows that no callback still holds the old value.
    InterlockedIncrement(&s_nCallbacks);
    if (status == INTERNET_STATUS_HANDLE_CLOSING) {
        Task::releaseOrphan(hInternet);
    }
    Http* http = s_pInstance;
    if (http != nullptr && InterlockedCompareExchange(&http->m_nDispatching, 0, 0) != 0) {
        http->onStatusCallback(hInternet, context, status, pInformation, informationLength);
    }
    InterlockedDecrement(&s_nCallbacks);
}

// Polls every millisecond until the count is zero. Never call it from inside a status callback,
// whose own count would keep it waiting forever.
void Http::waitForCallbacks()
{
    while (InterlockedCompareExchange(&s_nCallbacks, 0, 0) != 0) {
        Sleep(1);
    }
}

// ---- one client ---------------------------------------------------------------

Http::Http()
    : m_Handle(nullptr),
      m_pThreadPool(nullptr),
      m_events(),
      m_thread(this),
      m_bStopped(true),
      m_nLastTaskId(kFirstTaskId - 1),
      m_nDispatching(0),
      m_nOnCallers(0),
      m_nStopping(0)
{
}

Http::~Http() = default;

Http::Thread::Thread(Http* pHttp) : m_pHttp(pHttp)
{
}

unsigned int Http::Thread::run()
{
    m_pHttp->installStatusCallback();
    return 0;
}

bool Http::init(std::wstring userAgent)
{
    assert(NULL == m_Handle);
    if (m_Handle != nullptr) {
        return false;
    }
    for (HANDLE& event : m_events) {
        event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    m_hCallerPlace.reset(CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr));
    m_Handle = InternetOpenW(userAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                             INTERNET_FLAG_ASYNC);
    if (m_Handle == nullptr) {
        return false;
    }
    InterlockedExchange(&m_nDispatching, 1);
    if (!m_thread.start()) {
        return false;
    }
    HANDLE installed[2] = {m_events[0], m_events[1]};
    if (WaitForMultipleObjects(2, installed, FALSE, INFINITE) != WAIT_OBJECT_0) {
        return false;
    }
    ThreadPool* pool = new (std::nothrow) ThreadPool();
    if (pool == nullptr) {
        return false;
    }
    pool->init(2, 64);
    m_pThreadPool = pool;
    CriticalSection::Lock lock(m_lock);
    m_bStopped = false;
    return true;
}

void Http::installStatusCallback()
{
    if (InternetSetStatusCallbackW(m_Handle, &Http::statusCallback) ==
        INTERNET_INVALID_STATUS_CALLBACK) {
        SetEvent(m_events[1]);
    } else {
        SetEvent(m_events[0]);
    }
}

void Http::uninit()
{
    {
        CriticalSection::Lock lock(m_lock);
        m_bStopped = true;
    }
    if (m_Handle != nullptr) {
        InterlockedExchange(&m_nStopping, 1);
        SetEvent(m_events[2]);
        // Tasks on callers' threads end at their next wait or poll (none
        // starts any more) and waiting callers leave; a task may still hand
        // itself to the pool to be deleted.
        while (InterlockedCompareExchange(&m_nOnCallers, 0, 0) != 0) {
            Sleep(1);
        }
        m_hCallerPlace.reset();
        if (m_pThreadPool != nullptr) {
            m_pThreadPool->stop();
            delete m_pThreadPool;  // deletes the tasks still queued, unrun
            m_pThreadPool = nullptr;
        }
        m_thread.stop();
        clearTasks();
        m_spareWakeEvents.clear();
        clearConnections();
        InternetSetStatusCallbackW(m_Handle, nullptr);
        InternetCloseHandle(m_Handle);
        m_Handle = nullptr;
    }
    // Notifications of handles closed above may still come; from here on they
    // pass the client by, and none is still inside it when the events close.
    InterlockedExchange(&m_nDispatching, 0);
    waitForCallbacks();
    for (HANDLE& event : m_events) {
        if (event != nullptr) {
            CloseHandle(event);
            event = nullptr;
        }
    }
}

int Http::nextTaskId()
{
    // After the largest id the count starts again, passing ids still in use.
    do {
        // From 10000 the next id is 10001. From INT_MAX it is 10001 again, and the loop moves on
        // to 10002 if 10001 still has a task or a record.
        m_nLastTaskId = m_nLastTaskId == INT_MAX ? kFirstTaskId : m_nLastTaskId + 1;
    } while (m_tasks.count(m_nLastTaskId) != 0 || m_taskInfos.count(m_nLastTaskId) != 0);
    return m_nLastTaskId;
}

int Http::post(const Request& request, Observer* pObserver)
{
    return enqueue(request, pObserver, nullptr);
}

// With ppHere null the task is queued on the pool; otherwise it is handed
// out through ppHere, for the caller to run and delete.
int Http::enqueue(const Request& request, Observer* pObserver, Task** ppHere)
{
    CriticalSection::Lock lock(m_lock);
    if (m_bStopped) {
        return 0;
    }
    if (request.method.empty() || request.url.empty() || pObserver == nullptr ||
        m_pThreadPool == nullptr) {
        return 0;
    }
    const int previousId = m_nLastTaskId;
    const int id = nextTaskId();
    try {
        // The request's bytes stay out of the log: they may carry credentials.
        Logger::log(kLogInfo, __FILE__, __LINE__, "util::Http::post",
                    "task id=%d, method=%ls, url=%ls, request bytes=%u", id,
                    request.method.c_str(), request.url.c_str(),
                    static_cast<unsigned int>(request.body.size()));
        TaskInfo info;
        info.request = request;
        m_taskInfos[id] = info;
        std::unique_ptr<Task> task(new Task(this, id, m_events[2], request, pObserver));
        m_tasks[id] = task.get();
        if (ppHere != nullptr) {
            *ppHere = task.release();
        } else {
            m_pThreadPool->addJob(task.release());  // the pool owns it from here on
        }
    } catch (...) {
        // Nothing was queued: undo the record, the entry and the id.
        m_taskInfos.erase(id);
        m_tasks.erase(id);
        m_nLastTaskId = previousId;
        return 0;
    }
    return id;
}

void Http::feedbackResponse(int taskId, const Response& response)
{
    feedbackResponse(taskId, Response(response));
}

void Http::feedbackResponse(int taskId, Response&& response)
{
    CriticalSection::Lock lock(m_lock);
    // The response's bytes stay out of the log: they may carry credentials.
    Logger::log(kLogInfo, __FILE__, __LINE__, "util::Http::feedbackResponse",
                "task id=%d, status=%d, response bytes=%u", taskId, response.status,
                static_cast<unsigned int>(response.body.size()));
    const auto found = m_taskInfos.find(taskId);
    if (found != m_taskInfos.end()) {
        found->second.response = std::move(response);
    }
}

bool Http::getResponse(int taskId, Response& out)
{
    CriticalSection::Lock lock(m_lock);
    const auto found = m_taskInfos.find(taskId);
    if (found == m_taskInfos.end()) {
        return false;
    }
    out = found->second.response;
    return true;
}

void Http::removeTaskInfo(int taskId)
{
    CriticalSection::Lock lock(m_lock);
    m_taskInfos.erase(taskId);
}

bool Http::takeResponse(int taskId, Response& out)
{
    CriticalSection::Lock lock(m_lock);
    const auto found = m_taskInfos.find(taskId);
    if (found == m_taskInfos.end()) {
        return false;
    }
    out = std::move(found->second.response);
    m_taskInfos.erase(found);
    return true;
}

void Http::removeTask(int taskId)
{
    CriticalSection::Lock lock(m_lock);
    m_tasks.erase(taskId);
}

Http::Task* Http::findTask(int taskId)
{
    CriticalSection::Lock lock(m_lock);
    const auto found = m_tasks.find(taskId);
    return found == m_tasks.end() ? nullptr : found->second;
}

void Http::cancel(int taskId)
{
    CriticalSection::Lock lock(m_lock);
    Task* task = findTask(taskId);
    if (task != nullptr) {
        task->abort();
    }
}

HINTERNET Http::handle() const
{
    return m_Handle;
}

// A task's wake event, made once and kept for the next task when one ends:
// a wake left set finds no signal, so an event that served before serves as
// a new one.
ScopedKernelHandle Http::takeWakeEvent()
{
    {
        CriticalSection::Lock lock(m_lock);
        if (!m_spareWakeEvents.empty()) {
            ScopedKernelHandle event = std::move(m_spareWakeEvents.back());
            m_spareWakeEvents.pop_back();
            return event;
        }
    }
    return ScopedKernelHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr));
}

void Http::giveBackWakeEvent(ScopedKernelHandle event)
{
    if (!event.valid()) {
        return;
    }
    CriticalSection::Lock lock(m_lock);
    try {
        m_spareWakeEvents.push_back(std::move(event));
    } catch (...) {
        // not kept: it closes here
    }
}

bool Http::isStopping() const
{
    return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_nStopping), 0, 0) != 0;
}

void Http::onStatusCallback(HINTERNET hInternet, DWORD_PTR context, DWORD status,
                            LPVOID pInformation, DWORD informationLength)
{
    // Tasks act on these three only; the rest (several per read) would just
    // pass through the lock.
    if (status != INTERNET_STATUS_HANDLE_CREATED && status != INTERNET_STATUS_HANDLE_CLOSING &&
        status != INTERNET_STATUS_REQUEST_COMPLETE) {
        return;
    }
    CriticalSection::Lock lock(m_lock);
    Task* task = findTask(static_cast<int>(context));
    if (task == nullptr) {
        return;
    }
    // Ids start again at 10001 in every client, and a request handle of an
    // earlier one may still report late: only the task's own handle counts
    // (a handle-created notice names the parent handle).
    if (status != INTERNET_STATUS_HANDLE_CREATED && task->requestHandle() != hInternet) {
        return;
    }
    task->onStatusChange(status, pInformation, informationLength);
}

void Http::clearTasks()
{
    // The pointers are not owned here; uninit has already deleted the pool, and with it the queued
    // tasks.
    m_tasks.clear();
}

}  // namespace util
