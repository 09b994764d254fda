/*
 * Fills an array of string pointers with copies that the caller must release one by one through
 * releaseListString. Capacity is checked before any slot is touched, and a later call over the
 * same array frees what it replaces. Slots must therefore start as null or hold strings from an
 * earlier call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/string_list.h"

namespace {

using api::fillStringList;

TEST(StringList, FillsSlotsWithOwnedCopies)
{
    wchar_t* slots[3] = {nullptr, nullptr, nullptr};
    unsigned int needed = 0;
    ASSERT_EQ(api::Ok, fillStringList({L"a", L"bcd"}, slots, 3, &needed));
    EXPECT_EQ(2u, needed);
    EXPECT_STREQ(L"a", slots[0]);
    EXPECT_STREQ(L"bcd", slots[1]);
    EXPECT_EQ(nullptr, slots[2]) << "slots past the entries stay as they are";
    api::releaseListString(slots[0]);
    api::releaseListString(slots[1]);
}

TEST(StringList, TooFewSlotsTouchNothingButReportTheCount)
{
    // An array on the stack, which must not be released: the refused call has to return before it
    // touches the slot.
    wchar_t marker[] = L"keep";
    wchar_t* slots[1] = {marker};
    unsigned int needed = 0;
    EXPECT_EQ(api::BufferTooSmall, fillStringList({L"a", L"b"}, slots, 1, &needed));
    EXPECT_EQ(2u, needed);
    EXPECT_EQ(marker, slots[0]);
}

TEST(StringList, NullSlotsAreRefused)
{
    unsigned int needed = 9;
    EXPECT_EQ(api::InvalidArgument, fillStringList({L"a"}, nullptr, 1, &needed));
    EXPECT_EQ(9u, needed);
}

// A second call over the same slots releases the strings it replaces and
// keeps the ones it does not reach.
TEST(StringList, SecondCallRefillsUsedSlotsOnly)
{
    wchar_t* slots[2] = {nullptr, nullptr};
    ASSERT_EQ(api::Ok, fillStringList({L"one", L"two"}, slots, 2, nullptr));
    // Kept to show that the slot still holds the same pointer, not an equal copy.
    wchar_t* second = slots[1];
    ASSERT_EQ(api::Ok, fillStringList({L"three"}, slots, 2, nullptr));
    EXPECT_STREQ(L"three", slots[0]);
    EXPECT_EQ(second, slots[1]);
    EXPECT_STREQ(L"two", slots[1]);
    api::releaseListString(slots[0]);
    api::releaseListString(slots[1]);
}

}  // namespace
