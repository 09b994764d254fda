// Splitting request URLs into scheme, host, port and path.
#include <gtest/gtest.h>

#include <string>

#include "external/util/http_url_parser.h"

namespace {

// The fields after `ok` are compared only where `ok` is true. In the refused rows they are not
// checked, so `ftp` and `/x` in the row without a port promise nothing about what a failed parse
// leaves behind.
struct UrlCase {
    const wchar_t* url;
    bool ok;
    const wchar_t* scheme;
    const wchar_t* host;
    int port;
    const wchar_t* path;
    const char* why;
};

TEST(UrlParser, SplitsOrRefusesByTheTable)
{
    // Default ports come from the scheme without regard to case, 80 or 443. An explicit port is
    // read like _wtoi: ` 42x` gives 42, `abc` gives 0 and 70000 stays 70000, so a caller that
    // needs a usable port has to check the range itself, and an empty host as well.
    const UrlCase cases[] = {
        {L"https://example.test/a", true, L"https", L"example.test", 443, L"/a", "https default"},
        {L"http://example.test/a", true, L"http", L"example.test", 80, L"/a", "http default"},
        {L"HTTP://h/", true, L"HTTP", L"h", 80, L"/", "scheme case ignored, kept"},
        {L"Http://h/", true, L"Http", L"h", 80, L"/", "mixed case"},
        {L"HTTPS://h/", true, L"HTTPS", L"h", 443, L"/", "upper-case https"},
        {L"hTtPs://h/", true, L"hTtPs", L"h", 443, L"/", "any mixture"},
        {L"ftp://h/x", false, L"ftp", L"", 0, L"/x", "no default port for ftp"},
        {L"ftp://h:21/x", true, L"ftp", L"h", 21, L"/x", "explicit port for any scheme"},
        {L"http://h:8080/p", true, L"http", L"h", 8080, L"/p", "explicit port"},
        {L"http://h:0/p", true, L"http", L"h", 0, L"/p", "port 0 passes the parser"},
        {L"http://h:abc/p", true, L"http", L"h", 0, L"/p", "letters read as 0"},
        {L"http://h:/p", true, L"http", L"h", 0, L"/p", "empty port read as 0"},
        {L"http://h: 42x/p", true, L"http", L"h", 42, L"/p", "read as _wtoi reads"},
        {L"http://h:-5/p", true, L"http", L"h", -5, L"/p", "no range test"},
        {L"http://h:70000/p", true, L"http", L"h", 70000, L"/p", "no range test"},
        {L"http://h", false, L"http", L"", 0, L"", "no path"},
        {L"http://h?q=1", false, L"http", L"", 0, L"", "query without a slash"},
        {L"http://h/p?q=1#f", true, L"http", L"h", 80, L"/p?q=1#f", "query and fragment kept"},
        {L"http:///p", true, L"http", L"", 80, L"/p", "empty host passes the parser"},
        {L"h/p", false, L"", L"", 0, L"", "no scheme separator"},
    };
    for (const UrlCase& c : cases) {
        util::Http::UrlParser parser;
        EXPECT_EQ(c.ok, parser.parse(c.url)) << c.why;
        if (c.ok) {
            EXPECT_EQ(c.scheme, parser.scheme) << c.why;
            EXPECT_EQ(c.host, parser.host) << c.why;
            EXPECT_EQ(c.port, parser.port) << c.why;
            EXPECT_EQ(c.path, parser.path) << c.why;
        }
    }
}

TEST(UrlParser, ParseStartsAfresh)
{
    util::Http::UrlParser parser;
    // This must succeed, or the emptied fields below would prove nothing.
    ASSERT_TRUE(parser.parse(L"https://a:1/x"));
    // The text has no scheme separator, so parsing fails; host `a`, port 1 and path `/x` must
    // still be gone.
    EXPECT_FALSE(parser.parse(L"nothing"));
    EXPECT_EQ(L"", parser.host);
    EXPECT_EQ(0, parser.port);
    EXPECT_EQ(L"", parser.path);
}

TEST(UrlParser, AsciiCaseFoldingOnly)
{
    EXPECT_TRUE(util::equalsIgnoringAsciiCase(L"GzIp", L"gzip"));
    // Both lengths must agree: neither a trailing blank nor a missing last letter is overlooked.
    EXPECT_FALSE(util::equalsIgnoringAsciiCase(L"gzip ", L"gzip"));
    EXPECT_FALSE(util::equalsIgnoringAsciiCase(L"gzi", L"gzip"));
    // U+0130 is the capital dotted I, which Turkish rules fold to a plain `i`; a locale-aware
    // comparison could therefore accept this as `https`.
    EXPECT_FALSE(util::equalsIgnoringAsciiCase(L"\u0130ttps", L"https")) << "no locale folding";
}

}  // namespace
