// The known-folder exports of ZH_CHECKPATH against the shell's own answers on
// the same prefix. Folders made below the application-data folder carry a
// name of this test and are removed when it ends.
#include <gtest/gtest.h>

#include "external/util/win32.h"

#include <shlobj.h>

#include <functional>
#include <string>

#include "ZemboUtilityLib.h"
#include "support/temp_folder.h"

using test_support::exists;
using test_support::makeFolder;
using test_support::removeAll;
using test_support::TempFolder;
using test_support::writeFile;

namespace {

// The shell's path of a folder, followed by a backslash.
std::wstring shellFolder(int csidl)
{
    // The buffer starts zeroed and the shell writes no path for a folder outside the file system,
    // so such a folder comes back as the lone backslash added below.
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return std::wstring(path) + L"\\";
}

// What an export writes under the text protocol with room to spare.
using PathExport = std::function<int(wchar_t*, unsigned int, unsigned int*)>;

// Runs one export with 1024 units of room and checks both halves of its answer: result 0, and a
// length equal to the characters before the terminator. The checks are EXPECT because gtest's
// ASSERT macros need a function returning void, so the text is returned even after a failed check.
std::wstring textOf(const PathExport& call)
{
    wchar_t buffer[1024] = {};
    unsigned int length = 0;
    const int result = call(buffer, 1024, &length);
    EXPECT_EQ(0, result);
    EXPECT_EQ(std::wstring(buffer).size(), length);
    return buffer;
}

// A sub-folder name of this test below the application-data folders; what
// was made there, and a "TandrelSDK_DB" folder that did not exist before,
// are removed at the end.
class KnownFolders : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs at the same time from removing each other's folders.
        m_Sub = L"ZemboUtilityLibTest-" + std::to_wstring(GetCurrentProcessId());
        m_AppData = shellFolder(CSIDL_APPDATA);
        // This must be noted before a test body runs, because GetSdkDbPath makes the folder and
        // its earlier absence could no longer be told.
        m_SdkDbExisted = exists(m_AppData + L"TandrelSDK_DB");
        // A folder left by an earlier run with the same process id would spoil the tests that
        // expect nothing to be there.
        removeAll(m_AppData + m_Sub);
    }
    void TearDown() override
    {
        removeAll(m_AppData + m_Sub);
        // GetProgramDataPath is expected to make nothing, but if it ever does, the folder must not
        // outlive the test.
        removeAll(shellFolder(CSIDL_COMMON_APPDATA) + m_Sub);
        // A folder that was there before the test belongs to the user's own data and stays.
        if (!m_SdkDbExisted) {
            removeAll(m_AppData + L"TandrelSDK_DB");
        }
    }

    std::wstring m_Sub;
    std::wstring m_AppData;
    bool m_SdkDbExisted = false;
};

TEST_F(KnownFolders, EveryPathIsTheShellsFolderWithItsSuffix)
{
    // The lambdas copy this pointer, which stays valid because m_Sub is not changed while the
    // cases run.
    const wchar_t* sub = m_Sub.c_str();
    struct Case {
        const char* name;
        PathExport call;
        std::wstring expected;
    } cases[] = {
        {"special folder (documents)",
         [](wchar_t* o, unsigned int c, unsigned int* l) {
             return ZH_CHECKPATH::GetSpecialFolderPath(CSIDL_PERSONAL, o, c, l);
         },
         shellFolder(CSIDL_PERSONAL)},
        {"desktop", ZH_CHECKPATH::GetDesktopPath, shellFolder(CSIDL_DESKTOP)},
        {"application data",
         [sub](wchar_t* o, unsigned int c, unsigned int* l) {
             return ZH_CHECKPATH::GetAppDataPath(sub, o, c, l);
         },
         m_AppData + m_Sub + L"\\"},
        {"log",
         [sub](wchar_t* o, unsigned int c, unsigned int* l) {
             return ZH_CHECKPATH::GetLogPath(sub, o, c, l);
         },
         m_AppData + m_Sub + L"\\Log\\"},
        {"update",
         [sub](wchar_t* o, unsigned int c, unsigned int* l) {
             return ZH_CHECKPATH::GetUpdatePath(sub, o, c, l);
         },
         m_AppData + m_Sub + L"\\Update\\"},
        {"program data",
         [sub](wchar_t* o, unsigned int c, unsigned int* l) {
             return ZH_CHECKPATH::GetProgramDataPath(sub, o, c, l);
         },
         shellFolder(CSIDL_COMMON_APPDATA) + m_Sub + L"\\"},
        {"SDK database", ZH_CHECKPATH::GetSdkDbPath, m_AppData + L"TandrelSDK_DB\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, textOf(c.call)) << c.name;
    }
}

// Calls each export once and then asks whether the folder it named is there. Only the program-data
// path is expected to be reported without being made.
TEST_F(KnownFolders, PerUserFoldersAreMadeAndProgramDataIsNot)
{
    // With two levels missing, making just the last one would fail, so this case needs the parent
    // made as well.
    const std::wstring twoLevels = m_Sub + L"\\second";
    struct Case {
        const char* name;
        PathExport call;
        bool made;
    } cases[] = {
        {"application data, two levels",
         [&twoLevels](wchar_t* o, unsigned int c, unsigned int* l) {
             return ZH_CHECKPATH::GetAppDataPath(twoLevels.c_str(), o, c, l);
         },
         true},
        {"log",
         [this](wchar_t* o, unsigned int c, unsigned int* l) {
             return ZH_CHECKPATH::GetLogPath(m_Sub.c_str(), o, c, l);
         },
         true},
        {"update",
         [this](wchar_t* o, unsigned int c, unsigned int* l) {
             return ZH_CHECKPATH::GetUpdatePath(m_Sub.c_str(), o, c, l);
         },
         true},
        {"SDK database", ZH_CHECKPATH::GetSdkDbPath, true},
        {"program data",
         [this](wchar_t* o, unsigned int c, unsigned int* l) {
             return ZH_CHECKPATH::GetProgramDataPath(m_Sub.c_str(), o, c, l);
         },
         false},
    };
    for (const Case& c : cases) {
        // The call comes before the question, since calling the export is what makes the folder.
        // The path handed on still ends in its backslash.
        const std::wstring path = textOf(c.call);
        EXPECT_EQ(c.made, ZH_CHECKPATH::ZH_DirectoryExist(path.c_str())) << c.name;
    }
}

// The parts are joined without a look at the sub-folder name: the shell's folder, a backslash, the
// name, a backslash. With an empty name the two backslashes meet, and m_AppData already carries
// the first of them.
TEST_F(KnownFolders, EmptySubLeavesTwoBackslashes)
{
    EXPECT_EQ(m_AppData + L"\\", textOf([](wchar_t* o, unsigned int c, unsigned int* l) {
                  return ZH_CHECKPATH::GetAppDataPath(L"", o, c, l);
              }));
}

// CSIDL_DRIVES is a virtual folder without a path on disk. The export still returns 0 and gives
// the empty path with its backslash, so a caller can't tell this from the result code and has to
// look at the text.
TEST_F(KnownFolders, FolderWithoutAFileSystemPathIsASingleBackslash)
{
    wchar_t buffer[8] = {};
    unsigned int length = 0;
    EXPECT_EQ(0, ZH_CHECKPATH::GetSpecialFolderPath(CSIDL_DRIVES, buffer, 8, &length));
    EXPECT_EQ(1u, length);
    EXPECT_STREQ(L"\\", buffer);
}

TEST_F(KnownFolders, TooSmallBufferReturns3AfterTheFoldersAreMade)
{
    const std::wstring expected = m_AppData + m_Sub + L"\\Log\\";
    // The size leaves out the terminator, so a capacity of `size` is exactly one unit short and
    // `size + 1` is the smallest that works.
    const unsigned int size = static_cast<unsigned int>(expected.size());
    wchar_t buffer[1024];
    // Only this unit is set, as a mark that the refused call must leave alone; the rest of the
    // buffer holds nothing to compare.
    buffer[0] = L'x';
    unsigned int length = 0;
    EXPECT_EQ(3, ZH_CHECKPATH::GetLogPath(m_Sub.c_str(), buffer, size, &length));
    // The refused call still reports the length it needs, without the terminator, so a caller can
    // allocate one unit more and call again.
    EXPECT_EQ(size, length);
    EXPECT_EQ(L'x', buffer[0]);
    // Result 3 does not mean that nothing happened: the folders were made before the capacity was
    // tested.
    EXPECT_TRUE(exists(expected));
    EXPECT_EQ(0, ZH_CHECKPATH::GetLogPath(m_Sub.c_str(), buffer, size + 1, &length));
    EXPECT_EQ(expected, buffer);
}

// A null output or sub-folder pointer must give 2 before any folder is made. The first eight calls
// lack the output buffer, the next four the name. The length pointer is null throughout, and the
// checks at the end look for folders made too early.
TEST_F(KnownFolders, NullOutOrSubMakesNothing)
{
    wchar_t buffer[8];
    const wchar_t* sub = m_Sub.c_str();
    EXPECT_EQ(2, ZH_CHECKPATH::GetSpecialFolderPath(CSIDL_APPDATA, nullptr, 8, nullptr));
    EXPECT_EQ(2, ZH_CHECKPATH::GetDesktopPath(nullptr, 8, nullptr));
    EXPECT_EQ(2, ZH_CHECKPATH::GetSdkDbPath(nullptr, 8, nullptr));
    EXPECT_EQ(2, ZH_CHECKPATH::GetWorkPath(nullptr, 8, nullptr));
    EXPECT_EQ(2, ZH_CHECKPATH::GetAppDataPath(sub, nullptr, 8, nullptr));
    EXPECT_EQ(2, ZH_CHECKPATH::GetLogPath(sub, nullptr, 8, nullptr));
    EXPECT_EQ(2, ZH_CHECKPATH::GetUpdatePath(sub, nullptr, 8, nullptr));
    EXPECT_EQ(2, ZH_CHECKPATH::GetProgramDataPath(sub, nullptr, 8, nullptr));
    EXPECT_EQ(2, ZH_CHECKPATH::GetAppDataPath(nullptr, buffer, 8, nullptr));
    EXPECT_EQ(2, ZH_CHECKPATH::GetLogPath(nullptr, buffer, 8, nullptr));
    EXPECT_EQ(2, ZH_CHECKPATH::GetUpdatePath(nullptr, buffer, 8, nullptr));
    EXPECT_EQ(2, ZH_CHECKPATH::GetProgramDataPath(nullptr, buffer, 8, nullptr));
    EXPECT_FALSE(ZH_CHECKPATH::IsLoglibExist(nullptr));
    EXPECT_FALSE(exists(m_AppData + m_Sub));
    // If the folder was there before the test, its presence proves nothing about these calls.
    if (!m_SdkDbExisted) {
        EXPECT_FALSE(exists(m_AppData + L"TandrelSDK_DB"));
    }
}

// Asking for the marker makes the Log folder on the way, yet never the marker itself. The order
// matters: the first question creates the folder in which the marker is then written.
TEST_F(KnownFolders, LogMarkerIsFoundAsFileOrFolderButNeverMade)
{
    const std::wstring marker = m_AppData + m_Sub + L"\\Log\\log.lib";
    EXPECT_FALSE(ZH_CHECKPATH::IsLoglibExist(m_Sub.c_str()));
    EXPECT_TRUE(exists(m_AppData + m_Sub + L"\\Log"));
    EXPECT_FALSE(exists(marker));

    writeFile(marker, "");
    EXPECT_TRUE(ZH_CHECKPATH::IsLoglibExist(m_Sub.c_str())) << "as a file";
    // The file has to go first, as a folder can't be made under a name that a file still holds.
    removeAll(marker);
    makeFolder(marker);
    EXPECT_TRUE(ZH_CHECKPATH::IsLoglibExist(m_Sub.c_str())) << "as a folder";
}

// ---- the host's folder ----------------------------------------------------------

std::wstring folderOf(const std::wstring& path)
{
    // Cuts at the last backslash and drops it: "C:\a\b.exe" gives "C:\a". Text without a backslash
    // comes back whole, because npos as a count means the rest of the string.
    return path.substr(0, path.rfind(L'\\'));
}

// A null module handle names the executable of the running process, so this is the folder of the
// test program, where the host program is looked for too.
std::wstring ownFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return folderOf(path);
}

// Runs the host program copied to `host` with `current` as its current
// folder, the library found through PATH in this test's folder; returns what
// it read, or a note of what failed.
std::wstring workPathOfHostAt(const std::wstring& host, const std::wstring& current,
                              const std::wstring& output)
{
    if (!CopyFileW((ownFolder() + L"\\checkpath_work_path_host.exe").c_str(), host.c_str(),
                   FALSE)) {
        return L"<host not copied>";
    }
    // Both paths are quoted because one of the host folders has a space in its name; unquoted, the
    // host would see the output path at the wrong argument.
    std::wstring command = L"\"" + host + L"\" \"" + output + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the pointer to the string's own
    // storage. The null environment lets the host inherit this process's PATH, which the caller
    // has extended.
    if (!CreateProcessW(host.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        current.c_str(), &startup, &process)) {
        return L"<host not started>";
    }
    // A host still running after 30 seconds reports exit code 259 (STILL_ACTIVE), which the check
    // below turns into a note like other failures.
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code != 0) {
        return L"<host returned " + std::to_wstring(code) + L">";
    }
    wchar_t text[1024] = {};
    HANDLE file = CreateFileW(output.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD read = 0;
    // The host writes no terminator, so one unit of the zeroed buffer is kept back to end the
    // text.
    ReadFile(file, text, sizeof text - sizeof(wchar_t), &read, nullptr);
    CloseHandle(file);
    return text;
}

// Places the host, the library and the current folder in three different folders, so that only the
// executable's own folder can give the expected answer.
TEST(WorkPath, IsTheHostExecutablesFolderWithoutASeparator)
{
    TempFolder temp;
    makeFolder(temp[L"host folder"]);
    makeFolder(temp[L"elsewhere"]);
    // The longest executable name that fits the 260-unit buffer.
    const std::wstring deepFolder =
        temp.path() + std::wstring(MAX_PATH - 1 - temp.path().size() - 9, L'd');
    // This folder's path has 250 characters; the nine of "\host.exe" bring the name to 259,
    // leaving one unit of 260 for the terminator.
    makeFolder(deepFolder);

    wchar_t path[32768] = {};
    GetEnvironmentVariableW(L"PATH", path, 32768);
    // Put in front, this folder is searched before the other PATH entries when the copied host
    // loads the library.
    SetEnvironmentVariableW(L"PATH", (ownFolder() + L";" + path).c_str());

    struct Case {
        std::wstring host;
        const char* why;
    } cases[] = {
        {temp[L"host folder\\host.exe"], "library and current folder elsewhere"},
        {deepFolder + L"\\host.exe", "an executable name of 259 characters"},
    };
    ASSERT_EQ(MAX_PATH - 1u, cases[1].host.size());
    for (const Case& c : cases) {
        EXPECT_EQ(folderOf(c.host), workPathOfHostAt(c.host, temp[L"elsewhere"], temp[L"out.txt"]))
            << c.why;
    }
    // The variable belongs to the whole process, so tests that run later would otherwise see the
    // longer PATH.
    SetEnvironmentVariableW(L"PATH", path);
}

}  // namespace
