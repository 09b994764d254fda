// Throughput of the HTTP client against the loopback test server
// (bench/http.sh starts it), each figure beside a plain synchronous WinINet
// loop to the same server in the same run: requests per second with small
// bodies from 1 and 16 caller threads, MB/s for a 10 MB body. Then gzip
// inflation MB/s (of inflated output) beside zlib's uncompress on the same
// data. Each figure runs for about a second.
#include "external/util/win32.h"

#include <wininet.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ZemboUtilityLib.h"
#include "external/util/gzip.h"

namespace {

using Clock = std::chrono::steady_clock;

const double kSecondsPerFigure = 1.0;
const unsigned int kBigBody = 10u * 1024 * 1024;

// Reads the port from the server's server.txt, in the current directory when the variable is
// unset. Returns 0 when the file can't be opened, has no matching line or holds no number after
// the sign; main takes 0 as "no server".
int serverPort()
{
    const char* dir = std::getenv("ZEMBO_HTTP_SERVER_DIR");
    std::ifstream in(std::string(dir != nullptr ? dir : ".") + "/server.txt");
    std::string line;
    while (std::getline(in, line)) {
        // The equals sign is part of the match, so a line starting with "https=" is passed over.
        // "http=8080" gives 8080.
        if (line.compare(0, 5, "http=") == 0) {
            return std::atoi(line.c_str() + 5);
        }
    }
    return 0;
}

// Runs `once` on `threads` threads until a second has passed; calls per
// second, or a negative figure when a call fails.
double rate(int threads, const std::function<bool()>& once)
{
    std::atomic<long> calls(0);
    std::atomic<bool> failed(false);
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        // The lambda borrows this function's locals by reference, which holds because all workers
        // are joined before it returns.
        workers.emplace_back([&] {
            // Time is checked only between calls, so a call under way at the limit still finishes.
            // A failure on one thread stops the others after their current call.
            while (!failed && std::chrono::duration<double>(Clock::now() - start).count() <
                                  kSecondsPerFigure) {
                if (!once()) {
                    failed = true;
                }
                ++calls;
            }
        });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    // Measured again after the joins, so the overrun counts too: three calls of 0.4 s on one
    // thread end at 1.2 s and give 2.5 calls per second, not 3.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return failed ? -1.0 : calls / seconds;
}

// One request through the exports into a buffer of the thread's own.
bool viaExports(const std::wstring& url, unsigned int expected)
{
    // Kept per thread, so workers never share a buffer and repeated requests of one size don't
    // allocate again. The extra byte leaves room for a terminator.
    thread_local std::vector<char> buffer;
    buffer.resize(expected + 1);
    unsigned int length = 0;
    // A reply counts only with status 200 and the exact body length, so a truncated body or an
    // error page fails the figure instead of raising it.
    return ZH_HTTP::Request(L"GET", url.c_str(), L"", "", buffer.data(),
                            static_cast<unsigned int>(buffer.size()), &length, 10000, 1) == 200 &&
           length == expected;
}

// The platform's own limit: a synchronous session, one request after the
// other, the body read in 16 KB pieces.
class PlainWinInet {
public:
    explicit PlainWinInet(int port)
    {
        // The last argument carries no INTERNET_FLAG_ASYNC, so each call on handles from this
        // session blocks until it is done.
        m_session = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        m_connect = InternetConnectW(m_session, L"127.0.0.1", static_cast<INTERNET_PORT>(port),
                                     nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    }
    ~PlainWinInet()
    {
        // Handles are closed in reverse order of opening, the connection before the session it
        // came from.
        InternetCloseHandle(m_connect);
        InternetCloseHandle(m_session);
    }

    // Several threads may call this at once: they share the connection handle, but each call opens
    // its own request and uses buffers of its thread.
    bool get(const std::wstring& path, unsigned int expected) const
    {
        // The two flags keep WinINet's cache out of the figure: the reply is fetched from the
        // server each time and not stored.
        HINTERNET request = HttpOpenRequestW(m_connect, L"GET", path.c_str(), nullptr, nullptr,
                                             nullptr, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
        if (request == nullptr) {
            return false;
        }
        thread_local std::vector<char> chunk(16384);
        thread_local std::string body;
        body.clear();
        // A header length of -1 tells WinINet to measure the zero-terminated string itself. If
        // sending fails, the read loop is skipped but the request handle is still closed below.
        bool ok = HttpSendRequestW(request, L"Content-Type: application/json", DWORD(-1), nullptr, 0);
        DWORD read = 0;
        // A successful read of zero bytes marks the end of the body. A failed read also ends the
        // loop, and the size check then catches a short body.
        while (ok && InternetReadFile(request, chunk.data(), static_cast<DWORD>(chunk.size()), &read) &&
               read != 0) {
            body.append(chunk.data(), read);
        }
        InternetCloseHandle(request);
        return ok && body.size() == expected;
    }

private:
    HINTERNET m_session;
    HINTERNET m_connect;
};

// Prints 0.00 as the ratio when the platform figure is negative, which is how rate reports a
// failed call.
void printRow(const char* what, double ours, double platform, const char* unit)
{
    std::printf("%-34s %10.1f %10.1f %7.2f  %s\n", what, ours, platform,
                platform > 0 ? ours / platform : 0.0, unit);
}

// Text with repeats: about 4:1 under gzip.
std::string sampleText(std::size_t size)
{
    // The generator starts from a fixed value, so each run compresses the same text. The final
    // resize cuts the last entry to reach the exact size.
    std::string text;
    unsigned int x = 7;
    while (text.size() < size) {
        x = x * 1103515245u + 12345u;
        text += "field" + std::to_string(x % 2000) + "=value" + std::to_string((x >> 12) % 97) + ";";
    }
    text.resize(size);
    return text;
}

// windowBits selects the wrapper around the deflate data: 15 writes a zlib header and trailer, 31
// (15 + 16) a gzip one.
std::string packed(const std::string& data, int windowBits)
{
    z_stream s = {};
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case, so the single deflate call with Z_FINISH can complete; the string
    // is cut to the bytes really written afterwards.
    std::string out(deflateBound(&s, static_cast<uLong>(data.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The same text is packed twice because zlib's uncompress reads only the zlib wrapper. That one
// reference figure serves all three rows.
void gzipFigures()
{
    const std::string data = sampleText(16u * 1024 * 1024);
    const std::string gz = packed(data, 31);
    const std::string zl = packed(data, 15);
    std::vector<unsigned char> out(data.size() + 1);
    const double mb = data.size() / (1024.0 * 1024.0);

    const double reference = rate(1, [&] {
        // uncompress takes the buffer's room here and overwrites it with the inflated size, so it
        // is set anew for each call. The room variables below are reset likewise.
        uLongf size = static_cast<uLongf>(out.size());
        return uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(zl.data()),
                          static_cast<uLong>(zl.size())) == Z_OK &&
               size == data.size();
    }) * mb;
    const double view = rate(1, [&] {
        // A new string each time, so this figure includes the growth of the output, unlike the two
        // that write into the ready buffer.
        std::string inflated;
        return util::GZip(gz).decompress(inflated) && inflated.size() == data.size();
    }) * mb;
    const double memoryGzip = rate(1, [&] {
        unsigned int room = static_cast<unsigned int>(out.size());
        return util::inflateGzip(reinterpret_cast<const unsigned char*>(gz.data()),
                                 static_cast<unsigned int>(gz.size()), out.data(), &room) == 0 &&
               room == data.size();
    }) * mb;
    const double memoryZlib = rate(1, [&] {
        unsigned int room = static_cast<unsigned int>(out.size());
        return util::inflateZlib(reinterpret_cast<const unsigned char*>(zl.data()),
                                 static_cast<unsigned int>(zl.size()), out.data(), &room) == 0 &&
               room == data.size();
    }) * mb;
    std::printf("\n%-34s %10s %10s %7s\n", "gzip inflation (16 MB, ~4:1)", "ours", "uncompress",
                "ratio");
    printRow("GZip::decompress (body of a task)", view, reference, "MB/s");
    printRow("inflateGzip into a buffer", memoryGzip, reference, "MB/s");
    printRow("inflateZlib into a buffer", memoryZlib, reference, "MB/s");
}

}  // namespace

int main()
{
    const int port = serverPort();
    if (port == 0) {
        std::fprintf(stderr, "no test server: run through bench/http.sh\n");
        return 1;
    }
    const std::wstring base = L"http://127.0.0.1:" + std::to_wstring(port);
    const std::wstring small = L"/-/reply?body=small-body";
    const std::wstring big = L"/-/reply?size=" + std::to_wstring(kBigBody);
    // The length of "small-body", which the reply has to match.
    const unsigned int smallSize = 10;

    if (!ZH_HTTP::Init(L"")) {
        std::fprintf(stderr, "ZH_HTTP::Init failed\n");
        return 1;
    }
    PlainWinInet plain(port);
    std::printf("%-34s %10s %10s %7s\n", "HTTP on 127.0.0.1", "ZH_HTTP", "WinINet", "ratio");
    // Both clients run with the same thread count directly after each other, so each ratio
    // compares like conditions.
    for (int threads : {1, 16}) {
        const double ours = rate(threads, [&] { return viaExports(base + small, smallSize); });
        const double platform = rate(threads, [&] { return plain.get(small, smallSize); });
        const std::string what = "small bodies, " + std::to_string(threads) + " caller thread" +
                                 (threads > 1 ? "s" : "");
        printRow(what.c_str(), ours, platform, "requests/s");
    }
    const double mb = kBigBody / (1024.0 * 1024.0);
    // rate counts bodies per second, and each body is 10 MB: 50 per second make 500 MB/s.
    const double ours = rate(1, [&] { return viaExports(base + big, kBigBody); }) * mb;
    const double platform = rate(1, [&] { return plain.get(big, kBigBody); }) * mb;
    printRow("10 MB body, 1 caller thread", ours, platform, "MB/s");
    ZH_HTTP::Release();

    gzipFigures();
    return 0;
}
