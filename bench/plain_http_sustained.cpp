// The floor of bench_http_sustained: the same 64 threads and the same mix of
// requests on plain synchronous WinINet, without the library (WinINet follows
// the redirects itself), printing the same per-minute figures; and private
// bytes per InternetOpen/InternetCloseHandle cycle.
//   plain_http_sustained run <seconds>
//   plain_http_sustained cycles <n>      with 0, 1 and 16 requests a cycle
#include <windows.h>
#include <psapi.h>
#include <wininet.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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


// As in bench_http_sustained; a gzip body is not inflated here, so any
// non-empty body counts (expected 0).
struct Kind {
    std::wstring path;
    std::size_t expected;
    bool small;
};

std::vector<Kind> mix(int otherPort)
{
    const std::wstring b = L"http://127.0.0.1:" + std::to_wstring(otherPort);
    const Kind small = {L"/-/reply?size=100", 100, true};
    const Kind big = {L"/-/reply?size=1048576", 1048576, false};
    const Kind gzip = {L"/-/reply?gzip=valid&size=20000", 0, false};
    const Kind moved = {L"/-/reply?status=302&location=" + b + L"/-/reply%3Fsize%3D100", 100,
                        false};
    std::vector<Kind> kinds(10, small);
    kinds.push_back(big);
    kinds.insert(kinds.end(), 3, gzip);
    kinds.insert(kinds.end(), 2, moved);
    return kinds;
}

// One request as the library makes it: its own connection handle under the
// one session, reload and no cache write, the default header line.
bool get(HINTERNET session, int port, const std::wstring& path, std::vector<char>& chunk,
         std::size_t& size)
{
    size = 0;
    HINTERNET connect = InternetConnectW(session, L"127.0.0.1", static_cast<INTERNET_PORT>(port),
                                         nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (connect == nullptr) {
        return false;
    }
    HINTERNET request =
        HttpOpenRequestW(connect, L"GET", path.c_str(), nullptr, nullptr, nullptr,
                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    bool ok = request != nullptr;
    if (ok) {
        DWORD timeout = 30000;
        InternetSetOptionW(request, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
        InternetSetOptionW(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
        ok = HttpSendRequestW(request, L"Content-Type: application/json", DWORD(-1), nullptr, 0) !=
             FALSE;
        DWORD status = 0;
        DWORD length = sizeof status;
        ok = ok && HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                                  &length, nullptr) &&
             status == 200;
        DWORD read = 0;
        while (ok && InternetReadFile(request, chunk.data(), static_cast<DWORD>(chunk.size()),
                                      &read) &&
               read != 0) {
            size += read;
        }
        InternetCloseHandle(request);
    }
    InternetCloseHandle(connect);
    return ok;
}

struct Minute {
    std::atomic<long> done{0};
    std::atomic<long> failed{0};
    std::atomic<long long> smallMicros{0};
    std::atomic<long> smallCount{0};
};

int run(int seconds)
{
    const int port = serverPort("http");
    const std::vector<Kind> kinds = mix(serverPort("http_other"));
    HINTERNET session = InternetOpenW(L"plain", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (session == nullptr) {
        std::fprintf(stderr, "InternetOpen failed\n");
        return 1;
    }
    static Minute minutes[kMaxMinutes];
    const int total = seconds / 60 < kMaxMinutes ? seconds / 60 : kMaxMinutes;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(total * 60);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<char> chunk(16384);
            for (std::size_t n = static_cast<std::size_t>(t);; ++n) {
                const Clock::time_point begin = Clock::now();
                if (begin >= end) {
                    return;
                }
                const Kind& kind = kinds[n % kinds.size()];
                std::size_t size = 0;
                const bool ok = get(session, port, kind.path, chunk, size);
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
                    privateBytes() / 1048576.0, httptest::processHandleCount());
        std::fflush(stdout);
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // Before the session closes: Wine has crashed in closing it after a long
    // run whose requests it redirected.
    if (total > 0 && minutes[0].done > 0) {
        std::printf("last minute / first minute: %.2f\n",
                    static_cast<double>(minutes[total - 1].done) / minutes[0].done);
        std::fflush(stdout);
    }
    InternetCloseHandle(session);
    return 0;
}

void CALLBACK ignore(HINTERNET, DWORD_PTR, DWORD, LPVOID, DWORD)
{
}

// As bench_http_sustained's cycles: an asynchronous session with a status
// callback, with no request, one, and 16 at once from 16 threads (the
// requests on a synchronous session of the same cycle).
int cycles(int count)
{
    const int port = serverPort("http");
    for (int requests : {0, 1, 16}) {
        auto cycle = [&] {
            HINTERNET async = InternetOpenW(L"plain", INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                            nullptr, INTERNET_FLAG_ASYNC);
            InternetSetStatusCallbackW(async, &ignore);
            if (requests > 0) {
                HINTERNET session =
                    InternetOpenW(L"plain", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
                std::vector<std::thread> threads;
                for (int r = 0; r < requests; ++r) {
                    threads.emplace_back([session, port] {
                        std::vector<char> chunk(16384);
                        std::size_t size = 0;
                        get(session, port, L"/-/reply?size=100", chunk, size);
                    });
                }
                for (std::thread& t : threads) {
                    t.join();
                }
                InternetCloseHandle(session);
            }
            InternetCloseHandle(async);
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
            "InternetOpen, " + std::to_string(requests) + " requests, close";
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
