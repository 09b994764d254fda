// Comparison and e-mail exports, called through the DLL as a host calls them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "external/util/win32.h"

#include <psapi.h>

#include "ZemboUtilityLib.h"

namespace {

// Checks the address test, the caseless comparison and the splitting of address lists. One table
// of addresses serves both a plain run and a run from eight threads at once. The splitting tests
// deal mainly with ownership: separateEmail puts strings into the caller's slots, and a later call
// over the same slots releases those it replaces. Slots must therefore start as null or hold
// strings from an earlier call.
struct EmailCase {
    const wchar_t* text;
    bool expected;
    const char* why;
};

// The threads read this table without a lock, which works because nothing writes to it. The first
// two rows fix the lower length limit: seven characters pass, six do not, whatever their form.
const EmailCase kEmailCases[] = {
    {L"ab@c.de", true, "seven characters"},
    {L"a@b.cn", false, "six characters, though of address form"},
    {L"john.smith@mail.example.com", true, "dotted local part and domain"},
    {L"user@localhost", false, "domain without a full stop"},
    {L"user@example.c", false, "final label of one letter"},
    {L"user@example.abcdefgh", true, "final label of eight letters"},
    {L"user@example.abcdefghi", false, "final label of nine letters"},
    {L"user@example.c0m", false, "digit in the final label"},
    {L"user@example.co.uk", true, "one extra two-letter label"},
    {L"user@my_host-1.com", true, "underscore, hyphen and digit in a label"},
    {L"user@example.com  ", true, "trailing spaces"},
    {L" user@example.com", false, "leading space"},
    {L"user@example.com\t", false, "trailing tab"},
    {L"_user@example.com", false, "leading underscore"},
    {L".user@example.com", false, "leading full stop"},
    {L"-user@example.com", true, "leading hyphen"},
    {L"user.@example.com", false, "full stop before @"},
    {L"us..er@example.com", false, "two full stops in the local part"},
    {L"user@example..com", false, "two full stops in the domain"},
    {L"us+er@example.com", false, "plus sign in the local part"},
    {L"a@b@example.com", false, "second @"},
    {L"us\u00E9r@example.com", false, "letter outside ASCII in the local part"},
    {L"user@ex\u00E4mple.com", false, "letter outside ASCII in the domain"},
    {L"", false, "empty"},
};

// Placed first in the first source of this test program: the threads race
// to the first use of the shared address pattern.
TEST(EmailExports, ChecksAgreeWhenRunFromManyThreadsAtOnce)
{
    std::atomic<bool> go(false);
    std::atomic<int> wrong(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&go, &wrong] {
            // Holding the threads here until all eight exist makes their first calls fall close
            // together; started one by one, the first could finish the shared setup alone.
            while (!go) {
                std::this_thread::yield();
            }
            for (int round = 0; round < 20; ++round) {
                for (const EmailCase& c : kEmailCases) {
                    if (ZH_ENCODE::isEmailEffective(c.text) != c.expected) {
                        // The threads only count mismatches, and the main thread judges the sum
                        // once, after 8 * 20 * 24 = 3840 checks.
                        ++wrong;
                    }
                }
            }
        });
    }
    go = true;
    // Joining comes before the count is read, and also before `go` and `wrong`, which the threads
    // hold by reference, go out of scope.
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(0, wrong.load());
}

TEST(EmailExports, IsEmailEffectiveAcceptsPlausibleAddressesOnly)
{
    for (const EmailCase& c : kEmailCases) {
        EXPECT_EQ(c.expected, ZH_ENCODE::isEmailEffective(c.text)) << c.why;
    }
    EXPECT_FALSE(ZH_ENCODE::isEmailEffective(nullptr));
}

// The matcher must not need stack in proportion to the text: a text of this
// size overflowed the stack of a recursive matcher.
TEST(EmailExports, LongTextIsCheckedWithoutExhaustingTheStack)
{
    // The first address has a long run of single characters. The second lacks a final label, so
    // the matcher must also give up on such a run without deep recursion.
    const std::wstring local(100000, L'a');
    EXPECT_TRUE(ZH_ENCODE::isEmailEffective((local + L"@example.com").c_str()));
    EXPECT_FALSE(ZH_ENCODE::isEmailEffective((local + L"@example").c_str()));
    std::wstring labels = L"a@";
    // Here the repeated part is a whole label, "b." 50000 times, which tests repetition of a group
    // as well as of a single character.
    for (int i = 0; i < 50000; ++i) {
        labels += L"b.";
    }
    EXPECT_TRUE(ZH_ENCODE::isEmailEffective((labels + L"com").c_str()));
}

TEST(EmailExports, EqualNoCaseFoldsAsciiAndNeedsEqualLengths)
{
    struct Case {
        const wchar_t* first;
        const wchar_t* second;
        bool expected;
        const char* why;
    } cases[] = {
        {L"Hello World", L"hELLO wORLD", true, "ASCII case differs"},
        {L"abc", L"abc  ", false, "different lengths, trailing spaces"},
        {L"", L"", true, "two empty texts"},
        {L"abc", L"abd", false, "different letters"},
        {L"a-b", L"a_b", false, "punctuation is not folded"},
        {L"\u00C9", L"\u00E9", false, "only ASCII letters are folded: E acute stays apart"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, ZH_ENCODE::equal_no_case(c.first, c.second)) << c.why;
    }
    EXPECT_FALSE(ZH_ENCODE::equal_no_case(nullptr, L""));
    EXPECT_FALSE(ZH_ENCODE::equal_no_case(L"", nullptr));
}

// Splits at each separator and drops empty pieces. After a match the search goes on one character
// past the separator's start: in "a, b" with ", " the match is at 1, the next piece starts at 2,
// and the space stays in " b". One trailing ';' is taken off, whatever the separator.
TEST(EmailExports, SeparateEmailSplitsIntoNonEmptyPieces)
{
    struct Case {
        const wchar_t* list;
        const wchar_t* separator;
        std::vector<std::wstring> expected;
        const char* why;
    } cases[] = {
        {L"a;b;", L";", {L"a", L"b"}, "trailing separator"},
        {L"a;;b", L";", {L"a", L"b"}, "empty pieces are dropped"},
        {L";", L";", {}, "separator only"},
        {L"", L";", {}, "empty list"},
        {L"a, b", L", ", {L"a", L" b"}, "the search resumes one past the separator's start"},
        {L"a,b;", L",", {L"a", L"b"}, "a trailing ';' is dropped whatever the separator"},
        {L"a;b;;", L";", {L"a", L"b"}, "only one trailing ';' is dropped"},
        {L" x@y.com ; z@w.org", L";", {L" x@y.com ", L" z@w.org"}, "pieces are not trimmed"},
        {L"a;b", L"", {}, "an empty separator gives no pieces"},
    };
    for (const Case& c : cases) {
        // The slots must start as null, because the export releases a string that it replaces.
        wchar_t* slots[8] = {};
        // A start value that no case expects shows up if the count is not written.
        unsigned int needed = 99;
        ASSERT_EQ(0, ZH_ENCODE::separateEmail(c.list, c.separator, slots, 8, &needed)) << c.why;
        ASSERT_EQ(c.expected.size(), needed) << c.why;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(c.expected[i], slots[i]) << c.why;
        }
        EXPECT_EQ(nullptr, slots[c.expected.size()]) << c.why << ": slots past the pieces stay";
    }
}

TEST(EmailExports, SeparateEmailNeedsEnoughSlots)
{
    wchar_t marker[] = L"keep";
    wchar_t* slots[3] = {marker, marker, marker};
    unsigned int needed = 0;
    // Three pieces don't fit two slots: the count needed is reported, and the slots are neither
    // filled nor released. The markers point to a local array, which must not be released.
    EXPECT_EQ(3, ZH_ENCODE::separateEmail(L"a;b;c", L";", slots, 2, &needed));
    EXPECT_EQ(3u, needed);
    EXPECT_EQ(marker, slots[0]);
    EXPECT_EQ(marker, slots[1]);

    wchar_t* fresh[3] = {};
    // A capacity equal to the number of pieces is enough, unlike with the text exports, since no
    // slot is needed for an end mark. The count pointer may be null.
    EXPECT_EQ(0, ZH_ENCODE::separateEmail(L"a;b;c", L";", fresh, 3, nullptr));
    EXPECT_STREQ(L"c", fresh[2]);
}

TEST(EmailExports, SeparateEmailRefusesNullPointers)
{
    wchar_t* slots[2] = {};
    unsigned int needed = 99;
    EXPECT_EQ(2, ZH_ENCODE::separateEmail(nullptr, L";", slots, 2, &needed));
    EXPECT_EQ(2, ZH_ENCODE::separateEmail(L"a", nullptr, slots, 2, &needed));
    EXPECT_EQ(2, ZH_ENCODE::separateEmail(L"a", L";", nullptr, 2, &needed));
    // Null arguments are refused before the count is written, so it keeps its old value.
    EXPECT_EQ(99u, needed);
    EXPECT_EQ(nullptr, slots[0]);
}

// Reads the memory committed by this process, in bytes. Unlike the working set, this does not
// shrink when the system trims pages, so growth over many calls stays visible.
SIZE_T privateBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

// A later call over the same slots releases the strings it replaces (the
// memory stays flat over many calls) and keeps the ones it does not reach.
TEST(EmailExports, SeparateEmailReleasesReplacedStrings)
{
    // With two-byte characters a piece takes 128 KB, so each call below stores 256 KB in two
    // slots.
    const std::wstring piece(64 * 1024, L'x');
    const std::wstring list = piece + L";" + piece;
    wchar_t* slots[3] = {};
    // Fills three slots, while the longer list has just two pieces, so the third slot is the one
    // later calls don't reach.
    ASSERT_EQ(0, ZH_ENCODE::separateEmail(L"one;two;three", L";", slots, 3, nullptr));
    wchar_t* third = slots[2];

    const SIZE_T before = privateBytes();
    for (int call = 0; call < 500; ++call) {  // 128 MB if nothing were released
        ASSERT_EQ(0, ZH_ENCODE::separateEmail(list.c_str(), L";", slots, 3, nullptr));
    }
    // Losing even one of the two pieces per call would add about 62 MB, well over this limit,
    // while ordinary heap growth stays under it.
    EXPECT_LT(privateBytes(), before + 32 * 1024 * 1024);
    EXPECT_EQ(piece, slots[0]);
    EXPECT_EQ(piece, slots[1]);
    // The pointer must be the same one and its text still readable: the slot was neither replaced
    // nor released.
    EXPECT_EQ(third, slots[2]);
    EXPECT_STREQ(L"three", slots[2]);
}

}  // namespace
