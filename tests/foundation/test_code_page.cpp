/*
 * Converts strings between UTF-8, ANSI, Latin and UTF-16 and checks the results, mostly by a round
 * trip through a function and its inverse. Lengths come from the string objects, so zeros inside
 * count as text. A failed conversion shows as an empty result, the same as for empty input.
 */
#include <gtest/gtest.h>

#include <string>

#include "encode/code_page.h"

namespace {

TEST(CodePage, ZeroUnitInsideIsConverted)
{
    const std::string narrow("a\0b", 3);
    const std::wstring wide = utf8_to_unicode_str(narrow);
    EXPECT_EQ(std::wstring(L"a\0b", 3), wide);
    EXPECT_EQ(narrow, unicode_to_utf8_str(wide));
}

TEST(CodePage, EmptyAndFailedConversionsAreEmpty)
{
    EXPECT_TRUE(utf8_to_unicode_str("").empty());
    EXPECT_TRUE(unicode_to_ansi_str(L"", 0).empty());
    // 12345 names no code page, so the conversion fails.
    EXPECT_TRUE(ansi_to_unicode_str("abc", 12345).empty());
    EXPECT_TRUE(unicode_to_ansi_str(L"abc", 12345).empty());
}

TEST(CodePage, LatinIsByteForCodePoint)
{
    std::string all;
    // Starts at 1, so byte b lands at index b - 1.
    for (int b = 1; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::wstring wide = latin_to_unicode_str(all);
    ASSERT_EQ(255u, wide.size());
    for (int b = 1; b < 256; ++b) {
        EXPECT_EQ(static_cast<wchar_t>(b), wide[b - 1]);
    }
}

TEST(CodePage, Utf8RoundTripOutsideTheBmp)
{
    const std::string utf8("\xF0\x9F\x98\x80");  // U+1F600
    const std::wstring wide = utf8_to_unicode_str(utf8);
    // A surrogate pair: two UTF-16 units for four UTF-8 bytes.
    ASSERT_EQ(2u, wide.size());
    EXPECT_EQ(0xD83D, wide[0]);
    EXPECT_EQ(0xDE00, wide[1]);
    EXPECT_EQ(utf8, unicode_to_utf8_str(wide));
}

}  // namespace
