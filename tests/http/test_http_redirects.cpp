// Redirects through the DLL: each request reaches the server that its URL or
// its own redirect names, with the method, body and header lines that WinINet
// sent when it followed redirects itself, and no credentials for another
// server; a redirect loop ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ZemboUtilityLib.h"
#include "http/http_test_server.h"

#include <psapi.h>

namespace {

using httptest::requestsOf;
using httptest::uniqueTag;
using httptest::url;
using httptest::widen;

const wchar_t kCallerHeaders[] =
    L"X-Custom: one\r\nAuthorization: Bearer token\r\nCookie: c=1\r\nContent-Type: text/plain";

// A URL as a query value of the test server.
std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '?' || c == '&' || c == '=' || c == '%' || c == '#' || c == '+' ||
            static_cast<unsigned char>(c) >= 0x80) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// An answer of `status` at the plain listener that points to location.
std::string redirect(const std::string& tag, int status, const std::string& location,
                     const std::string& listener = "http", const std::string& host = "127.0.0.1")
{
    return url(tag, "reply?status=" + std::to_string(status) + "&location=" + escape(location),
               listener, host);
}

struct Answer {
    int code = -1;
    std::string body;
};

Answer ask(const std::string& u, const wchar_t* method = L"GET", const wchar_t* headers = L"",
           const char* body = "", int timeout = 10000, int tries = 1)
{
    std::vector<char> buffer(1 << 16);
    unsigned int length = 0;
    Answer a;
    a.code = ZH_HTTP::Request(method, widen(u).c_str(), headers, body, buffer.data(),
                              static_cast<unsigned int>(buffer.size()), &length, timeout, tries);
    if (a.code == 200) {
        a.body.assign(buffer.data(), length);
    }
    return a;
}

class HttpRedirects : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(0, httptest::Server::get().port("http_other")) << "test server not running";
        ASSERT_TRUE(ZH_HTTP::Init(L""));
    }
    void TearDown() override { ZH_HTTP::Release(); }
};

// As WinINet followed them itself (measured under Wine before the client
// followed redirects on its own), but for the credentials.
TEST_F(HttpRedirects, FollowedByStatusWithTheMethodHeadersAndServerOfWinInet)
{
    const struct {
        int status;
        const wchar_t* method;
        const char* location;  // rel, name (relative to the folder), same, other, https, localhost
        int code;
        const char* finalListener;  // "": not followed
        const char* finalMethod;
        bool credentials;  // Authorization and Cookie reach the target
    } cases[] = {
        {301, L"POST", "rel", 200, "http", "GET", true},
        {302, L"POST", "other", 200, "http_other", "GET", false},
        {302, L"GET", "name", 200, "http", "GET", true},
        {303, L"PUT", "same", 200, "http", "GET", true},
        {303, L"HEAD", "other", 200, "http_other", "HEAD", false},
        {307, L"POST", "rel", 200, "http", "POST", true},
        {307, L"DELETE", "other", 200, "http_other", "DELETE", false},
        {307, L"PUT", "https", 200, "https", "PUT", false},
        {302, L"GET", "localhost", 200, "http", "GET", false},
        {300, L"GET", "same", 300, "", "", false},
        {304, L"GET", "same", 304, "", "", false},
        {305, L"GET", "same", 305, "", "", false},
        {308, L"POST", "other", 308, "", "", false},
    };
    for (const auto& c : cases) {
        const std::string tag = uniqueTag("table");
        const std::string kind = c.location;
        const std::string location =
            kind == "rel"         ? "/" + tag + "/listener"
            : kind == "name"      ? std::string("listener")
            : kind == "same"      ? url(tag, "listener")
            : kind == "other"     ? url(tag, "listener", "http_other")
            : kind == "https"     ? url(tag, "listener", "https", "localhost")
                                  : url(tag, "listener", "http", "localhost");
        const std::string why = std::to_string(c.status) + " " +
                                std::string(c.method, c.method + wcslen(c.method)) + " " + kind;
        const Answer a = ask(redirect(tag, c.status, location), c.method, kCallerHeaders, "abc");
        EXPECT_EQ(c.code, a.code) << why;
        const auto logged = requestsOf(tag);
        if (*c.finalListener == '\0') {
            EXPECT_EQ(1u, logged.size()) << why << ": followed";
            continue;
        }
        ASSERT_EQ(2u, logged.size()) << why;
        if (c.code == 200 && std::string(c.finalMethod) != "HEAD") {
            EXPECT_EQ(c.finalListener, a.body) << why;
        }
        const httptest::Logged& first = logged[0];
        const httptest::Logged& next = logged[1];
        EXPECT_EQ("abc", first.body) << why;
        EXPECT_EQ(c.finalListener, next.listener) << why;
        EXPECT_EQ(c.finalMethod, next.method) << why;
        EXPECT_EQ("", next.body) << why << ": no body after a redirect";
        EXPECT_EQ(std::vector<std::string>{"one"}, next.header("X-Custom")) << why;
        EXPECT_TRUE(next.header("Content-Type").empty()) << why;
        EXPECT_EQ(c.credentials, !next.header("Authorization").empty()) << why;
        EXPECT_EQ(c.credentials, !next.header("Cookie").empty()) << why;
    }
}

TEST_F(HttpRedirects, NotFollowedWithoutAUsableLocationAndCredentialsStayOffPlainHttp)
{
    const std::string tag = uniqueTag("nolocation");
    EXPECT_EQ(302, ask(url(tag, "reply?status=302&body=x")).code) << "no Location";
    EXPECT_EQ(302, ask(redirect(tag, 302, "ftp://127.0.0.1/x")).code) << "not http";
    EXPECT_EQ(2u, requestsOf(tag).size());

    const std::string down = uniqueTag("down");
    const Answer a = ask(redirect(down, 302, url(down, "listener"), "https", "localhost"), L"GET",
                         kCallerHeaders);
    EXPECT_EQ("http", a.body) << "https to http is followed";
    const auto logged = requestsOf(down);
    ASSERT_EQ(2u, logged.size());
    EXPECT_TRUE(logged[1].header("Authorization").empty()) << "other scheme";
}

// One thread's redirect to a slow server B; meanwhile another thread posts
// with credentials to A. WinINet once moved the shared connection to B and
// the post went there.
TEST_F(HttpRedirects, ARedirectInFlightTakesNoOtherRequestWithIt)
{
    const std::string slowTag = uniqueTag("slow");
    const std::string postTag = uniqueTag("post");
    Answer slow;
    std::thread redirected([&] {
        slow = ask(redirect(slowTag, 302, url(slowTag, "reply?delay=3000&body=slow", "http_other")));
    });
    const bool atB = httptest::waitForRequests(slowTag, 2);
    Sleep(500);  // the redirected request waits at B
    const Answer post = ask(url(postTag, "listener"), L"POST",
                            L"Authorization: Bearer secret\r\nContent-Type: text/plain", "payload");
    redirected.join();
    ASSERT_TRUE(atB);
    EXPECT_EQ("slow", slow.body);
    EXPECT_EQ("http", post.body);
    const auto logged = requestsOf(postTag);
    ASSERT_EQ(1u, logged.size()) << "the post arrived more than once or not at all";
    EXPECT_EQ("http", logged[0].listener);
    EXPECT_EQ("payload", logged[0].body);
    EXPECT_EQ(std::vector<std::string>{"Bearer secret"}, logged[0].header("Authorization"));
}

// Threads asking A beside threads redirected from A to another listener and
// to a port where nothing listens: every answer to A's askers comes from A.
TEST_F(HttpRedirects, AskersOfAServerGetItsAnswersBesideRedirectsAway)
{
    const std::string tag = uniqueTag("mixed");
    const std::string toOther = redirect(tag, 302, url(tag, "listener", "http_other"));
    const std::string toClosed = redirect(tag, 307, "http://127.0.0.1:1/x");
    const DWORD start = GetTickCount();
    std::atomic<int> asked(0);
    std::atomic<int> wrong(0);
    std::atomic<int> otherOk(0);
    auto running = [start](int done) { return done < 150 && GetTickCount() - start < 3000; };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; running(n); ++n) {
                const Answer a = i % 2 == 0
                                     ? ask(url(tag, "listener"))
                                     : ask(url(tag, "reply?gzip=valid&size=3000"), L"POST", L"",
                                           "body");
                const std::string expected = i % 2 == 0 ? "http" : httptest::pattern(3000);
                ++asked;
                if (a.code != 200 || a.body != expected) {
                    ++wrong;
                }
            }
        });
    }
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; running(n); ++n) {
                if (ask(i % 2 == 0 ? toOther : toClosed, L"GET", L"", "", 2000).body ==
                    "http_other") {
                    ++otherOk;
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_GT(asked.load(), 0);
    EXPECT_EQ(0, wrong.load()) << "of " << asked.load() << " answers to A's askers";
    EXPECT_GT(otherOk.load(), 0) << "the redirects to the other listener were followed";
}

// A server that redirects to itself: the try ends after 10 redirects instead
// of looping for ever. The wait is guarded, so a loop fails the test.
TEST_F(HttpRedirects, ARedirectLoopEndsAfterTenRedirects)
{
    const std::string tag = uniqueTag("loop");
    std::atomic<int> code(-1);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, done);
    std::thread asking([&] {
        code = ask(url(tag, "selfredirect"), L"GET", L"", "", 3000, 1).code;
        SetEvent(done);
    });
    if (WaitForSingleObject(done, 10000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "a redirect loop did not end within 10 s";
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 1);  // the client cannot be released under it
    }
    asking.join();
    CloseHandle(done);
    EXPECT_EQ(0, code.load()) << "the eleventh redirect ends the try as a failed one";
    EXPECT_EQ(11u, requestsOf(tag).size()) << "the first request and ten redirects";

    const std::string twice = uniqueTag("loop");
    EXPECT_EQ(0, ask(url(twice, "selfredirect"), L"GET", L"", "", 3000, 2).code);
    EXPECT_EQ(22u, requestsOf(twice).size()) << "each try has its own ten";
}

// Private bytes (Wine: the commit charge) and the working set of the process.
struct Memory {
    SIZE_T committed = 0;
    SIZE_T workingSet = 0;

    static Memory now()
    {
        PROCESS_MEMORY_COUNTERS_EX counters = {};
        counters.cb = sizeof counters;
        GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters);
        Memory m;
        m.committed = counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
        m.workingSet = counters.WorkingSetSize;
        return m;
    }
};

// Chains of redirects: each hop's Location is resolved against the URL of
// the request that it answered, and the caller's Authorization and Cookie go
// exactly where the caller's own server is, judged against the URL the caller
// asked for at every hop (not the hop before).
TEST_F(HttpRedirects, ChainsResolveEachHopOnItsOwnUrlAndKeepCredentialsToTheCallersServer)
{
    struct Hop {
        const char* listener;
        bool relative;  // the Location that leads here is relative
    };
    const struct {
        std::vector<Hop> hops;  // the first is the caller's URL
        const char* why;
    } cases[] = {
        {{{"http", false}, {"http_other", false}, {"http_other", true}},
         "A, B, B answering relative"},
        {{{"http", false}, {"http_other", false}, {"http_other", false}}, "A, B, B"},
        {{{"http", false}, {"http_other", false}, {"http", false}}, "A, B, back at A"},
        {{{"http", false}, {"http", true}, {"http_other", false}, {"http_other", true},
          {"http", false}},
         "A, A, B, B, A"},
    };
    for (const auto& c : cases) {
        const std::string tag = uniqueTag("chain");
        // Built from the last hop back: each answers with a Location to the next.
        std::string next = url(tag, "listener", c.hops.back().listener);
        std::vector<std::string> paths(1, "/" + tag + "/listener");
        for (std::size_t i = c.hops.size() - 1; i-- > 0;) {
            const std::string path = next.substr(next.find('/', next.find("://") + 3));
            const std::string location = c.hops[i + 1].relative ? path : next;
            next = redirect(tag, 302, location, c.hops[i].listener);
            paths.insert(paths.begin(), next.substr(next.find('/', next.find("://") + 3)));
        }
        const Answer a = ask(next, L"GET", kCallerHeaders);
        EXPECT_EQ(200, a.code) << c.why;
        EXPECT_EQ(c.hops.back().listener, a.body) << c.why;
        const auto logged = requestsOf(tag);
        if (logged.size() != c.hops.size()) {
            ADD_FAILURE() << c.why << ": " << logged.size() << " requests under the tag";
            continue;
        }
        for (std::size_t i = 0; i < logged.size(); ++i) {
            const std::string where = std::string(c.why) + ", request " + std::to_string(i);
            const bool callers = std::string(c.hops[i].listener) == "http";
            EXPECT_EQ(c.hops[i].listener, logged[i].listener) << where;
            EXPECT_EQ(paths[i], logged[i].path) << where;
            EXPECT_EQ(std::vector<std::string>{"one"}, logged[i].header("X-Custom")) << where;
            EXPECT_EQ(i == 0, !logged[i].header("Content-Type").empty()) << where;
            EXPECT_EQ(callers, !logged[i].header("Authorization").empty()) << where;
            EXPECT_EQ(callers, !logged[i].header("Cookie").empty()) << where;
        }
    }
}

// The next request to the same server goes on the connection of the one
// that was redirected, so the redirect's request was finished and closed.
TEST_F(HttpRedirects, ASameServerRedirectReusesItsConnection)
{
    const std::string tag = uniqueTag("reuse");
    const std::string last = url(tag, "listener");
    const std::string middle = redirect(tag, 302, last.substr(last.find('/', 7)));
    const Answer a = ask(redirect(tag, 301, middle.substr(middle.find('/', 7)), "http"));
    EXPECT_EQ("http", a.body);
    const auto logged = requestsOf(tag);
    ASSERT_EQ(3u, logged.size());
    EXPECT_EQ(logged[0].conn, logged[1].conn) << "second request on a new connection";
    EXPECT_EQ(logged[0].conn, logged[2].conn) << "third request on a new connection";
}

// Every hop's request is closed when the next one opens: chains of hops
// whose answers carry 64 KB of header lines each (which an open request
// keeps) leave the process's memory where it was.
TEST_F(HttpRedirects, EachHopsRequestIsClosedAsTheNextOneOpens)
{
    const std::string tag = uniqueTag("hops");
    ask(url(tag, "hops?left=9&pad=16"));  // connections and workers are there before the start
    const Memory start = Memory::now();
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ("done", ask(url(tag, "hops?left=9&pad=16")).body);
    }
    const Memory end = Memory::now();
    EXPECT_EQ(210u, requestsOf(tag).size());
    const SIZE_T mib = 1 << 20;
    EXPECT_LT(end.committed - std::min(end.committed, start.committed), 8 * mib)
        << "200 redirects' requests: committed grew from " << start.committed / mib << " to "
        << end.committed / mib << " MiB";
}

// Location forms as WinINet reads them (InternetCrackUrlW) but for ports
// outside 1 to 65535, which name no server: such a redirect is not followed
// and its own status comes back.
TEST_F(HttpRedirects, LocationFormsAreReadAsWinInetReadsUrls)
{
    const httptest::Server& server = httptest::Server::get();
    const std::string a = std::to_string(server.port("http"));
    const std::string b = std::to_string(server.port("http_other"));
    const int v6 = server.port("http_v6");
    const struct {
        std::string location;  // "TAG" stands for the case's tag
        int code;
        const char* listener;  // of the followed request; "" when not followed
        const char* path;      // its path ("TAG" as above), or the body of the root
        const char* why;
    } cases[] = {
        {"http://[::1]:" + std::to_string(v6) + "/TAG/listener", 200, "http_v6", "/TAG/listener",
         "IPv6 literal"},
        {"http://user:pw@127.0.0.1:" + b + "/TAG/listener", 200, "http_other", "/TAG/listener",
         "user info"},
        {"http://127.0.0.1:" + a + "@127.0.0.1:" + b + "/TAG/listener", 200, "http_other",
         "/TAG/listener", "the host after the @ is the server"},
        {"http://127.0.0.1:" + b + "?a=/b", 200, "", "http_other /?a=/b", "query after the port"},
        {"http://127.0.0.1:" + b + "?q=1", 200, "", "http_other /?q=1", "query, no slash"},
        {"http://127.0.0.1:" + b + "#x/y", 200, "", "http_other /", "fragment after the port"},
        {"http://127.0.0.1:" + b + "/TAG/listener#frag", 200, "http_other", "/TAG/listener",
         "fragment after a path is not sent"},
        {"/TAG/listener/\xC3\xA9\xE4\xB8\xAD", 200, "http", "/TAG/listener/%C3%A9%E4%B8%AD",
         "raw UTF-8 bytes go out as their own percent-escapes"},
        {"/TAG/listener/\xE2\x80\x99\xC2\x9D", 200, "http", "/TAG/listener/%E2%80%99%C2%9D",
         "raw UTF-8 bytes that code page 1252 reads as other characters"},
        {"http://127.0.0.1:0/TAG/listener", 302, "", "", "port 0"},
        {"http://127.0.0.1:" + std::to_string(65536 + server.port("http_other")) + "/TAG/listener",
         302, "", "", "port 65536 + B"},
        {"http://127.0.0.1:70000/TAG/listener", 302, "", "", "port 70000"},
    };
    const auto untag = [](std::string text, const std::string& tag) {
        const std::size_t at = text.find("TAG");
        return at == std::string::npos ? text : text.replace(at, 3, tag);
    };
    for (const auto& c : cases) {
        if (c.location.compare(0, 12, "http://[::1]") == 0 && v6 == 0) {
            std::printf("skipped \"%s\": no listener on ::1 could be opened here\n", c.why);
            continue;
        }
        const std::string tag = uniqueTag("form");
        const std::string location = untag(c.location, tag);
        const Answer answer = ask(redirect(tag, 302, location), L"GET", L"X-Custom: one");
        EXPECT_EQ(c.code, answer.code) << c.why;
        const auto logged = requestsOf(tag);
        if (*c.listener == '\0') {
            EXPECT_EQ(1u, logged.size()) << c.why << ": no second request under the tag";
            if (c.code == 200) {
                EXPECT_EQ(c.path, answer.body) << c.why;
            }
            continue;
        }
        EXPECT_EQ(c.listener, answer.body) << c.why;
        if (logged.size() != 2) {
            ADD_FAILURE() << c.why << ": " << logged.size() << " requests under the tag";
            continue;
        }
        EXPECT_EQ(c.listener, logged[1].listener) << c.why;
        EXPECT_EQ(untag(c.path, tag), logged[1].path) << c.why;
        EXPECT_TRUE(logged[1].header("Authorization").empty()) << c.why << ": user info sent";
        const std::string port = c.location.compare(0, 12, "http://[::1]") == 0
                                     ? std::to_string(v6)
                                     : std::to_string(server.port(c.listener));
        const std::string host = std::string(c.listener) == "http_v6" ? "[::1]" : "127.0.0.1";
        EXPECT_EQ(std::vector<std::string>{host + ":" + port}, logged[1].header("Host")) << c.why;
    }
}

// Locations around INTERNET_MAX_URL_LENGTH (2,084), from a short request
// URL, one thread and eight at once, each thread filling its Locations with
// its own letter: every request goes exactly to its own Location's server and
// path, or is not followed and gives its 302.
TEST_F(HttpRedirects, LongLocationsGoToTheirOwnPathOrAreNotFollowed)
{
    const struct {
        int length;
        bool absolute;
    } cases[] = {{1900, false}, {1900, true}, {2083, false}, {2083, true},
                 {2084, false}, {2084, true}, {8192, false}, {8192, true}};
    std::atomic<int> followed(0);
    const auto askAll = [&](char fill, int rounds) {
        for (int round = 0; round < rounds; ++round) {
            for (const auto& c : cases) {
                const std::string tag = uniqueTag(std::string("long") + fill);
                const std::string query = "long?len=" + std::to_string(c.length) +
                                          "&kind=" + (c.absolute ? "abs" : "rel") +
                                          "&to=http_other&fill=" + fill;
                const std::string why =
                    std::to_string(c.length) + (c.absolute ? " abs " : " rel ") + fill;
                const Answer a = ask(url(tag, query));
                const auto logged = requestsOf(tag);
                if (a.code == 302) {
                    EXPECT_EQ(1u, logged.size()) << why;
                    EXPECT_NE(1900, c.length) << why << ": a short Location was not followed";
                    continue;
                }
                EXPECT_EQ(200, a.code) << why;
                EXPECT_LT(c.length, 2084) << why << ": followed";
                ASSERT_EQ(2u, logged.size()) << why;
                const std::string prefix = "/" + tag + "/listener/";
                EXPECT_EQ(prefix + std::string(logged[1].path.size() - prefix.size(), fill),
                          logged[1].path)
                    << why;
                const std::size_t host = c.absolute ? url(tag, "", "http_other").find('/', 7) : 0;
                EXPECT_EQ(static_cast<std::size_t>(c.length) - host, logged[1].path.size()) << why;
                EXPECT_EQ(c.absolute ? "http_other" : "http", logged[1].listener) << why;
                ++followed;
            }
        }
    };
    askAll('A', 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back(askAll, static_cast<char>('B' + i), 3);
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_GE(followed.load(), 2 * 25) << "the 1,900-character Locations are followed";
}

// A redirect whose body never ends, and one with a 64 MiB body: the body is
// read off up to a bound and dropped, so the call is quick and the process
// does not grow by the body, which a sampling thread watches during the call.
TEST_F(HttpRedirects, ARedirectsBodyIsDroppedWhateverItsSize)
{
    const struct {
        const char* body;
        const char* why;
    } cases[] = {{"endless=1", "endless body"}, {"size=67108864", "64 MiB body"}};
    for (const auto& c : cases) {
        const std::string tag = uniqueTag("bigbody");
        const std::string target = url(tag, "listener", "http_other");
        const std::string first = url(tag, std::string("reply?status=302&") + c.body +
                                               "&location=" + escape(target));
        ask(url(tag, "listener"));  // connections and workers are there before the start
        ask(redirect(tag, 302, target));
        const Memory start = Memory::now();
        Memory most = start;
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(nullptr, done);
        std::thread sampler([&] {
            do {
                const Memory m = Memory::now();
                most.committed = std::max(most.committed, m.committed);
                most.workingSet = std::max(most.workingSet, m.workingSet);
            } while (WaitForSingleObject(done, 5) == WAIT_TIMEOUT);
        });
        const DWORD began = GetTickCount();
        const Answer a = ask(first, L"GET", L"", "", 5000);
        const DWORD took = GetTickCount() - began;
        SetEvent(done);
        sampler.join();
        CloseHandle(done);
        EXPECT_EQ(200, a.code) << c.why;
        EXPECT_EQ("http_other", a.body) << c.why;
        EXPECT_LT(took, 20000u) << c.why << ": a generous bound, the call takes well under 1 s";
        const SIZE_T mib = 1 << 20;
        EXPECT_LT(most.committed - start.committed, 8 * mib)
            << c.why << ": committed grew from " << start.committed / mib << " to "
            << most.committed / mib << " MiB";
        EXPECT_LT(most.workingSet - start.workingSet, 8 * mib)
            << c.why << ": working set grew from " << start.workingSet / mib << " to "
            << most.workingSet / mib << " MiB";
        std::printf("%s: %lu ms, committed +%lu KiB, working set +%lu KiB\n", c.why,
                    static_cast<unsigned long>(took),
                    static_cast<unsigned long>((most.committed - start.committed) / 1024),
                    static_cast<unsigned long>((most.workingSet - start.workingSet) / 1024));
    }
}

}  // namespace
