// The rules a task follows redirects by: which statuses, where to, with which
// method and header lines.
#include <gtest/gtest.h>

#include <string>

#include "external/util/http_redirect.h"

namespace {

using Redirect = util::Http::Redirect;

TEST(HttpRedirect, FollowsTheStatusesWinInetFollows)
{
    for (int status = 100; status < 600; ++status) {
        const bool followed = status == 301 || status == 302 || status == 303 || status == 307;
        EXPECT_EQ(followed, Redirect::isFollowed(status)) << status;
    }
}

TEST(HttpRedirect, TargetIsTheLocationResolvedAgainstTheUrlAskedFor)
{
    const std::wstring base = L"http://a.test:8080/dir/page?x=1";
    const struct {
        const wchar_t* location;
        const wchar_t* target;
        const char* why;
    } cases[] = {
        {L"http://b.test:81/p?q", L"http://b.test:81/p?q", "absolute"},
        {L"HTTPS://b.test/p", L"https://b.test/p", "scheme in capitals"},
        {L"/other", L"http://a.test:8080/other", "absolute path"},
        {L"next", L"http://a.test:8080/dir/next", "relative path"},
        {L"../up", L"http://a.test:8080/up", "dot segments"},
        {L"//b.test:9/p", L"http://b.test:9/p", "scheme-relative"},
        {L"http://b.test:81", L"http://b.test:81/", "no path: the root"},
        {L"/a#frag", L"http://a.test:8080/a#frag", "fragment kept"},
        {L"ftp://b.test/p", L"", "not http or https"},
        {L"", L"", "empty Location"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::wstring(c.target), Redirect::target(base, c.location)) << c.why;
    }
}

TEST(HttpRedirect, MethodTurnsIntoGetButAfter307)
{
    const struct {
        int status;
        const wchar_t* method;
        const wchar_t* after;
    } cases[] = {
        {301, L"POST", L"GET"}, {302, L"POST", L"GET"}, {303, L"POST", L"GET"},
        {302, L"PUT", L"GET"},  {303, L"DELETE", L"GET"}, {302, L"GET", L"GET"},
        {301, L"HEAD", L"HEAD"}, {303, L"HEAD", L"HEAD"}, {307, L"POST", L"POST"},
        {307, L"PUT", L"PUT"},  {307, L"DELETE", L"DELETE"}, {307, L"HEAD", L"HEAD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::wstring(c.after), Redirect::methodAfter(c.status, c.method))
            << c.status << " " << std::string(c.method, c.method + wcslen(c.method));
    }
}

TEST(HttpRedirect, HeaderLinesLoseTheBodysAndOffTheServerTheCredentials)
{
    const std::wstring caller =
        L"X-One: 1\r\nContent-Type: text/plain\r\nauthorization: Bearer t\r\n"
        L"Cookie: c=1\nX-Two: 2\rcontent-length : 5\r\n\r\nX-Three: 3";
    EXPECT_EQ(L"X-One: 1\r\nauthorization: Bearer t\r\nCookie: c=1\r\nX-Two: 2\r\nX-Three: 3",
              Redirect::headersAfter(caller, true));
    EXPECT_EQ(L"X-One: 1\r\nX-Two: 2\r\nX-Three: 3", Redirect::headersAfter(caller, false));
    EXPECT_EQ(L"", Redirect::headersAfter(L"Content-Type: application/json", true));
    EXPECT_EQ(L"", Redirect::headersAfter(L"", false));
    EXPECT_EQ(L"X-Authorization: a", Redirect::headersAfter(L"X-Authorization: a", false))
        << "only the names themselves";
}

TEST(HttpRedirect, SameServerIsSchemeHostInAnyCaseAndThePortWinInetTakes)
{
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
        const char* why;
    } cases[] = {
        {L"http://localhost:8080/a?b", L"http://localhost:8080/c", true, "same server"},
        {L"http://LocalHost:8080/", L"HTTP://localhost:8080/x", true, "letter case"},
        {L"http://h.test/", L"http://h.test:80/", true, "default port written out"},
        {L"http://h.test/", L"https://h.test/", false, "other scheme"},
        {L"http://h.test:443/", L"https://h.test/", false, "other scheme, same port"},
        {L"http://h.test:8080/", L"http://h.test:8081/", false, "other port"},
        {L"http://127.0.0.1:8080/", L"http://localhost:8080/", false, "other host name"},
        {L"http://h.test:74616/", L"http://h.test:9080/", true, "low 16 bits"},
        {L"http://h.test/", L"not a url", false, "unreadable URL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.same, Redirect::sameServer(c.a, c.b)) << c.why;
    }
}

}  // namespace
