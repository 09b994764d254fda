// Throughput of the base64 and URL codecs through the exports, in MB/s of
// input: each codec runs over a 16 MB input for about a second.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "external/util/win32.h"

#include "ZemboUtilityLib.h"

namespace {

using Clock = std::chrono::steady_clock;
using Export = int (*)(const char*, char*, unsigned int, unsigned int*);

const size_t kInputBytes = 16u * 1024 * 1024;
const double kSecondsPerFigure = 1.0;

// Repeats `fn` over `input` until a second has passed; MB/s of input, or a
// negative figure when the export fails.
double throughput(Export fn, const std::string& input, size_t outputBytes)
{
    std::vector<char> buffer(outputBytes + 1);
    const unsigned int capacity = static_cast<unsigned int>(buffer.size());
    unsigned int length = 0;
    int runs = 0;
    const Clock::time_point start = Clock::now();
    double seconds = 0;
    do {
        if (fn(input.c_str(), buffer.data(), capacity, &length) != 0) {
            return -1;
        }
        ++runs;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < kSecondsPerFigure);
    return static_cast<double>(input.size()) * runs / seconds / (1024.0 * 1024.0);
}

// Bytes 1..255 (an export's input ends at its first zero byte).
std::string binaryInput()
{
    std::string bytes(kInputBytes, '\0');
    unsigned int x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(1 + (x >> 16) % 255);
    }
    return bytes;
}

// Query-string-like text: mostly letters and digits, with spaces, marks and
// UTF-8 sequences that need escapes.
std::string urlInput()
{
    const char* pieces[] = {"name", "=", "value", " ", "&", "caf\xC3\xA9", "2024", "/", "-", "~"};
    std::string text;
    text.reserve(kInputBytes + 16);
    unsigned int x = 777;
    while (text.size() < kInputBytes) {
        x = x * 1103515245u + 12345u;
        text += pieces[(x >> 16) % 10];
    }
    text.resize(kInputBytes);
    return text;
}

}  // namespace

int main()
{
    const std::string binary = binaryInput();
    const size_t base64Size = binary.size() / 3 * 4 + binary.size() / 57 * 2 + 8;
    std::vector<char> encoded(base64Size + 1);
    unsigned int encodedLength = 0;
    if (ZH_ENCODE::encode_base64(binary.c_str(), encoded.data(),
                                 static_cast<unsigned int>(encoded.size()), &encodedLength) != 0) {
        std::printf("base64 encode failed\n");
        return 1;
    }
    const std::string text(encoded.data(), encodedLength);
    const std::string url = urlInput();

    std::printf("%-22s %10s\n", "codec (16 MB input)", "MB/s");
    std::printf("%-22s %10.1f\n", "base64 encode",
                throughput(&ZH_ENCODE::encode_base64, binary, base64Size));
    std::printf("%-22s %10.1f\n", "base64 decode",
                throughput(&ZH_ENCODE::decode_base64, text, binary.size() + 8));
    std::printf("%-22s %10.1f\n", "URL encode",
                throughput(static_cast<Export>(&ZH_ENCODE::encode_url), url, url.size() * 3));
    return 0;
}
