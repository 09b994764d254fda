/*
 * Cuts an absolute URL into its parts by looking for the delimiters in turn: "://", the first
 * slash after it, then a colon between the two. parse resets the fields first and fills scheme
 * before it may call defaultPort, which reads that field.
 */
#include "external/util/http_url_parser.h"

#include <cstdlib>

namespace util {

bool equalsIgnoringAsciiCase(const std::wstring& text, const wchar_t* lower)
{
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        if (lower[i] == L'\0') {
            return false;
        }
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
        if (c != lower[i]) {
            return false;
        }
    }
    // The loop ends with text used up, but lower may go on: "http" against L"https" stops at i =
    // 4, where lower still holds 's'.
    return lower[i] == L'\0';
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
