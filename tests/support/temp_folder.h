// A fresh folder under the temporary path for one test, and the plain Win32
// file helpers the tests build their fixtures with.
#ifndef ZEMBO_TESTS_SUPPORT_TEMP_FOLDER_H
#define ZEMBO_TESTS_SUPPORT_TEMP_FOLDER_H

#include "external/util/win32.h"

#include <filesystem>
#include <string>

namespace test_support {

// True when something of that name exists (long names included).
inline bool exists(const std::wstring& path)
{
    return GetFileAttributesW((L"\\\\?\\" + path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline void writeFile(const std::wstring& path, const std::string& content)
{
    HANDLE file = CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

inline void makeFolder(const std::wstring& path)
{
    CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr);
}

// Removes a file or folder tree by plain Win32 calls, clearing attributes
// first; link entries are removed as links, never entered.
inline void removeAll(const std::wstring& path)
{
    const std::wstring full = L"\\\\?\\" + path;
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(full.c_str());
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((full + L"\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name != L"." && name != L"..") {
                    removeAll(path + L"\\" + name);
                }
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
    }
    RemoveDirectoryW(full.c_str());
}

// The folder's name holds no "." of its own. It is removed with everything
// in it when the test ends; removal is retried for a few seconds, since a
// helper process may still be running from it.
class TempFolder {
public:
    TempFolder()
    {
        static unsigned int counter = 0;
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_Folder = std::wstring(temp) + L"ZemboUtilityLibTest-" +
                   std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
        removeAll(m_Folder);
        CreateDirectoryW(m_Folder.c_str(), nullptr);
        m_Path = m_Folder + L"\\";
    }
    ~TempFolder()
    {
        for (int i = 0; i < 100; ++i) {
            removeAll(m_Folder);
            if (!exists(m_Folder)) {
                break;
            }
            Sleep(50);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending in a backslash.
    const std::wstring& path() const { return m_Path; }
    // The folder without a trailing separator.
    const std::wstring& folder() const { return m_Folder; }
    std::filesystem::path fsPath() const { return std::filesystem::path(m_Folder); }
    // A path inside the folder.
    std::wstring operator[](const std::wstring& relative) const { return m_Path + relative; }

private:
    std::wstring m_Folder;
    std::wstring m_Path;
};

}  // namespace test_support

#endif  // ZEMBO_TESTS_SUPPORT_TEMP_FOLDER_H
