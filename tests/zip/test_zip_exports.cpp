// The ZH_ZIP exports, called through the DLL as a host calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZemboUtilityLib.h"
#include "zip/zip_test_support.h"

namespace {

using zip_test::fs::exists;
using zip_test::TempFolder;

// ANSI text of a path, failing the test when it has no place in the code page.
std::string ansi(const std::wstring& path)
{
    const std::string narrow = zip_test::toAnsi(path);
    EXPECT_TRUE(path.empty() || !narrow.empty()) << "not representable in the ANSI code page";
    return narrow;
}

int zip(const std::wstring& archive, const std::vector<std::wstring>& files,
        const char* password = nullptr)
{
    std::vector<std::string> narrow;
    for (const std::wstring& f : files) {
        narrow.push_back(f.empty() ? std::string() : ansi(f));
    }
    std::vector<const char*> pointers;
    for (const std::string& n : narrow) {
        pointers.push_back(n.c_str());
    }
    return ZH_ZIP::ZipFiles(ansi(archive).c_str(), pointers.data(),
                            static_cast<unsigned int>(pointers.size()),
                            const_cast<char*>(password));
}

int unzip(const std::wstring& archive, const std::wstring* folder,
          const char* password = nullptr)
{
    char* slots[2] = {nullptr, nullptr};
    std::string narrowFolder = folder != nullptr ? ansi(*folder) : std::string();
    const int result = ZH_ZIP::UnzipFile(ansi(archive).c_str(), slots, 2,
                                         folder != nullptr ? &narrowFolder[0] : nullptr,
                                         const_cast<char*>(password));
    EXPECT_EQ(nullptr, slots[0]) << "the slots are never written";
    EXPECT_EQ(nullptr, slots[1]);
    return result;
}

int unzipInto(const std::wstring& archive, const std::wstring& folder,
              const char* password = nullptr)
{
    return unzip(archive, &folder, password);
}

TEST(ZipExports, NullPointersAndZeroCountsAreRefusedBeforeAnyWork)
{
    TempFolder temp;
    const std::wstring source = temp[L"a.txt"];
    zip_test::writeFile(source, "a");
    const std::string archive = ansi(temp[L"made.zip"]);
    const std::string file = ansi(source);
    const char* one[] = {file.c_str()};
    const char* withNull[] = {file.c_str(), nullptr};
    char* slots[1] = {nullptr};

    EXPECT_EQ(2, ZH_ZIP::ZipFiles(nullptr, one, 1, nullptr));
    EXPECT_EQ(2, ZH_ZIP::ZipFiles(archive.c_str(), nullptr, 1, nullptr));
    EXPECT_EQ(11, ZH_ZIP::ZipFiles(archive.c_str(), one, 0, nullptr));
    EXPECT_EQ(2, ZH_ZIP::ZipFiles(archive.c_str(), withNull, 2, nullptr));
    EXPECT_FALSE(exists(temp[L"made.zip"])) << "a null entry stops the call before the archive";
    EXPECT_EQ(0, ZH_ZIP::ZipFiles(archive.c_str(), withNull, 1, nullptr))
        << "entries beyond the number are not looked at";

    EXPECT_EQ(2, ZH_ZIP::UnzipFile(nullptr, slots, 1, nullptr, nullptr));
    EXPECT_EQ(2, ZH_ZIP::UnzipFile(archive.c_str(), nullptr, 1, nullptr, nullptr));
    EXPECT_EQ(11, ZH_ZIP::UnzipFile(archive.c_str(), slots, 0, nullptr, nullptr));
    EXPECT_FALSE(exists(temp[L"made"])) << "a count of 0 extracts nothing even from an archive";
}

TEST(ZipExports, RoundTripKeepsEveryByteWithAndWithoutPassword)
{
    const std::vector<std::pair<std::wstring, std::string>> files = {
        {L"empty.txt", ""},
        {L"text.txt", "hello, archive\r\n"},
        {L"sample.bin", zip_test::sampleBytes(300 * 1024)},
        {L"caf\u00e9 \u00e0 la cr\u00e8me.txt", "non-ASCII name"},
    };
    const struct {
        const char* zipPassword;
        const char* unzipPassword;
        const char* why;
    } cases[] = {
        {nullptr, nullptr, "without password"},
        {"s3cret", "s3cret", "with password"},
        {"", nullptr, "an empty password writes plain entries"},
        {nullptr, "s3cret", "a password leaves plain entries readable"},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        std::vector<std::wstring> paths;
        for (const auto& f : files) {
            paths.push_back(temp[L"in\\" + f.first]);
            zip_test::writeFile(paths.back(), f.second);
        }
        ASSERT_EQ(0, zip(temp[L"pack.zip"], paths, c.zipPassword)) << c.why;
        ASSERT_EQ(0, unzipInto(temp[L"pack.zip"], temp[L"out"], c.unzipPassword)) << c.why;
        for (const auto& f : files) {
            EXPECT_EQ(f.second, zip_test::readFile(temp.fsPath() / L"out" / f.first)) << c.why;
        }
        EXPECT_EQ(files.size(), zip_test::listTree(temp.fsPath() / L"out").size()) << c.why;
    }
}

TEST(ZipExports, AnEntryThatFailsToDecryptWritesNothingAndKeepsTheOldFile)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"in\\data.bin"], zip_test::sampleBytes(4096));
    ASSERT_EQ(0, zip(temp[L"locked.zip"], {temp[L"in\\data.bin"]}, "right"));
    const struct {
        const char* password;
        const char* why;
    } cases[] = {{"wrong", "wrong password"}, {nullptr, "no password"}};
    for (const auto& c : cases) {
        zip_test::writeFile(temp[L"out\\data.bin"], "old");
        EXPECT_EQ(0, unzipInto(temp[L"locked.zip"], temp[L"out"], c.password))
            << "failed entries are not reported: " << c.why;
        EXPECT_EQ("old", zip_test::readFile(temp[L"out\\data.bin"])) << c.why;
        EXPECT_EQ(std::set<std::wstring>{L"data.bin"}, zip_test::listTree(temp.fsPath() / L"out"))
            << "nothing left behind: " << c.why;
    }
    EXPECT_EQ(0, unzipInto(temp[L"locked.zip"], temp[L"out"], "right"));
    EXPECT_EQ(zip_test::sampleBytes(4096), zip_test::readFile(temp[L"out\\data.bin"]))
        << "the right password replaces the old file";
}

TEST(ZipExports, FolderIsGivenOrTheArchivePathUpToItsLastDot)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"in\\a.txt"], "a");
    // Relative paths keep dots of the temporary path out of the rule.
    zip_test::CurrentFolder here(temp.fsPath());
    ASSERT_EQ(0, zip(L"pack.zip", {L"in\\a.txt"}));
    ASSERT_EQ(0, zip(L"nodot", {L"in\\a.txt"}));

    const std::wstring given = L"given", givenSlash = L"slash\\";
    const struct {
        const wchar_t* archive;
        const std::wstring* folder;
        const wchar_t* written;
        const char* why;
    } cases[] = {
        {L"pack.zip", nullptr, L"pack\\a.txt", "no folder: the archive path without extension"},
        {L"pack.zip", &given, L"given\\a.txt", "a folder without a trailing backslash"},
        {L"pack.zip", &givenSlash, L"slash\\a.txt", "a folder with a trailing backslash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(0, unzip(c.archive, c.folder)) << c.why;
        EXPECT_EQ("a", zip_test::readFile(temp.fsPath() / c.written)) << c.why;
    }
    const auto before = zip_test::listTree(temp.fsPath());
    EXPECT_EQ(0, unzip(L"nodot", nullptr)) << "entries exist, their failure is not reported";
    EXPECT_EQ(before, zip_test::listTree(temp.fsPath()))
        << "no dot: the folder is the archive file itself, nothing is written";
}

TEST(ZipExports, EmptyFolderIsTheCurrentFolder)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"in\\a.txt"], "a");
    ASSERT_EQ(0, zip(temp[L"pack.zip"], {temp[L"in\\a.txt"]}));
    zip_test::fs::create_directories(temp.fsPath() / L"here");
    zip_test::CurrentFolder here(temp.fsPath() / L"here");
    EXPECT_EQ(0, unzipInto(temp[L"pack.zip"], L""));
    EXPECT_EQ("a", zip_test::readFile(temp.fsPath() / L"here\\a.txt"));
}

TEST(ZipExports, ArchivesThatCannotBeReadFail)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"not-a-zip.zip"], "just text, no archive");
    ASSERT_EQ(0, zip(temp[L"empty.zip"], {L"", L""}))
        << "a list of empty paths makes an empty archive";
    const struct {
        std::wstring archive;
        const char* why;
    } cases[] = {
        {temp[L"missing.zip"], "missing archive"},
        {temp[L"empty.zip"], "an archive without entries"},
        {temp[L"not-a-zip.zip"], "a file that is no archive"},
        {temp.folder(), "a folder"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(1, unzipInto(c.archive, temp[L"out"])) << c.why;
    }
    EXPECT_FALSE(exists(temp[L"out"]));
}

TEST(ZipExports, MissingSourceFailsAndKeepsTheEntriesBeforeIt)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"in\\first.txt"], "1");
    zip_test::writeFile(temp[L"in\\third.txt"], "3");
    EXPECT_EQ(1, zip(temp[L"part.zip"],
                     {temp[L"in\\first.txt"], temp[L"in\\missing.txt"], temp[L"in\\third.txt"]}));
    ASSERT_EQ(0, unzipInto(temp[L"part.zip"], temp[L"out"]))
        << "the archive was completed with its first entry";
    EXPECT_EQ(std::set<std::wstring>{L"first.txt"}, zip_test::listTree(temp.fsPath() / L"out"));
}

TEST(ZipExports, ZippingOntoAnExistingArchiveReplacesIt)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"in\\old.txt"], "old");
    zip_test::writeFile(temp[L"in\\new.txt"], "new");
    ASSERT_EQ(0, zip(temp[L"pack.zip"], {temp[L"in\\old.txt"], temp[L"in\\old.txt"]}));
    ASSERT_EQ(0, zip(temp[L"pack.zip"], {temp[L"in\\new.txt"]}));
    ASSERT_EQ(0, unzipInto(temp[L"pack.zip"], temp[L"out"]));
    EXPECT_EQ(std::set<std::wstring>{L"new.txt"}, zip_test::listTree(temp.fsPath() / L"out"));
}

TEST(ZipExports, ArchiveThatCannotBeCreatedFails)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"a.txt"], "a");
    EXPECT_EQ(1, zip(temp[L"no\\such\\folder\\pack.zip"], {temp[L"a.txt"]}));
    EXPECT_EQ(1, zip(temp.folder(), {temp[L"a.txt"]})) << "a folder's name";
}

}  // namespace
