// util::Http::Redirect: how a task follows a redirect answer.
#ifndef ZEMBO_UTIL_HTTP_REDIRECT_H
#define ZEMBO_UTIL_HTTP_REDIRECT_H

#include <string>

#include "external/util/http.h"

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

    // True for the statuses that are followed.
    static bool isFollowed(int status);

    // The Location resolved against the URL that was asked for, as WinINet
    // combines them; "/" is added to a target that ends after its host.
    // Empty when they do not combine or the target is not an http or https
    // URL (any letter case) that UrlParser takes.
    static std::wstring target(const std::wstring& base, const std::wstring& location);

    // The method of the request that follows the status.
    static std::wstring methodAfter(int status, const std::wstring& method);

    // The caller's header lines (separated by CR, LF or both) that go with a
    // redirected request, joined by CR LF: all but Content-Type and
    // Content-Length, and without Authorization and Cookie when the target
    // is not on the caller's own server.
    static std::wstring headersAfter(const std::wstring& headers, bool sameServer);

    // True when both URLs parse and name the same scheme and host (ASCII
    // letters in any case) and the same port as WinINet takes it (its low
    // 16 bits).
    static bool sameServer(const std::wstring& a, const std::wstring& b);
};

}  // namespace util

#endif  // ZEMBO_UTIL_HTTP_REDIRECT_H
