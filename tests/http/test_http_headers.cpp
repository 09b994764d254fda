// Parsing a raw response header block into names and values.
#include <gtest/gtest.h>

#include <string>

#include "external/util/http_headers.h"

namespace {

// One row is a header block, the name to look up after parsing it, and the text get() must return.
// An empty `value` covers a missing name as well as an empty one, because get() returns an empty
// string for a name the map lacks.
struct HeaderCase {
    const wchar_t* block;
    const wchar_t* name;
    const wchar_t* value;
    const char* why;
};

TEST(HttpHeaders, ParsesByTheTable)
{
    // Looking up `HTTP/1.1200OK` uses the name the status line would yield if it were split like a
    // header, so an empty answer shows that it was skipped.
    const HeaderCase cases[] = {
        {L"", L"", L"", "empty block"},
        {L"HTTP/1.1 200 OK: really\r\n", L"HTTP/1.1200OK", L"", "status line never parsed"},
        {L"HTTP/1.1 200 OK\r\nDate: Thu, 01 Jan 2026 10:00:00 GMT\r\n", L"Date",
         L"Thu,01Jan202610:00:00GMT", "blanks removed, split at the first colon"},
        {L"HTTP/1.1 200 OK\r\nContent-Type  : text/html; charset=utf-8\r\n", L"Content-Type",
         L"text/html;charset=utf-8", "blanks before the colon leave the name"},
        {L"HTTP/1.1 200 OK\r\nX-Tab:\ta\r\n", L"X-Tab", L"\ta", "tabs stay"},
        {L"HTTP/1.1 200 OK\r\nX-A: 1\r\nX-A: 2\r\n", L"X-A", L"2", "last value wins"},
        {L"HTTP/1.1 200 OK\r\nX-Last: end", L"X-Last", L"end", "last line without line feed"},
        {L"HTTP/1.1 200 OK\r\nContent-Type: a\r\n", L"content-type", L"", "names are case-sensitive"},
        {L"HTTP/1.1 200 OK\r\nno colon here\r\n", L"nocolonhere", L"", "a line without colon is ignored"},
        {L"HTTP/1.1 200 OK\r\nSet-Cookie: ZEMBO_SESSIONID=abc123; Path=/; HttpOnly\r\n",
         L"Set-Cookie", L"abc123", "session cookie value only"},
        {L"HTTP/1.1 200 OK\r\nSet-Cookie: ZEMBO_SESSIONID=zz\r\n", L"Set-Cookie", L"zz",
         "no semicolon: the rest of the value"},
        {L"HTTP/1.1 200 OK\r\nSet-Cookie: ZEMBO_SESSIONID=s1\r\nSet-Cookie: other=1; Path=/\r\n",
         L"Set-Cookie", L"s1", "another cookie keeps the session value"},
        {L"HTTP/1.1 200 OK\r\nSet-Cookie: other=1\r\n", L"Set-Cookie", L"", "no session cookie"},
        {L"HTTP/1.1 200 OK\r\nset-cookie: x=1; y\r\n", L"set-cookie", L"x=1;y",
         "other letter case is an ordinary header"},
    };
    for (const HeaderCase& c : cases) {
        util::Http::Headers headers;
        // The result is true even for the empty block and for a line without a colon, so it does
        // not tell whether a header was found.
        EXPECT_TRUE(headers.parse(c.block));
        EXPECT_EQ(c.value, headers.get(c.name)) << c.why;
    }
}

TEST(HttpHeaders, LaterBlocksAddToTheMap)
{
    util::Http::Headers headers;
    headers.parse(L"HTTP/1.1 200 OK\r\nX-One: 1\r\nX-Two: 2\r\n");
    // X-One survives from the first block, while X-Two goes from 2 to 3: parse() overwrites equal
    // names and does not clear the map.
    headers.parse(L"HTTP/1.1 200 OK\r\nX-Two: 3\r\n");
    EXPECT_EQ(L"1", headers.get(L"X-One"));
    EXPECT_EQ(L"3", headers.get(L"X-Two"));
    EXPECT_EQ(L"", headers.get(L"X-Hidden"));
}

TEST(HttpHeaders, BlockEndsAtItsFirstZero)
{
    const wchar_t text[] = L"HTTP/1.1 200 OK\r\nX-Cut: a\0X-Hidden: b\r\n";
    util::Http::Headers headers;
    // The explicit length, less the literal's own terminator, carries the text behind the zero
    // into the string; without it the string itself would end at `a`.
    headers.parse(std::wstring(text, sizeof text / sizeof text[0] - 1));
    EXPECT_EQ(L"a", headers.get(L"X-Cut"));
    EXPECT_EQ(L"", headers.get(L"X-Hidden"));
}

TEST(HttpHeaders, LineWithSeveralColonsKeepsTheTime)
{
    util::Http::Headers headers;
    // The line feed is already gone here, but the trailing carriage return is not, and it must not
    // reach the value.
    headers.parseLine(L"Expires: 10:20:30\r");
    EXPECT_EQ(L"10:20:30", headers.get(L"Expires"));
}

}  // namespace
