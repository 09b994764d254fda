// A host program for the work-path test: writes what GetWorkPath gives into
// the file named by its argument (UTF-16, no terminator) and exits with the
// export's result.
#include "external/util/win32.h"

#include "ZemboUtilityLib.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        return 100;
    }
    wchar_t path[1024] = {};
    unsigned int length = 0;
    const int result = ZH_CHECKPATH::GetWorkPath(path, 1024, &length);
    HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, path, length * sizeof(wchar_t), &written, nullptr);
    CloseHandle(file);
    return result;
}
