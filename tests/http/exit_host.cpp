// A host that leaves the process while threads are about, for exit_loop.sh:
//   exit_host URL           Init, one Request, return from main without Release
//   exit_host URL release   the same, with Release before returning
//   exit_host URL thread    no library call; one idle thread of the host's own
// Prints the request's result and returns 0; the exit code that the process
// ends with is what the loop counts.
#include "external/util/win32.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ZemboUtilityLib.h"

namespace {

DWORD WINAPI idle(LPVOID)
{
    Sleep(INFINITE);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: exit_host URL [release|thread]\n");
        return 2;
    }
    const char* mode = argc > 2 ? argv[2] : "";
    if (std::strcmp(mode, "thread") == 0) {
        HANDLE thread = CreateThread(nullptr, 0, idle, nullptr, 0, nullptr);
        Sleep(1);
        return thread != nullptr ? 0 : 3;
    }
    const std::string narrow(argv[1]);
    const std::wstring url(narrow.begin(), narrow.end());
    if (!ZH_HTTP::Init(L"")) {
        return 3;
    }
    char buffer[256];
    unsigned int length = 0;
    std::printf("%d\n", ZH_HTTP::Request(L"GET", url.c_str(), L"", "", buffer, sizeof buffer,
                                         &length, 10000, 1));
    if (std::strcmp(mode, "release") == 0) {
        ZH_HTTP::Release();
    }
    return 0;
}
