// The floor for bench_zip: writes the same files as its archive holds into
// one folder with CreateFileW, WriteFile and CloseHandle alone.
//   plain_zip <folder> [files]
// Prints "plain <files> <seconds>".
#include "external/util/win32.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "best_rate.h"

namespace {

// As bench/zip.cpp names and fills its entries.
std::wstring fileName(int i)
{
    wchar_t name[16];
    std::swprintf(name, sizeof name / sizeof name[0], L"f%05d.txt", i);
    return name;
}

std::string fileContents(int i)
{
    std::string text;
    for (int line = 0; line < 4 + i % 13; ++line) {
        text += "entry " + std::to_string(i) + " line " + std::to_string(line) + "\r\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: plain_zip <folder> [files]\n", stderr);
        return 2;
    }
    const std::string narrow = argv[1];
    const std::wstring folder(narrow.begin(), narrow.end());
    const int files = argc > 2 ? std::atoi(argv[2]) : 20000;
    CreateDirectoryW(folder.c_str(), nullptr);
    const double start = bench::seconds();
    for (int i = 0; i < files; ++i) {
        const std::string text = fileContents(i);
        HANDLE file = CreateFileW((folder + L"\\" + fileName(i)).c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        if (file == INVALID_HANDLE_VALUE ||
            !WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
            std::fprintf(stderr, "cannot write file %d\n", i);
            return 1;
        }
        CloseHandle(file);
    }
    std::printf("plain %d %.2f\n", files, bench::seconds() - start);
    return 0;
}
