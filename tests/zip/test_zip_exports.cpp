// The ZH_ZIP exports, called through the DLL as a host calls them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ZemboUtilityLib.h"
#include "zip/zip_export_calls.h"
#include "zip/zip_test_support.h"

namespace {

using zip_test::ansi;
using zip_test::fs::exists;
using zip_test::TempFolder;
using zip_test::unzip;
using zip_test::unzipInto;
using zip_test::zip;

// Expects 2 for a null pointer and 11 for a count of zero. Each call has a single bad argument, so
// the code can be traced to it.
TEST(ZipExports, NullPointersAndZeroCountsAreRefusedBeforeAnyWork)
{
    TempFolder temp;
    const std::wstring source = temp[L"a.txt"];
    zip_test::writeFile(source, "a");
    const std::string archive = ansi(temp[L"made.zip"]);
    const std::string file = ansi(source);
    const char* one[] = {file.c_str()};
    // With a count of 2 the null is inside the list and refused; with a count of 1 only the valid
    // path before it is seen.
    const char* withNull[] = {file.c_str(), nullptr};
    char* slots[1] = {nullptr};

    EXPECT_EQ(2, ZH_ZIP::ZipFiles(nullptr, one, 1, nullptr));
    EXPECT_EQ(2, ZH_ZIP::ZipFiles(archive.c_str(), nullptr, 1, nullptr));
    EXPECT_EQ(11, ZH_ZIP::ZipFiles(archive.c_str(), one, 0, nullptr));
    EXPECT_EQ(2, ZH_ZIP::ZipFiles(archive.c_str(), withNull, 2, nullptr));
    // This has to come before the next call, which succeeds and creates made.zip.
    EXPECT_FALSE(exists(temp[L"made.zip"])) << "a null entry stops the call before the archive";
    EXPECT_EQ(0, ZH_ZIP::ZipFiles(archive.c_str(), withNull, 1, nullptr))
        << "entries beyond the number are not looked at";

    EXPECT_EQ(2, ZH_ZIP::UnzipFile(nullptr, slots, 1, nullptr, nullptr));
    // By now made.zip is a real archive, so these refusals come from the arguments and not from a
    // missing file.
    EXPECT_EQ(2, ZH_ZIP::UnzipFile(archive.c_str(), nullptr, 1, nullptr, nullptr));
    EXPECT_EQ(11, ZH_ZIP::UnzipFile(archive.c_str(), slots, 0, nullptr, nullptr));
    // "made" is the folder a null folder argument would lead to: the path of made.zip cut at its
    // last dot.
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

TEST(ZipExports, AnEntryThatFailsToDecryptFailsWritesNothingAndKeepsTheOldFile)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"in\\data.bin"], zip_test::sampleBytes(4096));
    ASSERT_EQ(0, zip(temp[L"locked.zip"], {temp[L"in\\data.bin"]}, "right"));
    const struct {
        const char* password;
        const char* existing;
        const char* why;
    } cases[] = {
        {"wrong", "old", "wrong password, an existing file"},
        {nullptr, "old", "no password, an existing file"},
        {"wrong", nullptr, "wrong password, a new file"},
        {nullptr, nullptr, "no password, a new file"},
    };
    for (const auto& c : cases) {
        zip_test::fs::remove_all(temp.fsPath() / L"out");
        zip_test::fs::create_directories(temp.fsPath() / L"out");
        if (c.existing != nullptr) {
            zip_test::writeFile(temp[L"out\\data.bin"], c.existing);
        }
        EXPECT_EQ(1, unzipInto(temp[L"locked.zip"], temp[L"out"], c.password)) << c.why;
        const std::set<std::wstring> left = c.existing != nullptr
                                                ? std::set<std::wstring>{L"data.bin"}
                                                : std::set<std::wstring>{};
        EXPECT_EQ(left, zip_test::listTree(temp.fsPath() / L"out"))
            << "nothing left behind: " << c.why;
        if (c.existing != nullptr) {
            EXPECT_EQ(c.existing, zip_test::readFile(temp[L"out\\data.bin"])) << c.why;
        }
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
    EXPECT_EQ(1, unzip(L"nodot", nullptr)) << "its entry cannot be written";
    EXPECT_EQ(before, zip_test::listTree(temp.fsPath()))
        << "no dot: the folder is the archive file itself, nothing is written";
}

TEST(ZipExports, EmptyFolderIsTheCurrentFolder)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"in\\a.txt"], "a");
    ASSERT_EQ(0, zip(temp[L"pack.zip"], {temp[L"in\\a.txt"]}));
    zip_test::fs::create_directories(temp.fsPath() / L"here");
    // The archive path is absolute, so changing the current folder affects only where the empty
    // folder text leads. A null folder would have led to "pack" beside the archive instead.
    zip_test::CurrentFolder here(temp.fsPath() / L"here");
    EXPECT_EQ(0, unzipInto(temp[L"pack.zip"], L""));
    EXPECT_EQ("a", zip_test::readFile(temp.fsPath() / L"here\\a.txt"));
}

TEST(ZipExports, ArchivesThatCannotBeReadFail)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"not-a-zip.zip"], "just text, no archive");
    // The count here is 2, so the call is not refused with 11 as an empty list would be; the empty
    // paths are passed over and add no entry.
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
    EXPECT_EQ((std::set<std::wstring>{L"in", L"in\\first.txt", L"in\\third.txt", L"part.zip",
                                      L"out", L"out\\first.txt"}),
              zip_test::listTree(temp.fsPath()))
        << "nothing left beside the archive";
}

// A file that opens and then fails its first read, under Wine: the
// process's own memory, read from its unmapped start. A source failing
// midway, once its entry has begun. (Wine does not hold reads back for a
// byte-range lock of another process, which would show the same thing.)
const wchar_t kUnreadable[] = L"Z:\\proc\\self\\mem";

TEST(ZipExports, AFailedZipLeavesAnExistingArchiveAsItWasAndWritesANewOneUpToTheFailure)
{
    const struct {
        std::vector<std::wstring> sources;
        std::set<std::wstring> written;
        const char* why;
    } cases[] = {
        {{L"missing.txt"}, {}, "a missing source"},
        {{L"a.txt", L"missing.txt", L"c.txt"}, {L"a.txt"}, "a missing source after a good one"},
        {{L"a.txt", L"folder", L"c.txt"}, {L"a.txt"}, "a folder as a source"},
        {{L"a.txt", kUnreadable, L"c.txt"}, {L"a.txt"}, "a source failing once its entry began"},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        zip_test::writeFile(temp[L"a.txt"], "a");
        zip_test::writeFile(temp[L"c.txt"], "c");
        zip_test::fs::create_directories(temp.fsPath() / L"folder");
        zip_test::writeFile(temp[L"old\\old.txt"], "old");
        std::vector<std::wstring> sources;
        for (const std::wstring& name : c.sources) {
            sources.push_back(name == kUnreadable ? name : temp[name]);
        }
        ASSERT_EQ(0, zip(temp[L"old.zip"], {temp[L"old\\old.txt"]}));
        const std::string before = zip_test::readFile(temp[L"old.zip"]);
        const std::set<std::wstring> tree = zip_test::listTree(temp.fsPath());

        EXPECT_EQ(1, zip(temp[L"old.zip"], sources)) << "existing: " << c.why;
        EXPECT_EQ(before, zip_test::readFile(temp[L"old.zip"])) << "existing: " << c.why;
        EXPECT_EQ(tree, zip_test::listTree(temp.fsPath())) << "no temporary file: " << c.why;

        EXPECT_EQ(1, zip(temp[L"new.zip"], sources)) << "new: " << c.why;
        std::set<std::wstring> grown = tree;
        grown.insert(L"new.zip");
        EXPECT_EQ(grown, zip_test::listTree(temp.fsPath())) << "no temporary file: " << c.why;
        EXPECT_EQ(c.written.empty() ? 1 : 0, unzipInto(temp[L"new.zip"], temp[L"out"]))
            << "an empty archive holds no entries: " << c.why;
        if (!c.written.empty()) {
            EXPECT_EQ(c.written, zip_test::listTree(temp.fsPath() / L"out")) << c.why;
            EXPECT_EQ("a", zip_test::readFile(temp[L"out\\a.txt"])) << c.why;
        }
    }
}

// Reads a file by a "\\?\" path, of any length.
std::string readLong(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string content;
    if (file == INVALID_HANDLE_VALUE) {
        return content;
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        content.append(buffer, got);
    }
    CloseHandle(file);
    return content;
}

TEST(ZipExports, LongPathsTakeATargetAndAFolderBeyondMaxPath)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"a.txt"], "a");
    zip_test::writeFile(temp[L"b.txt"], "b");
    std::wstring deep = L"\\\\?\\" + temp.folder();
    for (int level = 0; level < 3; ++level) {
        deep += L"\\" + std::wstring(100, static_cast<wchar_t>(L'k' + level));
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    }
    const std::wstring archive = deep + L"\\pack.zip";
    const std::wstring folder = deep + L"\\out";
    ASSERT_GT(archive.size(), static_cast<size_t>(MAX_PATH));
    EXPECT_EQ(0, zip(archive, {temp[L"a.txt"], temp[L"b.txt"]})) << "a long target";
    EXPECT_EQ(0, zip(archive, {temp[L"b.txt"]})) << "a long target replaced";
    EXPECT_EQ(0, zip(temp[L"pack.zip"], {temp[L"a.txt"], temp[L"b.txt"]}));
    EXPECT_EQ(0, unzipInto(temp[L"pack.zip"], folder)) << "a long folder";
    EXPECT_EQ(0, unzipInto(temp[L"pack.zip"], folder)) << "a long folder, its files replaced";
    EXPECT_EQ("a", readLong(folder + L"\\a.txt"));
    EXPECT_EQ("b", readLong(folder + L"\\b.txt"));
    EXPECT_EQ(0, unzipInto(archive, folder + L"\\again")) << "a long archive path";
    EXPECT_EQ("b", readLong(folder + L"\\again\\b.txt"));
    EXPECT_FALSE(test_support::exists(deep.substr(4) + L"\\again\\a.txt"))
        << "the long target was replaced by the archive of b.txt alone";

    // Only what was asked for is left: the archive, the two folders and their files.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((deep + L"\\*").c_str(), &entry);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    do {
        names.push_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    EXPECT_EQ((std::set<std::wstring>{L".", L"..", L"out", L"pack.zip"}),
              std::set<std::wstring>(names.begin(), names.end()));
}

TEST(ZipExports, ZippingOntoAnExistingArchiveReplacesIt)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"in\\old.txt"], "old");
    zip_test::writeFile(temp[L"in\\new.txt"], "new");
    ASSERT_EQ(0, zip(temp[L"pack.zip"], {temp[L"in\\old.txt"], temp[L"in\\old.txt"]}));
    ASSERT_EQ(0, zip(temp[L"pack.zip"], {temp[L"in\\new.txt"]}));
    EXPECT_EQ((std::set<std::wstring>{L"in", L"in\\old.txt", L"in\\new.txt", L"pack.zip"}),
              zip_test::listTree(temp.fsPath()))
        << "nothing left beside the archive";
    ASSERT_EQ(0, unzipInto(temp[L"pack.zip"], temp[L"out"]));
    EXPECT_EQ(std::set<std::wstring>{L"new.txt"}, zip_test::listTree(temp.fsPath() / L"out"));
}

TEST(ZipExports, EachFileIsStoredUnderTheTextAfterItsLastBackslashOrSlash)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"d1\\f.txt"], "1");
    zip_test::writeFile(temp[L"d2\\g.txt"], "2");
    zip_test::writeFile(temp[L"d3\\h.txt"], "3");
    zip_test::writeFile(temp[L"d4\\k.txt"], "4");
    std::wstring slashed = temp[L"d1/f.txt"];
    for (wchar_t& c : slashed) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    const struct {
        std::wstring source;
        const wchar_t* stored;
        const char* content;
    } cases[] = {
        {slashed, L"f.txt", "1"},
        {temp[L"d2/g.txt"], L"g.txt", "2"},
        {temp[L"d3\\h.txt"], L"h.txt", "3"},
        // Drive-relative: k.txt in the drive's current folder.
        {temp[L"d4"].substr(0, 2) + L"k.txt", L"k.txt", "4"},
    };
    std::vector<std::wstring> sources;
    for (const auto& c : cases) {
        sources.push_back(c.source);
    }
    {
        zip_test::CurrentFolder current(temp.fsPath() / L"d4");
        ASSERT_EQ(0, zip(temp[L"names.zip"], sources));
    }
    ASSERT_EQ(0, unzipInto(temp[L"names.zip"], temp[L"out"]));
    EXPECT_EQ((std::set<std::wstring>{L"f.txt", L"g.txt", L"h.txt", L"k.txt"}),
              zip_test::listTree(temp.fsPath() / L"out"));
    for (const auto& c : cases) {
        EXPECT_EQ(c.content, zip_test::readFile(temp.fsPath() / L"out" / c.stored)) << c.stored;
    }
}

TEST(ZipExports, ArchiveThatCannotBeCreatedFails)
{
    TempFolder temp;
    zip_test::writeFile(temp[L"a.txt"], "a");
    // The parent folders do not exist, and the export does not create them for the archive.
    EXPECT_EQ(1, zip(temp[L"no\\such\\folder\\pack.zip"], {temp[L"a.txt"]}));
    EXPECT_EQ(1, zip(temp.folder(), {temp[L"a.txt"]})) << "a folder's name";
}

}  // namespace
