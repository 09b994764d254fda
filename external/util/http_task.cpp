#include "external/util/http_task.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "external/util/gzip.h"
#include "external/util/http_connection.h"
#include "external/util/http_observer.h"
#include "external/util/http_redirect.h"
#include "external/util/http_url_parser.h"
#include "external/util/logger.h"
#include "external/util/mutex.h"
#include "external/util/mutex_lock.h"

namespace util {

namespace {

// The most bytes reserved for a body before it is read.
const DWORD kMostReserved = 16u * 1024 * 1024;

}  // namespace

// The buffers of ended tasks whose operation is still pending, by request
// handle.
struct Http::Task::Orphans {
    Mutex mutex;
    std::map<HINTERNET, std::unique_ptr<Io>> buffers;
    volatile LONG count = 0;  // of buffers; read without the mutex
};

// Made on first use, not when the library loads.
Http::Task::Orphans& Http::Task::orphans()
{
    static Orphans all;
    return all;
}

Http::Task::Task(Http* pHttp, int taskId, HANDLE hStopEvent, const Request& request,
                 Observer* pObserver)
    : m_pHttp(pHttp),
      m_pObserver(pObserver),
      m_nId(taskId),
      m_hRequest(nullptr),
      m_hWake(pHttp != nullptr ? pHttp->takeWakeEvent()
                                : ScopedKernelHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr))),
      m_hStop(hStopEvent),
      m_nSignals(0),
      m_nWaiting(0),
      m_request(request),
      m_callerHeaders(request.headers),
      m_bRedirected(false),
      m_pIo(new Io()),
      m_bIoPending(false)
{
}

Http::Task::~Task()
{
    if (m_pObserver != nullptr) {
        m_pObserver->notify(m_nId);
    }
    if (m_pHttp != nullptr) {
        m_pHttp->removeTask(m_nId);
    }
    if (m_hRequest != nullptr) {
        if (m_bIoPending) {
            // Handed over before closing: the closing notification may come
            // from inside InternetCloseHandle.
            Orphans& all = orphans();
            MutexLock lock(all.mutex.handle());
            try {
                if (lock.lock()) {
                    all.buffers[static_cast<HINTERNET>(m_hRequest)] = std::move(m_pIo);
                    InterlockedExchange(&all.count, static_cast<LONG>(all.buffers.size()));
                }
            } catch (...) {
            }
            m_pIo.release();  // when not handed over: kept rather than freed under WinINet
        }
        InternetCloseHandle(m_hRequest);
        m_hRequest = nullptr;
    }
    m_unread.clear();
    m_pConnection.reset();  // after its request: closing a connection closes its requests
    if (m_pHttp != nullptr) {
        // No notification reaches the task any more: none can set it.
        m_pHttp->giveBackWakeEvent(std::move(m_hWake));
    }
}

void Http::Task::run()
{
    if (isAborted() || isStopped()) {
        return;
    }
    try {
        for (int redirects = 0;; ++redirects) {
            if (!createHandle()) {
                return;
            }
            if (!m_request.headers.empty()) {
                HttpAddRequestHeadersW(m_hRequest, m_request.headers.c_str(),
                                       static_cast<DWORD>(m_request.headers.size()),
                                       HTTP_ADDREQ_FLAG_ADD);
            }
            if (!sendRequest()) {
                return;
            }
            int status = 0;
            std::wstring target;
            if (!redirectTarget(status, target)) {
                receiveResponse();
                return;
            }
            if (redirects == Redirect::kMaxRedirects) {
                Logger::log(kLogWarning, __FILE__, __LINE__, "util::Http::Task::run",
                            "id=%d, more than %d redirects", m_nId, Redirect::kMaxRedirects);
                return;
            }
            if (!followRedirect(status, target) || isAborted() || isStopped()) {
                return;
            }
        }
    } catch (...) {
    }
}

bool Http::Task::createHandle()
{
    dropComplete();
    Logger::logW(kLogDebug, __FILE__, __LINE__, "util::Http::Task::createHandle", L"id=%d, %s %s",
                 m_nId, m_request.method.c_str(), m_request.url.c_str());
    // The caller's URL by UrlParser's rules; a target was read when it was
    // followed.
    if (!m_bRedirected) {
        if (!m_target.parse(m_request.url)) {
            return false;
        }
        m_caller = m_target;
    }
    const UrlParser& parser = m_target;
    m_pConnection = m_pHttp->getConnection(parser.host, parser.port);
    if (!m_pConnection) {
        return false;
    }
    dropComplete();
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
    if (m_request.noCookies) {
        flags |= INTERNET_FLAG_NO_COOKIES;
    }
    if (equalsIgnoringAsciiCase(parser.scheme, L"https")) {
        flags |= INTERNET_FLAG_SECURE;
    }
    // Redirects are followed by run, each on the connection of its target.
    flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
    // The handle may also arrive with the handle-created notification.
    const HINTERNET hRequest =
        HttpOpenRequestW(m_pConnection->handle(), m_request.method.c_str(), parser.path.c_str(),
                         nullptr, nullptr, nullptr, flags, static_cast<DWORD_PTR>(m_nId));
    if (hRequest != nullptr) {
        m_hRequest = hRequest;
    } else if (!waitComplete()) {
        return false;
    }
    if (m_request.timeout != 0) {
        DWORD value = static_cast<DWORD>(m_request.timeout);
        InternetSetOptionW(m_hRequest, INTERNET_OPTION_SEND_TIMEOUT, &value, sizeof value);
        InternetSetOptionW(m_hRequest, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, sizeof value);
    }
    return true;
}

bool Http::Task::sendRequest()
{
    BOOL sent = FALSE;
    std::string& body = m_pIo->body;
    body.swap(m_request.body);
    if (body.empty()) {
        dropComplete();
        sent = HttpSendRequestW(m_hRequest, nullptr, 0, nullptr, 0);
    } else {
        wchar_t wHeader[128] = {};
        wsprintfW(wHeader, L"Content-Length: %d", static_cast<int>(body.size()));
        HttpAddRequestHeadersW(m_hRequest, wHeader, static_cast<DWORD>(wcslen(wHeader)),
                               HTTP_ADDREQ_FLAG_ADD);
        dropComplete();
        sent = HttpSendRequestW(m_hRequest, nullptr, 0, &body[0], static_cast<DWORD>(body.size()));
    }
    return sent ? true : waitComplete();
}

bool Http::Task::waitComplete()
{
    const DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING) {
        m_bIoPending = true;
        // The task says it waits before it looks at its signals, and give
        // sets a signal before it looks whether the task waits: a signal
        // given meanwhile is either seen here or wakes the wait. A wake left
        // over from an earlier step finds no signal and the task waits again.
        const HANDLE handles[2] = {m_hWake.get(), m_hStop};
        DWORD result = WAIT_FAILED;
        InterlockedExchange(&m_nWaiting, 1);
        for (;;) {
            const int first = takeFirst();
            if (first >= 0) {
                result = WAIT_OBJECT_0 + static_cast<DWORD>(first);
                break;
            }
            const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
            if (woken == WAIT_OBJECT_0) {
                continue;
            }
            if (woken == WAIT_OBJECT_0 + 1) {
                const int given = takeFirst();
                result = WAIT_OBJECT_0 + static_cast<DWORD>(given >= 0 ? given : kStop);
            }
            break;
        }
        InterlockedExchange(&m_nWaiting, 0);
        if (result == WAIT_OBJECT_0 + kComplete || result == WAIT_OBJECT_0 + kError) {
            m_bIoPending = false;  // the operation has completed
        }
        if (result != WAIT_OBJECT_0) {
            Logger::log(kLogWarning, __FILE__, __LINE__, "util::Http::Task::waitComplete",
                        "id=%d, event=%d", m_nId, static_cast<int>(result));
        }
        return result == WAIT_OBJECT_0;
    }
    Logger::log(kLogWarning, __FILE__, __LINE__, "util::Http::Task::waitComplete",
                "id=%d, last error=%d", m_nId, static_cast<int>(error));
    return false;
}

bool Http::Task::receiveResponse()
{
    DWORD dwStatusCode = 0;
    DWORD size = sizeof dwStatusCode;
    if (!HttpQueryInfoW(m_hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatusCode,
                        &size, nullptr) ||
        dwStatusCode < 200 || dwStatusCode >= 300) {
        Logger::log(kLogWarning, __FILE__, __LINE__, "util::Http::Task::receiveResponse",
                    "id=0x%x, status=%d", static_cast<unsigned int>(m_nId),
                    static_cast<int>(dwStatusCode));
    }

    DWORD dwContentLength = 0;
    size = sizeof dwContentLength;
    const bool lengthKnown =
        HttpQueryInfoW(m_hRequest, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                       &dwContentLength, &size, nullptr) != FALSE;

    std::wstring wsheader;
    DWORD dwheaderSize = 0;
    HttpQueryInfoW(m_hRequest, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &dwheaderSize, nullptr);
    if (dwheaderSize > 0) {
        wsheader.assign(dwheaderSize / sizeof(wchar_t), L'\0');
        dwheaderSize = static_cast<DWORD>(wsheader.size() * sizeof(wchar_t));
        if (HttpQueryInfoW(m_hRequest, HTTP_QUERY_RAW_HEADERS_CRLF, &wsheader[0], &dwheaderSize,
                           nullptr)) {
            wsheader.resize(dwheaderSize / sizeof(wchar_t));  // without the terminator
        } else {
            wsheader.clear();
        }
    }

    // A value too long for the buffer is an encoding that is not decoded,
    // not the absence of one.
    wchar_t wsContentEncoding[64] = {};
    DWORD encodingSize = sizeof wsContentEncoding;
    const bool hasEncoding = HttpQueryInfoW(m_hRequest, HTTP_QUERY_CONTENT_ENCODING,
                                            wsContentEncoding, &encodingSize, nullptr) != FALSE;
    const bool encodingTooLong = !hasEncoding && GetLastError() == ERROR_INSUFFICIENT_BUFFER;

    Logger::logW(kLogDebug, __FILE__, __LINE__, "util::Http::Task::receiveResponse",
                 L"receive begin, id=0x%x, status=%d, content-encoding=%s, content-length=%d",
                 static_cast<unsigned int>(m_nId), static_cast<int>(dwStatusCode),
                 wsContentEncoding, lengthKnown ? static_cast<int>(dwContentLength) : -1);

    const DWORD buffer_length = readSize(lengthKnown, dwContentLength);
    std::string strRead;
    if (lengthKnown) {
        // Room for the announced body at once, up to a bound that no length
        // a server names can push into a failed allocation.
        strRead.reserve(dwContentLength < kMostReserved ? dwContentLength : kMostReserved);
    }
    if (!readBody(buffer_length, strRead)) {
        return false;
    }

    // The body's bytes stay out of the log: they may carry credentials.
    Logger::log(kLogDebug, __FILE__, __LINE__, "util::Http::Task::receiveResponse",
                "receive end, real-size=%d", static_cast<int>(strRead.size()));

    const int status = static_cast<int>(dwStatusCode);
    // A body that ends before its announced length was cut off: no response.
    const bool bodyExpected = !equalsIgnoringAsciiCase(m_request.method, L"head") &&
                              status / 100 != 1 && status != 204 && status != 304;
    if (bodyExpected && lengthKnown && strRead.size() < dwContentLength) {
        return false;
    }
    if (!hasEncoding && !encodingTooLong) {
        Response response(status, wsheader, std::string());
        response.body.swap(strRead);
        m_pHttp->feedbackResponse(m_nId, response);
        return true;
    }
    if (hasEncoding && equalsIgnoringAsciiCase(wsContentEncoding, L"gzip")) {
        GZip zip(strRead);
        std::string strDecompress;
        if (!zip.decompress(strDecompress)) {
            return false;
        }
        Response response(status, wsheader, std::string());
        response.body.swap(strDecompress);
        m_pHttp->feedbackResponse(m_nId, response);
        return true;
    }
    return false;
}

bool Http::Task::readBody(DWORD chunk, std::string& out)
{
    m_pIo->cache.reset(new char[chunk]);
    for (;;) {
        DWORD got = 0;
        if (!readNext(chunk, got)) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        out.append(m_pIo->cache.get(), got);
    }
}

bool Http::Task::readNext(DWORD size, DWORD& got)
{
    INTERNET_BUFFERSA& i_buf = m_pIo->record;
    i_buf = INTERNET_BUFFERSA();
    i_buf.dwStructSize = sizeof i_buf;
    i_buf.lpvBuffer = m_pIo->cache.get();
    i_buf.dwBufferLength = size;
    dropComplete();
    if (InternetReadFileExA(m_hRequest, &i_buf, IRF_ASYNC, static_cast<DWORD_PTR>(m_nId))) {
        // Both polls look at memory only: no system call per read.
        if (isAborted() || isStopped()) {
            return false;
        }
    } else if (!waitComplete()) {
        return false;
    }
    got = i_buf.dwBufferLength;
    return true;
}

bool Http::Task::redirectTarget(int& status, std::wstring& target)
{
    DWORD code = 0;
    DWORD size = sizeof code;
    if (!HttpQueryInfoW(m_hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size,
                        nullptr) ||
        !Redirect::isFollowed(static_cast<int>(code))) {
        return false;
    }
    // The header's own bytes: the wide form has them widened one by one.
    std::string location(256, '\0');
    size = static_cast<DWORD>(location.size());
    if (!HttpQueryInfoA(m_hRequest, HTTP_QUERY_LOCATION, &location[0], &size, nullptr)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return false;  // no Location: the answer is delivered as it is
        }
        location.assign(size + 1, '\0');
        size = static_cast<DWORD>(location.size());
        if (!HttpQueryInfoA(m_hRequest, HTTP_QUERY_LOCATION, &location[0], &size, nullptr)) {
            return false;
        }
    }
    location.resize(std::min<std::size_t>(size, location.size()));
    const std::size_t end = location.find('\0');
    if (end != std::string::npos) {
        location.resize(end);
    }
    // Resolved against the URL of the request that it answered.
    target = Redirect::target(m_request.url, Redirect::locationText(location));
    status = static_cast<int>(code);
    return !target.empty();
}

bool Http::Task::followRedirect(int status, const std::wstring& target)
{
    UrlParser next;
    bool whole = false;
    if (!Redirect::read(target, next) || !dropBody(whole)) {
        return false;
    }
    // Credentials and the server are judged by the same reading of each URL
    // that its request went by, always against the caller's own.
    const bool sameServer = Redirect::sameServer(m_caller, next);
    ScopedInternetHandle answered;  // closed after the lock is released
    {
        // Notifications read the request: it changes under the client lock,
        // with no handle left that a notification could match.
        CriticalSection::Lock lock(m_pHttp->m_lock);
        answered.reset(m_hRequest);
        m_hRequest = nullptr;
        m_request.method = Redirect::methodAfter(status, m_request.method);
        m_request.url = target;
        m_request.headers = Redirect::headersAfter(m_callerHeaders, sameServer);
        m_request.body.clear();
        m_target = next;
        m_bRedirected = true;
    }
    m_pIo->body.clear();
    if (!whole) {
        // Closing it would read off the rest of an announced length first
        // (Wine, all of it as long as the bytes keep coming): it is closed
        // after the caller has its answer.
        m_unread.push_back(std::move(answered));
    }
    answered.reset();
    Logger::logW(kLogInfo, __FILE__, __LINE__, "util::Http::Task::followRedirect",
                 L"id=%d, status=%d, %s %s", m_nId, status, m_request.method.c_str(),
                 m_request.url.c_str());
    return true;
}

bool Http::Task::dropBody(bool& whole)
{
    whole = false;
    const DWORD chunk = 16384;
    m_pIo->cache.reset(new char[chunk]);
    for (DWORD dropped = 0; dropped < Redirect::kMaxDroppedBody;) {
        DWORD got = 0;
        if (!readNext(std::min<DWORD>(chunk, Redirect::kMaxDroppedBody - dropped), got)) {
            return false;
        }
        if (got == 0) {
            whole = true;
            break;
        }
        dropped += got;
    }
    return true;
}

void Http::Task::onStatusChange(DWORD status, LPVOID pInformation, DWORD informationLength)
{
    const INTERNET_ASYNC_RESULT* result =
        pInformation != nullptr && informationLength >= sizeof(INTERNET_ASYNC_RESULT)
            ? static_cast<const INTERNET_ASYNC_RESULT*>(pInformation)
            : nullptr;
    switch (status) {
    case INTERNET_STATUS_HANDLE_CREATED:
        // An INTERNET_ASYNC_RESULT, or (Wine) the bare handle: both begin
        // with the handle.
        if (pInformation != nullptr && informationLength >= sizeof(HINTERNET)) {
            HINTERNET created = nullptr;
            std::memcpy(&created, pInformation, sizeof created);
            m_hRequest = created;
            give(kComplete);
        }
        break;
    case INTERNET_STATUS_HANDLE_CLOSING:
        give(kClosing);
        break;
    case INTERNET_STATUS_REQUEST_COMPLETE:
        if (result == nullptr) {
            break;
        }
        if (result->dwError == 0) {
            give(kComplete);
        } else {
            Logger::logW(kLogError, __FILE__, __LINE__, "util::Http::Task::onStatusChange",
                         L"id=%d, event=%d, error=%d, method=%s, url=%s,", m_nId,
                         static_cast<int>(status), static_cast<int>(result->dwError),
                         m_request.method.c_str(), m_request.url.c_str());
            give(kError);
        }
        break;
    default:
        break;
    }
}

void Http::Task::abort()
{
    give(kAbort);
}

bool Http::Task::isAborted()
{
    return take(kAbort);
}

// The client's flag is set before its stop event, so reading it is the poll
// without a system call; a task without a client polls the event.
bool Http::Task::isStopped()
{
    if (m_pHttp != nullptr && m_hStop == m_pHttp->m_events[2]) {
        return m_pHttp->isStopping();
    }
    return WaitForSingleObject(m_hStop, 0) == WAIT_OBJECT_0;
}

void Http::Task::give(int signal)
{
    for (;;) {
        const LONG signals = m_nSignals;
        if (InterlockedCompareExchange(&m_nSignals, signals | (1L << signal), signals) == signals) {
            break;
        }
    }
    if (InterlockedCompareExchange(&m_nWaiting, 0, 0) != 0) {
        SetEvent(m_hWake.get());
    }
}

bool Http::Task::take(int signal)
{
    for (;;) {
        const LONG signals = m_nSignals;
        if ((signals & (1L << signal)) == 0) {
            return false;
        }
        if (InterlockedCompareExchange(&m_nSignals, signals & ~(1L << signal), signals) ==
            signals) {
            return true;
        }
    }
}

int Http::Task::takeFirst()
{
    for (int signal = kComplete; signal < kStop; ++signal) {
        if (take(signal)) {
            return signal;
        }
    }
    return -1;
}

void Http::Task::dropComplete()
{
    take(kComplete);
}

HINTERNET Http::Task::requestHandle() const
{
    return m_hRequest;
}

bool Http::Task::leftUnread() const
{
    return !m_unread.empty();
}

void Http::Task::releaseOrphan(HINTERNET hRequest)
{
    Orphans& all = orphans();
    // Every handle's closing passes here; without orphans it takes no lock.
    if (InterlockedCompareExchange(&all.count, 0, 0) == 0) {
        return;
    }
    MutexLock lock(all.mutex.handle());
    if (lock.lock()) {
        all.buffers.erase(hRequest);
        InterlockedExchange(&all.count, static_cast<LONG>(all.buffers.size()));
    }
}

DWORD Http::Task::readSize(bool lengthKnown, DWORD contentLength)
{
    // A known length of 50000 gives 16384, while exactly 16384 gives 1024. When the length is
    // unknown, contentLength is not looked at.
    return lengthKnown && contentLength > 16384 ? 16384 : 1024;
}

}  // namespace util
