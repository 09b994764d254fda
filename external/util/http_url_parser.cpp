#include "external/util/http_url_parser.h"

#include <cstdlib>

namespace util {

namespace {

wchar_t foldAscii(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace

bool equalsIgnoringAsciiCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

Http::UrlParser::UrlParser() : port(0)
{
}

bool Http::UrlParser::parse(std::wstring url)
{
    scheme.clear();
    host.clear();
    path.clear();
    port = 0;

    const std::size_t separator = url.find(L"://");
    if (separator == std::wstring::npos) {
        return false;
    }
    scheme = url.substr(0, separator);

    const std::size_t hostStart = separator + 3;
    const std::size_t slash = url.find(L'/', hostStart);
    if (slash == std::wstring::npos) {
        return false;
    }
    const std::wstring hostAndPort = url.substr(hostStart, slash - hostStart);
    path = url.substr(slash);

    const std::size_t colon = hostAndPort.find(L':');
    if (colon == std::wstring::npos) {
        host = hostAndPort;
        port = defaultPort();
        return port != 0;
    }
    host = hostAndPort.substr(0, colon);
    port = _wtoi(hostAndPort.c_str() + colon + 1);
    return true;
}

int Http::UrlParser::defaultPort() const
{
    if (equalsIgnoringAsciiCase(scheme, L"http")) {
        return 80;
    }
    if (equalsIgnoringAsciiCase(scheme, L"https")) {
        return 443;
    }
    return 0;
}

}  // namespace util
