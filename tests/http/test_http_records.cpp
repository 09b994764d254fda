// The value records that carry one exchange.
#include <gtest/gtest.h>

#include <string>

#include "external/util/http.h"

namespace {

TEST(HttpRecords, DefaultsAreAnEmptyGet)
{
    const util::Http::Request request;
    EXPECT_EQ(L"GET", request.method);
    EXPECT_TRUE(request.url.empty());
    EXPECT_TRUE(request.headers.empty());
    EXPECT_TRUE(request.body.empty());
    EXPECT_FALSE(request.noCookies);
    EXPECT_EQ(0, request.timeout);

    const util::Http::Response response;
    // Zero is not an HTTP status code, so an unfilled response can be told from an answered one.
    EXPECT_EQ(0, response.status);
    EXPECT_TRUE(response.headers.empty());
    EXPECT_TRUE(response.body.empty());
}

TEST(HttpRecords, CopiesKeepEveryFieldAndEveryByte)
{
    util::Http::Request request;
    request.method = L"POST";
    request.url = L"http://h/p";
    request.headers = L"A: 1\r\nB: 2";
    // The length keeps the zero byte and the `b` behind it; built from the literal alone, the
    // string would be just `a`.
    request.body = std::string("a\0b", 3);
    request.noCookies = true;
    request.timeout = 5000;

    util::Http::TaskInfo info;
    info.request = request;
    info.response = util::Http::Response(404, L"HTTP/1.1 404 Not Found\r\n", std::string("x\0y", 3));
    // Copying the outer record has to copy both nested ones. The checks compare the copy with
    // literals, not with `info`, so a field lost before the copy would show too.
    const util::Http::TaskInfo copy = info;
    EXPECT_EQ(L"POST", copy.request.method);
    EXPECT_EQ(L"http://h/p", copy.request.url);
    EXPECT_EQ(L"A: 1\r\nB: 2", copy.request.headers);
    EXPECT_EQ(std::string("a\0b", 3), copy.request.body);
    EXPECT_TRUE(copy.request.noCookies);
    EXPECT_EQ(5000, copy.request.timeout);
    EXPECT_EQ(404, copy.response.status);
    EXPECT_EQ(L"HTTP/1.1 404 Not Found\r\n", copy.response.headers);
    EXPECT_EQ(std::string("x\0y", 3), copy.response.body);
}

}  // namespace
