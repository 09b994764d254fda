// RegistryHelper's access rights, enumeration ends and recursive deletion on
// a test key below HKEY_CURRENT_USER\Software\ZemboUtilityLibTest.
#include <gtest/gtest.h>

#include "external/util/win32.h"

#include <memory>
#include <string>
#include <vector>

#include "registry/test_key.h"
#include "system/registry_helper.h"

using test_support::keyExists;
using test_support::makeKey;
using test_support::ReadOnlyKey;
using test_support::setBytes;
using test_support::setRaw;
using test_support::TestKey;
using test_support::valueExists;

namespace {

using Names = std::vector<std::wstring>;

// One value and one child are created before the key becomes read-only, so every refusal below is
// tested on a key that has something to list, change or delete.
TEST(RegistryHelper, KeyThatMayOnlyBeReadRefusesWhatNeedsFullAccess)
{
    TestKey key;
    const std::wstring locked = key.path(L"locked");
    ASSERT_TRUE(makeKey(locked + L"\\child"));
    // Six bytes are two characters and the terminating null at two bytes each.
    ASSERT_TRUE(setRaw(locked, L"v", REG_SZ, L"ro", 6));
    // Declared after key, so it is destroyed first, before the destructor of TestKey runs.
    ReadOnlyKey readOnly(locked);
    ASSERT_TRUE(readOnly.applied());

    Names names;
    EXPECT_FALSE(RegistryHelper::RegEnumKeyItemW(HKEY_CURRENT_USER, locked, names));
    // The value v is there to be listed, so the empty list afterwards comes from the refusal and
    // not from an empty key.
    EXPECT_FALSE(RegistryHelper::RegEnumValueNameW(HKEY_CURRENT_USER, locked, names, REG_SZ));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(RegistryHelper::RegCreateKeyW(HKEY_CURRENT_USER, locked));
    EXPECT_FALSE(RegistryHelper::RegDeleteSubKeyW(HKEY_CURRENT_USER, locked));
    EXPECT_FALSE(RegistryHelper::RegSetStringW(HKEY_CURRENT_USER, locked, L"v", L"changed"));
    EXPECT_FALSE(RegistryHelper::RegDeleteValueW(HKEY_CURRENT_USER, locked, L"v"));
    // Read after the refused write and the refused deletion, so the old text also proves that
    // neither of them touched the value.
    EXPECT_EQ(L"ro", RegistryHelper::RegGetStringW(HKEY_CURRENT_USER, locked, L"v"))
        << "reading needs no more than the right to query";
    EXPECT_TRUE(keyExists(locked + L"\\child"));
}

// The second of three values is the one under test, and c behind it shows whether the enumeration
// went on. The call returns success even when the list was cut short, so a caller cannot tell a
// partial list from a full one. The test relies on the values being enumerated in the order they
// were written.
TEST(RegistryHelper, ValueListEndsAtTheFirstValueThatCannotBeListed)
{
    struct Case {
        std::wstring secondName;
        DWORD secondSize;
        Names expected;
        const char* why;
    } cases[] = {
        {L"b", 260, {L"a", L"b", L"c"}, "260 bytes of data fit"},
        {L"b", 300, {L"a"}, "300 bytes of data do not"},
        {L"b" + std::wstring(258, L'x'), 4, {L"a", L"b" + std::wstring(258, L'x'), L"c"},
         "a name of 259 characters fits"},
        {L"b" + std::wstring(259, L'x'), 4, {L"a"}, "a name of 260 characters does not"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since a value left from an earlier case would spoil the
        // expected list.
        TestKey key;
        setBytes(key.path(), L"a", 4);
        setBytes(key.path(), c.secondName, c.secondSize);
        setBytes(key.path(), L"c", 4);
        // The same list is expected for all three types, so the type argument does not filter what
        // is listed.
        for (DWORD type : {DWORD(REG_NONE), DWORD(REG_SZ), DWORD(REG_BINARY)}) {
            Names names;
            EXPECT_TRUE(RegistryHelper::RegEnumValueNameW(HKEY_CURRENT_USER, key.path(), names, type))
                << c.why;
            EXPECT_EQ(c.expected, names) << c.why << ", value type " << type;
        }
    }
}

// The bytes are taken as a little-endian number whatever the value's type: 34 12 gives 0x1234, and
// the text A, stored as 41 00 00 00, gives 0x41. Eight bytes give 0 and not the first four, which
// would read 0x04030201. A missing value gives 0 too, so the result alone does not tell it from a
// stored zero.
TEST(RegistryHelper, NumberIsTheFirstFourBytesOfAnyValue)
{
    TestKey key;
    const BYTE two[] = {0x34, 0x12};
    const BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const DWORD number = 0xCAFEF00D;
    setRaw(key.path(), L"two", REG_BINARY, two, sizeof two);
    setRaw(key.path(), L"eight", REG_BINARY, eight, sizeof eight);
    setRaw(key.path(), L"dword", REG_DWORD, &number, sizeof number);
    setRaw(key.path(), L"text", REG_SZ, L"A", 4);
    struct Case {
        const wchar_t* name;
        DWORD expected;
        const char* why;
    } cases[] = {
        {L"two", 0x1234, "two bytes, least significant first, the rest zero"},
        {L"eight", 0, "more than four bytes"},
        {L"dword", 0xCAFEF00D, "a number"},
        {L"text", 0x41, "text read as its bytes"},
        {L"missing", 0, "no such value"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, RegistryHelper::RegGetDwordW(HKEY_CURRENT_USER, key.path(), c.name))
            << c.why;
    }
}

// Tree A with value v and subkeys B (holding C) and D, where B cannot be
// deleted: the passes all retry B, D is never attempted, v is gone already.
TEST(RegistryHelper, RecursiveDeleteStopsAtASubkeyItCannotDelete)
{
    struct Case {
        std::wstring childB;
        bool lockB;
        const char* why;
    } cases[] = {
        {L"B", true, "a subkey that may only be read"},
        {L"B" + std::wstring(254, L'b'), false, "a subkey whose path exceeds 259 characters"},
    };
    for (const Case& c : cases) {
        TestKey key;
        const std::wstring a = key.path(L"A");
        ASSERT_TRUE(makeKey(a + L"\\" + c.childB + L"\\C"));
        ASSERT_TRUE(makeKey(a + L"\\D"));
        setBytes(a, L"v", 4);
        // Stays empty in the second case, where the length of the path and not a lock prevents the
        // deletion.
        std::unique_ptr<ReadOnlyKey> readOnly;
        if (c.lockB) {
            readOnly = std::make_unique<ReadOnlyKey>(a + L"\\" + c.childB);
            ASSERT_TRUE(readOnly->applied());
        } else {
            // The name of B has 255 characters; with the separator and the path of A the whole
            // must pass 259, or this case would test nothing.
            ASSERT_GT((a + L"\\" + c.childB).size(), 259u);
        }

        // Failure does not mean that nothing happened: the value of A is lost although both
        // subkeys remain.
        EXPECT_FALSE(RegistryHelper::RegDeleteSubKeyW(HKEY_CURRENT_USER, a)) << c.why;
        EXPECT_FALSE(valueExists(a, L"v")) << c.why;
        EXPECT_TRUE(keyExists(a + L"\\" + c.childB + L"\\C")) << c.why;
        EXPECT_TRUE(keyExists(a + L"\\D")) << c.why;
    }
}

// With an empty path the key behind the handle is itself the one to delete, so its contents must
// go at both levels.
TEST(RegistryHelper, RecursiveDeleteOfTheEmptyPathEmptiesTheCallersKey)
{
    TestKey key;
    ASSERT_TRUE(makeKey(key.path(L"A\\B\\C")));
    setBytes(key.path(L"A"), L"v", 4);
    setBytes(key.path(L"A\\B"), L"w", 4);
    HKEY root = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExW(HKEY_CURRENT_USER, key.path(L"A").c_str(), 0, KEY_ALL_ACCESS, &root));

    const BOOL result = RegistryHelper::RegDeleteSubKeyW(root, L"");
    EXPECT_FALSE(keyExists(key.path(L"A\\B")));
    // Whether A itself can go is left open; the test only demands that the result agrees with what
    // is found.
    EXPECT_EQ(result != FALSE, !keyExists(key.path(L"A"))) << "the last deletion decides";
    // Starting at 99 shows that a zero was written by the query.
    DWORD subKeys = 99;
    DWORD values = 99;
    // The query fails on a handle whose key has been deleted, so the counts are checked only when
    // the key survived.
    if (RegQueryInfoKeyW(root, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        EXPECT_EQ(0u, subKeys);
        EXPECT_EQ(0u, values);
    }
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(root)) << "the caller's key is the caller's to close";
}

}  // namespace
