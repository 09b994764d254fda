// GetExeVersionStr: the file version text of executables built with known
// version resources.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "process/test_support.h"
#include "system/file_version.h"

namespace {

using test_support::besideExe;

// Padding is a minimum width, so 4 becomes 0004 while 12345 stays whole. Each failure yields the
// same empty text, so a caller cannot tell a missing file from one without a version.
TEST(FileVersionText, FileVersionOfTheFixedInformation)
{
    test_support::TempFolder temp;
    const std::wstring textFile = temp[L"notes.txt"];
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the version lookup opens it.
    std::ofstream(textFile.c_str()) << "no version here\n";

    struct Case {
        std::wstring path;
        std::wstring expected;
        const char* why;
    } cases[] = {
        {besideExe(L"version_1_2_3_4.exe"), L"1.2.3.0004",
         "fourth number padded to four digits, the others not; product version unused"},
        {besideExe(L"version_1_2_3_12345.exe"), L"1.2.3.12345", "a fifth digit is kept"},
        {besideExe(L"version_max.exe"), L"65535.65535.65535.65535",
         "each number is an unsigned 16-bit value"},
        {besideExe(L"version_short.exe"), L"",
         "a root record shorter than the fixed information counts as no version"},
        {besideExe(L"cmdline_recorder.exe"), L"", "an executable without a version resource"},
        {textFile, L"", "a text file"},
        {temp[L"missing.exe"], L"", "a missing file"},
        {L"", L"", "an empty path"},
    };
    // The reason is printed with a mismatch, because several cases share the empty result and
    // would otherwise look alike.
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, GetExeVersionStr(c.path)) << c.why;
    }
}

}  // namespace
