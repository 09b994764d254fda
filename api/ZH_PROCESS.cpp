// ZH_PROCESS exports: programs found by the class of a top-level window,
// the file version text and shell execution. The process and shell functions
// call Windows here; the version text comes from system/file_version.
#include "external/util/win32.h"

#include <psapi.h>
#include <shellapi.h>

#include <string>

#include "ZemboUtilityLib.h"
#include "api/api_result.h"
#include "api/text_buffer.h"
#include "system/file_version.h"

namespace {

// Owner of one kernel handle, closed on every path out of its scope.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) : m_Handle(handle) {}
    ~ScopedHandle()
    {
        if (valid()) {
            CloseHandle(m_Handle);
        }
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    bool valid() const { return m_Handle != nullptr && m_Handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_Handle; }

private:
    HANDLE m_Handle;
};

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
    ScopedHandle process(OpenProcess(PROCESS_TERMINATE, TRUE, processId));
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
    ScopedHandle process(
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
        ScopedHandle process(info.hProcess);
        WaitForSingleObject(process.get(), waitMs);
    }
    return true;
}

}  // namespace ZH_PROCESS
