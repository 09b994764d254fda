// The MD5 exports through the DLL: text, wide text, files, and the buffer
// protocol.
#include <gtest/gtest.h>

#include "external/util/win32.h"

#include <cstring>
#include <string>
#include <vector>

#include "ZemboUtilityLib.h"
#include "encode_crypto/crypto_vectors.h"

namespace {

using namespace crypto_vectors;

// MD5 of the empty message, expected for the file of 0 bytes.
const char kEmptyDigest[] = "d41d8cd98f00b204e9800998ecf8427e";

// Turns one char into one wchar_t without a code page. That is right for ASCII such as hex digits,
// but where char is signed the byte E9 would become FFE9, so other text must not come through
// here.
std::wstring widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// The narrow and wide overloads must agree on the suite because its texts are ASCII and reach the
// digest as the same bytes.
TEST(Md5Exports, Rfc1321Suite)
{
    for (const DigestCase& c : kRfc1321Suite) {
        char buffer[40];
        unsigned int length = 0;
        // ASSERT, since the buffer is uninitialised and a failed call would leave nothing to
        // compare.
        ASSERT_EQ(0, ZH_ENCODE::encode_md5(c.message, buffer, 40, &length)) << c.message;
        EXPECT_EQ(32u, length);
        EXPECT_STREQ(c.digest, buffer) << '"' << c.message << '"';

        const std::wstring wide = widen(c.message);
        wchar_t wideBuffer[40];
        ASSERT_EQ(0, ZH_ENCODE::encode_md5(wide.c_str(), wideBuffer, 40, &length));
        EXPECT_EQ(widen(c.digest), wideBuffer) << '"' << c.message << '"';
    }
}

// A digest has 32 hex digits and a terminator: capacity 32 is refused with 3, and 33 is the
// smallest that works. The length is reported as 32 either way and leaves out the terminator, so a
// refused call still tells how much room is needed.
TEST(Md5Exports, CapacityMustExceed32)
{
    struct Case {
        unsigned int capacity;
        int expected;
    } cases[] = {{0, 3}, {32, 3}, {33, 0}};
    for (const Case& c : cases) {
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        unsigned int length = 0;
        EXPECT_EQ(c.expected, ZH_ENCODE::encode_md5("abc", buffer, c.capacity, &length))
            << c.capacity;
        EXPECT_EQ(32u, length);
        if (c.expected == 0) {
            EXPECT_STREQ(kRfc1321Suite[2].digest, buffer);
        } else {
            EXPECT_EQ('x', buffer[0]) << "buffer untouched at capacity " << c.capacity;
        }
    }
    // Room for exactly 32 digits and the terminator.
    char buffer[33];
    EXPECT_EQ(0, ZH_ENCODE::encode_md5("abc", buffer, 33, nullptr)) << "length pointer optional";
}

// A null argument gives 2 and leaves even the length alone, unlike a short buffer, which still
// reports it. The casts pick the overload, because a bare nullptr fits both the char and the
// wchar_t form.
TEST(Md5Exports, NullTextPathOrBufferWritesNothing)
{
    char buffer[40] = "x";
    wchar_t wide[40] = L"x";
    unsigned int length = 77;
    EXPECT_EQ(2, ZH_ENCODE::encode_md5(static_cast<const char*>(nullptr), buffer, 40, &length));
    EXPECT_EQ(2, ZH_ENCODE::encode_md5("abc", nullptr, 40, &length));
    EXPECT_EQ(2, ZH_ENCODE::encode_md5(static_cast<const wchar_t*>(nullptr), wide, 40, &length));
    EXPECT_EQ(2, ZH_ENCODE::encode_md5(L"abc", nullptr, 40, &length));
    EXPECT_EQ(2, ZH_ENCODE::encode_file_md5(static_cast<const char*>(nullptr), buffer, 40,
                                            &length));
    // The null buffer decides the result whatever the path names; a file that cannot be opened
    // would give 1.
    EXPECT_EQ(2, ZH_ENCODE::encode_file_md5("C:\\x", nullptr, 40, &length));
    EXPECT_EQ(2, ZH_ENCODE::encode_file_md5(static_cast<const wchar_t*>(nullptr), wide, 40,
                                            &length));
    EXPECT_EQ(2, ZH_ENCODE::encode_file_md5(L"C:\\x", nullptr, 40, &length));
    // The eight calls share this variable, so one check at the end covers them.
    EXPECT_EQ(77u, length);
    EXPECT_STREQ("x", buffer);
    EXPECT_STREQ(L"x", wide);
}

// Narrow text is digested byte for byte; wide text through the ANSI code
// page (1252 here), so texts that convert to the same bytes agree.
TEST(Md5Exports, NarrowBytesAsTheyStandWideThroughTheAnsiCodePage)
{
    // The expected digests depend on 1252, where U+00E9 is the byte E9 and U+20AC is the byte 80.
    // Under another code page the test stops here instead of reporting digests that mean nothing.
    ASSERT_EQ(1252u, GetACP());
    struct Case {
        const char* narrow;
        const wchar_t* wide;
        const char* digest;
    } cases[] = {
        {"\xe9", L"\u00e9", "3406877694691ddd1dfb0aca54681407"},
        {"\x80", L"\u20ac", "8d39dd7eef115ea6975446ef4082951f"},
    };
    for (const Case& c : cases) {
        char buffer[40];
        wchar_t wide[40];
        ASSERT_EQ(0, ZH_ENCODE::encode_md5(c.narrow, buffer, 40, nullptr));
        EXPECT_STREQ(c.digest, buffer);
        ASSERT_EQ(0, ZH_ENCODE::encode_md5(c.wide, wide, 40, nullptr));
        EXPECT_EQ(widen(c.digest), wide);
    }
}

// Gives a test a temporary folder of its own process and removes it afterwards. Files must be made
// through write(), which notes their paths: RemoveDirectoryW fails on a folder that still holds
// something.
class Md5FileExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        ASSERT_NE(0u, GetTempPathW(MAX_PATH, temp));
        // GetTempPathW ends its result with a backslash, so the folder name follows directly.
        m_folder = std::wstring(temp) + L"zembo_md5_" + std::to_wstring(GetCurrentProcessId());
        // The name depends on the process id alone, so a folder left from an earlier run with the
        // same id is accepted.
        ASSERT_TRUE(CreateDirectoryW(m_folder.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
    }

    void TearDown() override
    {
        for (const std::wstring& file : m_files) {
            DeleteFileW(file.c_str());
        }
        RemoveDirectoryW(m_folder.c_str());
    }

    // Creates or truncates the file and closes it before returning. The handle is opened with
    // share mode 0, so the export could not open the file while it stayed open.
    std::wstring write(const std::wstring& name, const std::string& content)
    {
        const std::wstring path = m_folder + L"\\" + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // EXPECT, because ASSERT needs a function that returns void.
        EXPECT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        if (!content.empty()) {
            WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written,
                      nullptr);
        }
        CloseHandle(file);
        m_files.push_back(path);
        return path;
    }

    // Keeps the low byte of each unit: U+00E9 gives E9, but U+0101 would give 01. The temporary
    // folder's path must survive this for the narrow exports to find the files.
    static std::string narrow(const std::wstring& ascii)
    {
        return std::string(ascii.begin(), ascii.end());
    }

    std::wstring m_folder;
    std::vector<std::wstring> m_files;
};

// 65 bytes is one 64-byte block and one byte over, while 1024 and 2048 are 16 and 32 whole blocks.
// The length 0 shows that an empty file is a success, unlike a file that cannot be read.
TEST_F(Md5FileExports, FilesOfWholeAndPartReads)
{
    struct Case {
        size_t length;
        std::string digest;
    } cases[] = {{0, kEmptyDigest}, {65, alphabetDigest(65)}, {1024, alphabetDigest(1024)},
                 {2048, alphabetDigest(2048)}};
    for (const Case& c : cases) {
        const std::string content = alphabetMessage(c.length);
        const std::wstring path = write(L"f" + std::to_wstring(c.length) + L".bin", content);

        char buffer[40];
        unsigned int length = 0;
        ASSERT_EQ(0, ZH_ENCODE::encode_file_md5(narrow(path).c_str(), buffer, 40, &length))
            << c.length;
        EXPECT_EQ(32u, length);
        EXPECT_EQ(c.digest, buffer) << c.length << "-byte file";
        // The same bytes as text.
        char text[40];
        // encode_md5 takes no length and ends at the first zero, so this comparison needs content
        // without zero bytes.
        ASSERT_EQ(0, ZH_ENCODE::encode_md5(content.c_str(), text, 40, nullptr));
        EXPECT_STREQ(text, buffer) << c.length;

        wchar_t wide[40];
        ASSERT_EQ(0, ZH_ENCODE::encode_file_md5(path.c_str(), wide, 40, &length));
        EXPECT_EQ(widen(c.digest), wide) << c.length << "-byte file, wide path";
    }
}

// A file that cannot be opened or read is a failure, never the digest of
// the empty message; nothing is written.
TEST_F(Md5FileExports, UnreadableFileFailsAndWritesNothing)
{
    struct Case {
        std::wstring path;
        const char* why;
    } cases[] = {
        {m_folder + L"\\missing.bin", "missing file"},
        {m_folder, "a folder"},
        // Opens, but the first read fails (Wine maps Z: to the Unix root).
        {L"Z:\\proc\\self\\mem", "read error"},
        {L"", "empty path"},
    };
    // The arguments themselves are valid here, so the result is 1 and not 2. The length stays 77,
    // which tells this failure from a short buffer.
    for (const Case& c : cases) {
        char buffer[40] = "x";
        wchar_t wide[40] = L"x";
        unsigned int length = 77;
        EXPECT_EQ(1, ZH_ENCODE::encode_file_md5(narrow(c.path).c_str(), buffer, 40, &length))
            << c.why;
        EXPECT_EQ(1, ZH_ENCODE::encode_file_md5(c.path.c_str(), wide, 40, &length)) << c.why;
        EXPECT_EQ(77u, length) << c.why;
        EXPECT_STREQ("x", buffer) << c.why;
        EXPECT_STREQ(L"x", wide) << c.why;
    }
}

// A wide path that the ANSI code page cannot hold unchanged must not open
// the look-alike file that its best-fit conversion names.
TEST_F(Md5FileExports, WidePathOutsideTheAnsiCodePageFailsRatherThanOpenAnother)
{
    // U+0101 is an a with a macron, and its best fit in 1252 is a plain a. A path converted that
    // way would name this file, and the call would succeed with the wrong digest.
    write(L"a.txt", "look-alike");
    wchar_t wide[40] = L"x";
    EXPECT_EQ(1, ZH_ENCODE::encode_file_md5((m_folder + L"\\\u0101.txt").c_str(), wide, 40,
                                            nullptr));
    EXPECT_STREQ(L"x", wide);

    // A name the code page holds (é is 0xE9 in 1252) is found by both paths.
    const std::wstring path = write(L"\u00e9.txt", "abc");
    ASSERT_EQ(0, ZH_ENCODE::encode_file_md5(path.c_str(), wide, 40, nullptr));
    EXPECT_EQ(widen(kRfc1321Suite[2].digest), wide);
    // The byte E9 is written out because the narrow export takes its path in the ANSI code page.
    const std::string ansi = narrow(m_folder) + "\\\xe9.txt";
    char buffer[40];
    ASSERT_EQ(0, ZH_ENCODE::encode_file_md5(ansi.c_str(), buffer, 40, nullptr));
    EXPECT_STREQ(kRfc1321Suite[2].digest, buffer);
}

// The file is opened with deny-none sharing: a writer holding it open does
// not stop the digest.
TEST_F(Md5FileExports, FileOpenForWritingElsewhereIsStillRead)
{
    const std::wstring path = write(L"shared.bin", "abc");
    // The writer shares reading and writing, but its own write access means that a reader which
    // does not share writing would be refused with a sharing violation.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    wchar_t wide[40];
    // EXPECT and not ASSERT, so that the writer is closed even if the call fails; an open handle
    // would keep TearDown from deleting the file.
    EXPECT_EQ(0, ZH_ENCODE::encode_file_md5(path.c_str(), wide, 40, nullptr));
    CloseHandle(writer);
    EXPECT_EQ(widen(kRfc1321Suite[2].digest), wide);
}

}  // namespace
