#include "external/util/http_redirect.h"

#include <algorithm>
#include <vector>

#include "external/util/http_connection.h"
#include "external/util/http_url_parser.h"

namespace util {

namespace {

// The header name of one line: the text before its colon, without the
// spaces around it.
std::wstring headerName(const std::wstring& line)
{
    const std::size_t colon = line.find(L':');
    std::wstring name = line.substr(0, colon);
    const std::size_t first = name.find_first_not_of(L" \t");
    if (first == std::wstring::npos) {
        return std::wstring();
    }
    const std::size_t last = name.find_last_not_of(L" \t");
    return name.substr(first, last - first + 1);
}

}  // namespace

bool Http::Redirect::isFollowed(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307;
}

std::wstring Http::Redirect::locationText(const std::string& bytes)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += static_cast<wchar_t>(byte);
        } else {
            text += L'%';
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0F];
        }
    }
    return text;
}

std::wstring Http::Redirect::target(const std::wstring& base, const std::wstring& location)
{
    // The combined text can be one character longer than both (a "/" after
    // the host).
    if (location.empty() || base.size() + location.size() + 1 >= INTERNET_MAX_URL_LENGTH) {
        return std::wstring();
    }
    std::vector<wchar_t> combined(INTERNET_MAX_URL_LENGTH, L'\0');
    DWORD length = static_cast<DWORD>(combined.size());
    if (!InternetCombineUrlW(base.c_str(), location.c_str(), combined.data(), &length,
                             ICU_ENCODE_SPACES_ONLY)) {
        return std::wstring();  // also when the result does not fit
    }
    combined.back() = L'\0';
    const std::wstring url(combined.data());
    UrlParser parts;
    if (url.size() >= INTERNET_MAX_URL_LENGTH || !read(url, parts)) {
        return std::wstring();
    }
    return url;
}

bool Http::Redirect::read(const std::wstring& url, UrlParser& parts)
{
    parts = UrlParser();
    const std::size_t colon = url.find(L':');
    if (colon == std::wstring::npos || url.compare(colon, 3, L"://") != 0) {
        return false;
    }
    const std::wstring scheme = url.substr(0, colon);
    const bool secure = equalsIgnoringAsciiCase(scheme, L"https");
    if (!secure && !equalsIgnoringAsciiCase(scheme, L"http")) {
        return false;
    }
    const std::size_t start = colon + 3;
    std::size_t end = url.find_first_of(L"/?#", start);
    if (end == std::wstring::npos) {
        end = url.size();
    }
    std::wstring authority = url.substr(start, end - start);
    const std::size_t at = authority.find(L'@');
    if (at != std::wstring::npos) {
        authority.erase(0, at + 1);  // user info is never sent
    }
    std::size_t hostEnd = 0;
    if (!authority.empty() && authority[0] == L'[') {
        hostEnd = authority.find(L']');
        if (hostEnd == std::wstring::npos) {
            return false;
        }
        ++hostEnd;
        if (hostEnd < authority.size() && authority[hostEnd] != L':') {
            return false;
        }
    } else {
        hostEnd = std::min(authority.find(L':'), authority.size());
    }
    const std::wstring host = authority.substr(0, hostEnd);
    if (host.empty()) {
        return false;
    }
    int port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    if (hostEnd < authority.size()) {
        const std::wstring digits = authority.substr(hostEnd + 1);
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of(L"0123456789") != std::wstring::npos) {
            return false;
        }
        port = std::stoi(digits);
        if (port < 1 || port > 65535) {
            return false;
        }
    }
    std::wstring path = url.substr(end, url.find(L'#', end) - end);
    if (path.empty() || path[0] != L'/') {
        path.insert(0, 1, L'/');
    }
    parts.scheme = scheme;
    parts.host = host;
    parts.port = port;
    parts.path = path;
    return true;
}

std::wstring Http::Redirect::methodAfter(int status, const std::wstring& method)
{
    if (status == 307 || method == L"GET" || method == L"HEAD") {
        return method;
    }
    return L"GET";
}

std::wstring Http::Redirect::headersAfter(const std::wstring& headers, bool sameServer)
{
    std::wstring kept;
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) {
            end = headers.size();
        }
        const std::wstring line = headers.substr(start, end - start);
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        const std::wstring name = headerName(line);
        if (equalsIgnoringAsciiCase(name, L"content-type") ||
            equalsIgnoringAsciiCase(name, L"content-length")) {
            continue;
        }
        if (!sameServer && (equalsIgnoringAsciiCase(name, L"authorization") ||
                            equalsIgnoringAsciiCase(name, L"cookie"))) {
            continue;
        }
        if (!kept.empty()) {
            kept += L"\r\n";
        }
        kept += line;
    }
    return kept;
}

bool Http::Redirect::sameServer(const UrlParser& a, const UrlParser& b)
{
    return equalsIgnoringAsciiCase(a.scheme, b.scheme) && equalsIgnoringAsciiCase(a.host, b.host) &&
           Connection::wirePort(a.port) == Connection::wirePort(b.port);
}

}  // namespace util
