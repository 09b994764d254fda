// Desktop shortcut exports, called through the DLL. Shortcuts are made under
// names of this run only and removed from both desktops afterwards.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <string>
#include <thread>

#include "ZemboUtilityLib.h"
#include "process/test_support.h"

namespace {

using Microsoft::WRL::ComPtr;
using test_support::fileExists;

// Every test gets a fixture with its own shortcut name, from which the two possible .lnk paths are
// derived: one on the user's desktop and one on the common desktop. A test calls the exports with
// that name, then checks the file system to see where a link appeared, if at all. A saved link is
// loaded back through COM, so its contents are checked without going through the exports. TearDown
// deletes both derived paths; a test that probes a path elsewhere deletes that one itself.
std::wstring folderPath(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// loaded stays false unless every step of the read succeeded, which tells a failed load apart from
// a link whose strings are empty.
struct LinkContents {
    bool loaded = false;
    std::wstring target;
    std::wstring workingDirectory;
};

// Loads a .lnk file back through the shell link object.
LinkContents readLink(const std::wstring& file)
{
    LinkContents contents;
    CoInitialize(nullptr);
    {
        // The inner block releases both interface pointers before CoUninitialize; releasing them
        // later would call into COM objects after their apartment is gone.
        ComPtr<IShellLinkW> link;
        ComPtr<IPersistFile> persist;
        wchar_t target[MAX_PATH] = {};
        wchar_t directory[MAX_PATH] = {};
        // The chain stops at the first failing step and leaves contents at its defaults.
        // SLGP_RAWPATH asks for the path as stored, without expanding environment variables.
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IShellLinkW,
                                       reinterpret_cast<void**>(link.GetAddressOf()))) &&
            SUCCEEDED(link.As(&persist)) && SUCCEEDED(persist->Load(file.c_str(), STGM_READ)) &&
            SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(link->GetWorkingDirectory(directory, MAX_PATH))) {
            contents = {true, target, directory};
        }
    }
    CoUninitialize();
    return contents;
}

class DesktopShortcut : public ::testing::Test {
protected:
    // Also runs after a failed ASSERT. Deleting a file that was never made just fails, and the
    // result is ignored.
    void TearDown() override
    {
        DeleteFileW(userShortcut().c_str());
        DeleteFileW(commonShortcut().c_str());
    }

    std::wstring userShortcut() const { return m_UserDesktop + L"\\" + m_Name + L".lnk"; }
    std::wstring commonShortcut() const { return m_CommonDesktop + L"\\" + m_Name + L".lnk"; }

    // gtest constructs a new fixture for each test, so each one draws a fresh serial and cannot
    // see another test's link.
    const std::wstring m_Name = test_support::uniqueName(L"ZemboTestShortcut");
    const std::wstring m_UserDesktop = folderPath(CSIDL_DESKTOPDIRECTORY);
    const std::wstring m_CommonDesktop = folderPath(CSIDL_COMMON_DESKTOPDIRECTORY);
};

TEST_F(DesktopShortcut, CreatedOnTheUserDesktopPointingAtVimbraBesideTheHost)
{
    const std::wstring target = test_support::besideExe(L"Vimbra.exe");
    ASSERT_FALSE(fileExists(target)) << "the target need not exist";

    ASSERT_TRUE(ZH_PROCESS::CreateDesktopIcon(m_Name.c_str()));
    ASSERT_TRUE(fileExists(userShortcut()));
    EXPECT_FALSE(fileExists(commonShortcut()));
    const LinkContents link = readLink(userShortcut());
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(target, link.target);
    EXPECT_EQ(target, link.workingDirectory) << "the full path, not its folder";

    // The link is on the user desktop, yet the answer is false. The next CreateDesktopIcon
    // therefore finds nothing on the common desktop and has to save over the existing file.
    EXPECT_FALSE(ZH_PROCESS::IsExistDesktopIcon(m_Name.c_str()))
        << "the test looks at the common desktop only";
    EXPECT_TRUE(ZH_PROCESS::CreateDesktopIcon(m_Name.c_str())) << "saved again";
    ZH_PROCESS::UpdateDesktopIcon();

    // For the independent reader run by the host-side check.
    wchar_t copyFolder[MAX_PATH] = {};
    // Returns 0 when the variable is not set, so an ordinary run ends here. Both files below are
    // overwritten if they exist, so the folder can be reused.
    if (GetEnvironmentVariableW(L"ZEMBO_LNK_COPY_DIR", copyFolder, MAX_PATH) != 0) {
        const std::wstring folder = copyFolder;
        ASSERT_TRUE(CopyFileW(userShortcut().c_str(), (folder + L"\\shortcut.lnk").c_str(), FALSE));
        HANDLE expected = CreateFileW((folder + L"\\expected.txt").c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, expected);
        const std::string text = test_support::narrow(target) + "\n";
        DWORD written = 0;
        WriteFile(expected, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(expected);
    }
}

TEST_F(DesktopShortcut, OneOnTheCommonDesktopCountsAsPresentAndNothingIsMade)
{
    // CREATE_NEW fails if the file already exists, so success proves the test made it. The file
    // stays empty, which shows that presence is judged without a valid link inside.
    HANDLE file = CreateFileW(commonShortcut().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);

    EXPECT_TRUE(ZH_PROCESS::IsExistDesktopIcon(m_Name.c_str()));
    EXPECT_TRUE(ZH_PROCESS::CreateDesktopIcon(m_Name.c_str()));
    EXPECT_FALSE(fileExists(userShortcut()));
}

TEST_F(DesktopShortcut, ThreadInTheMultithreadedApartmentGetsFalse)
{
    // Both start as true, so a false can only have come from the exports. If the ASSERT in the
    // worker fails, it leaves just the lambda, and the checks after join fail too.
    bool created = true;
    bool exists = true;
    std::thread worker([&] {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        created = ZH_PROCESS::CreateDesktopIcon(m_Name.c_str());
        exists = ZH_PROCESS::IsExistDesktopIcon(m_Name.c_str());
        CoUninitialize();
    });
    worker.join();
    EXPECT_FALSE(created);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(fileExists(userShortcut()));
}

TEST_F(DesktopShortcut, NameThatIsNotAPlainFileNameIsRefused)
{
    const std::wstring parent = m_UserDesktop.substr(0, m_UserDesktop.find_last_of(L'\\'));
    // Both strings are named variables because the cases below keep raw pointers into them.
    const std::wstring upward = L"..\\" + m_Name;
    const std::wstring slashed = L"../" + m_Name;
    struct Case {
        const wchar_t* name;
        const char* why;
    } cases[] = {
        {upward.c_str(), "a backslash would leave the desktop folder"},
        {slashed.c_str(), "so would a slash"},
        {nullptr, "no name at all"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ZH_PROCESS::CreateDesktopIcon(c.name)) << c.why;
        EXPECT_FALSE(ZH_PROCESS::IsExistDesktopIcon(c.name)) << c.why;
    }
    const std::wstring escaped = parent + L"\\" + m_Name + L".lnk";
    EXPECT_FALSE(fileExists(escaped));
    DeleteFileW(escaped.c_str());
}

TEST_F(DesktopShortcut, PathBeyondMaxPathFailsAndMakesNothing)
{
    // A name the file system takes, but a whole path over 259 characters.
    const std::wstring name = m_Name + std::wstring(MAX_PATH - m_Name.size() - 20, L'n');
    // The 5 covers the backslash and .lnk. MAX_PATH counts the terminator, so a length of 260 is
    // the first that no longer fits; with 240 characters of name, the desktop path needs at least
    // 15.
    ASSERT_GE(m_UserDesktop.size() + name.size() + 5, static_cast<size_t>(MAX_PATH));
    EXPECT_FALSE(ZH_PROCESS::CreateDesktopIcon(name.c_str()));
    const std::wstring file = m_UserDesktop + L"\\" + name + L".lnk";
    EXPECT_FALSE(fileExists(file));
    DeleteFileW(file.c_str());
}

}  // namespace
