// The loopback test server as the HTTP tests see it: its ports, URLs of its
// actions, and what it recorded of each request (see http_test_server.py).
#ifndef ZEMBO_TESTS_HTTP_TEST_SERVER_H
#define ZEMBO_TESTS_HTTP_TEST_SERVER_H

#include "external/util/win32.h"

#include <winternl.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace httptest {

// A host name that the resolver refuses without sending a query (an empty
// label), so that no packet leaves the machine.
const char kUnresolvableHost[] = "no..such.host";

struct Server {
    std::string dir;
    std::map<std::string, int> ports;  // http, http_other, https, https_untrusted

    // Reads ZEMBO_HTTP_SERVER_DIR/server.txt; ports stay empty without it.
    static const Server& get()
    {
        static const Server server = load();
        return server;
    }

    static Server load()
    {
        Server s;
        const char* dir = std::getenv("ZEMBO_HTTP_SERVER_DIR");
        s.dir = dir != nullptr ? dir : "";
        std::ifstream in(s.dir + "/server.txt");
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos && line.compare(0, eq, "ca") != 0) {
                s.ports[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
            }
        }
        return s;
    }

    int port(const std::string& listener) const
    {
        const auto found = ports.find(listener);
        return found == ports.end() ? 0 : found->second;
    }
};

inline std::wstring widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// "<scheme>://<host>:<port of listener>/<tag>/<action>".
inline std::string url(const std::string& tag, const std::string& action,
                       const std::string& listener = "http", const std::string& host = "127.0.0.1",
                       const std::string& scheme = "")
{
    const std::string s =
        !scheme.empty() ? scheme : (listener.compare(0, 5, "https") == 0 ? "https" : "http");
    return s + "://" + host + ":" + std::to_string(Server::get().port(listener)) + "/" + tag + "/" +
           action;
}

inline std::wstring wurl(const std::string& tag, const std::string& action,
                         const std::string& listener = "http", const std::string& host = "127.0.0.1",
                         const std::string& scheme = "")
{
    return widen(url(tag, action, listener, host, scheme));
}

// A tag of its own for each test, so that tests running at once against the
// same server keep their records apart.
inline std::string uniqueTag(const std::string& name)
{
    static int counter = 0;
    return name + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

inline std::string unhex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    }
    return out;
}

inline std::string lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// One request as the server received it.
struct Logged {
    int conn = 0;
    std::string listener, method, path, headers, body;

    // The values of every header line with this name (any letter case).
    std::vector<std::string> header(const std::string& name) const
    {
        std::vector<std::string> values;
        std::istringstream lines(headers);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos && lower(line.substr(0, colon)) == lower(name)) {
                std::size_t start = colon + 1;
                while (start < line.size() && line[start] == ' ') {
                    ++start;
                }
                values.push_back(line.substr(start));
            }
        }
        return values;
    }
};

// The requests of a tag, oldest first.
inline std::vector<Logged> requestsOf(const std::string& tag)
{
    std::vector<Logged> all;
    std::ifstream in(Server::get().dir + "/log/" + tag + ".log");
    std::string line;
    while (std::getline(in, line)) {
        Logged r;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) {
            const std::size_t eq = field.find('=');
            const std::string key = field.substr(0, eq);
            const std::string value = field.substr(eq + 1);
            if (key == "conn") r.conn = std::atoi(value.c_str());
            else if (key == "listener") r.listener = value;
            else if (key == "method") r.method = value;
            else if (key == "path") r.path = value;
            else if (key == "headers") r.headers = unhex(value);
            else if (key == "body") r.body = unhex(value);
        }
        all.push_back(r);
    }
    return all;
}

// Waits until the server has recorded at least count requests of the tag;
// false after about limitMs (a guard against hanging, not a measurement).
inline bool waitForRequests(const std::string& tag, std::size_t count, DWORD limitMs = 20000)
{
    const DWORD start = GetTickCount();
    while (requestsOf(tag).size() < count) {
        if (GetTickCount() - start > limitMs) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

// The most requests of the tag that were in progress at the server at once.
inline int mostInFlight(const std::string& tag)
{
    std::ifstream in(Server::get().dir + "/log/" + tag + ".max");
    int most = 0;
    in >> most;
    return most;
}

// The body that the server's size=N produces.
inline std::string pattern(std::size_t size)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>('a' + i % 26);
    }
    return text;
}

// Handles this process holds. Where GetProcessHandleCount reports nothing
// (Wine), counts this process's entries in the system handle table.
inline long processHandleCount()
{
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) {
        return static_cast<long>(count);
    }
    struct Entry {
        ULONG pid;
        BYTE type;
        BYTE flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    using Query = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) {
        return -1;
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ULONG needed = 0;
        const NTSTATUS status = query(16 /* SystemHandleInformation */, buffer.data(),
                                      static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) {
            break;
        }
        if (buffer.size() >= (1u << 26)) {
            return -1;
        }
        buffer.resize(buffer.size() * 2);
    }
    const ULONG entries = *reinterpret_cast<const ULONG*>(buffer.data());
    const Entry* entry = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG));
    long mine = 0;
    for (ULONG i = 0; i < entries; ++i) {
        if (entry[i].pid == GetCurrentProcessId()) {
            ++mine;
        }
    }
    return mine;
}

}  // namespace httptest

#endif  // ZEMBO_TESTS_HTTP_TEST_SERVER_H
