// URL and form encoding exports, called through the DLL as a host calls them.
#include <gtest/gtest.h>

#include <string>

#include "ZemboUtilityLib.h"
#include "encode_codecs/buffer_call.h"

namespace {

using NarrowExport = int (*)(const char*, char*, unsigned int, unsigned int*);
using WideExport = int (*)(const wchar_t*, wchar_t*, unsigned int, unsigned int*);

// Each case goes through run, which hands a lambda to callWithBuffer, and the test then checks the
// return code, text, length and terminator that come back. The encoders are reached through typed
// pointers because encode_url and encode_form have narrow and wide overloads, and the pointer type
// picks one. Code 0 is success, 2 a null input or buffer, and 3 a buffer too small, where the
// needed length is still reported.
const NarrowExport kEncodeUrl = &ZH_ENCODE::encode_url;
const NarrowExport kEncodeForm = &ZH_ENCODE::encode_form;
const WideExport kEncodeUrlWide = &ZH_ENCODE::encode_url;
const WideExport kEncodeFormWide = &ZH_ENCODE::encode_form;

// The lambda binds the export and its input, leaving the buffer, capacity and length that
// callWithBuffer supplies. Capacity counts characters of type Char, not bytes.
template <class Char>
BufferCall<Char> run(int (*fn)(const Char*, Char*, unsigned int, unsigned int*), const Char* input,
                     unsigned int capacity = 256)
{
    return callWithBuffer<Char>(
        [fn, input](Char* b, unsigned int c, unsigned int* l) { return fn(input, b, c, l); }, capacity);
}

struct NarrowCase {
    const char* input;
    // A std::string, so that an expected result can hold zero bytes; a C string would end at the
    // first one.
    std::string expected;
    const char* why;
};

void expectNarrow(NarrowExport fn, const NarrowCase& c)
{
    const BufferCall<char> r = run(fn, c.input);
    // A failed ASSERT returns from this helper only, so the caller's loop still goes on to its
    // next case.
    ASSERT_EQ(0, r.code) << c.why;
    EXPECT_EQ(c.expected, r.result) << c.why;
    // The length counts zero bytes but not the terminator: "a%00b" must report 3.
    EXPECT_EQ(c.expected.size(), r.length) << c.why;
    EXPECT_TRUE(r.terminated) << c.why;
}

TEST(UrlExports, UrlEncoderKeepsItsNineMarks)
{
    const NarrowCase cases[] = {
        {"a b", "a%20b", "space"},
        {"~", "%7E", "the tilde is escaped"},
        {",'", ",'", "comma and apostrophe stay"},
        {"-_.!*'(),", "-_.!*'(),", "all nine marks stay"},
        {"azAZ09", "azAZ09", "letters and digits stay"},
        {"/?&=+%", "%2F%3F%26%3D%2B%25", "reserved characters are escaped"},
        {"\xE9", "%E9", "a byte above 0x7F is escaped as it is"},
        {"\x01\x7F", "%01%7F", "control bytes"},
        {"", "", "empty"},
    };
    for (const NarrowCase& c : cases) {
        expectNarrow(kEncodeUrl, c);
    }
}

TEST(UrlExports, FormEncoderKeepsThreeMarksAndWritesSpaceAsPlus)
{
    // Since a space becomes '+', a literal '+' has to become %2B, or the two could not be told
    // apart in the output.
    const NarrowCase cases[] = {
        {"a b+c", "a+b%2Bc", "space and plus"},
        {"*", "%2A", "the asterisk is escaped"},
        {"~", "%7E", "the tilde is escaped"},
        {".-_", ".-_", "the three marks stay"},
        {"!'(),", "%21%27%28%29%2C", "marks kept by the URL encoder are escaped"},
        {"\xE9", "%E9", "a byte above 0x7F"},
    };
    for (const NarrowCase& c : cases) {
        expectNarrow(kEncodeForm, c);
    }
}

TEST(UrlExports, WideEncodersEscapeTheUtf8Form)
{
    // Traced for the euro sign: its three UTF-8 bytes E2 82 AC give nine characters, the space
    // gives %20 and the digit stays, so 13 wide characters in all.
    struct Case {
        WideExport fn;
        NarrowExport narrow;  // the narrow form of the same encoder
        const wchar_t* input;
        const wchar_t* expected;
        const char* utf8;  // the same text in UTF-8, for the narrow encoder
    } cases[] = {
        {kEncodeUrlWide, kEncodeUrl, L"\u00E9", L"%C3%A9", "\xC3\xA9"},
        {kEncodeUrlWide, kEncodeUrl, L"\u20AC 1", L"%E2%82%AC%201", "\xE2\x82\xAC 1"},
        {kEncodeFormWide, kEncodeForm, L"\u00E9 x~", L"%C3%A9+x%7E", "\xC3\xA9 x~"},
    };
    for (const Case& c : cases) {
        const BufferCall<wchar_t> wide = run(c.fn, c.input);
        ASSERT_EQ(0, wide.code) << c.utf8;
        EXPECT_EQ(c.expected, wide.result);
        EXPECT_TRUE(wide.terminated);
        EXPECT_EQ(run(c.narrow, c.utf8).length, wide.length) << "one wide character per byte";
    }
}

TEST(UrlExports, DecoderTakesEveryEscapeAndKeepsTheRest)
{
    // The odd cases follow from taking the low four bits of a non-digit: 'z' is 0x7A, so %zz gives
    // 0xAA. In "%%41" the second % is 0x25 and counts 5, then '4' makes 0x54, which is 'T', and
    // the '1' is left as plain text. A missing digit counts 0, so "%4" gives 0x40.
    const NarrowCase cases[] = {
        {"a%20b", "a b", "an escape"},
        {"a+b", "a+b", "plus stays"},
        {"%41%42", "AB", "two escapes"},
        {"%c3%a9", "\xC3\xA9", "lower-case escapes"},
        {"%zz", "\xAA", "non-digits give the low four bits of their code"},
        {"%%41", "T1", "the second % counts 5"},
        {"x%4", "x\x40", "an escape cut after one digit"},
        {"%", std::string(1, '\0'), "a lone % at the end gives a zero byte"},
        {"a%00b", std::string("a\0b", 3), "a zero byte inside is copied with the rest"},
        {"\xE9", "\xE9", "high bytes stay"},
    };
    for (const NarrowCase& c : cases) {
        expectNarrow(&ZH_ENCODE::decode_url, c);
    }
}

// %00 decodes to one byte: the capacity test counts it.
TEST(UrlExports, DecodeCapacityCountsZeroBytes)
{
    const BufferCall<char> r = run<char>(&ZH_ENCODE::decode_url, "%00", 1);
    EXPECT_EQ(3, r.code);
    EXPECT_EQ(1u, r.length);
    EXPECT_TRUE(r.untouched);
}

TEST(UrlExports, EncodeCapacityMustExceedLength)
{
    // "%C3%A9" has six characters, so six leaves no room for the terminator and seven would be the
    // smallest capacity that works.
    const BufferCall<wchar_t> r = run(kEncodeUrlWide, L"\u00E9", 6);
    EXPECT_EQ(3, r.code);
    EXPECT_EQ(6u, r.length);
    EXPECT_TRUE(r.untouched);
}

TEST(UrlExports, NullPointersWriteNothing)
{
    char narrow[8] = "keep";
    wchar_t wide[8] = L"keep";
    unsigned int length = 77;
    for (NarrowExport fn : {kEncodeUrl, kEncodeForm, static_cast<NarrowExport>(&ZH_ENCODE::decode_url)}) {
        EXPECT_EQ(2, fn(nullptr, narrow, 8, &length));
        EXPECT_EQ(2, fn("a", nullptr, 8, &length));
    }
    for (WideExport fn : {kEncodeUrlWide, kEncodeFormWide}) {
        EXPECT_EQ(2, fn(nullptr, wide, 8, &length));
        EXPECT_EQ(2, fn(L"a", nullptr, 8, &length));
    }
    // The marker values are compared once after both loops, so a write by any of the calls shows
    // up here, though not which call made it.
    EXPECT_EQ(77u, length);
    EXPECT_STREQ("keep", narrow);
    EXPECT_STREQ(L"keep", wide);
}

}  // namespace
