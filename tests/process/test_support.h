// Shared by the process, shell and browser tests: paths beside the test
// executable, a temporary folder, helper processes and bounded waits.
#ifndef ZEMBO_TESTS_PROCESS_TEST_SUPPORT_H
#define ZEMBO_TESTS_PROCESS_TEST_SUPPORT_H

#include "external/util/win32.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace test_support {

// The folder of the running test executable, where the helper programs are
// built too; no trailing backslash.
inline std::wstring exeFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

inline std::wstring besideExe(const std::wstring& name)
{
    return exeFolder() + L"\\" + name;
}

// A name no other test run uses at the same time.
inline std::wstring uniqueName(const std::wstring& prefix)
{
    static unsigned int serial = 0;
    return prefix + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(GetTickCount()) + L"_" + std::to_wstring(++serial);
}

inline bool fileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Waits until `ready()` holds, for at most about `boundMs` milliseconds (a
// minute unless given: the first helper started in a new prefix waits for
// Wine's first display start and font caches, which took over ten seconds on
// a cold machine). The bound only keeps a broken run from hanging.
template <class Predicate>
bool waitFor(Predicate ready, DWORD boundMs = 60000)
{
    for (DWORD waited = 0; waited < boundMs; waited += 50) {
        if (ready()) {
            return true;
        }
        Sleep(50);
    }
    return ready();
}

// A helper process started by the test; it is ended (if still running) and
// its handles closed when the object goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::wstring& commandLine)
    {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        std::wstring line = commandLine;
        if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &m_Info)) {
            CloseHandle(m_Info.hThread);
            m_Info.hThread = nullptr;
        } else {
            m_Info = PROCESS_INFORMATION();
        }
    }
    ~ChildProcess()
    {
        if (m_Info.hProcess != nullptr) {
            if (WaitForSingleObject(m_Info.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(m_Info.hProcess, 99);
                WaitForSingleObject(m_Info.hProcess, 5000);
            }
            CloseHandle(m_Info.hProcess);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_Info.hProcess != nullptr; }
    HANDLE handle() const { return m_Info.hProcess; }
    DWORD id() const { return m_Info.dwProcessId; }

    // The exit code once the process has ended within the wait bound;
    // STILL_ACTIVE otherwise.
    DWORD exitCode() const
    {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(m_Info.hProcess, 10000) == WAIT_OBJECT_0) {
            GetExitCodeProcess(m_Info.hProcess, &code);
        }
        return code;
    }

private:
    PROCESS_INFORMATION m_Info = {};
};

// The window helper with a top-level window of `className`, once that
// window can be found.
class WindowHelper : public ChildProcess {
public:
    explicit WindowHelper(const std::wstring& className)
        : ChildProcess(L"\"" + besideExe(L"window_helper.exe") + L"\" " + className),
          m_bReady(started() && waitFor([&] { return FindWindowW(className.c_str(), nullptr); }))
    {
    }
    bool ready() const { return m_bReady; }

private:
    bool m_bReady;
};

// The lines of a UTF-8 text file; empty when it cannot be read.
inline std::vector<std::string> readLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

inline std::string narrow(const std::wstring& text)
{
    if (text.empty()) {
        return std::string();
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size,
                        nullptr, nullptr);
    return out;
}

}  // namespace test_support

#endif  // ZEMBO_TESTS_PROCESS_TEST_SUPPORT_H
