// util::Http::UrlParser: splits an absolute URL into scheme, host, port and
// path.
#ifndef ZEMBO_UTIL_HTTP_URL_PARSER_H
#define ZEMBO_UTIL_HTTP_URL_PARSER_H

#include <string>

#include "external/util/http.h"

namespace util {

// True when a and b are equal with ASCII letters compared without regard to
// case on both sides; no other characters are folded.
bool equalsIgnoringAsciiCase(const std::wstring& a, const std::wstring& b);

class Http::UrlParser {
public:
    // Empty strings, port 0.
    UrlParser();

    // Splits url: scheme = the text before the first "://" (case kept);
    // host = the text from there to the first ":" or "/"; port = the decimal
    // number after that ":" as _wtoi reads it (0, negative or above 65535
    // pass), else the scheme's default port; path = everything from the
    // first "/" after the host on, query and fragment included. False when
    // there is no "://", no "/" after the host, or no port is given and the
    // scheme has no default; the fields then hold what was taken so far.
    bool parse(std::wstring url);

    // 80 for "http" and 443 for "https" in any letter case, else 0.
    int defaultPort() const;

    std::wstring scheme;
    std::wstring host;
    int port;
    std::wstring path;
};

}  // namespace util

#endif  // ZEMBO_UTIL_HTTP_URL_PARSER_H
