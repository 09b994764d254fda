// util::Http: the process-wide asynchronous HTTP client on WinINet, with the
// value records that carry one exchange through it.
#ifndef ZEMBO_UTIL_HTTP_H
#define ZEMBO_UTIL_HTTP_H

#include "external/util/win32.h"

#include <wininet.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "external/util/base_thread.h"
#include "external/util/critical_section.h"
#include "external/util/scoped_handle.h"

namespace util {

// WinINet handles: sessions, connections and requests.
struct InternetHandleTraits {
    using Handle = HINTERNET;
    static Handle invalid() { return nullptr; }
    static bool isValid(Handle h) { return h != nullptr; }
    static void close(Handle h) { InternetCloseHandle(h); }
};

using ScopedInternetHandle = ScopedHandle<InternetHandleTraits>;

class ThreadPool;

// One asynchronous WinINet session whose requests run as tasks: those posted
// as jobs of a thread pool, those of request on the caller's own thread.
// createInstance makes the one client of the process, destroyInstance ends
// it; request performs one exchange and blocks until it has ended. Every
// WinINet notification enters through statusCallback and reaches the task
// whose id is its context value. createInstance and destroyInstance take no
// lock: never call them while another thread is inside an operation of the
// client.
class Http {
public:
    class UrlParser;
    class Connection;
    class Observer;
    class Task;
    class Headers;
    class Redirect;

    // What a caller asks for. The client refuses an empty method or URL.
    class Request {
    public:
        // Method "GET", empty URL, headers and body, cookies on, time-out 0.
        Request();

        std::wstring method;   // HTTP verb, passed on unchanged
        std::wstring url;      // absolute URL
        std::wstring headers;  // extra header lines (CR LF between lines); empty adds none
        std::string body;      // entity body, any bytes; empty sends none
        bool noCookies;        // true: neither send nor store cookies
        int timeout;           // send and receive time-outs in ms; 0 keeps the system's
    };

    // What a task delivers; status 0 means that nothing was delivered.
    class Response {
    public:
        // Status 0, empty headers and body.
        Response();

        // Copies of the three values.
        Response(int nStatus, const std::wstring& rawHeaders, const std::string& content);

        int status;            // HTTP status code
        std::wstring headers;  // raw header block: status line and header lines, each ending CR LF
        std::string body;      // entity body as delivered (inflated when it came gzip-encoded)
    };

    // The client's record of one task: a copy of its request and the response
    // delivered for it (the default response until then).
    class TaskInfo {
    public:
        Request request;
        Response response;
    };

    // Installs the status callback on the client's session, then ends.
    class Thread final : public BaseThread {
    public:
        explicit Thread(Http* pHttp);

        // Calls installStatusCallback on the client; returns 0.
        unsigned int run() override;

    private:
        Http* m_pHttp;
    };

    // True when the client existed already (it keeps its user agent and
    // state) or was created and started now. A client that fails to start
    // stays, stopped, until destroyInstance: later calls return true and
    // every request is refused.
    static bool createInstance(std::wstring userAgent);

    // Stops and deletes the client when there is one; otherwise nothing.
    static void destroyInstance();

    // The client, or null.
    static Http* instance();

    // Performs the request as a task, waits until the task has ended and
    // overwrites response with what was delivered (status 0 when nothing
    // was). Returns the task id, or 0 when there is no client or it refused
    // the request; response is then untouched. The task runs on the calling
    // thread, so that no hand-off to a pool worker and back is paid for each
    // exchange; while kMostOnCallers tasks run so already, the caller waits
    // until one of them has ended, as a task queued on the pool waits for a
    // worker. 0 also when the client stops while the caller waits.
    static int request(const Request& request, Response& response);

    // The most tasks that run on callers' threads at once: as many exchanges
    // as the pool has workers at most.
    static const long kMostOnCallers = 64;

    // The session's status callback: forwards every notification to the
    // client, which hands it to the live task whose id is the context value.
    static void CALLBACK statusCallback(HINTERNET hInternet, DWORD_PTR context, DWORD status,
                                        LPVOID pInformation, DWORD informationLength);

    // A stopped client without session, pool or events.
    Http();

    // Releases the maps and the thread object; closes nothing (uninit does).
    ~Http();

    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Opens the asynchronous session with the user agent, installs the
    // status callback from the installer thread, starts the pool (2 workers,
    // up to 64) and clears the stop flag. False, leaving what it created for
    // uninit, when a session already exists or any step fails.
    bool init(std::wstring userAgent);

    // Refuses further posts, ends the running tasks through the stop event,
    // stops and deletes the pool (queued tasks are deleted unrun; every task
    // notifies its observer), waits until the tasks on callers' threads have
    // ended, closes the connections and the session, and
    // returns once no status notification can reach the client any more.
    // Then closes the events. A second call does nothing.
    void uninit();

    // Queues a task for the request that notifies pObserver (required) when
    // it ends, and records the request under the task's id. Returns the id
    // (10001 for a new client's first request, one more for each later one),
    // or 0 with nothing queued or recorded and no id used when the client is
    // stopped, the method or URL is empty, or the observer is null.
    int post(const Request& request, Observer* pObserver);

    // Stores a copy of response in the record of taskId; nothing when there
    // is no such record.
    void feedbackResponse(int taskId, const Response& response);

    // The same, moving the response (and its body) into the record.
    void feedbackResponse(int taskId, Response&& response);

    // Copies the response recorded for taskId into out and returns true;
    // false with out unchanged when there is no record. The record stays.
    bool getResponse(int taskId, Response& out);

    // Removes the record of taskId, if any.
    void removeTaskInfo(int taskId);

    // getResponse and removeTaskInfo in one: moves the response recorded for
    // taskId into out and removes the record. False with out unchanged when
    // there is no record.
    bool takeResponse(int taskId, Response& out);

    // Removes taskId from the live tasks (the task itself is not deleted).
    void removeTask(int taskId);

    // The live task of taskId, or null. A caller that uses the task holds the
    // client lock across the use.
    Task* findTask(int taskId);

    // Aborts the live task of taskId; nothing when it is not live.
    void cancel(int taskId);

    // The session handle; null before init, after a failed open and after
    // uninit.
    HINTERNET handle() const;

    // The cached connection for exactly this host (letter case included) and
    // port, opened on first use; null when it cannot be opened (empty host,
    // port 0, connect failure) and then nothing is cached. The cache and
    // every holder share it: it stays open until the last of them lets go.
    std::shared_ptr<Connection> getConnection(std::wstring host, int port);

private:
    void installStatusCallback();
    void onStatusCallback(HINTERNET hInternet, DWORD_PTR context, DWORD status,
                          LPVOID pInformation, DWORD informationLength);
    void clearConnections();
    void clearTasks();
    int nextTaskId();
    int enqueue(const Request& request, Observer* pObserver, Task** ppHere);
    int runOnCaller(const Request& request, Response& response);
    bool takeCallerPlace();
    void leaveCallerPlace();
    bool isStopping() const;
    ScopedKernelHandle takeWakeEvent();
    void giveBackWakeEvent(ScopedKernelHandle event);
    static void waitForCallbacks();

    HINTERNET m_Handle;
    ThreadPool* m_pThreadPool;
    HANDLE m_events[3];  // [0] callback installed, [1] installing failed, [2] stop
    Thread m_thread;
    CriticalSection m_lock;  // the client's state lock
    bool m_bStopped;
    int m_nLastTaskId;
    std::vector<std::shared_ptr<Connection>> m_connections;
    std::map<int, Task*> m_tasks;
    std::map<int, TaskInfo> m_taskInfos;
    std::vector<ScopedKernelHandle> m_spareWakeEvents;  // of ended tasks, for the next ones
    volatile LONG m_nDispatching;  // 1 while notifications may reach the client
    volatile LONG m_nOnCallers;    // tasks running on callers' threads, and callers waiting
    ScopedKernelHandle m_hCallerPlace;  // semaphore: a place left to a waiting caller
    volatile LONG m_nStopping;     // 1 from uninit on, set before the stop event

    static Http* volatile s_pInstance;
    static volatile LONG s_nCallbacks;  // status callbacks in progress
};

}  // namespace util

#endif  // ZEMBO_UTIL_HTTP_H
