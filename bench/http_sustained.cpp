// Sustained load through the DLL against the loopback test server (started by
// bench/http_sustained.sh): 64 caller threads of mixed requests in one
// process — small bodies, 1 MiB bodies, gzip bodies and redirects to the
// second listener — printing requests per minute with the small requests'
// mean latency, private bytes and handles. plain_http_sustained.exe sends the
// same requests on plain WinINet.
//   bench_http_sustained run <seconds>   the load
//   bench_http_sustained cycles <n>      private bytes per Init/Release cycle,
//                                        with 0, 1 and 16 requests a cycle
#include "external/util/win32.h"

#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ZemboUtilityLib.h"
#include "tests/http/http_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

const int kThreads = 64;
const int kMaxMinutes = 120;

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

// The private bytes of this process, 0 where the system does not say.
double privateBytes()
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


// One request of the mix: the URL and the body length that must come back.
struct Kind {
    std::wstring url;
    std::size_t expected;
    bool small;
};

// 16 slots: 10 small, 1 of 1 MiB, 3 gzip (inflated to 20000 bytes), 2
// redirected to the second listener. plain_http_sustained.cpp has the same.
std::vector<Kind> mix(int port, int otherPort)
{
    const std::wstring a = L"http://127.0.0.1:" + std::to_wstring(port);
    const std::wstring b = L"http://127.0.0.1:" + std::to_wstring(otherPort);
    const Kind small = {a + L"/-/reply?size=100", 100, true};
    const Kind big = {a + L"/-/reply?size=1048576", 1048576, false};
    const Kind gzip = {a + L"/-/reply?gzip=valid&size=20000", 20000, false};
    const Kind moved = {a + L"/-/reply?status=302&location=" + b + L"/-/reply%3Fsize%3D100", 100,
                        false};
    std::vector<Kind> kinds(10, small);
    kinds.push_back(big);
    kinds.insert(kinds.end(), 3, gzip);
    kinds.insert(kinds.end(), 2, moved);
    return kinds;
}

struct Minute {
    std::atomic<long> done{0};
    std::atomic<long> failed{0};
    std::atomic<long long> smallMicros{0};
    std::atomic<long> smallCount{0};
};

int run(int seconds)
{
    const std::vector<Kind> kinds = mix(serverPort("http"), serverPort("http_other"));
    if (!ZH_HTTP::Init(L"")) {
        std::fprintf(stderr, "ZH_HTTP::Init failed\n");
        return 1;
    }
    static Minute minutes[kMaxMinutes];
    const int total = seconds / 60 < kMaxMinutes ? seconds / 60 : kMaxMinutes;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(total * 60);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<char> buffer(1048576 + 1);
            for (std::size_t n = static_cast<std::size_t>(t);; ++n) {
                const Clock::time_point begin = Clock::now();
                if (begin >= end) {
                    return;
                }
                const Kind& kind = kinds[n % kinds.size()];
                unsigned int length = 0;
                const int code = ZH_HTTP::Request(L"GET", kind.url.c_str(), L"", "", buffer.data(),
                                                  static_cast<unsigned int>(buffer.size()),
                                                  &length, 30000, 1);
                const Clock::time_point finish = Clock::now();
                const int m = static_cast<int>(
                    std::chrono::duration_cast<std::chrono::seconds>(finish - start).count() / 60);
                if (m >= total) {
                    return;
                }
                Minute& minute = minutes[m];
                ++minute.done;
                if (code != 200 || length != kind.expected) {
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
                    privateBytes() / 1048576.0, httptest::processHandleCount());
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
    ZH_HTTP::Release();
    return 0;
}

// Cycles with no request, one, and 16 at once from 16 threads (the pool
// grows to take them).
int cycles(int count)
{
    const std::wstring small =
        L"http://127.0.0.1:" + std::to_wstring(serverPort("http")) + L"/-/reply?size=100";
    for (int requests : {0, 1, 16}) {
        auto cycle = [&] {
            ZH_HTTP::Init(L"");
            std::vector<std::thread> threads;
            for (int r = 0; r < requests; ++r) {
                threads.emplace_back([&small] {
                    char buffer[256];
                    unsigned int length = 0;
                    ZH_HTTP::Request(L"GET", small.c_str(), L"", "", buffer, sizeof buffer,
                                     &length, 10000, 1);
                });
            }
            for (std::thread& t : threads) {
                t.join();
            }
            ZH_HTTP::Release();
        };
        for (int i = 0; i < 10; ++i) {
            cycle();
        }
        const double before = privateBytes();
        for (int i = 0; i < count; ++i) {
            cycle();
        }
        const double after = privateBytes();
        const std::string what =
            "ZH_HTTP::Init, " + std::to_string(requests) + " requests, Release";
        std::printf("%-40s %8.2f KiB private bytes per cycle (%d cycles, %.1f -> %.1f MiB)\n",
                    what.c_str(), (after - before) / 1024.0 / count, count, before / 1048576.0,
                    after / 1048576.0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (serverPort("http") == 0 || serverPort("http_other") == 0) {
        std::fprintf(stderr, "no test server: run through bench/http_sustained.sh\n");
        return 1;
    }
    const std::string mode = argc > 1 ? argv[1] : "run";
    const int n = argc > 2 ? std::atoi(argv[2]) : (mode == "cycles" ? 200 : 600);
    return mode == "cycles" ? cycles(n) : run(n);
}
