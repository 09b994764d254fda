// util::Http::Task: one HTTP exchange, run once on a pool worker.
#ifndef ZEMBO_UTIL_HTTP_TASK_H
#define ZEMBO_UTIL_HTTP_TASK_H

#include <memory>
#include <string>
#include <vector>

#include "external/util/http.h"
#include "external/util/http_url_parser.h"
#include "external/util/scoped_array.h"
#include "external/util/threadpool.h"

namespace util {

// Performs the exchange of its own copy of a request on an asynchronous
// WinINet request handle whose context value is the task id, awaiting each
// asynchronous step on its signals, which the status callback gives; the
// client's stop event and the task's abort end it early. Delivers the
// response to the client's record of the task. Its destructor notifies the
// observer whether the task ran, failed or was deleted unrun.
//
// The four signals of a task (complete, error, abort, handle closing) behave
// as four auto-reset events, and a wait reports the first of them, then the
// stop event, as a wait for any of the five would. They are kept as bits,
// with one event that wakes the task only while it waits: under Wine every
// event set, reset or poll is a round trip to the wine server, and a task
// that gives and takes its signals in memory makes none of them for a step
// that completes at once.
//
// WinINet keeps using the body, the read buffer and the read record of an
// operation that is still pending when the task ends early (stop, abort),
// also after the request handle is closed. Such buffers outlive the task and
// are released with the handle's closing notification (releaseOrphan).
class Http::Task : public ThreadPool::Job {
public:
    // Stores the client, id, stop event (not owned), a copy of the request
    // and the observer, and takes an auto-reset wake event (the client's
    // spare one, or a new one); no signal is given.
    Task(Http* pHttp, int taskId, HANDLE hStopEvent, const Request& request, Observer* pObserver);

    // Notifies the observer, removes the task from the client, then closes
    // the request handle and those of redirects left unread, lets go of the
    // connection and gives the wake event back to the client (closes it
    // without one).
    ~Task() override;

    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Nothing when aborted or stopped already; otherwise opens the request,
    // adds the caller's header lines, sends and receives. A redirect that is
    // followed (Redirect) opens the next request on the connection of its
    // target and sends again; one redirect more than Redirect::kMaxRedirects
    // ends the task without a response. Catches every exception.
    void run() override;

    // Reads the URL (the caller's by UrlParser, a redirect's target as
    // Redirect::read took it when it was followed), takes the client's
    // connection for that host and port and opens the request for its path:
    // reload, no cache write and no automatic redirect always, no cookies
    // when asked, secure for the scheme "https" in any letter case. Sets the
    // send and receive time-outs when the request has one. True when the
    // handle is open.
    bool createHandle();

    // Adds "Content-Length: <bytes>" when there is a body, then sends the
    // request with the body. True when it was sent.
    bool sendRequest();

    // Right after a WinINet call failed: when it is pending, waits without
    // time-out for any of the task's signals and the stop event, taking the
    // one it reports; true only when that is complete. Otherwise false.
    bool waitComplete();

    // Reads status, length, raw headers, content encoding and the body
    // (readSize bytes per read) and delivers the response: as read without a
    // content encoding, inflated for "gzip" in any letter case when the body
    // inflates completely. Any other encoding, a body that does not inflate
    // or ends before its announced length, a failed read, an abort or the
    // stop deliver nothing. True when a response was delivered.
    bool receiveResponse();

    // After a send: true, with the status and the target (the Location's
    // bytes, resolved against the URL of this request by Redirect::target),
    // when the answer is a redirect that is followed.
    bool redirectTarget(int& status, std::wstring& target);

    // Drops the redirect answer's body (dropBody), closes its request handle
    // and makes the task's request the one that follows the status to
    // target, with the caller's header lines as Redirect::headersAfter keeps
    // them for target's server against the caller's. False when the body
    // cannot be read.
    bool followRedirect(int status, const std::wstring& target);

    // Reads up to Redirect::kMaxDroppedBody bytes of the body, keeping none,
    // under the request's time-outs; whole tells whether the body ended
    // within them (its connection is then free for the next request). A
    // longer body is left unread: its request is kept, its connection with
    // it, until the task has notified its observer. False on a failed read,
    // an abort or the stop.
    bool dropBody(bool& whole);

    // Reads the body in reads of chunk bytes into out. False on a failed
    // read, an abort or the stop.
    bool readBody(DWORD chunk, std::string& out);

    // One read of up to size bytes into the read buffer (m_pIo->cache);
    // got is 0 at the body's end. False on a failed read, an abort or the
    // stop.
    bool readNext(DWORD size, DWORD& got);

    // One notification for the task's request, under the client mutex:
    // handle created (stores the handle that the information begins with,
    // sets complete), handle closing (sets closing), request complete (sets
    // complete, or error when it failed). Other codes, and information too
    // short for what is read from it, are ignored.
    void onStatusChange(DWORD status, LPVOID pInformation, DWORD informationLength);

    // Gives the abort signal.
    void abort();

    // True when the abort signal is given (the poll takes it).
    bool isAborted();

    // True when the client stops (its stop event is set).
    bool isStopped();

    // The request handle; null until the request is opened.
    HINTERNET requestHandle() const;

    // True when a redirect's request was left with its body unread, so that
    // closing it (in the destructor) may take as long as that body comes.
    bool leftUnread() const;

    // The read size for a response: 16384 bytes when a length above 16384
    // was announced, else 1024.
    static DWORD readSize(bool lengthKnown, DWORD contentLength);

    // Releases the buffers that an ended task left to the pending operation
    // of hRequest; called with the handle's closing notification. Nothing for
    // any other handle.
    static void releaseOrphan(HINTERNET hRequest);

private:
    enum { kComplete, kError, kAbort, kClosing, kStop, kEventCount };

    // What WinINet may write to or read from while an operation is pending.
    struct Io {
        std::string body;
        ScopedArray<char> cache;
        INTERNET_BUFFERSA record;
    };
    struct Orphans;
    static Orphans& orphans();

    // Gives a signal; wakes the task when it waits.
    void give(int signal);
    // True, taking it, when the signal is given.
    bool take(int signal);
    // Takes the first signal given; -1 when none is.
    int takeFirst();
    // Drops a complete signal left from an earlier step.
    void dropComplete();

    Http* m_pHttp;
    Observer* m_pObserver;
    int m_nId;
    std::shared_ptr<Connection> m_pConnection;  // held until the request handle is closed
    HINTERNET volatile m_hRequest;
    ScopedKernelHandle m_hWake;   // set by give while the task waits
    HANDLE m_hStop;               // the client's stop event, not owned
    volatile LONG m_nSignals;     // bit 1 << signal for each signal given and not taken
    volatile LONG m_nWaiting;     // 1 while the task waits, or is about to
    Request m_request;             // the request of the current round
    std::wstring m_callerHeaders;  // the header lines the caller asked with
    UrlParser m_caller;            // the caller's URL, as read for its request
    UrlParser m_target;            // the current round's URL, as read for its request
    bool m_bRedirected;            // m_target holds a followed redirect's target
    std::vector<ScopedInternetHandle> m_unread;  // redirects left with their body unread
    std::unique_ptr<Io> m_pIo;
    bool m_bIoPending;  // an operation was left pending
};

}  // namespace util

#endif  // ZEMBO_UTIL_HTTP_TASK_H
