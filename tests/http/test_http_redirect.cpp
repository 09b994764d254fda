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
        {L"/a#frag", L"http://a.test:8080/a#frag", "fragment kept in the URL"},
        {L"http://[::1]:81/p", L"http://[::1]:81/p", "IPv6 literal"},
        {L"http://u:p@b.test:81/p", L"http://u:p@b.test:81/p", "user info"},
        {L"http://b.test:70000/p", L"", "port out of range"},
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
    // The caller's URL as UrlParser reads it, the target as Redirect::read.
    const struct {
        const wchar_t* caller;
        const wchar_t* target;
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
        {L"http://h.test:8080/", L"http://h.test:1@other.test:8080/", false, "host after the @"},
        {L"http://other.test:8080/", L"http://h.test:1@other.test:8080/", true,
         "user info dropped"},
        {L"http://h.test:8080/", L"http://[::1]:8080/x", false, "IPv6 literal"},
    };
    for (const auto& c : cases) {
        util::Http::UrlParser caller;
        util::Http::UrlParser target;
        ASSERT_TRUE(caller.parse(c.caller)) << c.why;
        ASSERT_TRUE(Redirect::read(c.target, target)) << c.why;
        EXPECT_EQ(c.same, Redirect::sameServer(caller, target)) << c.why;
    }
}

TEST(HttpRedirect, TargetsAreReadAsWinInetReadsUrlsButForPortsOutOfRange)
{
    const struct {
        const wchar_t* url;
        const wchar_t* host;  // null: not followed
        int port;
        const wchar_t* path;
        const char* why;
    } cases[] = {
        {L"http://h.test:81/p?q", L"h.test", 81, L"/p?q", "host, port, path and query"},
        {L"HTTPS://h.test/p", L"h.test", 443, L"/p", "scheme in capitals, its default port"},
        {L"http://[::1]:8080/x", L"[::1]", 8080, L"/x", "IPv6 literal, brackets kept"},
        {L"http://[::1]/x", L"[::1]", 80, L"/x", "IPv6 literal without a port"},
        {L"http://user:pw@h.test:81/x", L"h.test", 81, L"/x", "user info is not the host"},
        {L"http://h.test:1@other.test:82/x", L"other.test", 82, L"/x", "the host after the @"},
        {L"http://h.test:81?a=/b", L"h.test", 81, L"/?a=/b", "query after the port"},
        {L"http://h.test:81?q=1", L"h.test", 81, L"/?q=1", "query without a slash"},
        {L"http://h.test:81#x/y", L"h.test", 81, L"/", "fragment after the port"},
        {L"http://h.test/a/b#frag?x", L"h.test", 80, L"/a/b", "fragment after a path"},
        {L"http://h.test", L"h.test", 80, L"/", "nothing after the host"},
        {L"http://h.test:65535/", L"h.test", 65535, L"/", "highest port"},
        {L"http://h.test:00081/", L"h.test", 81, L"/", "leading zeros"},
        {L"http://h.test:0/x", nullptr, 0, nullptr, "port 0"},
        {L"http://h.test:65536/x", nullptr, 0, nullptr, "port 65536"},
        {L"http://h.test:70000/x", nullptr, 0, nullptr, "port 70000"},
        {L"http://h.test:4294967377/x", nullptr, 0, nullptr, "port beyond 32 bits"},
        {L"http://h.test:/x", nullptr, 0, nullptr, "empty port"},
        {L"http://h.test:8a/x", nullptr, 0, nullptr, "port not a number"},
        {L"http://h.test:-80/x", nullptr, 0, nullptr, "negative port"},
        {L"http://[::1/x", nullptr, 0, nullptr, "IPv6 literal not closed"},
        {L"http://[::1]x/", nullptr, 0, nullptr, "text after the IPv6 literal"},
        {L"http:///x", nullptr, 0, nullptr, "empty host"},
        {L"http://user@/x", nullptr, 0, nullptr, "empty host after user info"},
        {L"ftp://h.test/x", nullptr, 0, nullptr, "not http or https"},
        {L"http:h.test/x", nullptr, 0, nullptr, "no //"},
        {L"/x", nullptr, 0, nullptr, "not absolute"},
    };
    for (const auto& c : cases) {
        util::Http::UrlParser parts;
        const bool read = Redirect::read(c.url, parts);
        EXPECT_EQ(c.host != nullptr, read) << c.why;
        if (read && c.host != nullptr) {
            EXPECT_EQ(std::wstring(c.host), parts.host) << c.why;
            EXPECT_EQ(c.port, parts.port) << c.why;
            EXPECT_EQ(std::wstring(c.path), parts.path) << c.why;
        }
    }
}

TEST(HttpRedirect, LocationBytesAbove0x7FArePercentEncodedAsTheyAre)
{
    EXPECT_EQ(L"/%C3%A9%E4%B8%AD?x=%FF%80",
              Redirect::locationText("/\xC3\xA9\xE4\xB8\xAD?x=\xFF\x80"));
    EXPECT_EQ(L"/a%20b/%41?~ \x7F", Redirect::locationText("/a%20b/%41?~ \x7F"))
        << "ASCII unchanged";
    EXPECT_EQ(L"http://127.0.0.1:81/%C3%A9",
              Redirect::target(L"http://127.0.0.1:81/dir/page",
                               Redirect::locationText("/\xC3\xA9")));
}

// Neither text handed to InternetCombineUrlW nor the result may reach
// INTERNET_MAX_URL_LENGTH: Wine's combine reads on from uninitialised memory
// past it.
TEST(HttpRedirect, NoTargetFromTextsOfTheMaximumUrlLengthOrMore)
{
    const std::wstring host = L"http://a.test:8080";
    const std::wstring shortBase = host + L"/p";
    const auto pathOf = [&](std::size_t length) { return L"/" + std::wstring(length - 1, L'M'); };
    const auto urlOf = [&](std::size_t length) {
        return host + L"/" + std::wstring(length - host.size() - 1, L'M');
    };
    const std::size_t most = INTERNET_MAX_URL_LENGTH - 2 - shortBase.size();  // base + location + 1
    EXPECT_EQ(host + pathOf(most), Redirect::target(shortBase, pathOf(most))) << "longest relative";
    EXPECT_EQ(L"", Redirect::target(shortBase, pathOf(most + 1)));
    EXPECT_EQ(urlOf(most), Redirect::target(shortBase, urlOf(most))) << "longest absolute";
    for (const std::size_t length : {std::size_t(2083), std::size_t(2084), std::size_t(8192)}) {
        EXPECT_EQ(L"", Redirect::target(shortBase, pathOf(length))) << length;
        EXPECT_EQ(L"", Redirect::target(shortBase, urlOf(length))) << length;
        EXPECT_EQ(L"", Redirect::target(urlOf(length), L"/x")) << "base of " << length;
    }
    EXPECT_EQ(L"", Redirect::target(shortBase, L"/a" + std::wstring(700, L' ') + L"b"))
        << "spaces encoded past the length";
}

}  // namespace
