// A fresh folder under the temporary path for one test, removed with
// everything in it (read-only files included) when the test ends.
#ifndef ZEMBO_TESTS_CHECKPATH_TEMP_FOLDER_H
#define ZEMBO_TESTS_CHECKPATH_TEMP_FOLDER_H

#include "external/util/win32.h"

#include <string>

namespace testing_support {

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
// first; link entries are removed as links.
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

class TempFolder {
public:
    TempFolder()
    {
        static unsigned int counter = 0;
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_Path = std::wstring(temp) + L"ZemboUtilityLibTest-" +
                 std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
        removeAll(m_Path);
        CreateDirectoryW(m_Path.c_str(), nullptr);
        m_Path += L"\\";
    }
    ~TempFolder() { removeAll(m_Path.substr(0, m_Path.size() - 1)); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending in a backslash.
    const std::wstring& path() const { return m_Path; }
    std::wstring operator[](const std::wstring& relative) const { return m_Path + relative; }

private:
    std::wstring m_Path;
};

}  // namespace testing_support

#endif  // ZEMBO_TESTS_CHECKPATH_TEMP_FOLDER_H
