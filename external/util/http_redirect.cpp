#include "external/util/http_redirect.h"

#include <vector>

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

std::wstring Http::Redirect::target(const std::wstring& base, const std::wstring& location)
{
    if (location.empty()) {
        return std::wstring();
    }
    // Spaces may grow threefold when they are encoded.
    std::vector<wchar_t> combined(3 * (base.size() + location.size()) + 64, L'\0');
    DWORD length = static_cast<DWORD>(combined.size());
    if (!InternetCombineUrlW(base.c_str(), location.c_str(), combined.data(), &length,
                             ICU_ENCODE_SPACES_ONLY)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length < combined.size()) {
            return std::wstring();
        }
        combined.assign(length + 1, L'\0');
        length = static_cast<DWORD>(combined.size());
        if (!InternetCombineUrlW(base.c_str(), location.c_str(), combined.data(), &length,
                                 ICU_ENCODE_SPACES_ONLY)) {
            return std::wstring();
        }
    }
    combined.back() = L'\0';
    std::wstring url(combined.data());
    UrlParser parser;
    if (!parser.parse(url)) {
        const std::size_t separator = url.find(L"://");
        if (separator == std::wstring::npos || url.find(L'/', separator + 3) != std::wstring::npos) {
            return std::wstring();
        }
        url += L'/';
        if (!parser.parse(url)) {
            return std::wstring();
        }
    }
    if (!equalsIgnoringAsciiCase(parser.scheme, L"http") &&
        !equalsIgnoringAsciiCase(parser.scheme, L"https")) {
        return std::wstring();
    }
    return url;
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

bool Http::Redirect::sameServer(const std::wstring& a, const std::wstring& b)
{
    UrlParser first;
    UrlParser second;
    return first.parse(a) && second.parse(b) && equalsIgnoringAsciiCase(first.scheme, second.scheme) &&
           equalsIgnoringAsciiCase(first.host, second.host) &&
           static_cast<INTERNET_PORT>(first.port) == static_cast<INTERNET_PORT>(second.port);
}

}  // namespace util
