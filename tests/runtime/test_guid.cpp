#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "external/util/guid.h"
#include "external/util/win32.h"

#include <objbase.h>

namespace {

bool isGuidText(const std::string& text)
{
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

TEST(Guid, ThirtySixUpperCaseCharactersAndNewEachTime)
{
    const std::string first = util::createGuid();
    const std::string second = util::createGuid();
    EXPECT_TRUE(isGuidText(first)) << first;
    EXPECT_TRUE(isGuidText(second)) << second;
    EXPECT_NE(first, second);
}

// The apartment a thread is in, found without changing it: entering the
// multithreaded apartment fails when the thread is single-threaded, is a
// repeat (S_FALSE) when it is multithreaded, and succeeds afresh (S_OK) when
// COM was not initialised; the probe's own entry is balanced.
const char* apartment()
{
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(hr)) {
        CoUninitialize();
    }
    return hr == RPC_E_CHANGED_MODE ? "STA" : hr == S_FALSE ? "MTA" : hr == S_OK ? "none" : "?";
}

TEST(Guid, LeavesTheThreadsComStateAsItWas)
{
    struct Case { DWORD init; bool initialise; const char* state; };
    const Case cases[] = {
        {0, false, "none"},
        {COINIT_APARTMENTTHREADED, true, "STA"},
        {COINIT_MULTITHREADED, true, "MTA"},
    };
    for (const Case& c : cases) {
        std::string text;
        const char* before = nullptr;
        const char* after = nullptr;
        std::thread([&] {
            if (c.initialise) {
                CoInitializeEx(nullptr, c.init);
            }
            before = apartment();
            text = util::createGuid();
            after = apartment();
            if (c.initialise) {
                CoUninitialize();
            }
        }).join();
        EXPECT_STREQ(c.state, before);
        EXPECT_STREQ(c.state, after);
        EXPECT_TRUE(isGuidText(text)) << c.state << ": " << text;
    }
}

}  // namespace
