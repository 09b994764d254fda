// Test helper: records how it was started. Writes, into the folder named by
// the environment variable ZEMBO_RECORDER_DIR, a file named after its own
// executable (base name + ".txt") holding UTF-8 lines: its full path, its raw
// command line, then each argument after the program name. The file appears
// whole (written under a temporary name, then renamed).
#include "external/util/win32.h"

#include <shellapi.h>

#include <string>

#include "process/test_support.h"

int main()
{
    wchar_t folder[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"ZEMBO_RECORDER_DIR", folder, MAX_PATH) == 0) {
        return 2;
    }
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring name = self;
    name = name.substr(name.find_last_of(L'\\') + 1);
    name = name.substr(0, name.find_last_of(L'.'));

    using test_support::narrow;
    std::string record = narrow(self) + "\n" + narrow(GetCommandLineW()) + "\n";
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv != nullptr && i < argc; ++i) {
        record += narrow(argv[i]) + "\n";
    }

    const std::wstring target = std::wstring(folder) + L"\\" + name + L".txt";
    const std::wstring partial = target + L".part";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 2;
    }
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    return MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 2;
}
