// Redirects through the DLL: each request reaches the server that its URL or
// its own redirect names, with the method, body and header lines that WinINet
// sent when it followed redirects itself, and no credentials for another
// server; a redirect loop ends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ZemboUtilityLib.h"
#include "http/http_test_server.h"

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
        if (c == '?' || c == '&' || c == '=' || c == '%' || c == '#' || c == '+') {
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

}  // namespace
