// The floor of bench_http_sustained: the same 64 threads and the same mix of
// requests on plain synchronous WinINet, without the library (WinINet follows
// the redirects itself), printing the same per-minute figures; and private
// bytes per InternetOpen/InternetCloseHandle cycle. The load and the figures
// are in sustained_load.h.
//   plain_http_sustained run <seconds>
//   plain_http_sustained cycles <n>      with 0, 1 and 16 requests a cycle
//   plain_http_sustained distinct <seconds>
//   plain_http_sustained distinct-nocookies <seconds>
//                                        64 threads, each request a URL of its
//                                        own (/body?id=<n> on nginx), with
//                                        cookies on, or off
//                                        (INTERNET_FLAG_NO_COOKIES)
#include <windows.h>
#include <wininet.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "sustained_load.h"
#include "tests/http/http_test_server.h"

namespace {

using sustained::Kind;
using sustained::serverPort;

// One request as the library makes it: its own connection handle under the
// one session, reload and no cache write (and no cookies when asked), the
// default header line.
bool get(HINTERNET session, int port, const std::wstring& path, std::vector<char>& chunk,
         std::size_t& size, DWORD moreFlags = 0)
{
    size = 0;
    HINTERNET connect = InternetConnectW(session, L"127.0.0.1", static_cast<INTERNET_PORT>(port),
                                         nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (connect == nullptr) {
        return false;
    }
    HINTERNET request =
        HttpOpenRequestW(connect, L"GET", path.c_str(), nullptr, nullptr, nullptr,
                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | moreFlags, 0);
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

int run(int seconds)
{
    const int port = serverPort("http");
    // Paths alone, the connection names the server; a gzip body is not inflated here,
    // so any non-empty body counts.
    const std::vector<Kind> kinds = sustained::mix(L"", serverPort("http_other"), 0);
    HINTERNET session = InternetOpenW(L"plain", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (session == nullptr) {
        std::fprintf(stderr, "InternetOpen failed\n");
        return 1;
    }
    // The figures are printed before the session closes: Wine has crashed in
    // closing it after a long run whose requests it redirected.
    sustained::load(
        seconds, kinds, 16384,
        [session, port](const Kind& kind, std::vector<char>& chunk, std::size_t& size) {
            return get(session, port, kind.url, chunk, size);
        },
        httptest::processHandleCount);
    InternetCloseHandle(session);
    return 0;
}

int distinct(int seconds, bool noCookies)
{
    const int port = serverPort("nginx");
    HINTERNET session = InternetOpenW(L"plain", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (session == nullptr) {
        std::fprintf(stderr, "InternetOpen failed\n");
        return 1;
    }
    const DWORD flags = noCookies ? INTERNET_FLAG_NO_COOKIES : 0;
    sustained::load(
        seconds, sustained::distinctKinds(), 16384,
        [session, port, flags](const Kind&, std::vector<char>& chunk, std::size_t& size) {
            return get(session, port, sustained::distinctUrl(L""), chunk, size, flags);
        },
        httptest::processHandleCount);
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
    sustained::measureCycles(count, "InternetOpen", "close", [port](int requests) {
        HINTERNET async = InternetOpenW(L"plain", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                                        INTERNET_FLAG_ASYNC);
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
    });
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return sustained::dispatch(argc, argv, run, cycles, distinct);
}
