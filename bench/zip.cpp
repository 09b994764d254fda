// Extraction of many small entries into one folder through ZH_ZIP::UnzipFile.
//   bench_zip <work folder> [entries]
// Writes <work folder>\many.zip (entries f00000.txt, ... of 100 to 400
// bytes, deflated, written straight with minizip), extracts it into the
// empty folder <work folder>\out, then again over the files it wrote, and
// prints "unzip <entries> <first seconds> <again seconds>". bench/zip.sh sets
// the figures beside plain_zip.exe writing and replacing the same files and
// beside Info-ZIP unzip.
#include "external/util/win32.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ZemboUtilityLib.h"
#include "best_rate.h"
#include "zip.h"
#include "iowin32.h"

namespace {

// The name and contents of entry `i`; plain_zip.cpp makes the same.
std::string entryName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "f%05d.txt", i);
    return name;
}

std::string entryContents(int i)
{
    std::string text;
    for (int line = 0; line < 4 + i % 13; ++line) {
        text += "entry " + std::to_string(i) + " line " + std::to_string(line) + "\r\n";
    }
    return text;
}

bool writeArchive(const std::wstring& path, int entries)
{
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
    zipFile file = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    if (file == nullptr) {
        return false;
    }
    bool ok = true;
    for (int i = 0; i < entries && ok; ++i) {
        const std::string text = entryContents(i);
        zip_fileinfo info{};
        info.dosDate = 0x5A210000;  // 2025-01-01
        ok = zipOpenNewFileInZip64(file, entryName(i).c_str(), &info, nullptr, 0, nullptr, 0,
                                   nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(file, text.data(), static_cast<unsigned>(text.size())) ==
                 ZIP_OK &&
             zipCloseFileInZip(file) == ZIP_OK;
    }
    return zipClose(file, nullptr) == ZIP_OK && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: bench_zip <work folder> [entries]\n", stderr);
        return 2;
    }
    const std::string work = argv[1];
    const int entries = argc > 2 ? std::atoi(argv[2]) : 20000;
    const std::string archive = work + "\\many.zip";
    const std::string out = work + "\\out";
    if (!writeArchive(std::wstring(archive.begin(), archive.end()), entries)) {
        std::fprintf(stderr, "cannot write %s\n", archive.c_str());
        return 1;
    }
    double elapsed[2] = {0, 0};
    for (double& pass : elapsed) {
        char* slots[1] = {nullptr};
        std::string folder = out;
        const double start = bench::seconds();
        const int result = ZH_ZIP::UnzipFile(archive.c_str(), slots, 1, &folder[0], nullptr);
        pass = bench::seconds() - start;
        if (result != 0) {
            std::fprintf(stderr, "UnzipFile gave %d\n", result);
            return 1;
        }
    }
    std::printf("unzip %d %.2f %.2f\n", entries, elapsed[0], elapsed[1]);
    return 0;
}
