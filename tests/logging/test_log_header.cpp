/*
 * Checks the text functions behind a log line: the header, level names, the file name taken from a
 * path, and UTC times. Each test runs a table of inputs through one function and compares whole
 * results, so a changed blank or bracket fails. The tests share no state and need no logger set
 * up.
 */
#include <gtest/gtest.h>

#include <string>

#include "external/util/log_header.h"
#include "external/util/logger.h"

namespace {

TEST(LogHeader, TextIsTimeLevelFileLineAndFunction)
{
    struct Case { int level; unsigned long long time; const char* file; int line; const char* function;
                  const char* expected; const char* why; };
    // Levels 10 to 15 have names, and one on either side leaves the brackets empty instead of
    // failing. The widest time is 2^64 - 1, which a signed conversion would print as -1. File and
    // function are data, so their percent signs must come out unchanged.
    const Case cases[] = {
        {13, 1700000000123ULL, "http.cpp", 42, "util::Http::post",
         "[1700000000123][INFO] http.cpp, line 42, util::Http::post(): ", "a named level"},
        {9, 5, "a.cpp", 1, "f", "[5][] a.cpp, line 1, f(): ", "level 9 has no name"},
        {16, 5, "a.cpp", -3, "f", "[5][] a.cpp, line -3, f(): ", "level 16 has no name"},
        {11, 18446744073709551615ULL, "100%s.cpp", 7, "g%d",
         "[18446744073709551615][ERROR] 100%s.cpp, line 7, g%d(): ", "percent signs and the widest time"},
        {12, 0, "", 0, "", "[0][WARNING] , line 0, (): ", "empty texts"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, util::formatLogHeader(util::LogHeader(c.level, c.time, c.file, c.line, c.function)))
            << c.why;
    }
}

TEST(LogHeader, LevelNames)
{
    struct Case { int level; const char* name; };
    const Case cases[] = {{10, "FATAL"}, {11, "ERROR"}, {12, "WARNING"}, {13, "INFO"}, {14, "DEBUG"},
                          {15, "DETAIL"}, {9, ""}, {16, ""}, {0, ""}, {-11, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.name, util::logLevelName(c.level)) << c.level;
    }
}

TEST(LogHeader, HeaderIsWholeUpTo8192CharactersAndCutBeyond)
{
    const std::string frame = "[1][INFO] f, line 1, (): ";  // without the function
    struct Case { std::size_t length; std::size_t expected; };
    const Case cases[] = {{8191, 8191}, {8192, 8192}, {8193, 8192}, {20000, 8192}};
    for (const Case& c : cases) {
        // The frame has 25 characters, so a wanted length of 8193 takes 8168 letters `x`.
        const std::string function(c.length - frame.size(), 'x');
        const std::string whole = "[1][INFO] f, line 1, " + function + "(): ";
        ASSERT_EQ(c.length, whole.size());
        const std::string text = util::formatLogHeader(util::LogHeader(13, 1, "f", 1, function.c_str()));
        // At 8193 only the closing blank is lost; at 20000 the cut falls inside the function name,
        // so the `(): ` is gone as well.
        EXPECT_EQ(whole.substr(0, c.expected), text) << c.length;
    }
}

TEST(FileName, PartAfterTheLastSeparatorOfEitherKind)
{
    struct Case { const char* path; const char* name; const char* why; };
    const Case cases[] = {
        {"C:\\src\\util\\http.cpp", "http.cpp", "backslashes"},
        {"src/util/http.cpp", "http.cpp", "slashes"},
        {"C:\\src/util\\http.cpp", "http.cpp", "a backslash last"},
        {"C:/src\\util/http.cpp", "http.cpp", "a slash last"},
        {"http.cpp", "http.cpp", "no separator"},
        {"src\\", "", "ends in a separator"},
        {"", "", "empty path"},
    };
    for (const Case& c : cases) {
        const char* name = util::getFileName(c.path);
        EXPECT_STREQ(c.name, name) << c.why;
        // Compares addresses, not text: in `src/util/http.cpp`, 17 - 8 puts the name at offset 9.
        // The result is valid only as long as the path.
        EXPECT_EQ(c.path + std::string(c.path).size() - std::string(c.name).size(), name)
            << c.why << ": points into the path";
    }
}

TEST(UtcTime, DateTimeAndMillisecondsAsGiven)
{
    struct Case { long long seconds; int ms; const char* expected; const char* why; };
    // Milliseconds are padded to a width of three, sign included, and not carried over: 1234 stays
    // behind second 20 and -5 becomes `-05`.
    const Case cases[] = {
        {0, 7, "UTC 1970-01-01 00:00:00.007", "three digits with leading zeros"},
        {1700000000, 1234, "UTC 2023-11-14 22:13:20.1234", "more than three digits as they are"},
        {951782400, 0, "UTC 2000-02-29 00:00:00.000", "leap day"},
        {86399, 999, "UTC 1970-01-01 23:59:59.999", "end of a day"},
        {4102444800LL, 5, "UTC 2100-01-01 00:00:00.005", "beyond 32-bit seconds"},
        {60, -5, "UTC 1970-01-01 00:01:00.-05", "a negative count keeps its sign"},
        {-1, 0, "", "seconds before 1970 cannot be converted"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, util::formatUtcTime(c.seconds, c.ms)) << c.why;
    }
}

}  // namespace
