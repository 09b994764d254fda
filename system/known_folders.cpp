#include "external/util/win32.h"

#include "system/known_folders.h"

#include <shlobj.h>

#include <utility>

#include "system/check_path.h"

namespace CheckPath {

namespace {

// Makes the folder when it is not one yet; the outcome is not reported.
void ensureFolder(const std::wstring& path)
{
    if (!IsDirectory(path.c_str())) {
        MakeDirectoryTree(path.c_str());
    }
}

// AppDataPath(sub) + name, made when it is not a folder yet.
std::wstring appDataSubfolder(std::wstring sub, const wchar_t* name)
{
    std::wstring path = AppDataPath(std::move(sub)) + name;
    ensureFolder(path);
    return path;
}

}  // namespace

std::wstring SpecialFolderPath(int csidl)
{
    wchar_t buffer[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE);
    return std::wstring(buffer) + L"\\";
}

std::wstring DesktopPath()
{
    return SpecialFolderPath(CSIDL_DESKTOP);
}

std::wstring AppDataPath(std::wstring sub)
{
    std::wstring path = SpecialFolderPath(CSIDL_APPDATA);
    ensureFolder(path);
    path += sub;
    path += L"\\";
    ensureFolder(path);
    return path;
}

std::wstring LogPath(std::wstring sub)
{
    return appDataSubfolder(std::move(sub), L"Log\\");
}

std::wstring UpdatePath(std::wstring sub)
{
    return appDataSubfolder(std::move(sub), L"Update\\");
}

std::wstring ProgramDataPath(std::wstring sub)
{
    return SpecialFolderPath(CSIDL_COMMON_APPDATA) + sub + L"\\";
}

std::wstring SdkDbPath()
{
    std::wstring path = SpecialFolderPath(CSIDL_APPDATA) + L"TandrelSDK_DB\\";
    ensureFolder(path);
    return path;
}

std::wstring WorkPath()
{
    wchar_t buffer[MAX_PATH] = {};
    const DWORD size = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    // A name that fills the buffer was cut short: its folder would be wrong.
    if (size == 0 || size >= MAX_PATH) {
        return std::wstring();
    }
    const std::wstring name(buffer, size);
    const std::size_t last = name.rfind(L'\\');
    return last == std::wstring::npos ? name : name.substr(0, last);
}

bool LogLibExists(std::wstring sub)
{
    return PathExists((LogPath(std::move(sub)) + L"log.lib").c_str());
}

}  // namespace CheckPath
