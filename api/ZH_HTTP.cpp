// ZH_HTTP exports: start the process-wide HTTP client, perform requests with
// tries, stop the client.
#include "external/util/win32.h"

#include <string>

#include "ZemboUtilityLib.h"
#include "api/api_result.h"
#include "api/text_buffer.h"
#include "external/util/http.h"

namespace ZH_HTTP {

namespace {

const wchar_t kDefaultUserAgent[] =
    L"Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 10.0; WOW64; Trident/7.0; .NET4.0C; "
    L".NET4.0E; InfoPath.3) Brevlin ( Pellora/8.0.0.0803, en-US; Hestora/1.0.9.428 )";

const wchar_t kDefaultHeaders[] = L"Content-Type: application/json";

const int kStatusOk = 200;

}  // namespace

// Null and empty differ here: null is refused with false, while an empty string selects
// kDefaultUserAgent.
bool Init(const wchar_t* userAgent)
{
    if (userAgent == nullptr) {
        return false;
    }
    // Exceptions are turned into false so that none crosses the export boundary into the caller's
    // module.
    try {
        return util::Http::createInstance(*userAgent != L'\0' ? userAgent : kDefaultUserAgent);
    } catch (...) {
        return false;
    }
}

int Request(const wchar_t* method, const wchar_t* url, const wchar_t* headers, const char* body,
            char* buffer, unsigned int capacity, unsigned int* length, int timeout, int tries)
{
    // Headers and body may be empty but not null. Empty headers are replaced by kDefaultHeaders
    // further down.
    if (method == nullptr || url == nullptr || buffer == nullptr || headers == nullptr ||
        body == nullptr) {
        return api::InvalidArgument;
    }
    try {
        util::Http::Request request;
        request.method = method;
        request.url = url;
        request.headers = *headers != L'\0' ? headers : kDefaultHeaders;
        request.body = body;
        request.timeout = timeout;
        util::Http::Response response;
        // Only a status other than 200 uses up a try: with tries 3 and answers 503, 503, 200, the
        // third body is handed over. A zero from util::Http::request ends the loop at once with
        // RequestFailed.
        for (int i = 0; i < tries; ++i) {
            if (util::Http::request(request, response) == 0) {
                return api::RequestFailed;
            }
            if (response.status == kStatusOk) {
                return api::copyToBuffer(response.body, buffer, capacity, length) == api::Ok
                           ? kStatusOk
                           : api::BufferTooSmall;
            }
        }
        // Reached when no try gave 200. The last status is returned, for example 404, and the
        // buffer is left unwritten.
        return response.status;
    } catch (...) {
        return 0;  // as when no response was delivered
    }
}

void Release()
{
    util::Http::destroyInstance();
}

}  // namespace ZH_HTTP
