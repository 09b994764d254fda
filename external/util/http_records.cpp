// The value records of one HTTP exchange.
#include "external/util/http.h"

namespace util {

Http::Request::Request() : method(L"GET"), noCookies(false), timeout(0)
{
}

Http::Response::Response() : status(0)
{
}

Http::Response::Response(int nStatus, const std::wstring& rawHeaders, const std::string& content)
    : status(nStatus), headers(rawHeaders), body(content)
{
}

}  // namespace util
