// The five code-page exports, called through the DLL as a host calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ZemboUtilityLib.h"

namespace {

// A null input or buffer gives 2 before anything is written. The 77 and the two x marks are shared
// by the seven calls and checked once at the end.
TEST(CodePageExports, NullInputOrBufferWritesNothing)
{
    wchar_t wide[8] = {L'x'};
    char narrow[8] = {'x'};
    unsigned int length = 77;
    EXPECT_EQ(2, ZH_ENCODE::utf8_to_unicode(nullptr, wide, 8, &length));
    EXPECT_EQ(2, ZH_ENCODE::utf8_to_unicode("a", nullptr, 8, &length));
    EXPECT_EQ(2, ZH_ENCODE::unicode_to_utf8(nullptr, narrow, 8, &length));
    EXPECT_EQ(2, ZH_ENCODE::unicode_to_utf8(L"a", nullptr, 8, &length));
    EXPECT_EQ(2, ZH_ENCODE::latin_to_unicode(nullptr, wide, 8, &length));
    EXPECT_EQ(2, ZH_ENCODE::ansi_to_unicode(nullptr, wide, 8, &length, 0));
    EXPECT_EQ(2, ZH_ENCODE::unicode_to_ansi(L"a", nullptr, 8, &length, 0));
    EXPECT_EQ(77u, length);
    EXPECT_EQ(L'x', wide[0]);
    EXPECT_EQ('x', narrow[0]);
}

// The euro sign takes three UTF-8 bytes, E2 82 AC, and a terminator, so capacity 3 is refused and
// 4 is enough. The length is 3 in each case: it leaves out the terminator and is set even when the
// text does not fit.
TEST(CodePageExports, EuroSignToUtf8HonoursCapacity)
{
    struct Case {
        unsigned int capacity;
        int expected;
    } cases[] = {{0, 3}, {3, 3}, {4, 0}};
    for (const Case& c : cases) {
        char buffer[8];
        std::memset(buffer, 'x', sizeof buffer);
        unsigned int length = 0;
        EXPECT_EQ(c.expected, ZH_ENCODE::unicode_to_utf8(L"\u20AC", buffer, c.capacity, &length))
            << "capacity " << c.capacity;
        EXPECT_EQ(3u, length);
        if (c.expected == 0) {
            EXPECT_STREQ("\xE2\x82\xAC", buffer);
        } else {
            EXPECT_EQ('x', buffer[0]);
        }
    }
}

TEST(CodePageExports, EuroSignFromUtf8)
{
    wchar_t buffer[4];
    unsigned int length = 0;
    ASSERT_EQ(0, ZH_ENCODE::utf8_to_unicode("\xE2\x82\xAC", buffer, 4, &length));
    EXPECT_EQ(1u, length);
    EXPECT_EQ(0x20AC, buffer[0]);
    // The buffer starts uninitialised, so this zero was written by the call.
    EXPECT_EQ(0, buffer[1]);
}

TEST(CodePageExports, LatinE9IsOneCharacter)
{
    wchar_t buffer[4];
    unsigned int length = 0;
    ASSERT_EQ(0, ZH_ENCODE::latin_to_unicode("\xE9", buffer, 4, &length));
    EXPECT_EQ(1u, length);
    EXPECT_EQ(0xE9, buffer[0]);
}

// Lengths count units of the output type: U+1F600 is two wchar_t or four bytes. The way back takes
// no length and relies on the terminator that the first call wrote.
TEST(CodePageExports, OutsideTheBmpCountsTwoWideAndFourUtf8)
{
    const char* utf8 = "\xF0\x9F\x98\x80";
    wchar_t wide[4];
    unsigned int length = 0;
    ASSERT_EQ(0, ZH_ENCODE::utf8_to_unicode(utf8, wide, 4, &length));
    EXPECT_EQ(2u, length);
    char back[8];
    ASSERT_EQ(0, ZH_ENCODE::unicode_to_utf8(wide, back, 8, &length));
    EXPECT_EQ(4u, length);
    EXPECT_STREQ(utf8, back);
}

// 65001 is the Windows number for UTF-8, so the ANSI exports accept it like any other code page.
TEST(CodePageExports, CodePage65001ActsLikeUtf8)
{
    wchar_t wide[4];
    unsigned int length = 0;
    ASSERT_EQ(0, ZH_ENCODE::ansi_to_unicode("\xE2\x82\xAC", wide, 4, &length, 65001));
    EXPECT_EQ(1u, length);
    EXPECT_EQ(0x20AC, wide[0]);
    char narrow[8];
    ASSERT_EQ(0, ZH_ENCODE::unicode_to_ansi(L"\u20AC", narrow, 8, &length, 65001));
    EXPECT_EQ(3u, length);
    EXPECT_STREQ("\xE2\x82\xAC", narrow);
}

// The return code does not tell an unknown code page from empty input: both give 0, length 0 and a
// lone terminator.
TEST(CodePageExports, UnknownCodePageGivesEmptyTextWithSuccess)
{
    wchar_t wide[4] = {L'x'};
    char narrow[4] = {'x'};
    unsigned int length = 9;
    EXPECT_EQ(0, ZH_ENCODE::ansi_to_unicode("abc", wide, 4, &length, 12345));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(0, wide[0]);
    // Set again so that the zero below comes from the second call.
    length = 9;
    EXPECT_EQ(0, ZH_ENCODE::unicode_to_ansi(L"abc", narrow, 4, &length, 12345));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(0, narrow[0]);
}

// Even an empty result needs a terminator. Capacity 0 is refused with 3 although the length is 0,
// and capacity 1 writes the zero and leaves the next unit alone.
TEST(CodePageExports, EmptyInputNeedsOneUnitOfRoom)
{
    wchar_t wide[2] = {L'x', L'x'};
    unsigned int length = 9;
    EXPECT_EQ(3, ZH_ENCODE::utf8_to_unicode("", wide, 0, &length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(L'x', wide[0]);
    EXPECT_EQ(0, ZH_ENCODE::utf8_to_unicode("", wide, 1, nullptr));
    EXPECT_EQ(0, wide[0]);
    EXPECT_EQ(L'x', wide[1]);
}

}  // namespace
