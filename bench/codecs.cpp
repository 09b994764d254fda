// Throughput of the codec exports through the DLL beside their string-level
// routines, in MB/s of input (10^6 bytes per second, best of 5 calls on a
// 16 MiB input). Each line is "<name> <export> <export, exact buffer> <core>":
// the first export figure has a buffer of room for the longest result the
// input could give, the second one of exactly the result's length plus one
// (a host's second call after asking for the length). bench/codecs.sh sets
// the figures beside Python's.
#include "external/util/win32.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ZemboUtilityLib.h"
#include "encode/base64.h"
#include "encode/hex.h"
#include "encode/md5_str.h"
#include "encode/url.h"
#include "best_rate.h"

namespace {

const size_t kInputBytes = 16u << 20;
const int kRuns = 5;

// Best rate of kRuns runs of `work` over `bytes` of input; negative when a
// run fails.
double bestRate(double bytes, const std::function<bool()>& work)
{
    return bench::bestRate(bytes, kRuns, work);
}

volatile size_t sink;

// Bytes 1..255 (an export's input ends at its first zero byte).
std::string binaryInput(size_t size)
{
    std::string bytes(size, '\0');
    unsigned int x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(1 + (x >> 16) % 255);
    }
    return bytes;
}

// Query-string-like text: mostly letters and digits, with spaces, marks and
// UTF-8 sequences that need escapes.
std::string urlInput(size_t size)
{
    const char* pieces[] = {"name", "=", "value", " ", "&", "caf\xC3\xA9", "2024", "/", "-", "~"};
    std::string text;
    text.reserve(size + 16);
    unsigned int x = 777;
    while (text.size() < size) {
        x = x * 1103515245u + 12345u;
        text += pieces[(x >> 16) % 10];
    }
    text.resize(size);
    return text;
}

std::wstring widen(const std::string& utf8)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], size);
    return wide;
}

template <class Char>
using Export = int (*)(const Char*, Char*, unsigned int, unsigned int*);

// One export on one input, with its string-level routine.
template <class Char>
void report(const char* name, Export<Char> fn, const std::basic_string<Char>& input,
            size_t roomyCapacity, const std::function<size_t()>& core)
{
    const double bytes = static_cast<double>(input.size() * sizeof(Char));
    std::vector<Char> buffer(roomyCapacity);
    unsigned int length = 0;
    const double roomy = bestRate(bytes, [&] {
        return fn(input.c_str(), buffer.data(), static_cast<unsigned int>(buffer.size()),
                  &length) == 0;
    });
    fn(input.c_str(), buffer.data(), 0, &length);
    const unsigned int exactCapacity = length + 1;
    const double exact = bestRate(bytes, [&] {
        return fn(input.c_str(), buffer.data(), exactCapacity, &length) == 0;
    });
    const double coreRate = bestRate(bytes, [&] {
        sink = core();
        return true;
    });
    std::printf("%s %.1f %.1f %.1f\n", name, roomy, exact, coreRate);
    std::fflush(stdout);
}

const unsigned char* bytesOf(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

int main()
{
    const std::string binary = binaryInput(kInputBytes);
    const std::string base64 = encode_base64_str(binary).substr(0, kInputBytes);
    const std::string hex = binary_to_hex_str(binary.substr(0, kInputBytes / 2), false);
    const std::string url = urlInput(kInputBytes);
    const std::string escaped = encode_url_str(url).substr(0, kInputBytes);
    const std::wstring wide = widen(url).substr(0, kInputBytes / 2);

    const int binarySize = static_cast<int>(binary.size());
    const int base64Size = static_cast<int>(base64.size());
    report<char>("encode_base64", &ZH_ENCODE::encode_base64, binary, kInputBytes / 3 * 4 * 2,
                 [&] { return encode_base64_buf(bytesOf(binary), binarySize).size(); });
    report<char>("decode_base64", &ZH_ENCODE::decode_base64, base64, kInputBytes + 16,
                 [&] { return decode_base64_buf(base64.data(), base64Size).size(); });
    report<char>(
        "binary_to_hex",
        [](const char* in, char* b, unsigned int c, unsigned int* l) {
            return ZH_ENCODE::binary_to_hex(in, b, c, l, false);
        },
        binary, kInputBytes * 2 + 16, [&] { return binary_to_hex_str(binary, false).size(); });
    report<char>("hex_to_binary", &ZH_ENCODE::hex_to_binary, hex, kInputBytes + 16,
                 [&] { return hex_to_binary_str(hex).size(); });
    report<char>("encode_url", &ZH_ENCODE::encode_url, url, kInputBytes * 3 + 16,
                 [&] { return encode_url_str(url).size(); });
    report<char>("encode_form", &ZH_ENCODE::encode_form, url, kInputBytes * 3 + 16,
                 [&] { return encode_form_str(url).size(); });
    report<char>("decode_url", &ZH_ENCODE::decode_url, escaped, kInputBytes + 16,
                 [&] { return decode_url_str(escaped).size(); });
    report<wchar_t>("encode_url(wide)", &ZH_ENCODE::encode_url, wide, kInputBytes * 5,
                    [&] { return encode_url_wstr(wide).size(); });
    report<wchar_t>("encode_form(wide)", &ZH_ENCODE::encode_form, wide, kInputBytes * 5,
                    [&] { return encode_form_wstr(wide).size(); });
    report<wchar_t>("encode_md5(wide)", &ZH_ENCODE::encode_md5, wide, 64,
                    [&] { return encode_md5_wstr(wide).size(); });

    // MD5 of a 16 MiB file, narrow and wide path.
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring widePath = std::wstring(folder) + L"zembo_bench_md5.bin";
    char narrowFolder[MAX_PATH];
    GetTempPathA(MAX_PATH, narrowFolder);
    const std::string narrowPath = std::string(narrowFolder) + "zembo_bench_md5.bin";
    {
        std::ofstream file(narrowPath.c_str(), std::ios::binary);
        file.write(binary.data(), static_cast<std::streamsize>(binary.size()));
    }
    char digest[40];
    wchar_t wideDigest[40];
    const double size = static_cast<double>(binary.size());
    const double narrowFile = bestRate(size, [&] {
        return ZH_ENCODE::encode_file_md5(narrowPath.c_str(), digest, 40, nullptr) == 0;
    });
    const double wideFile = bestRate(size, [&] {
        return ZH_ENCODE::encode_file_md5(widePath.c_str(), wideDigest, 40, nullptr) == 0;
    });
    const double coreFile = bestRate(size, [&] {
        sink = encode_file_md5_str(narrowPath).size();
        return true;
    });
    std::printf("encode_file_md5 %.1f %.1f %.1f\n", narrowFile, narrowFile, coreFile);
    std::printf("encode_file_md5(wide) %.1f %.1f %.1f\n", wideFile, wideFile, coreFile);
    DeleteFileW(widePath.c_str());
    return 0;
}
