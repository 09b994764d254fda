// Runs one ZH_ZIP export for the peer checks, as a host program would:
//   zip_peer_tool zip   <archive> <password|-> <file>...
//   zip_peer_tool unzip <archive> <folder|-> <password|->
// Arguments are turned into the ANSI code page; the exit code is the
// export's result (90 for a bad command line or an argument that the code
// page cannot hold).
#include "external/util/win32.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ZemboUtilityLib.h"

namespace {

bool toAnsi(const wchar_t* text, std::string* narrow)
{
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy) {
        std::fwprintf(stderr, L"not in code page %u: %ls\n", GetACP(), text);
        return false;
    }
    narrow->assign(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &(*narrow)[0], size, nullptr, nullptr);
    narrow->resize(static_cast<size_t>(size) - 1);
    return true;
}

char* optional(std::string& text)
{
    return text == "-" ? nullptr : &text[0];
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string narrow;
        if (!toAnsi(argv[i], &narrow)) {
            return 90;
        }
        args.push_back(narrow);
    }
    if (args.size() >= 3 && args[0] == "zip") {
        std::vector<const char*> files;
        for (size_t i = 3; i < args.size(); ++i) {
            files.push_back(args[i].c_str());
        }
        return ZH_ZIP::ZipFiles(args[1].c_str(), files.data(),
                                static_cast<unsigned int>(files.size()), optional(args[2]));
    }
    if (args.size() == 4 && args[0] == "unzip") {
        char* slots[1] = {nullptr};
        return ZH_ZIP::UnzipFile(args[1].c_str(), slots, 1, optional(args[2]),
                                 optional(args[3]));
    }
    std::fputs("usage: zip <archive> <password|-> <file>... | unzip <archive> <folder|-> "
               "<password|->\n",
               stderr);
    return 90;
}
