// What bench_http_sustained and plain_http_sustained share: the server's
// ports, the mix of requests, the distinct URLs, the 64 threads of load with
// their per-minute figures, private bytes per start/stop cycle and the
// command line. Each program brings only its way of sending a request and
// its start and stop.
// Plain Win32 and C++ only, so the plain program stays without the library.
#ifndef ZEMBO_BENCH_SUSTAINED_LOAD_H
#define ZEMBO_BENCH_SUSTAINED_LOAD_H

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace sustained {

using Clock = std::chrono::steady_clock;

const int kThreads = 64;

// The threads of the load: ZEMBO_HTTP_SUSTAINED_THREADS (1 to 256) where it
// is set, else kThreads.
inline int loadThreads()
{
    const char* text = std::getenv("ZEMBO_HTTP_SUSTAINED_THREADS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n >= 1 && n <= 256 ? n : kThreads;
}
const int kMaxMinutes = 120;

// The port of one listener of the test server, 0 where it is not running.
inline int serverPort(const std::string& listener)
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

// The private bytes of this process, 0 where the system does not say.
inline double privateBytes()
{
    using Query = BOOL(WINAPI*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);
    static const Query query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "K32GetProcessMemoryInfo")));
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (query == nullptr ||
        !query(GetCurrentProcess(), reinterpret_cast<PPROCESS_MEMORY_COUNTERS>(&counters),
               sizeof counters)) {
        return 0;
    }
    // Wine leaves PrivateUsage at 0; PagefileUsage is the same commit charge.
    return static_cast<double>(counters.PrivateUsage != 0 ? counters.PrivateUsage
                                                          : counters.PagefileUsage);
}

// One request of the mix: the URL (the path alone where the base is empty)
// and the body length that must come back, 0 for any non-empty body.
struct Kind {
    std::wstring url;
    std::size_t expected;
    bool small;
};

// 16 slots: 10 small, 1 of 1 MiB, 3 gzip (20000 bytes once inflated; `gzip`
// is the length expected of them), 2 redirected to the second listener.
inline std::vector<Kind> mix(const std::wstring& base, int otherPort, std::size_t gzip)
{
    const std::wstring b = L"http://127.0.0.1:" + std::to_wstring(otherPort);
    const Kind small = {base + L"/-/reply?size=100", 100, true};
    const Kind big = {base + L"/-/reply?size=1048576", 1048576, false};
    const Kind packed = {base + L"/-/reply?gzip=valid&size=20000", gzip, false};
    const Kind moved = {base + L"/-/reply?status=302&location=" + b + L"/-/reply%3Fsize%3D100",
                        100, false};
    std::vector<Kind> kinds(10, small);
    kinds.push_back(big);
    kinds.insert(kinds.end(), 3, packed);
    kinds.insert(kinds.end(), 2, moved);
    return kinds;
}

// The distinct-URL load: one kind, 100 bytes from nginx's /body, whose URL
// each request makes its own with distinctUrl.
inline std::vector<Kind> distinctKinds()
{
    return std::vector<Kind>(1, Kind{L"", 100, true});
}

// base + "/body?id=<n>", n counting up from 1 across all threads: a URL that
// no request of this process asked before.
inline std::wstring distinctUrl(const std::wstring& base)
{
    static std::atomic<long> next(0);
    return base + L"/body?id=" + std::to_wstring(++next);
}

struct Minute {
    std::atomic<long> done{0};
    std::atomic<long> failed{0};
    std::atomic<long long> smallMicros{0};
    std::atomic<long> smallCount{0};
};

// loadThreads() threads sending the mix for the whole minutes of `seconds`, each
// with a buffer of `bufferSize`; a row per minute as it ends, then the last
// minute's requests over the first's. `request(kind, buffer, size)` sends one
// and says whether it came back with status 200, the body length in `size`;
// `handles()` counts this process's handles. Returns once every thread has
// ended.
template <typename Request>
void load(int seconds, const std::vector<Kind>& kinds, std::size_t bufferSize,
          const Request& request, long (*handles)())
{
    static Minute minutes[kMaxMinutes];
    const int total = seconds / 60 < kMaxMinutes ? seconds / 60 : kMaxMinutes;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(total * 60);
    std::vector<std::thread> threads;
    const int count = loadThreads();
    for (int t = 0; t < count; ++t) {
        threads.emplace_back([&, t] {
            std::vector<char> buffer(bufferSize);
            for (std::size_t n = static_cast<std::size_t>(t);; ++n) {
                const Clock::time_point begin = Clock::now();
                if (begin >= end) {
                    return;
                }
                const Kind& kind = kinds[n % kinds.size()];
                std::size_t size = 0;
                const bool ok = request(kind, buffer, size);
                const Clock::time_point finish = Clock::now();
                const int m = static_cast<int>(
                    std::chrono::duration_cast<std::chrono::seconds>(finish - start).count() / 60);
                if (m >= total) {
                    return;
                }
                Minute& minute = minutes[m];
                ++minute.done;
                if (!ok || (kind.expected != 0 ? size != kind.expected : size == 0)) {
                    ++minute.failed;
                }
                if (kind.small) {
                    minute.smallMicros += std::chrono::duration_cast<std::chrono::microseconds>(
                                              finish - begin)
                                              .count();
                    ++minute.smallCount;
                }
            }
        });
    }
    std::printf("%-8s %10s %8s %10s %12s %8s\n", "minute", "requests", "failed", "small ms",
                "private MiB", "handles");
    for (int m = 0; m < total; ++m) {
        std::this_thread::sleep_until(start + std::chrono::seconds((m + 1) * 60 + 2));
        const Minute& minute = minutes[m];
        std::printf("%-8d %10ld %8ld %10.1f %12.1f %8ld\n", m + 1, minute.done.load(),
                    minute.failed.load(),
                    minute.smallCount ? minute.smallMicros / 1000.0 / minute.smallCount : 0.0,
                    privateBytes() / 1048576.0, handles());
        std::fflush(stdout);
    }
    for (std::thread& t : threads) {
        t.join();
    }
    if (total > 0 && minutes[0].done > 0) {
        std::printf("last minute / first minute: %.2f\n",
                    static_cast<double>(minutes[total - 1].done) / minutes[0].done);
        std::fflush(stdout);
    }
}

// Private bytes per `cycle(requests)` with 0, 1 and 16 requests, over `count`
// cycles after 10 to settle; a line each, named "<open>, N requests, <close>".
template <typename Cycle>
void measureCycles(int count, const char* open, const char* close, const Cycle& cycle)
{
    for (int requests : {0, 1, 16}) {
        for (int i = 0; i < 10; ++i) {
            cycle(requests);
        }
        const double before = privateBytes();
        for (int i = 0; i < count; ++i) {
            cycle(requests);
        }
        const double after = privateBytes();
        const std::string what =
            std::string(open) + ", " + std::to_string(requests) + " requests, " + close;
        std::printf("%-40s %8.2f KiB private bytes per cycle (%d cycles, %.1f -> %.1f MiB)\n",
                    what.c_str(), (after - before) / 1024.0 / count, count, before / 1048576.0,
                    after / 1048576.0);
    }
}

// The command line of both: run <seconds> (600), cycles <n> (200), or
// distinct <seconds> (120) and, where the program has it, distinct-nocookies
// <seconds> (the distinct load with cookies off; `distinct` gets false or
// true).
inline int dispatch(int argc, char** argv, int (*run)(int), int (*cycles)(int),
                    int (*distinct)(int, bool))
{
    const std::string mode = argc > 1 ? argv[1] : "run";
    const bool isDistinct = mode.compare(0, 8, "distinct") == 0;
    if (isDistinct ? serverPort("nginx") == 0
                   : serverPort("http") == 0 || serverPort("http_other") == 0) {
        std::fprintf(stderr, "no test server: run through bench/http_sustained.sh\n");
        return 1;
    }
    const int n = argc > 2 ? std::atoi(argv[2]) : (mode == "cycles" ? 200 : isDistinct ? 120 : 600);
    if (isDistinct) {
        return distinct(n, mode == "distinct-nocookies");
    }
    return mode == "cycles" ? cycles(n) : run(n);
}

}  // namespace sustained

#endif  // ZEMBO_BENCH_SUSTAINED_LOAD_H
