// Sustained load through the DLL against the loopback test server (started by
// bench/http_sustained.sh): 64 caller threads of mixed requests in one
// process — small bodies, 1 MiB bodies, gzip bodies and redirects to the
// second listener — printing requests per minute with the small requests'
// mean latency, private bytes and handles. plain_http_sustained.exe sends the
// same requests on plain WinINet; the load and the figures are in
// sustained_load.h.
//   bench_http_sustained run <seconds>   the load
//   bench_http_sustained cycles <n>      private bytes per Init/Release cycle,
//                                        with 0, 1 and 16 requests a cycle
//   bench_http_sustained distinct <seconds>
//                                        64 threads, each request a URL of its
//                                        own (/body?id=<n> on nginx)
//   bench_http_sustained distinct-nocookies <seconds>
//                                        the same through the library's client
//                                        itself (the exports keep cookies on)
//                                        with its request's noCookies set
#include "external/util/win32.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ZemboUtilityLib.h"
#include "external/util/http.h"
#include "sustained_load.h"
#include "tests/http/http_test_server.h"

namespace {

using sustained::Kind;
using sustained::serverPort;

// One GET through the DLL into buffer, its length into size; true for 200.
bool getInto(const std::wstring& url, std::vector<char>& buffer, std::size_t& size)
{
    unsigned int length = 0;
    const int code = ZH_HTTP::Request(L"GET", url.c_str(), L"", "", buffer.data(),
                                      static_cast<unsigned int>(buffer.size()), &length, 30000, 1);
    size = length;
    return code == 200;
}

int run(int seconds)
{
    const std::vector<Kind> kinds =
        sustained::mix(L"http://127.0.0.1:" + std::to_wstring(serverPort("http")),
                       serverPort("http_other"), 20000);
    if (!ZH_HTTP::Init(L"")) {
        std::fprintf(stderr, "ZH_HTTP::Init failed\n");
        return 1;
    }
    // The gzip bodies come back inflated, so every length is known.
    sustained::load(
        seconds, kinds, 1048576 + 1,
        [](const Kind& kind, std::vector<char>& buffer, std::size_t& size) {
            return getInto(kind.url, buffer, size);
        },
        httptest::processHandleCount);
    ZH_HTTP::Release();
    return 0;
}

// With cookies off, the client of the library's sources in this program,
// as the exports would call it with noCookies set.
int distinctWithoutCookies(int seconds, const std::wstring& base)
{
    if (!util::Http::createInstance(L"bench")) {
        std::fprintf(stderr, "util::Http::createInstance failed\n");
        return 1;
    }
    sustained::load(
        seconds, sustained::distinctKinds(), 256,
        [&base](const Kind&, std::vector<char>&, std::size_t& size) {
            util::Http::Request request;
            request.url = sustained::distinctUrl(base);
            request.headers = L"Content-Type: application/json";
            request.timeout = 30000;
            request.noCookies = true;
            util::Http::Response response;
            util::Http::request(request, response);
            size = response.body.size();
            return response.status == 200;
        },
        httptest::processHandleCount);
    util::Http::destroyInstance();
    return 0;
}

int distinct(int seconds, bool noCookies)
{
    const std::wstring base = L"http://127.0.0.1:" + std::to_wstring(serverPort("nginx"));
    if (noCookies) {
        return distinctWithoutCookies(seconds, base);
    }
    if (!ZH_HTTP::Init(L"")) {
        std::fprintf(stderr, "ZH_HTTP::Init failed\n");
        return 1;
    }
    sustained::load(
        seconds, sustained::distinctKinds(), 256,
        [&base](const Kind&, std::vector<char>& buffer, std::size_t& size) {
            return getInto(sustained::distinctUrl(base), buffer, size);
        },
        httptest::processHandleCount);
    ZH_HTTP::Release();
    return 0;
}

// Cycles with no request, one, and 16 at once from 16 threads (the pool
// grows to take them).
int cycles(int count)
{
    const std::wstring small =
        L"http://127.0.0.1:" + std::to_wstring(serverPort("http")) + L"/-/reply?size=100";
    sustained::measureCycles(count, "ZH_HTTP::Init", "Release", [&small](int requests) {
        ZH_HTTP::Init(L"");
        std::vector<std::thread> threads;
        for (int r = 0; r < requests; ++r) {
            threads.emplace_back([&small] {
                char buffer[256];
                unsigned int length = 0;
                ZH_HTTP::Request(L"GET", small.c_str(), L"", "", buffer, sizeof buffer, &length,
                                 10000, 1);
            });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        ZH_HTTP::Release();
    });
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return sustained::dispatch(argc, argv, run, cycles, distinct);
}
