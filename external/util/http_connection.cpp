#include "external/util/http_connection.h"

#include <cassert>
#include <memory>


namespace util {

Http::Connection::Connection(Http* pSession, std::wstring host, int port)
    : m_hConnect(nullptr), m_pSession(pSession), m_Host(std::move(host)), m_Port(port)
{
}

Http::Connection::~Connection()
{
    if (m_hConnect != nullptr) {
        InternetCloseHandle(m_hConnect);
        m_hConnect = nullptr;
    }
}

bool Http::Connection::connect()
{
    assert(m_pSession);
    if (m_pSession == nullptr || m_Host.empty() || m_Port == 0) {
        return false;
    }
    m_hConnect = InternetConnectW(m_pSession->handle(), m_Host.c_str(),
                                  wirePort(m_Port), nullptr, nullptr,
                                  INTERNET_SERVICE_HTTP, 0, 0);
    return m_hConnect != nullptr;
}

bool Http::Connection::matches(std::wstring host, int port) const
{
    return m_Host == host && m_Port == port;
}

HINTERNET Http::Connection::handle() const
{
    return m_hConnect;
}

INTERNET_PORT Http::Connection::wirePort(int port)
{
    return static_cast<INTERNET_PORT>(port);
}

std::shared_ptr<Http::Connection> Http::getConnection(std::wstring host, int port)
{
    CriticalSection::Lock lock(m_lock);
    for (const std::shared_ptr<Connection>& connection : m_connections) {
        if (connection->matches(host, port)) {
            return connection;
        }
    }
    auto connection = std::make_shared<Connection>(this, std::move(host), port);
    if (!connection->connect()) {
        return nullptr;
    }
    m_connections.push_back(connection);
    return connection;
}

// Runs after every task has ended, so no other holder is left and each
// connection closes here.
void Http::clearConnections()
{
    m_connections.clear();
}

}  // namespace util
