// The HTTP client object, its connection cache, tasks and observers, against
// the loopback test server.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "external/util/http.h"
#include "external/util/http_connection.h"
#include "external/util/http_headers.h"
#include "external/util/http_observer.h"
#include "external/util/http_task.h"
#include "external/util/log_writer.h"
#include "external/util/logger.h"
#include "http/http_test_server.h"

namespace {

using httptest::requestsOf;
using httptest::uniqueTag;
using httptest::wurl;
using util::Http;

// Sets only the URL and the time-out. The other fields keep the defaults of Http::Request, whose
// method is not empty: the id test has to clear it to get a refusal.
Http::Request get(const std::wstring& url, int timeout = 10000)
{
    Http::Request request;
    request.url = url;
    request.timeout = timeout;
    return request;
}

// Records every notification, the thread it came on and, with a client, the
// status delivered for the task by then.
class RecordingObserver : public Http::Observer {
public:
    // The event is manual-reset, so once a notification has set it, it stays set and a later
    // waitNotified returns at once. Without a client, notify records the preset status -1.
    explicit RecordingObserver(Http* pHttp = nullptr)
        : m_pHttp(pHttp), m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~RecordingObserver() { CloseHandle(m_event); }

    void notify(int taskId) override
    {
        // -1 differs from the 0 that a task without a delivered response reads. A statuses() of
        // {0} therefore shows that getResponse filled in the response on every notification, not
        // that it was skipped.
        Http::Response response(-1, L"", "");
        if (m_pHttp != nullptr) {
            m_pHttp->getResponse(taskId, response);
        }
        // Taken after getResponse, so the mutex is not held during the call into the client. It is
        // needed because several workers can notify at once while the test reads the records.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ids.push_back(taskId);
        m_threads.insert(GetCurrentThreadId());
        m_statuses.insert(response.status);
        // Set after the records are in, so a test woken by waitNotified finds the id in ids().
        SetEvent(m_event);
    }

    std::set<int> statuses()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_statuses;
    }

    std::vector<int> ids()
    {
        // The copy is made under the lock, so the caller can sort or compare it while
        // notifications still arrive.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids;
    }

    std::set<DWORD> threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

    // Waits up to limitMs for a first notification (a guard against hanging).
    bool waitNotified(DWORD limitMs) { return WaitForSingleObject(m_event, limitMs) == WAIT_OBJECT_0; }

private:
    Http* m_pHttp;
    HANDLE m_event;
    std::mutex m_mutex;
    std::set<int> m_statuses;
    std::vector<int> m_ids;
    std::set<DWORD> m_threads;
};

// Asks without waiting: a thread handle is signalled once its thread has ended, so a wait of 0 ms
// tells which it is.
bool threadHasEnded(DWORD id)
{
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
    if (thread == nullptr) {
        // An id that can no longer be opened counts as ended, because the thread object is gone.
        return true;
    }
    const bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

// Gives each test a client of its own, so ids start again at 10001 and no cached connection
// carries over. TearDown also copes with a test that destroyed the client itself, since
// destroyInstance without a client does nothing.
class HttpClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(0, httptest::Server::get().port("http")) << "test server not running";
        ASSERT_TRUE(Http::createInstance(L"ZemboTest/1.0"));
        m_http = Http::instance();
        ASSERT_NE(nullptr, m_http);
    }
    void TearDown() override { Http::destroyInstance(); }

    // Not owned: it points at the single instance and is valid until destroyInstance.
    Http* m_http = nullptr;
};

// Uses no fixture because it needs the state without a client; a client left over from an earlier
// test would fail the first assertion.
TEST(HttpClientWithoutInstance, RequestLeavesTheResponseUntouched)
{
    ASSERT_EQ(nullptr, Http::instance());
    // Preset to values that a fresh response does not have, so "untouched" can be told from "reset
    // to the default".
    Http::Response response(7, L"kept", "kept");
    EXPECT_EQ(0, Http::request(get(L"http://127.0.0.1:1/"), response));
    EXPECT_EQ(7, response.status);
    EXPECT_EQ("kept", response.body);
    Http::destroyInstance();  // without a client: nothing
}

// Five calls, three ids: 10001, two refusals that return 0, then 10002 and, after the repeated
// createInstance, 10003. A refusal that used up a number would shift the later ids.
TEST_F(HttpClient, TaskIdsCountFrom10001AndARefusedPostUsesNone)
{
    const std::string tag = uniqueTag("ids");
    Http::Response response;
    EXPECT_EQ(10001, Http::request(get(wurl(tag, "reply")), response));
    Http::Response untouched(7, L"", "kept");
    EXPECT_EQ(0, Http::request(get(L""), untouched)) << "empty URL";
    Http::Request noMethod = get(wurl(tag, "reply"));
    noMethod.method.clear();
    EXPECT_EQ(0, Http::request(noMethod, untouched)) << "empty method";
    EXPECT_EQ(7, untouched.status);
    EXPECT_EQ(10002, Http::request(get(wurl(tag, "reply")), response));
    EXPECT_TRUE(Http::createInstance(L"Other/1.0")) << "a second start keeps the client";
    EXPECT_EQ(m_http, Http::instance());
    EXPECT_EQ(10003, Http::request(get(wurl(tag, "reply")), response));
    const auto logged = requestsOf(tag);
    ASSERT_EQ(3u, logged.size());
    // The third request still carries the first user agent, so the second createInstance did not
    // apply its own.
    EXPECT_EQ(std::vector<std::string>{"ZemboTest/1.0"}, logged[2].header("User-Agent"));
}

TEST_F(HttpClient, DeliveredResponseHoldsStatusRawHeadersAndBody)
{
    const std::string tag = uniqueTag("response");
    Http::Response response;
    const int id = Http::request(get(wurl(tag, "reply?status=404&body=missing")), response);
    ASSERT_NE(0, id);
    EXPECT_EQ(404, response.status);
    EXPECT_EQ("missing", response.body);
    // Position 0 means that the raw text starts with the status line.
    EXPECT_EQ(0u, response.headers.find(L"HTTP/1.1 404")) << std::string(response.headers.begin(), response.headers.end());
    // Must stop the test when it fails: with fewer than 4 characters, size() - 4 below would wrap
    // around and substr would throw.
    ASSERT_GE(response.headers.size(), 4u);
    EXPECT_EQ(L"\r\n\r\n", response.headers.substr(response.headers.size() - 4));
    EXPECT_EQ(std::wstring::npos, response.headers.find(L'\0')) << "no terminator in the text";
    Http::Headers headers;
    headers.parse(response.headers);
    EXPECT_EQ(L"application/octet-stream", headers.get(L"Content-Type"));
    // "missing" has 7 bytes.
    EXPECT_EQ(L"7", headers.get(L"Content-Length"));

    Http::Response left;
    // Http::request fetches the response and drops the record itself. After post, the caller does
    // that with getResponse and removeTaskInfo.
    EXPECT_FALSE(m_http->getResponse(id, left)) << "the record went with the response";
}

TEST_F(HttpClient, UndeliveredResponseIsTheDefaultOne)
{
    Http::Response response(7, L"stale", "stale");
    const std::wstring host = httptest::widen(httptest::kUnresolvableHost);
    // The id is not 0 because a task did run. Its failure shows in the response, which is
    // overwritten with the default, unlike the one of a refused request.
    EXPECT_NE(0, Http::request(get(L"http://" + host + L"/x", 2000), response));
    EXPECT_EQ(0, response.status);
    EXPECT_TRUE(response.body.empty());
    EXPECT_TRUE(response.headers.empty());
}

TEST_F(HttpClient, ConnectionCacheKeysOnExactHostAndPort)
{
    const int port = httptest::Server::get().port("http");
    const auto first = m_http->getConnection(L"localhost", port);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, m_http->getConnection(L"localhost", port)) << "same host and port";
    EXPECT_NE(first, m_http->getConnection(L"LOCALHOST", port)) << "letter case differs";
    EXPECT_NE(first, m_http->getConnection(L"localhost", port + 1)) << "other port";
    EXPECT_EQ(nullptr, m_http->getConnection(L"", port)) << "empty host";
    EXPECT_EQ(nullptr, m_http->getConnection(L"localhost", 0)) << "port 0";
}

TEST_F(HttpClient, PortAboveTheRangeReachesItsLow16BitsUnderItsOwnEntry)
{
    const std::string tag = uniqueTag("bigport");
    const int port = httptest::Server::get().port("http");
    // With a server port of 5000 the URL says 70536, and 70536 - 65536 = 5000, so the request
    // arrives at the same server.
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(port + 65536) + L"/" +
                             httptest::widen(tag) + L"/reply?body=wrapped";
    Http::Response response;
    ASSERT_NE(0, Http::request(get(url), response));
    EXPECT_EQ(200, response.status);
    EXPECT_EQ("wrapped", response.body);
    EXPECT_EQ(1u, requestsOf(tag).size());
    // The cache key holds the full number, so both ports have their own entry although they lead
    // to one listener.
    EXPECT_NE(m_http->getConnection(L"127.0.0.1", port + 65536),
              m_http->getConnection(L"127.0.0.1", port));
}

TEST_F(HttpClient, NoCookiesNeitherSendsNorStoresCookies)
{
    const std::string tag = uniqueTag("cookies");
    // The process id in the names keeps cookies of another test run from being mistaken for these.
    const std::string kept = "kept" + std::to_string(GetCurrentProcessId());
    const std::string skipped = "skipped" + std::to_string(GetCurrentProcessId());
    // The escapes decode to "=1; Path=/". The path makes the cookie apply to every URL of the
    // host, so the later requests qualify for it.
    Http::Request request = get(wurl(tag, "reply?setcookie=" + kept + "%3D1%3B%20Path%3D%2F"));
    Http::Response response;
    ASSERT_NE(0, Http::request(request, response));  // stores the cookie
    request = get(wurl(tag, "reply?setcookie=" + skipped + "%3D1%3B%20Path%3D%2F"));
    request.noCookies = true;
    ASSERT_NE(0, Http::request(request, response));  // neither sends nor stores
    // Sent with cookies allowed again: it must carry the first cookie, which shows that storing
    // works, and not the second, which the noCookies request was offered.
    ASSERT_NE(0, Http::request(get(wurl(tag, "reply")), response));
    const auto logged = requestsOf(tag);
    ASSERT_EQ(3u, logged.size());
    EXPECT_TRUE(logged[1].header("Cookie").empty()) << "no cookies sent";
    const auto cookies = logged[2].header("Cookie");
    ASSERT_EQ(1u, cookies.size());
    EXPECT_NE(std::string::npos, cookies[0].find(kept + "=1"));
    EXPECT_EQ(std::string::npos, cookies[0].find(skipped)) << "not stored";
}

TEST(HttpTask, ReadSizeFollowsTheAnnouncedLength)
{
    // The step lies between 16384 and 16385: up to 16384 announced bytes are read in pieces of
    // 1024, above that in pieces of 16384. An unknown length gives 1024 whatever number comes with
    // it.
    const struct {
        bool known;
        DWORD length;
        DWORD size;
    } cases[] = {{true, 16384, 1024}, {true, 16385, 16384}, {true, 0, 1024},
                 {false, 0, 1024},    {false, 100000, 1024}, {true, 10485760, 16384}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.size, Http::Task::readSize(c.known, c.length)) << c.known << " " << c.length;
    }
}

TEST_F(HttpClient, CancelEndsAPendingTaskWithoutResponse)
{
    m_http->cancel(424242);  // not live: nothing
    const std::string tag = uniqueTag("cancel");
    RecordingObserver observer;
    // The time-out of 30000 is longer than the 20000 waited below, so a notification in time comes
    // from cancel and not from the time-out.
    const int id = m_http->post(get(wurl(tag, "never"), 30000), &observer);
    ASSERT_NE(0, id);
    // Makes sure that the request has reached the server, so cancel meets a running task and not a
    // queued one.
    ASSERT_TRUE(httptest::waitForRequests(tag, 1));
    m_http->cancel(id);
    ASSERT_TRUE(observer.waitNotified(20000));
    EXPECT_EQ(std::vector<int>{id}, observer.ids());
    Http::Response response(7, L"", "stale");
    // The record outlives the cancelled task and its notification, until removeTaskInfo drops it.
    ASSERT_TRUE(m_http->getResponse(id, response));
    EXPECT_EQ(0, response.status) << "nothing delivered";
    m_http->removeTaskInfo(id);
}

TEST_F(HttpClient, NoticesForOtherHandlesOrNoTaskDoNotWakeATask)
{
    const std::string tag = uniqueTag("late");
    RecordingObserver observer;
    const int id = m_http->post(get(wurl(tag, "never"), 30000), &observer);
    ASSERT_NE(0, id);
    ASSERT_TRUE(httptest::waitForRequests(tag, 1));
    // What a request handle of an earlier client with the same id would send.
    INTERNET_ASYNC_RESULT done = {1, 0};
    // The id is that of the live task but the handle is not, so the callback must compare both.
    // Matching on the id alone would complete the task with a false success.
    Http::statusCallback(reinterpret_cast<HINTERNET>(0x7777), static_cast<DWORD_PTR>(id),
                         INTERNET_STATUS_REQUEST_COMPLETE, &done, sizeof done);
    Http::statusCallback(reinterpret_cast<HINTERNET>(0x7777), static_cast<DWORD_PTR>(id),
                         INTERNET_STATUS_HANDLE_CLOSING, nullptr, 0);
    // A context of 0 names no task.
    Http::statusCallback(nullptr, 0, INTERNET_STATUS_REQUEST_COMPLETE, &done, sizeof done);
    EXPECT_FALSE(observer.waitNotified(500)) << "the task was woken by a notice not its own";
    // Shows that the task was still alive after the foreign notices and can be ended in the normal
    // way.
    m_http->cancel(id);
    ASSERT_TRUE(observer.waitNotified(20000));
    m_http->removeTaskInfo(id);
}

// The handle-created notice carries an INTERNET_ASYNC_RESULT on Windows and
// the bare handle (4 bytes) on Wine; both begin with the handle.
TEST(HttpTask, HandleCreatedNoticeTakesTheHandleItBeginsWith)
{
    const struct {
        DWORD length;  // of the information, which holds the handle first
        bool withInformation;
        bool taken;
        const char* why;
    } cases[] = {
        {sizeof(INTERNET_ASYNC_RESULT), true, true, "INTERNET_ASYNC_RESULT"},
        {sizeof(HINTERNET), true, true, "the bare handle"},
        {sizeof(HINTERNET) - 1, true, false, "shorter than a handle"},
        {0, false, false, "no information"},
    };
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    for (const auto& c : cases) {
        // A real handle, so that the task's destructor closes something valid.
        HINTERNET created = InternetOpenW(L"ZemboTest/1.0", INTERNET_OPEN_TYPE_DIRECT, nullptr,
                                          nullptr, 0);
        ASSERT_NE(nullptr, created);
        INTERNET_ASYNC_RESULT information = {reinterpret_cast<DWORD_PTR>(created), 0};
        {
            Http::Task task(nullptr, 10001, stop, get(L"http://127.0.0.1:1/"), nullptr);
            task.onStatusChange(INTERNET_STATUS_HANDLE_CREATED,
                                c.withInformation ? &information : nullptr, c.length);
            EXPECT_EQ(c.taken ? created : nullptr, task.requestHandle()) << c.why;
            // With the abort event set as well, the wait reports complete only
            // when the notice set it.
            task.abort();
            SetLastError(ERROR_IO_PENDING);
            EXPECT_EQ(c.taken, task.waitComplete()) << c.why;
        }
        if (!c.taken) {
            InternetCloseHandle(created);
        }
    }
    CloseHandle(stop);
}

// Keeps every line that the client logs.
class CapturingWriter : public util::LogWriter {
public:
    void write(const util::LogHeader& header, const char* text) override
    {
        // Guards the list against threads that log at the same time.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(std::string(header.function) + ": " + text);
    }
    void writeW(const util::LogHeader& header, const wchar_t* text) override
    {
        // Narrowed below by cutting each wchar_t to a char, which is exact for ASCII text only.
        const std::wstring wide(text);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(std::string(header.function) + ": " + std::string(wide.begin(), wide.end()));
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

TEST_F(HttpClient, LogLinesNameTheExchangeButNotItsBodies)
{
    CapturingWriter writer;
    ASSERT_TRUE(util::Logger::init());
    ASSERT_TRUE(util::Logger::addWriter(&writer));
    const std::string tag = uniqueTag("log");
    Http::Request request = get(wurl(tag, "reply?size=40"));
    request.method = L"POST";
    request.body = "password=request-secret";
    Http::Response response;
    const int id = Http::request(request, response);
    // Removed before the next ASSERT, which would leave the test on failure while the logger still
    // held a pointer to this local writer.
    util::Logger::removeWriter(&writer);
    util::Logger::release();
    ASSERT_NE(0, id);
    const std::string served = httptest::pattern(40);
    ASSERT_EQ(served, response.body);

    bool posted = false;
    bool delivered = false;
    for (const std::string& line : writer.lines()) {
        EXPECT_EQ(std::string::npos, line.find("request-secret")) << line;
        // Looks for the first 26 of the 40 characters, so a body that was logged shortened is
        // found too.
        EXPECT_EQ(std::string::npos, line.find(served.substr(0, 26))) << line;
        posted = posted || line.find("util::Http::post: task id=" + std::to_string(id)) == 0;
        delivered = delivered || (line.find("util::Http::feedbackResponse: task id=") == 0 &&
                                  line.find("status=200") != std::string::npos);
    }
    EXPECT_TRUE(posted);
    EXPECT_TRUE(delivered);
}

TEST_F(HttpClient, UninitEndsRunningAndQueuedTasksAndNotifiesEveryObserver)
{
    // 64 tasks hold every worker on a server that never answers; the rest
    // stay queued.
    const std::string tag = uniqueTag("uninit");
    const int kRunning = 64;
    const int kQueued = 6;
    // Given the client, so each notification also reads its task's status while uninit is running.
    RecordingObserver observer(m_http);
    std::vector<int> ids;
    for (int i = 0; i < kRunning + kQueued; ++i) {
        const int id = m_http->post(get(wurl(tag, "never"), 30000), &observer);
        ASSERT_NE(0, id);
        ids.push_back(id);
    }
    ASSERT_TRUE(httptest::waitForRequests(tag, kRunning));
    // Gives a 65th request time to show up before the count is checked.
    Sleep(200);
    EXPECT_EQ(static_cast<std::size_t>(kRunning), requestsOf(tag).size()) << "queued tasks ran";

    m_http->uninit();

    // Workers notify in no fixed order, while ids were handed out in rising order, so sorting
    // makes the two lists comparable. A double or lost notification changes the length.
    std::vector<int> notified = observer.ids();
    std::sort(notified.begin(), notified.end());
    EXPECT_EQ(ids, notified) << "every observer exactly once";
    EXPECT_EQ(std::set<int>{0}, observer.statuses()) << "nothing delivered";
    std::set<DWORD> workers = observer.threads();
    workers.erase(GetCurrentThreadId());  // queued tasks are deleted here, unrun
    // 64 different threads notified besides this one, so each running task had a worker to itself.
    EXPECT_EQ(static_cast<std::size_t>(kRunning), workers.size());
    for (DWORD worker : workers) {
        EXPECT_TRUE(threadHasEnded(worker)) << "worker " << worker << " still runs";
    }
    EXPECT_EQ(nullptr, m_http->handle());
    Http::Response refused(7, L"", "kept");
    // The instance still exists here but is stopped, and it refuses like a missing one: id 0.
    EXPECT_EQ(0, Http::request(get(wurl(tag, "reply")), refused)) << "a stopped client refuses";
    Http::destroyInstance();

    // From here on m_http is stale, so the test goes through the static functions.
    ASSERT_TRUE(Http::createInstance(L"ZemboTest/1.0"));
    Http::Response response;
    EXPECT_EQ(10001, Http::request(get(wurl(tag, "reply?body=again")), response));
    EXPECT_EQ(200, response.status);
    EXPECT_EQ("again", response.body);
}

}  // namespace
