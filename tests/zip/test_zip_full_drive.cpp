// The ZH_ZIP exports on a drive that fills up: a small tmpfs that the suite
// shows to the tests' prefix as a drive letter (full_drive.sh), through the
// DLL as a host calls it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "zip.h"
#include "iowin32.h"
#include "zip/zip_export_calls.h"
#include "zip/zip_test_support.h"

namespace {

using zip_test::TempFolder;
using zip_test::unzipInto;
using zip_test::zip;

const wchar_t kMarker[] = L"zembo-full-drive";
const wchar_t kFiller[] = L"filler.bin";
constexpr size_t kBig = 3u << 20;

// Bytes that deflate cannot shrink.
std::string noise(size_t size)
{
    std::string bytes(size, '\0');
    unsigned int state = 2463534242u;
    for (char& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<char>(state);
    }
    return bytes;
}

class FullDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* letter = std::getenv("ZEMBO_ZIP_FULL_DRIVE");
        if (letter != nullptr && *letter != '\0') {
            const std::wstring root = std::wstring(letter, letter + std::strlen(letter)) + L"\\";
            if (test_support::exists(root + kMarker)) {
                m_Root = root;
            }
        }
        if (m_Root.empty()) {
            GTEST_SKIP() << "no small drive: the suite mounts one only where it may (as root)";
        }
        clear();
    }
    void TearDown() override
    {
        if (!m_Root.empty()) {
            clear();
        }
    }

    std::wstring operator[](const std::wstring& relative) const { return m_Root + relative; }

    // Fills the drive up to less than `room` free bytes.
    void fill(unsigned long long room) const
    {
        ULARGE_INTEGER available{};
        ASSERT_TRUE(GetDiskFreeSpaceExW(m_Root.c_str(), &available, nullptr, nullptr));
        ASSERT_GT(available.QuadPart, room);
        HANDLE file = CreateFileW((*this)[kFiller].c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        const std::string chunk(1u << 16, 'f');
        for (unsigned long long left = available.QuadPart - room; left > 0;) {
            const DWORD size = static_cast<DWORD>(left < chunk.size() ? left : chunk.size());
            DWORD written = 0;
            if (!WriteFile(file, chunk.data(), size, &written, nullptr) || written == 0) {
                break;
            }
            left -= written;
        }
        CloseHandle(file);
    }

    void makeRoom() const { DeleteFileW((*this)[kFiller].c_str()); }

    // Everything on the drive but its marker.
    std::set<std::wstring> listed() const
    {
        std::set<std::wstring> names = zip_test::listTree(m_Root);
        names.erase(kMarker);
        return names;
    }

private:
    void clear() const
    {
        for (const std::wstring& name : listed()) {
            test_support::removeAll(m_Root + name);
        }
    }

    std::wstring m_Root;
};

TEST_F(FullDrive, ZippingOntoAnExistingArchiveKeepsItByteForByteUntilThereIsRoom)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"small.txt"], "small");
    zip_test::writeFile(temp[L"big.bin"], noise(kBig));
    ASSERT_EQ(0, zip((*this)[L"pack.zip"], {temp[L"small.txt"]}));
    const std::string before = zip_test::readFile((*this)[L"pack.zip"]);

    fill(kBig / 3);
    EXPECT_EQ(1, zip((*this)[L"pack.zip"], {temp[L"small.txt"], temp[L"big.bin"]}));
    EXPECT_EQ(before, zip_test::readFile((*this)[L"pack.zip"]));
    EXPECT_EQ((std::set<std::wstring>{L"pack.zip", kFiller}), listed())
        << "no temporary file left";

    makeRoom();
    EXPECT_EQ(0, zip((*this)[L"pack.zip"], {temp[L"small.txt"], temp[L"big.bin"]}));
    ASSERT_EQ(0, unzipInto((*this)[L"pack.zip"], temp[L"out"]));
    EXPECT_EQ(noise(kBig), zip_test::readFile(temp[L"out\\big.bin"]));
}

TEST_F(FullDrive, AnEntryLargerThanTheFreeSpaceFailsAndKeepsTheExistingFile)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"in\\big.bin"], noise(kBig));
    zip_test::writeFile(temp[L"in\\small.txt"], "small");
    ASSERT_EQ(0, zip(temp[L"pack.zip"], {temp[L"in\\big.bin"], temp[L"in\\small.txt"]}));
    const struct {
        const char* existing;
        const char* why;
    } cases[] = {{"old", "an existing file"}, {nullptr, "a new file"}};
    for (const auto& c : cases) {
        makeRoom();
        test_support::removeAll((*this)[L"out"]);
        std::set<std::wstring> left = {kFiller, L"out", L"out\\small.txt"};
        if (c.existing != nullptr) {
            zip_test::writeFile((*this)[L"out\\big.bin"], c.existing);
            left.insert(L"out\\big.bin");
        }
        fill(kBig / 3);
        EXPECT_EQ(1, unzipInto(temp[L"pack.zip"], (*this)[L"out"])) << c.why;
        EXPECT_EQ(left, listed()) << "the other entry extracted, nothing else left: " << c.why;
        if (c.existing != nullptr) {
            EXPECT_EQ(c.existing, zip_test::readFile((*this)[L"out\\big.bin"])) << c.why;
        }

        makeRoom();
        EXPECT_EQ(0, unzipInto(temp[L"pack.zip"], (*this)[L"out"])) << c.why;
        EXPECT_EQ(noise(kBig), zip_test::readFile((*this)[L"out\\big.bin"])) << c.why;
    }
}

TEST_F(FullDrive, ZippingANewArchiveCutByAFullDriveWritesTheEntriesBeforeIt)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"small.txt"], "small");
    zip_test::writeFile(temp[L"big.bin"], noise(kBig));
    zip_test::writeFile(temp[L"after.txt"], "after");
    fill(kBig / 3);
    EXPECT_EQ(1, zip((*this)[L"pack.zip"], {temp[L"small.txt"], temp[L"big.bin"],
                                            temp[L"after.txt"]}));
    EXPECT_EQ((std::set<std::wstring>{L"pack.zip", kFiller}), listed())
        << "no temporary file left";
    makeRoom();
    ASSERT_EQ(0, unzipInto((*this)[L"pack.zip"], temp[L"out"]));
    EXPECT_EQ(std::set<std::wstring>{L"small.txt"}, zip_test::listTree(temp[L"out"]))
        << "the entries before the one cut";
}

// An archive whose entries carry these names, each holding "n", written
// with minizip itself: no file system here holds a source name of 256.
void writeNamed(const std::wstring& archive, const std::vector<std::string>& names)
{
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
    zipFile file = zipOpen2_64(archive.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    ASSERT_NE(nullptr, file);
    for (const std::string& name : names) {
        ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip64(file, name.c_str(), nullptr, nullptr, 0, nullptr,
                                                0, nullptr, Z_DEFLATED, 6, 0));
        ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(file, "n", 1));
        ASSERT_EQ(ZIP_OK, zipCloseFileInZip(file));
    }
    ASSERT_EQ(ZIP_OK, zipClose(file, nullptr));
}

// At a drive's root the folder takes 3 characters, so a component's own
// limit of 255 is reached before MAX_PATH.
TEST_F(FullDrive, AtADrivesRootAComponentOf255IsWrittenAndOneOf256Skipped)
{
    TempFolder temp;
    const std::string longest = std::string(251, 'n') + ".txt";
    const std::string over = std::string(252, 'o') + ".txt";
    writeNamed(temp[L"names.zip"], {longest, over, "short.txt"});
    EXPECT_EQ(0, unzipInto(temp[L"names.zip"], (*this)[L""]))
        << "a name too long is skipped, not a failure";
    EXPECT_EQ((std::set<std::wstring>{std::wstring(longest.begin(), longest.end()),
                                      L"short.txt"}),
              listed());
}

}  // namespace
