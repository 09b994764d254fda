// The ZH_REGISTER exports, called through the DLL as a host calls them, on a
// test key; what they write is read back with Wine's own reg.exe as well.
#include <gtest/gtest.h>

#include "external/util/win32.h"

#include <string>
#include <vector>

#include "ZemboUtilityLib.h"
#include "registry/test_key.h"

using test_support::keyExists;
using test_support::makeKey;
using test_support::setBytes;
using test_support::setRaw;
using test_support::TestKey;
using test_support::valueExists;

namespace {

// Each test makes a TestKey and points the exports at paths below it, mostly through this root.
// Results are judged from several sides: the return value, the outputs, plain Win32 helpers that
// inspect the key, and reg.exe run as a separate process by regQuery. Outputs are often filled
// beforehand with marks such as 77 or '#', so that an output left alone can be told from one that
// was cleared. TestKey deletes its path but does not create it, so a test that needs the key must
// have a helper or an export make it first.
const HKEY kUser = HKEY_CURRENT_USER;

struct RegOutput {
    DWORD exitCode;
    std::string text;
};

// Runs `reg.exe query HKCU\<path> <options>` and returns its exit code and
// what it printed.
RegOutput regQuery(const std::wstring& path, const std::wstring& options = L"")
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    // Both pipe ends were created inheritable. Taking the flag off the read end leaves the child
    // with the write end alone.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    // Errors go into the same pipe, so a failed query shows its message in the assertion text.
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // CreateProcessW may write into its command line, hence a modifiable string. The path is
    // quoted because it may contain spaces; the options are not, so that "/v text" arrives as two
    // arguments.
    std::wstring command = L"reg.exe query \"HKCU\\" + path + L"\" " + options;
    PROCESS_INFORMATION process{};
    // These values stand if the process cannot be started; otherwise both are replaced.
    RegOutput output{0xFFFFFFFF, "<reg.exe not started>"};
    if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                       nullptr, &startup, &process)) {
        // The parent's copy has to be closed before reading. ReadFile reports the end of the pipe
        // once no write handle is left, so with this one open the loop would never finish.
        CloseHandle(writeEnd);
        writeEnd = nullptr;
        output.text.clear();
        char chunk[4096];
        DWORD read = 0;
        // The pipe is emptied before the wait below. A child that filled the pipe buffer would
        // block in its write, and waiting for it first would stall both sides.
        while (ReadFile(readEnd, chunk, sizeof chunk, &read, nullptr) && read != 0) {
            output.text.append(chunk, read);
        }
        WaitForSingleObject(process.hProcess, 30000);
        GetExitCodeProcess(process.hProcess, &output.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // Still open only when the process was not started.
    if (writeEnd != nullptr) {
        CloseHandle(writeEnd);
    }
    CloseHandle(readEnd);
    return output;
}

// Cuts each character down to a char, which is right for ASCII; the one text passed here is a run
// of 'a'.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// What RegGetStringW delivers with room to spare.
struct TextResult {
    int result;
    unsigned int length;
    std::wstring text;
};

TextResult readString(const std::wstring& path, const std::wstring& name)
{
    // 300 characters hold the longest text the tests expect, 130, with its terminator. The '#'
    // filling and the length of 999 show whether the export wrote its outputs. The text is taken
    // up to the first terminator, so the export must have written one.
    wchar_t buffer[300];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    TextResult r{};
    r.length = 999;
    r.result = ZH_REGISTER::RegGetStringW(kUser, path.c_str(), name.c_str(), buffer, 300, &r.length);
    r.text = buffer;
    return r;
}

// ---- null arguments ---------------------------------------------------------------

TEST(RegisterExports, NullArgumentsAreRefusedWithoutARegistryCall)
{
    TestKey key;
    // path() returns a temporary, so the string is kept here for as long as the raw pointer to it
    // is used.
    const std::wstring keyPath = key.path();
    const wchar_t* path = keyPath.c_str();
    wchar_t buffer[8] = {L'#'};
    wchar_t* slots[2] = {};
    // Both 77s must survive the refused calls: a null argument leaves the outputs alone, whereas a
    // missing key sets the count to 0 in the enumeration test.
    unsigned int count = 77;
    unsigned long number = 77;
    EXPECT_FALSE(ZH_REGISTER::RegCheckValueW(kUser, nullptr, L"v"));
    EXPECT_FALSE(ZH_REGISTER::RegCreateKeyW(kUser, nullptr));
    EXPECT_FALSE(ZH_REGISTER::RegDeleteSubKeyW(kUser, nullptr));
    EXPECT_FALSE(ZH_REGISTER::RegDeleteValueW(kUser, nullptr, L"v"));
    EXPECT_FALSE(ZH_REGISTER::RegDeleteValueW(kUser, path, nullptr));
    EXPECT_FALSE(ZH_REGISTER::RegEnumKeyItemW(kUser, nullptr, slots, 2, &count));
    EXPECT_FALSE(ZH_REGISTER::RegEnumKeyItemW(kUser, path, nullptr, 2, &count));
    EXPECT_FALSE(ZH_REGISTER::RegEnumValueNameW(kUser, nullptr, slots, 2, &count, REG_SZ));
    EXPECT_FALSE(ZH_REGISTER::RegEnumValueNameW(kUser, path, nullptr, 2, &count, REG_SZ));
    EXPECT_EQ(77u, count);
    // The getters answer with a code, not a bool: 2 for a null argument here, 3 for too small a
    // capacity and 0 for success in the tests below.
    EXPECT_EQ(2, ZH_REGISTER::RegGetDwordW(kUser, nullptr, L"v", &number));
    EXPECT_EQ(2, ZH_REGISTER::RegGetDwordW(kUser, path, nullptr, &number));
    EXPECT_EQ(2, ZH_REGISTER::RegGetDwordW(kUser, path, L"v", nullptr));
    EXPECT_EQ(77u, number);
    EXPECT_EQ(2, ZH_REGISTER::RegGetStringW(kUser, nullptr, L"v", buffer, 8, nullptr));
    EXPECT_EQ(2, ZH_REGISTER::RegGetStringW(kUser, path, nullptr, buffer, 8, nullptr));
    EXPECT_EQ(2, ZH_REGISTER::RegGetStringW(kUser, path, L"v", nullptr, 8, nullptr));
    EXPECT_EQ(L'#', buffer[0]);
    EXPECT_FALSE(ZH_REGISTER::RegSetDwordW(kUser, nullptr, L"v", 1));
    EXPECT_FALSE(ZH_REGISTER::RegSetDwordW(kUser, path, nullptr, 1));
    EXPECT_FALSE(ZH_REGISTER::RegSetStringW(kUser, nullptr, L"v", L"t"));
    EXPECT_FALSE(ZH_REGISTER::RegSetStringW(kUser, path, nullptr, L"t"));
    EXPECT_FALSE(ZH_REGISTER::RegSetStringW(kUser, path, L"v", nullptr));
    // TestKey has not created this key, so finding it would mean that one of the setters or
    // RegCreateKeyW had acted before checking its arguments.
    EXPECT_FALSE(keyExists(key.path())) << "nothing was created";
}

// ---- values -------------------------------------------------------------------------

TEST(RegisterExports, ValuesWrittenBelowMissingKeysAreReadBackByRegExe)
{
    TestKey key;
    const std::wstring path = key.path(L"made\\on\\the\\way");
    // None of the four levels exists yet, nor does the test key above them; the setter has to
    // create the whole path.
    ASSERT_TRUE(ZH_REGISTER::RegSetDwordW(kUser, path.c_str(), L"number", 0x12345678));
    ASSERT_TRUE(ZH_REGISTER::RegSetStringW(kUser, path.c_str(), L"text", L"hello world"));
    // An empty name addresses the key's default value.
    ASSERT_TRUE(ZH_REGISTER::RegSetStringW(kUser, path.c_str(), L"", L"default"));

    const RegOutput all = regQuery(path);
    EXPECT_EQ(0u, all.exitCode) << all.text;
    // The search texts depend on the four spaces reg.exe puts between its columns.
    EXPECT_NE(std::string::npos, all.text.find("number    REG_DWORD    0x12345678")) << all.text;
    EXPECT_NE(std::string::npos, all.text.find("text    REG_SZ    hello world")) << all.text;
    // reg.exe prints the default value under a label of its own, so only the type and the data are
    // matched.
    EXPECT_NE(std::string::npos, all.text.find("REG_SZ    default")) << all.text;

    unsigned long number = 0;
    EXPECT_EQ(0, ZH_REGISTER::RegGetDwordW(kUser, path.c_str(), L"number", &number));
    EXPECT_EQ(0x12345678u, number);
    EXPECT_EQ(L"hello world", readString(path, L"text").text);
    EXPECT_EQ(L"default", readString(path, L"").text);
    EXPECT_TRUE(ZH_REGISTER::RegCheckValueW(kUser, path.c_str(), std::wstring(L"text")));

    EXPECT_TRUE(ZH_REGISTER::RegDeleteValueW(kUser, path.c_str(), L"text"));
    EXPECT_FALSE(ZH_REGISTER::RegDeleteValueW(kUser, path.c_str(), L"text")) << "already gone";
    EXPECT_FALSE(ZH_REGISTER::RegCheckValueW(kUser, path.c_str(), std::wstring(L"text")));
    EXPECT_NE(0u, regQuery(path, L"/v text").exitCode) << "reg.exe no longer finds it";
    EXPECT_TRUE(ZH_REGISTER::RegDeleteValueW(kUser, path.c_str(), L"number"));
    // number still holds 0x12345678 from the earlier read, so the 0 below was written by this
    // call. The result is 0 as well, which means a caller cannot tell a missing value from a
    // stored zero.
    EXPECT_EQ(0, ZH_REGISTER::RegGetDwordW(kUser, path.c_str(), L"number", &number));
    EXPECT_EQ(0u, number) << "a missing value reads as 0";
}

TEST(RegisterExports, TextOfAtMost260BytesReadsBackElseEmpty)
{
    TestKey key;
    const std::wstring path = key.path();
    const std::wstring s129(129, L'a');
    const std::wstring s130(130, L'b');
    const std::wstring s131(131, L'c');
    // The first character of each string also serves as its value name, giving the values a, b and
    // c.
    for (const std::wstring* s : {&s129, &s130, &s131}) {
        ZH_REGISTER::RegSetStringW(kUser, path.c_str(), s->substr(0, 1).c_str(), s->c_str());
    }
    // These four bytes are "hi" in UTF-16 little-endian, stored without a terminator; the export
    // has to add one.
    setRaw(path, L"bytes", REG_BINARY, "h\0i\0", 4);
    // Stored little-endian as 68 00 69 00, the same four bytes as the binary value above.
    const DWORD hiAsNumber = 0x00690068;
    setRaw(path, L"number", REG_DWORD, &hiAsNumber, 4);
    // Three characters and a zero, twice, plus the literal's own closing zero: 9 characters, 18
    // bytes.
    setRaw(path, L"multi", REG_MULTI_SZ, L"one\0two\0", 18);
    setRaw(path, L"expand", REG_EXPAND_SZ, L"%TEMP%", 14);
    ZH_REGISTER::RegSetStringW(kUser, path.c_str(), L"empty", L"");

    struct Case {
        const wchar_t* name;
        std::wstring expected;
        const char* why;
    } cases[] = {
        {L"a", s129, "129 characters and the terminator fill 260 bytes"},
        {L"b", L"", "130 characters and the terminator need 262 bytes"},
        {L"c", L"", "131 characters"},
        {L"bytes", L"hi", "another type is read as its bytes"},
        {L"number", L"hi", "a number too"},
        {L"multi", L"one", "a multi-string gives its first string"},
        {L"expand", L"%TEMP%", "an expandable string stays unexpanded"},
        {L"empty", L"", "the empty text"},
        {L"missing", L"", "no such value"},
    };
    // Every case returns 0, including text that is too long and a value that is missing. Those two
    // read as empty text of length 0, so the result code alone does not tell them from a value
    // that really is empty.
    for (const Case& c : cases) {
        const TextResult r = readString(path, c.name);
        EXPECT_EQ(0, r.result) << c.why;
        EXPECT_EQ(c.expected.size(), r.length) << c.why;
        EXPECT_EQ(c.expected, r.text) << c.why;
    }
    const RegOutput shown = regQuery(path, L"/v a");
    EXPECT_NE(std::string::npos, shown.text.find("REG_SZ    " + narrow(s129))) << shown.text;
}

TEST(RegisterExports, TextOf130CharactersWithoutATerminatorReadsBackWhole)
{
    TestKey key;
    // 130 characters at 2 bytes each fill the 260 bytes exactly because no terminator is stored.
    // The same text written with one takes 262 bytes and reads back empty in the test above.
    const std::wstring s130(130, L'u');
    setRaw(key.path(), L"unended", REG_SZ, s130.data(), 260);
    HKEY probe = nullptr;
    RegOpenKeyExW(kUser, key.path().c_str(), 0, KEY_QUERY_VALUE, &probe);
    wchar_t data[130];
    DWORD size = sizeof data;
    // Asks the platform first, with a buffer of exactly 260 bytes. If RegQueryValueExW itself
    // refuses that size, the export's behaviour cannot be judged and the test is skipped.
    const LONG raw = RegQueryValueExW(probe, L"unended", nullptr, nullptr,
                                      reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(probe);
    if (raw == ERROR_MORE_DATA) {
        GTEST_SKIP() << "this platform's RegQueryValueExW wants room for a terminator of its own "
                        "(asks for "
                     << size << " bytes), so unterminated text of 260 bytes cannot be read";
    }
    EXPECT_EQ(s130, readString(key.path(), L"unended").text);
}

TEST(RegisterExports, TextNeedsACapacityAboveItsLength)
{
    TestKey key;
    ZH_REGISTER::RegSetStringW(kUser, key.path().c_str(), L"v", L"abcdef");
    // The capacity counts the terminator: "abcdef" has length 6, so 6 fails with code 3 and 7
    // succeeds. A missing value reads as empty text and still needs room for 1 character. The
    // length is reported on failure too, so a caller can retry with length + 1.
    struct Case {
        const wchar_t* name;
        unsigned int capacity;
        int expected;
        unsigned int length;
    } cases[] = {
        {L"v", 6, 3, 6}, {L"v", 7, 0, 6}, {L"missing", 0, 3, 0}, {L"missing", 1, 0, 0},
    };
    for (const Case& c : cases) {
        wchar_t buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        unsigned int length = 99;
        EXPECT_EQ(c.expected, ZH_REGISTER::RegGetStringW(kUser, key.path().c_str(), c.name,
                                                         buffer, c.capacity, &length))
            << "capacity " << c.capacity;
        EXPECT_EQ(c.length, length) << "capacity " << c.capacity;
        // A refused call leaves the '#' in place. A successful one puts down the first letter, or
        // just the terminator when the text is empty.
        EXPECT_EQ(c.expected == 0 ? (c.length == 0 ? L'\0' : L'a') : L'#', buffer[0])
            << "capacity " << c.capacity;
    }
}

TEST(RegisterExports, CheckValueAcceptsDataOfAtMost260Bytes)
{
    TestKey key;
    // The limit applies to the raw data size of any type, so it is tested at 260 and 261 bytes of
    // binary data.
    setBytes(key.path(), L"fits", 260);
    setBytes(key.path(), L"over", 261);
    EXPECT_TRUE(ZH_REGISTER::RegCheckValueW(kUser, key.path().c_str(), L"fits"));
    EXPECT_FALSE(ZH_REGISTER::RegCheckValueW(kUser, key.path().c_str(), L"over"));
    EXPECT_FALSE(ZH_REGISTER::RegCheckValueW(kUser, key.path().c_str(), L"missing"));
    EXPECT_FALSE(ZH_REGISTER::RegCheckValueW(kUser, key.path(L"nokey").c_str(), L"fits"));
}

// ---- keys ---------------------------------------------------------------------------

TEST(RegisterExports, CreateKeyMakesEveryLevelAndKeepsWhatExists)
{
    TestKey key;
    const std::wstring path = key.path(L"one\\two");
    EXPECT_TRUE(ZH_REGISTER::RegCreateKeyW(kUser, path.c_str()));
    EXPECT_TRUE(keyExists(path));
    // This value is the witness: it would be gone if the second call replaced the key instead of
    // opening it.
    setBytes(path, L"kept", 4);
    EXPECT_TRUE(ZH_REGISTER::RegCreateKeyW(kUser, path.c_str()));
    EXPECT_TRUE(valueExists(path, L"kept"));
}

TEST(RegisterExports, EnumerationsFollowTheListProtocol)
{
    TestKey key;
    for (const wchar_t* name : {L"K1", L"K2", L"K3"}) {
        makeKey(key.path(name));
    }
    const std::wstring path = key.path();
    wchar_t sentinel[] = L"caller's own";
    // Three empty slots for the three keys, and a fourth holding memory the library did not hand
    // out. The fourth must keep its address throughout, because the library may neither refill nor
    // release it.
    wchar_t* slots[4] = {nullptr, nullptr, nullptr, sentinel};
    unsigned int count = 0;

    // Two slots for three names: the call fails, fills nothing, but stores the count needed. A
    // caller can use that to provide enough slots and call again.
    EXPECT_FALSE(ZH_REGISTER::RegEnumKeyItemW(kUser, path.c_str(), slots, 2, &count));
    EXPECT_EQ(3u, count) << "stored although the slots are too few";
    EXPECT_EQ(nullptr, slots[0]);

    ASSERT_TRUE(ZH_REGISTER::RegEnumKeyItemW(kUser, path.c_str(), slots, 4, &count));
    EXPECT_EQ(3u, count);
    EXPECT_STREQ(L"K1", slots[0]);
    EXPECT_STREQ(L"K2", slots[1]);
    EXPECT_STREQ(L"K3", slots[2]);
    EXPECT_EQ(sentinel, slots[3]);

    // A second call refills the slots it uses and leaves the others.
    RegDeleteKeyW(kUser, key.path(L"K1").c_str());
    ASSERT_TRUE(ZH_REGISTER::RegEnumKeyItemW(kUser, path.c_str(), slots, 4, &count));
    EXPECT_EQ(2u, count);
    EXPECT_STREQ(L"K2", slots[0]);
    EXPECT_STREQ(L"K3", slots[1]);
    EXPECT_STREQ(L"K3", slots[2]) << "past the names, the earlier string stays";

    // The value list refills slots handed out by the key list.
    setBytes(path, L"first", 4);
    // At 300 bytes this value ends the list, so "third" is not reported although it is small, and
    // the call still returns true. The names sort in the order they are made, so the outcome is
    // the same whether values are listed by age or by name.
    setBytes(path, L"second", 300);
    setBytes(path, L"third", 4);
    // The values are REG_BINARY while REG_DWORD is asked for, and "first" is listed all the same:
    // the type argument does not filter it out.
    ASSERT_TRUE(ZH_REGISTER::RegEnumValueNameW(kUser, path.c_str(), slots, 4, &count, REG_DWORD));
    EXPECT_EQ(1u, count) << "the list ends at a value of more than 260 bytes";
    EXPECT_STREQ(L"first", slots[0]);

    // A key that cannot be opened gives false like too few slots do, but with a count of 0 instead
    // of the number needed.
    EXPECT_FALSE(ZH_REGISTER::RegEnumKeyItemW(kUser, key.path(L"missing").c_str(), slots, 4,
                                              &count));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(ZH_REGISTER::RegEnumValueNameW(kUser, key.path(L"missing").c_str(), slots, 4,
                                                &count, REG_SZ));
    EXPECT_EQ(0u, count);

    // Hand the library's strings back once more with a list of three, then
    // keep the caller's own slot out of it.
    makeKey(key.path(L"K4"));
    // K2, K3 and K4 fill a list of exactly three. Unlike a text capacity, the slot count needs no
    // spare entry.
    ASSERT_TRUE(ZH_REGISTER::RegEnumKeyItemW(kUser, path.c_str(), slots, 3, &count));
    EXPECT_EQ(sentinel, slots[3]);
}

TEST(RegisterExports, RecursiveDeleteRemovesAThreeLevelTreeAndLeavesTheRootOpen)
{
    TestKey key;
    ASSERT_TRUE(makeKey(key.path()));
    // A has two children, and B has one of its own, so the delete must go down two levels and also
    // handle siblings.
    const wchar_t* levels[] = {L"A", L"A\\B", L"A\\B\\C", L"A\\D"};
    for (const wchar_t* level : levels) {
        makeKey(key.path(level));
        setBytes(key.path(level), L"small", 4);
        // At 3000 bytes this is far beyond the 260 bytes at which reads and value lists give up;
        // the delete must not stop at it.
        setBytes(key.path(level), L"large", 3000);
        setRaw(key.path(level), L"", REG_SZ, L"default", 16);
    }
    // The export receives this open handle as its root and a name relative to it, in place of
    // HKEY_CURRENT_USER and a full path.
    HKEY root = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExW(kUser, key.path().c_str(), 0, KEY_ALL_ACCESS, &root));

    EXPECT_TRUE(ZH_REGISTER::RegDeleteSubKeyW(root, L"A"));
    EXPECT_FALSE(keyExists(key.path(L"A")));
    EXPECT_NE(0u, regQuery(key.path(L"A")).exitCode) << "reg.exe finds no trace of it";
    EXPECT_FALSE(ZH_REGISTER::RegDeleteSubKeyW(root, L"A")) << "already gone";

    // Writing through the same handle would fail if the export had closed it. The 6 bytes are two
    // characters and the terminator.
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(root, L"after", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(L"ok"), 6))
        << "the caller's key is still open";
    // An empty path means the root handle's own key, as the read through the full path confirms.
    EXPECT_TRUE(ZH_REGISTER::RegSetStringW(root, L"", L"again", L"ok"));
    EXPECT_EQ(L"ok", readString(key.path(), L"again").text);
    RegCloseKey(root);
}

}  // namespace
