// Throughput of the HTTP client against nginx on loopback (bench/http.sh
// starts it), side by side in one run with two plain WinINet hosts that do
// without the library: an asynchronous one that makes the client's own calls
// (one asynchronous session with a status callback, one shared connection,
// HttpOpenRequestW, the time-outs and the header line, HttpSendRequestW,
// InternetReadFileExA with IRF_ASYNC in the client's read sizes, an event wait
// whenever a step is pending) and a synchronous loop (InternetReadFile, 16 KiB
// reads). Requests per second for 100-byte bodies from 1 and 16 caller
// threads, MB/s for a 10 MiB body, each host's best of five rounds of about a
// second, and the library's ratio to both hosts. Then gzip inflation MB/s (of
// inflated output) beside zlib's uncompress on the same data.
//   bench_http                        the figures
//   bench_http count HOST CASE N      N requests of one case on one host and
//                                     nothing else, for counting what one
//                                     request costs (WINEDEBUG=+server):
//                                     HOST library|async|sync, CASE small|
//                                     small16|big
#include "external/util/win32.h"

#include <wininet.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
const int kRounds = 5;
const DWORD kSettleMs = 300;
const unsigned int kSmallBody = 100;
const unsigned int kBigBody = 10u * 1024 * 1024;
const DWORD kTimeoutMs = 10000;
const wchar_t kHeaderLine[] = L"Content-Type: application/json";

int serverPort(const std::string& listener)
{
    const char* dir = std::getenv("ZEMBO_HTTP_SERVER_DIR");
    std::ifstream in(std::string(dir != nullptr ? dir : ".") + "/server.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, listener.size() + 1, listener + "=") == 0) {
            return std::atoi(line.c_str() + listener.size() + 1);
        }
    }
    return 0;
}

// What runs now, and how many requests have ended, for the watchdog.
std::atomic<const char*> g_running("start");
std::atomic<long> g_ended(0);
const int kStuckSeconds = 30;

// Ends the process when no request has ended for kStuckSeconds, naming what
// was running: a bench that hangs says where.
void startWatchdog()
{
    std::thread([] {
        long seen = -1;
        int still = 0;
        for (;;) {
            Sleep(1000);
            const long now = g_ended.load();
            still = now == seen ? still + 1 : 0;
            seen = now;
            if (still >= kStuckSeconds) {
                std::printf("stuck for %d s: %s\n", kStuckSeconds, g_running.load());
                std::fflush(stdout);
                ExitProcess(3);
            }
        }
    }).detach();
}

// Names what was running when the process crashes, then lets it crash.
LONG WINAPI nameTheCrash(EXCEPTION_POINTERS*)
{
    std::printf("crashed: %s\n", g_running.load());
    std::fflush(stdout);
    return EXCEPTION_CONTINUE_SEARCH;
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
        workers.emplace_back([&] {
            while (!failed && std::chrono::duration<double>(Clock::now() - start).count() <
                                  kSecondsPerFigure) {
                if (!once()) {
                    failed = true;
                }
                ++calls;
                ++g_ended;
            }
        });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return failed ? -1.0 : calls / seconds;
}

// One request through the exports into a buffer of the thread's own.
bool viaExports(const std::wstring& url, unsigned int expected)
{
    thread_local std::vector<char> buffer;
    buffer.resize(expected + 1);
    unsigned int length = 0;
    return ZH_HTTP::Request(L"GET", url.c_str(), L"", "", buffer.data(),
                            static_cast<unsigned int>(buffer.size()), &length,
                            static_cast<int>(kTimeoutMs), 1) == 200 &&
           length == expected;
}

// The plain hosts' sessions stay open until the process ends: Wine has
// crashed in closing them (in invalidating their request handles) after the
// load of the bench.

// The platform's synchronous limit: a synchronous session, one request after
// the other, the body read in 16 KB pieces.
class PlainWinInet {
public:
    explicit PlainWinInet(int port)
    {
        m_session = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        m_connect = InternetConnectW(m_session, L"127.0.0.1", static_cast<INTERNET_PORT>(port),
                                     nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    }

    bool get(const std::wstring& path, unsigned int expected) const
    {
        HINTERNET request = HttpOpenRequestW(m_connect, L"GET", path.c_str(), nullptr, nullptr,
                                             nullptr, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
        if (request == nullptr) {
            return false;
        }
        thread_local std::vector<char> chunk(16384);
        thread_local std::string body;
        body.clear();
        bool ok = HttpSendRequestW(request, kHeaderLine, DWORD(-1), nullptr, 0);
        DWORD read = 0;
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

// The platform's asynchronous limit: the client's WinINet calls for one
// request, on the calling thread, with one event per thread to wait on, the
// body appended to a string of its own.
class PlainAsyncWinInet {
public:
    explicit PlainAsyncWinInet(int port)
    {
        m_session = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                                  INTERNET_FLAG_ASYNC);
        InternetSetStatusCallbackW(m_session, &PlainAsyncWinInet::callback);
        m_connect = InternetConnectW(m_session, L"127.0.0.1", static_cast<INTERNET_PORT>(port),
                                     nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    }

    bool get(const std::wstring& path, unsigned int expected) const
    {
        Step& step = Step::mine();
        HINTERNET request =
            HttpOpenRequestW(m_connect, L"GET", path.c_str(), nullptr, nullptr, nullptr,
                             INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                 INTERNET_FLAG_NO_AUTO_REDIRECT,
                             reinterpret_cast<DWORD_PTR>(&step));
        if (request == nullptr) {
            if (!step.wait()) {
                return false;
            }
            request = reinterpret_cast<HINTERNET>(step.result);
        }
        DWORD timeout = kTimeoutMs;
        InternetSetOptionW(request, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
        InternetSetOptionW(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
        HttpAddRequestHeadersW(request, kHeaderLine, static_cast<DWORD>(wcslen(kHeaderLine)),
                               HTTP_ADDREQ_FLAG_ADD);
        bool ok = HttpSendRequestW(request, nullptr, 0, nullptr, 0) || step.wait();
        DWORD status = 0;
        DWORD size = sizeof status;
        ok = ok && HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                                  &size, nullptr) &&
             status == 200;
        DWORD length = 0;
        size = sizeof length;
        const bool known = HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                          &length, &size, nullptr) != FALSE;
        const DWORD chunkSize = known && length > 16384 ? 16384 : 1024;
        thread_local std::vector<char> chunk;
        chunk.resize(chunkSize);
        // A body string of its own per response, as the client makes one for
        // each response it hands out: for 10 MiB that is about 10 ms of
        // allocation and first touch of fresh pages, which a string kept
        // across requests would not pay.
        std::string body;
        while (ok) {
            INTERNET_BUFFERSA buffers = {};
            buffers.dwStructSize = sizeof buffers;
            buffers.lpvBuffer = chunk.data();
            buffers.dwBufferLength = chunkSize;
            if (!InternetReadFileExA(request, &buffers, IRF_ASYNC,
                                     reinterpret_cast<DWORD_PTR>(&step)) &&
                !step.wait()) {
                ok = false;
            } else if (buffers.dwBufferLength == 0) {
                break;
            } else {
                body.append(chunk.data(), buffers.dwBufferLength);
            }
        }
        InternetCloseHandle(request);
        return ok && body.size() == expected;
    }

private:
    // The context of one thread's requests; it outlives them all.
    struct Step {
        HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        DWORD_PTR result = 0;
        DWORD error = 0;

        static Step& mine()
        {
            thread_local Step* step = new Step();
            return *step;
        }

        // Right after a call failed: true when it was pending and completed
        // without error.
        bool wait()
        {
            if (GetLastError() != ERROR_IO_PENDING) {
                return false;
            }
            return WaitForSingleObject(done, INFINITE) == WAIT_OBJECT_0 && error == 0;
        }
    };

    static void CALLBACK callback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information,
                                  DWORD length)
    {
        if (context == 0 || status != INTERNET_STATUS_REQUEST_COMPLETE ||
            length < sizeof(INTERNET_ASYNC_RESULT)) {
            return;
        }
        Step* step = reinterpret_cast<Step*>(context);
        const INTERNET_ASYNC_RESULT* result = static_cast<const INTERNET_ASYNC_RESULT*>(information);
        step->result = result->dwResult;
        step->error = result->dwError;
        SetEvent(step->done);
    }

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

struct Case {
    const char* name;     // as printed
    const char* key;      // as named on the command line
    const wchar_t* path;  // on the nginx server
    unsigned int size;    // of the body
    int threads;
};

const Case kCases[] = {
    {"100 B, 1 thread", "small", L"/small", kSmallBody, 1},
    {"100 B, 16 threads", "small16", L"/small", kSmallBody, 16},
    {"10 MiB, 1 thread", "big", L"/big", kBigBody, 1},
};

struct Hosts {
    std::wstring base;
    PlainAsyncWinInet async;
    PlainWinInet sync;

    // Each host on a port of its own: no connection passes between them.
    Hosts(int port, int asyncPort, int syncPort)
        : base(L"http://127.0.0.1:" + std::to_wstring(port)), async(asyncPort), sync(syncPort)
    {
    }

    // One request of the case on host 0 (the library), 1 (plain async) or 2
    // (plain sync).
    bool once(int host, const Case& c)
    {
        switch (host) {
        case 0:
            return viaExports(base + c.path, c.size);
        case 1:
            return async.get(c.path, c.size);
        default:
            return sync.get(c.path, c.size);
        }
    }
};

void httpFigures(Hosts& hosts)
{
    std::printf("%-22s %10s %10s %10s %9s %9s\n", "nginx on 127.0.0.1", "ZH_HTTP", "async",
                "sync", "/ async", "/ sync");
    for (const Case& c : kCases) {
        double best[3] = {0, 0, 0};
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < 3; ++i) {
                const int host = (round + i) % 3;  // each host in each place once
                static const char* const names[3][3] = {
                    {"library, 100 B x 1", "async, 100 B x 1", "sync, 100 B x 1"},
                    {"library, 100 B x 16", "async, 100 B x 16", "sync, 100 B x 16"},
                    {"library, 10 MiB x 1", "async, 10 MiB x 1", "sync, 10 MiB x 1"}};
                g_running = names[&c - kCases][host];
                // The previous host's last handles finish closing first: Wine
                // has crashed in a host that started while they did.
                Sleep(kSettleMs);
                const double r = rate(c.threads, [&] { return hosts.once(host, c); });
                if (r < 0 || best[host] < 0) {
                    best[host] = -1;
                } else if (r > best[host]) {
                    best[host] = r;
                }
            }
        }
        const bool big = c.size >= 1024 * 1024;
        const double scale = big ? c.size / 1e6 : 1.0;
        std::printf("%-22s %10.1f %10.1f %10.1f %9.2f %9.2f  %s\n", c.name, best[0] * scale,
                    best[1] * scale, best[2] * scale, best[1] > 0 ? best[0] / best[1] : 0.0,
                    best[2] > 0 ? best[0] / best[2] : 0.0, big ? "MB/s" : "requests/s");
        std::fflush(stdout);
    }
}

// n requests of one case on one host, spread over the case's threads.
int count(Hosts& hosts, const std::string& host, const std::string& key, int n)
{
    const int h = host == "library" ? 0 : host == "async" ? 1 : host == "sync" ? 2 : -1;
    const Case* c = nullptr;
    for (const Case& k : kCases) {
        if (key == k.key) {
            c = &k;
        }
    }
    if (h < 0 || c == nullptr) {
        std::fprintf(stderr, "usage: bench_http count library|async|sync small|small16|big N\n");
        return 2;
    }
    std::atomic<int> left(n);
    std::atomic<bool> failed(false);
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < c->threads; ++t) {
        workers.emplace_back([&] {
            while (left-- > 0) {
                if (!hosts.once(h, *c)) {
                    failed = true;
                }
                ++g_ended;
            }
        });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%d requests in %.3f s, %s\n", n, seconds, failed ? "some failed" : "all answered");
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int port = serverPort("nginx");
    if (port == 0) {
        std::fprintf(stderr, "no nginx: run through bench/http.sh\n");
        return 1;
    }
    if (!ZH_HTTP::Init(L"")) {
        std::fprintf(stderr, "ZH_HTTP::Init failed\n");
        return 1;
    }
    int result = 0;
    SetUnhandledExceptionFilter(&nameTheCrash);
    startWatchdog();
    {
        g_running = "opening the plain hosts";
        Hosts hosts(port, serverPort("nginx2"), serverPort("nginx3"));
        if (argc > 1 && std::strcmp(argv[1], "count") == 0) {
            result = count(hosts, argc > 2 ? argv[2] : "", argc > 3 ? argv[3] : "",
                           argc > 4 ? std::atoi(argv[4]) : 0);
        } else {
            httpFigures(hosts);
        }
        g_running = "closing the plain hosts";
        ++g_ended;
    }
    g_running = "ZH_HTTP::Release";
    ++g_ended;
    ZH_HTTP::Release();
    if (argc <= 1) {
        g_running = "gzip";
        ++g_ended;
        gzipFigures();
    }
    return result;
}
