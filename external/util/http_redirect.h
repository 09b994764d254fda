// util::Http::Redirect: how a task follows a redirect answer.
#ifndef ZEMBO_UTIL_HTTP_REDIRECT_H
#define ZEMBO_UTIL_HTTP_REDIRECT_H

#include <string>

#include "external/util/http.h"
#include "external/util/http_url_parser.h"

namespace util {

// The rules a task follows a redirect by, the same as WinINet's own
// following: 301, 302, 303 and 307 with a Location naming an http or https
// URL are followed; the next request goes without a body; 307 keeps the
// method, the others turn every method but GET and HEAD into GET; the
// caller's header lines go along but Content-Type and Content-Length, and
// Authorization and Cookie only while the target is on the scheme, host and
// port of the URL the caller asked for.
class Http::Redirect {
public:
    // Redirects one try follows at most; one more redirect ends the try.
    static const int kMaxRedirects = 10;

    // Bytes of a redirect's body that are read off (and dropped) before the
    // next request; past them the request is closed unread.
    static const unsigned int kMaxDroppedBody = 64 * 1024;

    // True for the statuses that are followed.
    static bool isFollowed(int status);

    // The Location header's bytes as URL text: bytes of 0x80 and above
    // percent-encoded as they are ("\xC3\xA9" gives "%C3%A9"), the others
    // unchanged.
    static std::wstring locationText(const std::string& bytes);

    // The Location resolved against base, the URL of the request it answered,
    // as WinINet combines them. Empty when the target is not followed: base
    // and location together could make INTERNET_MAX_URL_LENGTH (2,084)
    // characters or more (none of that length is handed to WinINet, which
    // misreads it), the result does not fit below that length, or read
    // refuses it.
    static std::wstring target(const std::wstring& base, const std::wstring& location);

    // Reads a redirect target as WinINet reads URLs: the scheme "http" or
    // "https" (any letter case) and "//"; user info up to the first "@" of
    // the authority, dropped; the host (an IPv6 literal with its brackets,
    // as InternetConnectW takes it); after a ":" a port of 1 to 65535 in
    // decimal digits, else the scheme's default; the path from the first
    // "/", "?" or "#" after the host on, "/" when it is missing or starts
    // with "?" or "#", without the fragment. False, with parts cleared, for
    // any other scheme, an empty host, or a port that is empty, not a number
    // or outside 1 to 65535.
    static bool read(const std::wstring& url, UrlParser& parts);

    // The method of the request that follows the status.
    static std::wstring methodAfter(int status, const std::wstring& method);

    // The caller's header lines (separated by CR, LF or both) that go with a
    // redirected request, joined by CR LF: all but Content-Type and
    // Content-Length, and without Authorization and Cookie when the target
    // is not on the caller's own server.
    static std::wstring headersAfter(const std::wstring& headers, bool sameServer);

    // True when the two URLs, as read for their requests (the caller's by
    // UrlParser, a target by read), name the same scheme and host (ASCII
    // letters in any case) and the same port as WinINet connects to it
    // (Connection::wirePort).
    static bool sameServer(const UrlParser& a, const UrlParser& b);
};

}  // namespace util

#endif  // ZEMBO_UTIL_HTTP_REDIRECT_H
