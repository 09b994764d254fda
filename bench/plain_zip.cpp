// The floors for bench_zip, with CreateFileW, WriteFile, CloseHandle and
// MoveFileExW alone: writes the same files as its archive holds into one
// empty folder, then replaces each through a temporary file in a small
// folder of its own and MoveFileExW(MOVEFILE_REPLACE_EXISTING), then
// overwrites each in place.
//   plain_zip <folder> [files]
// Prints "plain <files> <write seconds> <replace seconds> <overwrite seconds>".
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

// Writes every file with `disposition`, each through a temporary file in
// `scratch` moved over it when `scratch` is not empty; false on a failure.
bool writeAll(const std::wstring& folder, int files, DWORD disposition,
              const std::wstring& scratch)
{
    for (int i = 0; i < files; ++i) {
        const std::string text = fileContents(i);
        const std::wstring target = folder + L"\\" + fileName(i);
        const std::wstring written = scratch.empty() ? target : scratch + L"\\entry.tmp";
        HANDLE file = CreateFileW(written.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD done = 0;
        if (file == INVALID_HANDLE_VALUE ||
            !WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr)) {
            std::fprintf(stderr, "cannot write file %d\n", i);
            return false;
        }
        CloseHandle(file);
        if (!scratch.empty() &&
            !MoveFileExW(written.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            std::fprintf(stderr, "cannot move file %d\n", i);
            return false;
        }
    }
    return true;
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
    double start = bench::seconds();
    if (!writeAll(folder, files, CREATE_NEW, std::wstring())) {
        return 1;
    }
    const double first = bench::seconds() - start;

    // Each existing file replaced only by a complete one: a temporary file in
    // a small folder of its own (made once), moved over it.
    start = bench::seconds();
    const std::wstring scratch = folder + L"\\~scratch";
    if (!CreateDirectoryW(scratch.c_str(), nullptr) ||
        !writeAll(folder, files, CREATE_ALWAYS, scratch)) {
        return 1;
    }
    RemoveDirectoryW(scratch.c_str());
    const double replaced = bench::seconds() - start;

    // Each existing file overwritten in place.
    start = bench::seconds();
    if (!writeAll(folder, files, CREATE_ALWAYS, std::wstring())) {
        return 1;
    }
    const double overwritten = bench::seconds() - start;
    std::printf("plain %d %.2f %.2f %.2f\n", files, first, replaced, overwritten);
    return 0;
}
