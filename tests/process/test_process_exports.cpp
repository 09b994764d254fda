// ZH_PROCESS exports for processes found by window class, the version text
// and shell execution, called through the DLL with real helper processes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ZemboUtilityLib.h"
#include "process/test_support.h"

namespace {

using test_support::besideExe;
using test_support::uniqueName;
using test_support::WindowHelper;

TEST(ProcessByClassName, CheckAndMemoryFindTheWindowsProcess)
{
    const std::wstring className = uniqueName(L"ZemboTestWindow");
    WindowHelper helper(className);
    // The window has to exist before the lookup by class; otherwise a miss would only mean that
    // the helper was still starting.
    ASSERT_TRUE(helper.ready());

    EXPECT_TRUE(ZH_PROCESS::CheckProcessByClassName(className.c_str()));
    EXPECT_GT(ZH_PROCESS::GetProMemByClassName(className.c_str()), 0ul);
}

// The exit code tells the two ways of ending apart: 0 comes from the export, 3 would mean that the
// helper finished by itself.
TEST(ProcessByClassName, ExitEndsTheProcessWithExitCodeZero)
{
    const std::wstring className = uniqueName(L"ZemboTestWindow");
    WindowHelper helper(className);
    ASSERT_TRUE(helper.ready());

    EXPECT_TRUE(ZH_PROCESS::ExitProcessByClassName(className.c_str()));
    EXPECT_EQ(0u, helper.exitCode()) << "the helper exits with 3 on its own";
}

TEST(ProcessByClassName, HandleCanEndTheProcessAndBelongsToTheCaller)
{
    const std::wstring className = uniqueName(L"ZemboTestWindow");
    WindowHelper helper(className);
    ASSERT_TRUE(helper.ready());

    HANDLE process = ZH_PROCESS::GetProHandleByClassName(className.c_str());
    // A miss is reported as null, not as INVALID_HANDLE_VALUE, so null is the value to test for.
    ASSERT_NE(nullptr, process);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(process, &flags));
    EXPECT_NE(0u, flags & HANDLE_FLAG_INHERIT) << "the handle is inheritable";
    // Works only if the handle was opened with the right to terminate. Code 5 differs from the
    // export's 0 and the helper's own 3, so the check below proves that this call ended the
    // process.
    EXPECT_TRUE(TerminateProcess(process, 5));
    EXPECT_TRUE(CloseHandle(process)) << "the caller owns and closes the handle";
    EXPECT_EQ(5u, helper.exitCode());
}

TEST(ProcessByClassName, NullOrUnknownClassIsAMissEvenWithWindowsOpen)
{
    // A window is open, so a null class handed to the system as "any class"
    // would find it.
    const std::wstring openClass = uniqueName(L"ZemboTestWindow");
    WindowHelper helper(openClass);
    ASSERT_TRUE(helper.ready());
    const std::wstring unknown = uniqueName(L"ZemboNoSuchWindow");

    struct Case {
        const wchar_t* className;
        const char* why;
    } cases[] = {
        {nullptr, "a null class never stands for any window"},
        {unknown.c_str(), "no top-level window has this class"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ZH_PROCESS::CheckProcessByClassName(c.className)) << c.why;
        EXPECT_EQ(nullptr, ZH_PROCESS::GetProHandleByClassName(c.className)) << c.why;
        EXPECT_EQ(0ul, ZH_PROCESS::GetProMemByClassName(c.className)) << c.why;
        // Comes last in each round because a wrong match would end the helper and turn the lookups
        // after it into misses.
        EXPECT_FALSE(ZH_PROCESS::ExitProcessByClassName(c.className)) << c.why;
    }
    EXPECT_TRUE(ZH_PROCESS::CheckProcessByClassName(openClass.c_str())) << "nothing was ended";
}

// Capacity includes the terminator, so 10 characters need 11. With 10 the call returns 3 and
// leaves the buffer alone, but still reports length 10, from which a caller can size the next
// attempt as length plus one.
TEST(ExeVersion, VersionTextUnderTheBufferProtocol)
{
    const std::wstring exe = besideExe(L"version_1_2_3_4.exe");  // "1.2.3.0004", 10 characters
    struct Case {
        unsigned int capacity;
        int expected;
        const wchar_t* text;  // buffer afterwards
    } cases[] = {
        {10, 3, L"untouched"},
        {11, 0, L"1.2.3.0004"},
    };
    for (const Case& c : cases) {
        // Refilled in each round, so text from an earlier case cannot pass for the result of this
        // one.
        wchar_t buffer[32] = L"untouched";
        unsigned int length = 77;
        EXPECT_EQ(c.expected, ZH_PROCESS::GetExeVersion(exe.c_str(), buffer, c.capacity, &length))
            << "capacity " << c.capacity;
        EXPECT_EQ(10u, length);
        EXPECT_STREQ(c.text, buffer);
    }
}

// A file without a version is a success with empty text, not an error. Capacity 1 just holds the
// terminator and gives 0; capacity 0 gives 3.
TEST(ExeVersion, FileWithoutVersionGivesEmptyText)
{
    test_support::TempFolder temp;
    const std::wstring textFile = temp[L"notes.txt"];
    std::ofstream(textFile.c_str()) << "no version here\n";

    wchar_t buffer[8] = L"x";
    unsigned int length = 77;
    EXPECT_EQ(0, ZH_PROCESS::GetExeVersion(textFile.c_str(), buffer, 1, &length));
    EXPECT_EQ(0u, length);
    EXPECT_STREQ(L"", buffer);
    EXPECT_EQ(3, ZH_PROCESS::GetExeVersion(textFile.c_str(), buffer, 0, &length))
        << "no room even for the terminator";
}

// The starting values 77 and "untouched" show that a rejected call writes neither the length nor
// the text.
TEST(ExeVersion, NullPathOrOutGivesTwo)
{
    wchar_t buffer[32] = L"untouched";
    unsigned int length = 77;
    const std::wstring exe = besideExe(L"version_1_2_3_4.exe");
    EXPECT_EQ(2, ZH_PROCESS::GetExeVersion(nullptr, buffer, 32, &length));
    EXPECT_EQ(2, ZH_PROCESS::GetExeVersion(exe.c_str(), nullptr, 32, &length));
    EXPECT_EQ(77u, length);
    EXPECT_STREQ(L"untouched", buffer);
}

TEST(ShellExecution, StartsWithParametersAndWaitsForTheProcess)
{
    test_support::TempFolder temp;
    // A started process inherits this environment, which is how the recorder learns its output
    // folder; it must be set before the launch.
    ASSERT_TRUE(SetEnvironmentVariableW(L"ZEMBO_RECORDER_DIR", temp.folder().c_str()));

    ASSERT_TRUE(ZH_PROCESS::RunShellExecute(besideExe(L"cmdline_recorder.exe").c_str(),
                                            L"alpha \"two words\"", false, INFINITE));
    // The record is complete when the recorder ends; the call waited for that.
    const auto lines = test_support::readLines(temp[L"cmdline_recorder.txt"]);
    // The first two lines are the recorder's path and raw command line, so arguments start at
    // index 2. Two arguments make 4 lines, and the quoted words arrive as one.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("alpha", lines[2]);
    EXPECT_EQ("two words", lines[3]);

    ASSERT_TRUE(ZH_PROCESS::RunShellExecute(besideExe(L"cmdline_recorder.exe").c_str(), nullptr,
                                            false, INFINITE));
    // The recorder replaces its file on each run, so the count covers the second run only: path
    // and command line, 2 lines.
    EXPECT_EQ(2u, test_support::readLines(temp[L"cmdline_recorder.txt"]).size())
        << "null params: no arguments";
    // Passing null deletes the variable, so programs started by later tests do not inherit a
    // folder that belonged to this one.
    SetEnvironmentVariableW(L"ZEMBO_RECORDER_DIR", nullptr);
}

TEST(ShellExecution, ZeroWaitReturnsWhileTheProgramRuns)
{
    const std::wstring className = uniqueName(L"ZemboTestWindow");
    // The window helper runs until it is ended, so any wait would not return.
    ASSERT_TRUE(ZH_PROCESS::RunShellExecute(besideExe(L"window_helper.exe").c_str(),
                                            className.c_str(), false, 0));
    // Polls because the call returned without waiting, possibly before the helper had created its
    // window. The class name went to it as its parameter.
    EXPECT_TRUE(test_support::waitFor(
        [&] { return ZH_PROCESS::CheckProcessByClassName(className.c_str()); }));
    // Also the cleanup: this test holds no handle to the helper, which would otherwise keep
    // running after the test.
    EXPECT_TRUE(ZH_PROCESS::ExitProcessByClassName(className.c_str()));
}

TEST(ShellExecution, MissingOrNullFileIsFalseWithoutADialog)
{
    test_support::TempFolder temp;
    // With an infinite wait, an error dialog would hold the call until someone closed it, so the
    // test also depends on the failure being reported quietly.
    EXPECT_FALSE(
        ZH_PROCESS::RunShellExecute(temp[L"missing.exe"].c_str(), nullptr, false, INFINITE));
    EXPECT_FALSE(ZH_PROCESS::RunShellExecute(nullptr, L"x", false, INFINITE));
}

}  // namespace
