/*
 * Checks util::Version, which parses, prints and compares four-part version numbers and reads them
 * from an executable, and getProductVersion, which reads the product version text. The tests that
 * read files expect two fixture executables beside the test program and use
 * runtime_internal_tests.exe as a file without a version resource. Where a call must leave or
 * overwrite fields, the object is filled with other numbers first, so that either outcome is
 * visible.
 */
#include <gtest/gtest.h>

#include <string>

#include "external/util/version.h"
#include "external/util/win32.h"

namespace {

util::Version versionOf(int major, int minor, int build, int revision)
{
    util::Version v;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.revision = revision;
    return v;
}

std::wstring besideTheTest(const wchar_t* name)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self);
    // Keeps the last separator: for C:\t\a.exe it stands at index 4, so five characters, C:\t\,
    // remain. Without any separator npos + 1 is 0 and the bare name is returned.
    dir.resize(dir.find_last_of(L"\\/") + 1);
    return dir + name;
}

TEST(Version, StartsAtZero)
{
    const util::Version v;
    EXPECT_EQ(0, v.major);
    EXPECT_EQ(0, v.minor);
    EXPECT_EQ(0, v.build);
    EXPECT_EQ(0, v.revision);
}

// In 1.x.3.4 the 1 is read, x has no digits, and the 3 and 4 behind it are not reached, which
// gives 1.0.0.0. An overflowing part does not end the chain, so the 1 after it is still read. The
// result is true even for empty text and so does not tell whether a number was found.
TEST(Version, ParseReadsFourNumbersAndStopsAtThePartWithoutDigits)
{
    struct Case { const wchar_t* text; int major, minor, build, revision; const char* why; };
    const Case cases[] = {
        {L"1.2.3.4", 1, 2, 3, 4, "four parts"},
        {L"10.0", 10, 0, 0, 0, "missing parts are 0"},
        {L"", 0, 0, 0, 0, "empty text"},
        {L"1.x.3.4", 1, 0, 0, 0, "the chain stops at the first part without digits"},
        {L"1.2.3.4.5", 1, 2, 3, 4, "a fifth part is ignored"},
        {L"-1.2.3.4", -1, 2, 3, 4, "a sign is read"},
        {L" 7 . 8", 7, 8, 0, 0, "blanks are skipped"},
        {L"99999999999.1", 2147483647, 1, 0, 0, "beyond 32 bits saturates"},
        {L"\u00e9.1", 0, 0, 0, 0, "no digits at all"},
    };
    for (const Case& c : cases) {
        // Starting from nines proves that parse sets missing parts to 0 and does not keep old
        // values.
        util::Version v = versionOf(9, 9, 9, 9);
        EXPECT_TRUE(v.parse(c.text)) << c.why;
        EXPECT_EQ(c.major, v.major) << c.why;
        EXPECT_EQ(c.minor, v.minor) << c.why;
        EXPECT_EQ(c.build, v.build) << c.why;
        EXPECT_EQ(c.revision, v.revision) << c.why;
    }
}

TEST(Version, TextIsTheFourNumbersJoinedByPoints)
{
    EXPECT_EQ(L"1.2.3.4", versionOf(1, 2, 3, 4).toString());
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(L"-1.0.-2147483648.2147483647", versionOf(-1, 0, -2147483647 - 1, 2147483647).toString());
}

TEST(Version, CompareGoesFieldByField)
{
    struct Case { util::Version a; util::Version b; int expected; };
    const Case cases[] = {
        {versionOf(1, 2, 3, 4), versionOf(1, 2, 4, 0), -1},
        {versionOf(1, 2, 3, 4), versionOf(1, 2, 3, 4), 0},
        {versionOf(2, 0, 0, 0), versionOf(1, 9, 9, 9), 1},
        {versionOf(1, 2, 3, 5), versionOf(1, 2, 3, 4), 1},
        {versionOf(-1, 0, 0, 0), versionOf(0, 0, 0, 0), -1},
    };
    for (const Case& c : cases) {
        const std::wstring a = c.a.toString();
        const std::wstring b = c.b.toString();
        EXPECT_EQ(c.expected, c.a.compare(c.b));
        // Swapping the operands must flip the sign, and 0 stays 0.
        EXPECT_EQ(-c.expected, c.b.compare(c.a));
        EXPECT_EQ(a, c.a.toString()) << "compare changes neither version";
        EXPECT_EQ(b, c.b.toString());
    }
}

// The resource stores each part in 16 bits, so 65535 must come back as that number and not as -1.
TEST(Version, FromFileReadsTheFileVersionOfTheResource)
{
    struct Case { const wchar_t* file; int major, minor, build, revision; };
    const Case cases[] = {
        {L"version_fixture_en.exe", 1, 2, 3, 4},
        {L"version_fixture_de.exe", 65535, 0, 7, 65534},
    };
    for (const Case& c : cases) {
        util::Version v;
        ASSERT_TRUE(v.fromFile(besideTheTest(c.file)));
        EXPECT_EQ(c.major, v.major);
        EXPECT_EQ(c.minor, v.minor);
        EXPECT_EQ(c.build, v.build);
        EXPECT_EQ(c.revision, v.revision);
    }
}

// A missing resource, a missing file and an empty name all return false, and the caller's earlier
// version survives.
TEST(Version, FromFileWithoutAResourceKeepsTheFields)
{
    const std::wstring files[] = {besideTheTest(L"runtime_internal_tests.exe"), besideTheTest(L"no_such_file.exe"),
                                  L""};
    for (const std::wstring& file : files) {
        util::Version v = versionOf(4, 3, 2, 1);
        EXPECT_FALSE(v.fromFile(file));
        EXPECT_EQ(L"4.3.2.1", v.toString());
    }
}

// In 040904b0 the first half is the language, US English, and 04b0 is code page 1200, UTF-16. The
// second fixture has a readable file version but no such table, so its product version is empty.
// The other failures, a null name included, give an empty string as well.
TEST(ProductVersion, OnlyTheUsEnglishUtf16StringTableCounts)
{
    struct Case { std::wstring file; const wchar_t* expected; const char* why; };
    const Case cases[] = {
        {besideTheTest(L"version_fixture_en.exe"), L"5.6.7 fixture", "040904b0 product version"},
        {besideTheTest(L"version_fixture_de.exe"), L"", "another language only"},
        {besideTheTest(L"runtime_internal_tests.exe"), L"", "no version resource"},
        {besideTheTest(L"no_such_file.exe"), L"", "no file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, util::getProductVersion(c.file.c_str())) << c.why;
    }
    EXPECT_EQ(L"", util::getProductVersion(nullptr));
}

}  // namespace
