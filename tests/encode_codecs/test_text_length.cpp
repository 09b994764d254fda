// The length scan of the exports' in-place input, at every alignment and
// with its terminator as the last readable unit of memory. Built twice: over
// the group scan and over the plain one that a sanitizer build uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "encode/text_length.h"
#include "encode_codecs/codec_reference.h"
#include "encode_codecs/guarded_page.h"

namespace {

using reference::Random;

// The terminator at every place of a group and every alignment of the
// start, with non-zero bytes after it that must not be counted.
TEST(TextLength, FindsTheFirstZeroUnitAtEveryAlignment)
{
    Random random(9);
    for (bool ascii : {true, false}) {
        for (size_t length = 0; length <= 200; ++length) {
            const std::string text =
                ascii ? random.from("abc019XYZ", length) : random.bytes(length, true);
            for (size_t shift = 0; shift < 64; ++shift) {
                std::string storage = std::string(shift, 'x') + text + '\0' + "after" + '\0';
                ASSERT_EQ(length, text_length(storage.c_str() + shift))
                    << length << " at " << shift;
            }
        }
    }
    for (size_t length = 0; length <= 100; ++length) {
        for (size_t shift = 0; shift < 32; ++shift) {
            std::vector<wchar_t> storage(shift + length + 4, L'x');
            storage[shift + length] = L'\0';
            storage[shift + length + 2] = L'\0';
            if (length > 0) {
                storage[shift] = L'\x100';  // a unit with a zero byte is no terminator
            }
            ASSERT_EQ(length, text_length(storage.data() + shift)) << length << " at " << shift;
        }
    }
}

// Wide units with a zero byte, above 0x7F and surrogates among the letters.
std::wstring wideText(Random& random, size_t length)
{
    const wchar_t units[] = {L'a', L'Z', L'0', 0x0100, 0x00E9, 0x4E2D, 0xD83D, 0xDE00};
    return random.from(std::wstring(units, sizeof units / sizeof units[0]), length);
}

// The terminator as the last unit before a page that cannot be read: every
// length 0..200 puts the start at every place of a group, so a scan that
// reads a group not aligned to its own size faults here.
TEST(TextLength, StopsAtATerminatorThatEndsTheReadableMemory)
{
    GuardedPage page;
    ASSERT_TRUE(page.guarded());
    Random random(10);
    for (size_t length = 0; length <= 200; ++length) {
        for (bool ascii : {true, false}) {
            const std::string text =
                ascii ? random.from("abc019XYZ", length) : random.bytes(length, true);
            ASSERT_EQ(length, text_length(page.place(text))) << "narrow, " << length;
        }
        ASSERT_EQ(length, text_length(page.place(wideText(random, length)))) << "wide, " << length;
    }
}

// A text of more than a page that crosses an 8 KiB boundary and ends just
// before a page that cannot be read and is not 8 KiB-aligned: a scan that
// reads wider groups than a page faults here, where the one-page placement
// above cannot tell.
TEST(TextLength, StopsAtATerminatorBeforeAGuardPageOffAnEightKiBBoundary)
{
    GuardedPage page(3);
    ASSERT_TRUE(page.guarded());
    ASSERT_NE(0u, reinterpret_cast<uintptr_t>(page.guard()) % 8192) << "the guard page's place";
    Random random(11);
    const size_t length = 5000;
    for (bool ascii : {true, false}) {
        const std::string text =
            ascii ? random.from("abc019XYZ", length) : random.bytes(length, true);
        const char* placed = page.place(text);
        ASSERT_LT(reinterpret_cast<uintptr_t>(placed) / 8192,
                  reinterpret_cast<uintptr_t>(page.guard()) / 8192)
            << "the text crosses an 8 KiB boundary";
        ASSERT_EQ(length, text_length(placed)) << (ascii ? "ASCII" : "narrow bytes");
    }
    ASSERT_EQ(length, text_length(page.place(wideText(random, length)))) << "wide";
}

}  // namespace
