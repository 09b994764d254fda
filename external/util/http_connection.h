// util::Http::Connection: one cached WinINet connection to a host and port.
#ifndef ZEMBO_UTIL_HTTP_CONNECTION_H
#define ZEMBO_UTIL_HTTP_CONNECTION_H

#include <string>

#include "external/util/http.h"

namespace util {

// Shared by the client's cache, which keeps one per exact host (letter case
// included) and port, whatever the scheme, and the tasks that use it. It
// leaves the cache when the client stops; the last holder closes it. Redirects
// are followed by the tasks, each on the connection of its target, so no
// request moves a connection to another server.
class Http::Connection {
public:
    // Stores the three; no handle yet.
    Connection(Http* pSession, std::wstring host, int port);

    // Closes the handle when it is open.
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the HTTP connection on the client's session (context 0, so no
    // notification of it reaches a task); the port goes over as its low 16
    // bits. False without a client, with an empty host or port 0, or when
    // WinINet refuses. True when a handle is open.
    bool connect();

    // True when host equals the cached host exactly and port the cached port.
    bool matches(std::wstring host, int port) const;

    // The connection handle; null until connect succeeds.
    HINTERNET handle() const;

    // The port that WinINet connects to for a port as a URL gave it: its low
    // 16 bits.
    static INTERNET_PORT wirePort(int port);

private:
    HINTERNET m_hConnect;
    Http* m_pSession;
    std::wstring m_Host;
    int m_Port;
};

}  // namespace util

#endif  // ZEMBO_UTIL_HTTP_CONNECTION_H
