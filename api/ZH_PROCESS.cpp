// ZH_PROCESS exports: programs found by the class of a top-level window,
// desktop shortcuts, the file version text and shell execution. The process,
// shortcut and shell functions call Windows here; the version text comes from
// system/file_version.
#include "external/util/win32.h"

#include <objbase.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "ZemboUtilityLib.h"
#include "api/api_result.h"
#include "api/text_buffer.h"
#include "external/util/scoped_handle.h"
#include "system/file_version.h"

namespace {

using util::ScopedKernelHandle;

// The id of the process that owns the first top-level window of the class
// that the system finds; 0 when there is none. A null class never stands for
// "any window".
DWORD processIdByClassName(const wchar_t* className)
{
    if (className == nullptr) {
        return 0;
    }
    HWND window = FindWindowW(className, nullptr);
    if (window == nullptr) {
        return 0;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

// COM on the calling thread for one call, apartment-threaded; undone when
// the object goes. Not ready when the thread is in another apartment.
class ComApartment {
public:
    ComApartment() : m_bReady(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComApartment()
    {
        if (m_bReady) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool ready() const { return m_bReady; }

private:
    bool m_bReady;
};

// The path of a shell folder (a CSIDL value) read through its item list;
// empty when the folder or its path cannot be had. Needs COM on the thread.
std::wstring shellFolderPath(int csidl)
{
    Microsoft::WRL::ComPtr<IMalloc> allocator;
    if (FAILED(SHGetMalloc(&allocator))) {
        return std::wstring();
    }
    LPITEMIDLIST items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) || items == nullptr) {
        return std::wstring();
    }
    wchar_t path[MAX_PATH] = {};
    const BOOL found = SHGetPathFromIDListW(items, path);
    allocator->Free(items);
    return found ? std::wstring(path) : std::wstring();
}

// A shortcut name is a plain file name: a separator in it would put the
// file outside the desktop folder.
bool isPlainName(const wchar_t* name)
{
    return std::wstring(name).find_first_of(L"\\/") == std::wstring::npos;
}

// The shortcut file of `name` in a desktop folder; empty when it does not
// fit a path of MAX_PATH units.
std::wstring shortcutPath(const std::wstring& folder, const wchar_t* name)
{
    std::wstring path = folder + L"\\" + name + L".lnk";
    return path.size() < MAX_PATH ? path : std::wstring();
}

// The host executable's folder through the export, with one retry in a
// buffer of the reported size; empty on any failure.
std::wstring hostFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    unsigned int length = 0;
    int result = ZH_CHECKPATH::GetWorkPath(buffer.data(), MAX_PATH, &length);
    if (result == api::BufferTooSmall) {
        buffer.assign(length + 2, L'\0');
        result = ZH_CHECKPATH::GetWorkPath(buffer.data(), length + 2, &length);
    }
    return result == api::Ok ? std::wstring(buffer.data()) : std::wstring();
}

}  // namespace

namespace ZH_PROCESS {

bool CheckProcessByClassName(const wchar_t* className)
{
    return className != nullptr && FindWindowW(className, nullptr) != nullptr;
}

bool ExitProcessByClassName(const wchar_t* className)
{
    const DWORD processId = processIdByClassName(className);
    if (processId == 0) {
        return false;
    }
    ScopedKernelHandle process(OpenProcess(PROCESS_TERMINATE, TRUE, processId));
    if (!process.valid()) {
        return false;
    }
    return TerminateProcess(process.get(), 0) != FALSE;
}

void* GetProHandleByClassName(const wchar_t* className)
{
    const DWORD processId = processIdByClassName(className);
    if (processId == 0) {
        return nullptr;
    }
    return OpenProcess(PROCESS_TERMINATE, TRUE, processId);
}

unsigned long GetProMemByClassName(const wchar_t* className)
{
    const DWORD processId = processIdByClassName(className);
    if (processId == 0) {
        return 0;
    }
    ScopedKernelHandle process(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process.valid()) {
        return 0;
    }
    PROCESS_MEMORY_COUNTERS counters = {};
    if (!GetProcessMemoryInfo(process.get(), &counters, sizeof counters)) {
        return 0;
    }
    return static_cast<unsigned long>(counters.WorkingSetSize);
}

int GetExeVersion(const wchar_t* path, wchar_t* out, unsigned int capacity, unsigned int* length)
{
    if (path == nullptr || out == nullptr) {
        return api::InvalidArgument;
    }
    return api::copyToBuffer(GetExeVersionStr(path), out, capacity, length);
}

bool IsExistDesktopIcon(const wchar_t* name)
{
    if (name == nullptr || !isPlainName(name)) {
        return false;
    }
    ComApartment com;
    if (!com.ready()) {
        return false;
    }
    const std::wstring folder = shellFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY);
    if (folder.empty()) {
        return false;
    }
    const std::wstring shortcut = shortcutPath(folder, name);
    return !shortcut.empty() && ZH_CHECKPATH::ZH_FileExist(shortcut.c_str());
}

bool CreateDesktopIcon(const wchar_t* name)
{
    if (name == nullptr || !isPlainName(name)) {
        return false;
    }
    if (IsExistDesktopIcon(name)) {
        return true;
    }
    const std::wstring folder = hostFolder();
    if (folder.empty()) {
        return false;
    }
    const std::wstring target = folder + L"\\Vimbra.exe";
    if (target.size() >= MAX_PATH) {
        return false;
    }

    ComApartment com;
    if (!com.ready()) {
        return false;
    }
    const std::wstring desktop = shellFolderPath(CSIDL_DESKTOPDIRECTORY);
    if (desktop.empty()) {
        return false;
    }
    const std::wstring shortcut = shortcutPath(desktop, name);
    if (shortcut.empty()) {
        return false;
    }
    Microsoft::WRL::ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.GetAddressOf())))) {
        return false;
    }
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(target.c_str());
    Microsoft::WRL::ComPtr<IPersistFile> file;
    if (FAILED(link.As(&file))) {
        return false;
    }
    return SUCCEEDED(file->Save(shortcut.c_str(), TRUE));
}

void UpdateDesktopIcon()
{
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr);
}

bool RunShellExecute(const wchar_t* file, const wchar_t* params, bool runAs, unsigned long waitMs)
{
    if (file == nullptr) {
        return false;
    }
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = nullptr;
    info.lpVerb = runAs ? L"runas" : nullptr;
    info.lpFile = file;
    info.lpParameters = params;
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOW;
    if (!ShellExecuteExW(&info)) {
        return false;
    }
    if (info.hProcess != nullptr) {
        ScopedKernelHandle process(info.hProcess);
        WaitForSingleObject(process.get(), waitMs);
    }
    return true;
}

}  // namespace ZH_PROCESS
