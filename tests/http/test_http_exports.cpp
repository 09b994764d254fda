// The ZH_HTTP exports through the DLL, as a host calls them, against the
// loopback test server.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ZemboUtilityLib.h"
#include "http/http_test_server.h"

namespace {

using httptest::requestsOf;
using httptest::uniqueTag;
using httptest::wurl;

// Compared byte for byte with the header that the server logged, so any change to the library's
// default must be made here too.
const char kDefaultUserAgent[] =
    "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 10.0; WOW64; Trident/7.0; .NET4.0C; "
    ".NET4.0E; InfoPath.3) Brevlin ( Pellora/8.0.0.0803, en-US; Hestora/1.0.9.428 )";

// The initial values stand for "not written": a length that is still 0xDEADBEEF after the call
// shows that Request left the caller's variable alone.
struct Result {
    int code = -1;
    std::string body;  // the buffer's bytes up to the reported length (or as left)
    unsigned int length = 0xDEADBEEF;
    bool untouched = false;  // the buffer still holds its fill pattern
};

// One ZH_HTTP::Request into a buffer of `capacity` bytes filled with 'Q'.
Result call(const std::wstring& url, unsigned int capacity = 1 << 16, const wchar_t* method = L"GET",
            const wchar_t* headers = L"", const char* body = "", int timeout = 10000, int tries = 1)
{
    // One byte more than Request is told about. It is filled as well, so the untouched check
    // covers the byte behind the declared end, and buffer[r.length] stays in range even for a
    // length equal to the capacity.
    std::vector<char> buffer(capacity + 1, 'Q');
    Result r;
    r.code = ZH_HTTP::Request(method, url.c_str(), headers, body, buffer.data(), capacity, &r.length,
                              timeout, tries);
    r.untouched = true;
    // Goes over the whole buffer, so a single changed byte makes the result "touched".
    for (char c : buffer) {
        r.untouched = r.untouched && c == 'Q';
    }
    // The body is taken for code 200 only, and the length is checked first so that a wrong one
    // cannot lead to a read past the buffer.
    if (r.code == 200 && r.length <= capacity) {
        r.body.assign(buffer.data(), r.length);
        // The terminator belongs directly behind the body: for "x" the length is 1 and buffer[1]
        // must be 0. If it is missing, the added text makes the caller's comparison fail.
        if (buffer[r.length] != '\0') {
            r.body += "<no terminator>";
        }
    }
    return r;
}

// Starts and releases the client around each test with the default user agent. The tests that call
// Init and Release themselves use other suite names and get no client from here.
class HttpExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(0, httptest::Server::get().port("http")) << "test server not running";
        ASSERT_TRUE(ZH_HTTP::Init(L""));
    }
    void TearDown() override { ZH_HTTP::Release(); }
};

TEST(HttpExportsWithoutClient, RequestBeforeInitOrAfterReleaseIsRefused)
{
    const std::string tag = uniqueTag("noclient");
    // 101 is the code for a request that was not started for lack of a client.
    EXPECT_EQ(101, call(wurl(tag, "reply")).code) << "before Init";
    ASSERT_TRUE(ZH_HTTP::Init(L""));
    EXPECT_EQ(200, call(wurl(tag, "reply")).code);
    ZH_HTTP::Release();
    EXPECT_EQ(101, call(wurl(tag, "reply")).code) << "after Release";
    ZH_HTTP::Release();  // a second Release does nothing
    // Three calls but one logged request: the two refused ones did not reach the server.
    EXPECT_EQ(1u, requestsOf(tag).size());
}

TEST(HttpExportsWithoutClient, InitRefusesNullAndKeepsTheFirstUserAgent)
{
    // Null is refused, while the empty string below is a valid argument that selects the default.
    EXPECT_FALSE(ZH_HTTP::Init(nullptr));
    const std::string tag = uniqueTag("agent");
    ASSERT_TRUE(ZH_HTTP::Init(L""));
    // Returns true although its agent is ignored: the first logged request still carries the
    // default. A new agent takes effect only after Release, as with "Own/2.0" below.
    EXPECT_TRUE(ZH_HTTP::Init(L"Second/1.0"));
    EXPECT_EQ(200, call(wurl(tag, "reply")).code);
    ZH_HTTP::Release();
    ASSERT_TRUE(ZH_HTTP::Init(L"Own/2.0"));
    EXPECT_EQ(200, call(wurl(tag, "reply")).code);
    ZH_HTTP::Release();
    const auto logged = requestsOf(tag);
    ASSERT_EQ(2u, logged.size());
    EXPECT_EQ(std::vector<std::string>{kDefaultUserAgent}, logged[0].header("User-Agent"))
        << "empty user agent gives the default";
    EXPECT_EQ(std::vector<std::string>{"Own/2.0"}, logged[1].header("User-Agent"));
}

TEST_F(HttpExports, NullArgumentsAreRefusedWithoutContact)
{
    const std::string tag = uniqueTag("null");
    const std::wstring u = wurl(tag, "reply");
    char buffer[8];
    unsigned int length = 0;
    // Null pointers give 2. The two empty strings at the end are valid pointers and give 101
    // instead, the same code as a call without a client.
    EXPECT_EQ(2, ZH_HTTP::Request(nullptr, u.c_str(), L"", "", buffer, 8, &length, 0, 1));
    EXPECT_EQ(2, ZH_HTTP::Request(L"GET", nullptr, L"", "", buffer, 8, &length, 0, 1));
    EXPECT_EQ(2, ZH_HTTP::Request(L"GET", u.c_str(), nullptr, "", buffer, 8, &length, 0, 1));
    EXPECT_EQ(2, ZH_HTTP::Request(L"GET", u.c_str(), L"", nullptr, buffer, 8, &length, 0, 1));
    EXPECT_EQ(2, ZH_HTTP::Request(L"GET", u.c_str(), L"", "", nullptr, 8, &length, 0, 1));
    EXPECT_EQ(101, ZH_HTTP::Request(L"", u.c_str(), L"", "", buffer, 8, &length, 0, 1));
    EXPECT_EQ(101, ZH_HTTP::Request(L"GET", L"", L"", "", buffer, 8, &length, 0, 1));
    EXPECT_TRUE(requestsOf(tag).empty());
}

TEST_F(HttpExports, ResultsAndTriesByTheTable)
{
    const struct {
        const char* action;
        unsigned int capacity;
        int tries;
        int code;
        std::string body;       // expected body for 200
        unsigned int length;    // expected length; 0xDEADBEEF: not written
        std::size_t requests;   // requests the server saw
        const char* why;
    } cases[] = {
        {"reply?body=0123456789", 11, 3, 200, "0123456789", 10, 1, "fits: one request"},
        {"reply?body=0123456789", 10, 3, 3, "", 10, 1, "capacity = length: 3, no retry"},
        {"reply?body=a%00b%00c", 16, 1, 200, std::string("a\0b\0c", 5), 5, 1,
         "zero bytes inside are copied"},
        {"reply?body=", 1, 1, 200, "", 0, 1, "empty body"},
        {"reply?status=404&body=missing", 64, 3, 404, "", 0xDEADBEEF, 3, "404 retried"},
        {"reply?status=201&body=made", 64, 3, 201, "", 0xDEADBEEF, 3, "only 200 ends the tries"},
        {"reply?status=204", 64, 2, 204, "", 0xDEADBEEF, 2, "204 retried"},
        {"reply?status=304&announce=100", 64, 1, 304, "", 0xDEADBEEF, 1,
         "304 with a length and no body"},
        {"reply?status=200", 64, 0, 0, "", 0xDEADBEEF, 0, "tries 0: no contact"},
        {"reply?status=200", 64, -1, 0, "", 0xDEADBEEF, 0, "tries -1: no contact"},
    };
    for (const auto& c : cases) {
        const std::string tag = uniqueTag("table");
        const Result r = call(wurl(tag, c.action), c.capacity, L"GET", L"", "", 10000, c.tries);
        EXPECT_EQ(c.code, r.code) << c.why;
        EXPECT_EQ(c.length, r.length) << c.why;
        if (c.code == 200) {
            EXPECT_EQ(c.body, r.body) << c.why;
        } else {
            EXPECT_TRUE(r.untouched) << c.why << ": buffer written";
        }
        EXPECT_EQ(c.requests, requestsOf(tag).size()) << c.why;
    }
}

TEST_F(HttpExports, BodiesArriveWholeAtEverySize)
{
    // The sizes lie around 1024 and 16384, the two read sizes, so bodies end just before, on and
    // just after a full read.
    for (std::size_t size : {1023u, 1024u, 16384u, 16385u, 20000u, 10u * 1024 * 1024}) {
        const std::string tag = uniqueTag("size");
        // The same body is sent in different ways. With chunked transfer no total length is
        // announced, so the client has to read until the end of the data.
        for (const char* framing : {"", "&chunked=1", "&close=1"}) {
            if (size > 20000 && *framing != '\0') {
                continue;  // the server is slow at framing 10 MB
            }
            // A capacity of size + 1 is the smallest that works, so a terminator placed or counted
            // wrongly would show up here.
            const Result r = call(wurl(tag, "reply?size=" + std::to_string(size) + framing),
                                  static_cast<unsigned int>(size + 1));
            ASSERT_EQ(200, r.code) << size << framing;
            EXPECT_EQ(size, r.length) << size << framing;
            // Compared inside EXPECT_TRUE, so a failure does not print up to 10 MB of body.
            EXPECT_TRUE(r.body == httptest::pattern(size)) << size << framing;
        }
    }
}

TEST_F(HttpExports, DefaultHeaderLineIsReplacedByTheCallersLines)
{
    const std::string tag = uniqueTag("headers");
    ASSERT_EQ(200, call(wurl(tag, "reply")).code);
    // The lines are separated by CRLF, with none needed after the last one.
    ASSERT_EQ(200, call(wurl(tag, "reply"), 64, L"GET", L"X-One: 1\r\nX-Two: 2").code);
    const auto logged = requestsOf(tag);
    ASSERT_EQ(2u, logged.size());
    EXPECT_EQ(std::vector<std::string>{"application/json"}, logged[0].header("Content-Type"));
    EXPECT_TRUE(logged[1].header("Content-Type").empty()) << "replaced, not added to";
    // Both lines must arrive as headers of their own, each with just its value.
    EXPECT_EQ(std::vector<std::string>{"1"}, logged[1].header("X-One"));
    EXPECT_EQ(std::vector<std::string>{"2"}, logged[1].header("X-Two"));
}

TEST_F(HttpExports, ResponsesWithoutABodyAreNotCutOff)
{
    const std::string tag = uniqueTag("nobody");
    // The announced 100 bytes exceed the capacity of 64, yet the result is 200 with length 0. The
    // capacity is thus held against the bytes received, not against Content-Length.
    const Result head = call(wurl(tag, "reply?size=100"), 64, L"HEAD");
    EXPECT_EQ(200, head.code) << "HEAD announces a length and sends no body";
    EXPECT_EQ(0u, head.length);
}

TEST_F(HttpExports, BodyIsSentWithItsLengthAndAnEmptyOneWithout)
{
    const std::string tag = uniqueTag("post");
    ASSERT_EQ(200, call(wurl(tag, "reply"), 64, L"POST", L"", "hello world").code);
    ASSERT_EQ(200, call(wurl(tag, "reply"), 64, L"GET", L"", "").code);
    ASSERT_EQ(200, call(wurl(tag, "reply"), 64, L"PUT", L"", "{\"a\":1}").code);
    const auto logged = requestsOf(tag);
    ASSERT_EQ(3u, logged.size());
    EXPECT_EQ("POST", logged[0].method);
    EXPECT_EQ("hello world", logged[0].body);
    // "hello world" has 11 bytes.
    EXPECT_EQ(std::vector<std::string>{"11"}, logged[0].header("Content-Length"));
    // An empty body sends no Content-Length at all, not one of 0.
    EXPECT_TRUE(logged[1].header("Content-Length").empty());
    EXPECT_EQ("", logged[1].body);
    EXPECT_EQ("PUT", logged[2].method);
    EXPECT_EQ("{\"a\":1}", logged[2].body);
}

TEST_F(HttpExports, GzipBodiesAreDeliveredOnlyWhenTheyInflateCompletely)
{
    // A body that does not inflate completely gives code 0 and leaves the buffer as it was, even
    // if its beginning was readable. A trailer whose size disagrees with the data fails the
    // response too, whether it is too small or too large. An encoding other than gzip also gives
    // 0, so the caller does not receive encoded bytes as if they were the body.
    const struct {
        const char* query;
        int code;
        std::string body;
        const char* why;
    } cases[] = {
        {"gzip=valid&size=20000", 200, httptest::pattern(20000), "inflated"},
        {"gzip=valid&size=5000&ce=GZIP", 200, httptest::pattern(5000), "encoding in capitals"},
        {"gzip=valid&size=5000&ce=Gzip", 200, httptest::pattern(5000), "encoding in mixed case"},
        {"gzip=valid&size=5000&chunked=1", 200, httptest::pattern(5000), "chunked and gzip"},
        {"gzip=empty", 200, "", "empty gzip body"},
        {"gzip=two&body=first", 200, "first+second", "two members joined"},
        {"gzip=cut&size=20000", 0, "", "cut short"},
        {"gzip=badcrc&size=20000", 0, "", "bad CRC"},
        {"gzip=short&size=20000", 0, "", "trailer announces less than it holds"},
        {"gzip=huge&size=20000", 0, "", "trailer announces 4 GB"},
        {"gzip=garbage", 0, "", "not deflate data"},
        {"deflate=1&size=100", 0, "", "deflate is not decoded"},
        {"gzip=valid&size=100&ce=br", 0, "", "other encodings are not decoded"},
        {"size=100&ce=x-an-encoding-whose-name-is-far-too-long-for-the-buffer-of-sixty-four",
         0, "", "an encoding too long to read is still an encoding"},
    };
    for (const auto& c : cases) {
        const std::string tag = uniqueTag("gzip");
        // 65536 bytes hold even the largest expected body of 20000, so a failing row cannot be a
        // matter of capacity, which would give 3.
        const Result r = call(wurl(tag, std::string("reply?") + c.query), 1 << 16);
        EXPECT_EQ(c.code, r.code) << c.why;
        if (c.code == 200) {
            // The message gives the size only, as the bodies run to thousands of bytes.
            EXPECT_TRUE(r.body == c.body) << c.why << ": " << r.body.size() << " bytes";
        } else {
            EXPECT_TRUE(r.untouched) << c.why;
        }
    }
}

TEST_F(HttpExports, HttpsNeedsATrustedCertificateAndAnyLetterCaseIsSecure)
{
    // The scheme must be recognised in any letter case. The last row points https at the plain
    // listener, where a client that fell back to HTTP would get an answer and leave a logged
    // request.
    const struct {
        const char* listener;
        const char* host;
        const char* scheme;
        int code;
        const char* why;
    } cases[] = {
        {"https", "localhost", "https", 200, "trusted test CA"},
        {"https", "localhost", "HTTPS", 200, "upper-case scheme"},
        {"https", "localhost", "Https", 200, "mixed-case scheme is opened secure too"},
        {"https_untrusted", "localhost", "https", 0, "certificate of an untrusted CA"},
        {"http", "localhost", "https", 0, "no TLS on the other side"},
    };
    for (const auto& c : cases) {
        const std::string tag = uniqueTag("tls");
        const Result r =
            call(wurl(tag, "reply?body=secret", c.listener, c.host, c.scheme), 64, L"GET", L"", "",
                 5000);
        EXPECT_EQ(c.code, r.code) << c.why;
        if (c.code == 200) {
            EXPECT_EQ("secret", r.body) << c.why;
            const auto logged = requestsOf(tag);
            ASSERT_EQ(1u, logged.size()) << c.why;
            // The code 200 alone would not tell how the request travelled; the listener that
            // logged it does.
            EXPECT_EQ("https", logged[0].listener) << c.why;
        } else {
            EXPECT_TRUE(requestsOf(tag).empty()) << c.why << ": nothing may arrive in the clear";
        }
    }
}

TEST_F(HttpExports, FailuresGiveStatusZero)
{
    const struct {
        std::wstring url;
        int timeout;
        int tries;
        DWORD limitMs;  // generous bound on the whole call; 0: none
        const char* why;
    } cases[] = {
        {httptest::widen("http://" + std::string(httptest::kUnresolvableHost) + "/x"), 2000, 1, 0,
         "unknown host"},
        {wurl(uniqueTag("drop"), "reply?size=50000&drop=20000"), 5000, 1, 0,
         "connection dropped mid-body"},
        {wurl(uniqueTag("drop"), "reply?size=100&drop=0"), 5000, 1, 0, "dropped before the body"},
        // Without the caller's receive time-out each try would wait for the
        // server to give up (a minute), not 300 ms.
        {wurl(uniqueTag("slow"), "never"), 300, 2, 10000, "receive time-out, every try"},
        {L"http://127.0.0.1:1/x", 2000, 1, 0, "nothing listening"},
    };
    for (const auto& c : cases) {
        const DWORD start = GetTickCount();
        const Result r = call(c.url, 1 << 17, L"GET", L"", "", c.timeout, c.tries);
        const DWORD elapsed = GetTickCount() - start;
        EXPECT_EQ(0, r.code) << c.why;
        EXPECT_TRUE(r.untouched) << c.why;
        if (c.limitMs != 0) {
            EXPECT_LT(elapsed, c.limitMs) << c.why << ": the time-out was not applied";
        }
    }
}

TEST_F(HttpExports, SendTimeOutEndsABlockedUpload)
{
    const std::string tag = uniqueTag("upload");
    // 33554432 bytes are far more than the socket buffers take while the server does not read, so
    // sending blocks. The body holds no zero byte, so c_str() hands over all of it.
    const std::string body(32 * 1024 * 1024, 'u');
    // The time-out of 500 has to end the call here while it is sending; the failure rows above
    // cover the one for receiving.
    EXPECT_EQ(0, call(wurl(tag, "noread"), 64, L"POST", L"", body.c_str(), 500).code);
}

TEST_F(HttpExports, RequestsToOneServerShareOneConnection)
{
    const std::string tag = uniqueTag("reuse");
    for (int i = 0; i < 3; ++i) {
        // The calls run one after the other, so each finds the connection of the previous one
        // idle. HTTP allows reuse only once the earlier response has been read to its end.
        ASSERT_EQ(200, call(wurl(tag, "reply?body=x")).code);
    }
    const auto logged = requestsOf(tag);
    ASSERT_EQ(3u, logged.size());
    EXPECT_EQ(logged[0].conn, logged[1].conn);
    EXPECT_EQ(logged[0].conn, logged[2].conn);
}

// A redirect to another server leaves the first server's connection where it
// is: later requests for the first server still reach it, and a request in
// flight on the same connection is not cut off.
TEST_F(HttpExports, ARedirectToAnotherServerLeavesLaterRequestsWithTheirOwn)
{
    const std::string tag = uniqueTag("redirect");
    const std::wstring here = wurl(tag, "listener");
    const std::wstring away =
        wurl(tag, "reply?status=302&location=" + httptest::url(tag, "listener", "http_other"));
    EXPECT_EQ("http", call(here).body);

    Result slow;
    std::thread inFlight([&slow, &tag] { slow = call(wurl(tag, "reply?delay=1500&body=slow")); });
    const bool slowArrived = httptest::waitForRequests(tag, 2);
    EXPECT_EQ("http_other", call(away).body) << "the redirect itself is followed";
    EXPECT_EQ("http", call(here).body) << "a later request went to the redirect's server";
    inFlight.join();
    ASSERT_TRUE(slowArrived);
    EXPECT_EQ(200, slow.code) << "the request in flight on the dropped connection was cut off";
    EXPECT_EQ("slow", slow.body);
}

// Asks from count threads at once, each for a body of its own answered after
// delayMs, and expects each thread to get its own body.
void expectOwnBodiesFromThreads(const std::string& tag, int count, int delayMs)
{
    std::vector<Result> results(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&results, &tag, delayMs, i] {
            results[i] = call(wurl(tag, "reply?delay=" + std::to_string(delayMs) +
                                            "&body=caller-" + std::to_string(i)));
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(200, results[i].code) << i;
        EXPECT_EQ("caller-" + std::to_string(i), results[i].body) << i;
    }
    EXPECT_EQ(static_cast<std::size_t>(count), requestsOf(tag).size());
}

TEST_F(HttpExports, SixtyFourThreadsEachGetTheirOwnBody)
{
    const std::string tag = uniqueTag("threads");
    expectOwnBodiesFromThreads(tag, 64, 300);
    EXPECT_GT(httptest::mostInFlight(tag), 2) << "the pool grew beyond its first two workers";
}

// Callers beyond the 64 exchanges that run at once wait for one of them to
// end: the server never sees more than 64 requests in progress.
TEST_F(HttpExports, NoMoreThanSixtyFourExchangesRunAtOnce)
{
    const std::string tag = uniqueTag("cap");
    expectOwnBodiesFromThreads(tag, 80, 1500);
    EXPECT_LE(httptest::mostInFlight(tag), 64);
}

TEST(HttpExportsCycles, InitRequestReleaseRepeatsWithoutHandleGrowth)
{
    const std::string tag = uniqueTag("cycle");
    // An ASSERT inside the lambda leaves only the lambda, so a failed Init ends that cycle and not
    // the test.
    auto cycle = [&tag] {
        ASSERT_TRUE(ZH_HTTP::Init(L""));
        EXPECT_EQ(200, call(wurl(tag, "reply?body=x")).code);
        ZH_HTTP::Release();
    };
    for (int i = 0; i < 3; ++i) {  // settle what the system keeps after first use
        cycle();
    }
    // Taken after the warm-up, so handles opened once on first use are already in the count.
    const long before = httptest::processHandleCount();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 50; ++i) {
        cycle();
    }
    const long after = httptest::processHandleCount();
    // The margin of 5 allows for handles that come and go in the system. One handle lost per cycle
    // would add 50 and fail.
    EXPECT_LE(after, before + 5) << "handles grew from " << before << " to " << after;
}

}  // namespace
