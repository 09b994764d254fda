// ZipHelper and the ZIP kit, through the internal libraries.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "system/zip_helper.h"
#include "system/zip_kit.h"
#include "zip.h"
#include "unzip.h"
#include "iowin32.h"
#include "zip/zip_test_support.h"

namespace {

using zip_test::TempFolder;

TEST(ZipEntryNameRule, ResolvesOutsideByLeadingSeparatorDriveOrClimb)
{
    const struct {
        const wchar_t* name;
        bool outside;
        const char* why;
    } cases[] = {
        {L"..\\a.txt", true, "two dots first climb above the folder"},
        {L"../a.txt", true, "a slash separates too"},
        {L"\\a.txt", true, "absolute name"},
        {L"/a.txt", true, "absolute name with a slash"},
        {L"\\\\server\\share\\a.txt", true, "network name"},
        {L"C:\\a.txt", true, "drive letter"},
        {L"c:a.txt", true, "drive-relative name"},
        {L"a/../../b.txt", true, "climbs above after one level down"},
        {L".\\..\\b.txt", true, "a single dot is no level"},
        {L"a\\..\\b.txt", false, "climbs back to the folder only"},
        {L"a\\\\..\\b.txt", false, "empty components are ignored"},
        {L"a\\..", false, "ends at the folder itself"},
        {L"..a\\b.txt", false, "not a two-dot component"},
        {L"...\\b.txt", true, "three dots: Wine takes them for the parent"},
        {L"....\\b.txt", true, "four dots"},
        {L".. \\b.txt", true, "Windows drops the trailing blank: two dots"},
        {L"a/. ./b.txt", true, "dots and blanks only, below a level"},
        {L" \\b.txt", true, "a blank only"},
        {L"a\\...", true, "three dots at the end"},
        {L"a.\\b.txt", false, "a trailing dot after a name"},
        {L"a..\\b.txt", false, "trailing dots after a name"},
        {L"...a\\b.txt", false, "dots before a name"},
        {L"1:b.txt", false, "a digit is no drive letter"},
        {L"sub/c.txt", false, "plain relative name"},
        {L"CON", true, "a device name opens the device"},
        {L"nul", true, "in any case"},
        {L"COM1", true, "a serial port"},
        {L"AUX.txt", true, "with an extension"},
        {L"lpt9.log", true, "a printer port with an extension"},
        {L"prn .txt", true, "blanks before the extension"},
        {L"a\\con\\b.txt", true, "a device name as a folder"},
        {L"conout$", true, "the console's output"},
        {L"CONSOLE.txt", false, "longer than a device name"},
        {L"COM10", false, "no port beyond 9"},
        {L"a.con", false, "a device name as the extension only"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.outside, ZipHelper::ResolvesOutside(c.name)) << c.why;
    }
}

TEST(ZipEntryNameRule, AComponentIsMadeWithoutItsTrailingDotsAndBlanks)
{
    const struct {
        const wchar_t* component;
        const wchar_t* made;
        const char* why;
    } cases[] = {
        {L"a", L"a", "a plain name"},
        {L"a ", L"a", "a trailing blank"},
        {L"c  ", L"c", "two trailing blanks"},
        {L"f. .", L"f", "trailing dots and blanks mixed"},
        {L"b.txt.", L"b.txt", "a trailing dot after an extension"},
        {L" a", L" a", "a leading blank stays"},
        {L"a b", L"a b", "a blank inside stays"},
        {L"..a", L"..a", "dots before a name stay"},
        {L".", L".", "the current folder"},
        {L"..", L"..", "the parent"},
        {L"...", L"", "three dots name nothing"},
        {L".. ", L"", "two dots and a blank name nothing"},
        {L" ", L"", "a blank names nothing"},
        {L"", L"", "empty"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::wstring(c.made), ZipKit::madeComponent(c.component)) << c.why;
    }
}

// Writes one entry with exactly these stored name bytes and flags.
void writeRawEntry(const std::wstring& archive, const std::string& storedName, uLong flags)
{
    // Goes to minizip directly, because ZipKit's writer chooses the name encoding and flag itself.
    // The wide function table makes minizip take the archive path as UTF-16 text.
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
    zipFile file = zipOpen2_64(archive.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    ASSERT_NE(nullptr, file);
    // A negative window size gives raw deflate data without a zlib header, as ZIP entries need.
    // `flags` is passed as the base of the entry's general purpose flags, which is how bit 11
    // (0x800) gets set or stays clear.
    ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip4_64(file, storedName.c_str(), nullptr, nullptr, 0,
                                              nullptr, 0, nullptr, Z_DEFLATED, 6, 0, -MAX_WBITS,
                                              8, Z_DEFAULT_STRATEGY, nullptr, 0, 20, flags, 0));
    ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(file, "x", 1));
    ASSERT_EQ(ZIP_OK, zipCloseFileInZip(file));
    ASSERT_EQ(ZIP_OK, zipClose(file, nullptr));
}

TEST(ZipKitNames, Bit11ChoosesUtf8OverCodePage437WhenReading)
{
    const struct {
        std::string stored;
        uLong flags;
        std::wstring expected;
        const char* why;
    } cases[] = {
        {"caf\x82.txt", 0, L"caf\u00e9.txt", "code page 437 without the flag"},
        {"caf\xC3\xA9.txt", 0x800, L"caf\u00e9.txt", "UTF-8 with the flag"},
        {"caf\xC3\xA9.txt", 0, L"caf\u251C\u2310.txt", "UTF-8 bytes without the flag are 437"},
    };
    TempFolder temp;
    for (const auto& c : cases) {
        const std::wstring archive = temp[L"names.zip"];
        writeRawEntry(archive, c.stored, c.flags);
        ZipKit::Reader* reader = ZipKit::openForReading(archive.c_str(), nullptr);
        ASSERT_NE(nullptr, reader);
        ZipKit::EntryRecord record{};
        EXPECT_EQ(ZipKit::Result::Ok, ZipKit::getEntry(reader, 0, &record)) << c.why;
        EXPECT_EQ(c.expected, std::wstring(record.name)) << c.why;
        ZipKit::close(reader);
    }
}

TEST(ZipKitNames, NamesOutsideAsciiAreWrittenAsUtf8WithBit11)
{
    const struct {
        std::wstring name;
        std::string stored;
        uLong flag;
    } cases[] = {
        {L"plain.txt", "plain.txt", 0},
        {L"caf\u00e9.txt", "caf\xC3\xA9.txt", 0x800},
        {L"\u65e5\u672c.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt", 0x800},
    };
    TempFolder temp;
    const std::wstring source = temp[L"source.txt"];
    zip_test::writeFile(source, "content");
    for (const auto& c : cases) {
        const std::wstring archive = temp[L"written.zip"];
        ZipKit::Writer* writer = ZipKit::createForWriting(archive.c_str(), nullptr);
        ASSERT_NE(nullptr, writer);
        EXPECT_EQ(ZipKit::Result::Ok, ZipKit::addFile(writer, c.name.c_str(), source.c_str()));
        EXPECT_TRUE(ZipKit::close(writer, ZipKit::Placement::Replace));

        zlib_filefunc64_def functions;
        fill_win32_filefunc64W(&functions);
        unzFile file = unzOpen2_64(archive.c_str(), &functions);
        ASSERT_NE(nullptr, file);
        unz_file_info64 info;
        char stored[64] = {};
        ASSERT_EQ(UNZ_OK, unzGetCurrentFileInfo64(file, &info, stored, sizeof stored, nullptr, 0,
                                                  nullptr, 0));
        EXPECT_EQ(c.stored, std::string(stored));
        EXPECT_EQ(c.flag, info.flag & 0x800);
        EXPECT_EQ(static_cast<uLong>(Z_DEFLATED), info.compression_method);
        unzClose(file);
    }
}

// An archive whose entries carry the given names, each holding its name.
void writeArchive(const std::wstring& archive, const std::vector<std::wstring>& names,
                  const TempFolder& temp)
{
    ZipKit::Writer* writer = ZipKit::createForWriting(archive.c_str(), nullptr);
    ASSERT_NE(nullptr, writer);
    const std::wstring source = temp[L"entry-source"];
    for (const std::wstring& name : names) {
        zip_test::writeFile(source, std::string(name.begin(), name.end()));
        ASSERT_EQ(ZipKit::Result::Ok, ZipKit::addFile(writer, name.c_str(), source.c_str()));
    }
    ASSERT_TRUE(ZipKit::close(writer, ZipKit::Placement::Replace));
}

// Of the eight entries five are skipped, yet the call still returns true: a name that leads
// outside is not treated as a failure.
TEST(ZipHelperUnzip, SkipsAndLeavesUnlistedEveryEntryOutsideTheFolder)
{
    TempFolder temp;
    // With the archive in "box" and the output in "box\out", an entry that climbs one level, such
    // as "..\evil1.txt", would land in "box", where the listing below would show it.
    const std::wstring archive = temp[L"box\\crafted.zip"];
    zip_test::fs::create_directories(temp.fsPath() / L"box");
    writeArchive(archive,
                 {L"..\\evil1.txt", L"a\\..\\b.txt", L"../evil2.txt", L"sub/c.txt", L"/abs.txt",
                  L"C:evil3.txt", L"sub/../../evil4.txt", L"ok.txt"},
                 temp);

    for (const std::wstring& folder : {temp[L"box\\out"], temp[L"box\\out\\"]}) {
        std::vector<std::wstring> listed;
        EXPECT_TRUE(ZipHelper().UnzipToFolder(listed, archive.c_str(), folder.c_str(), nullptr));
        // A backslash is added even when the folder already ends in one, so the second pass
        // expects two in a row. Names are listed as stored, with their slashes and two-dot parts
        // unresolved.
        const std::vector<std::wstring> expected = {folder + L"\\a\\..\\b.txt",
                                                    folder + L"\\sub/c.txt", folder + L"\\ok.txt"};
        EXPECT_EQ(expected, listed) << "the folder text, a backslash, the entry's name";
        // "a\..\b.txt" ends up as out\b.txt and leaves no folder "a" behind. The second pass
        // writes to the same places, so the tree is the same after both.
        EXPECT_EQ((std::set<std::wstring>{L"crafted.zip", L"out", L"out\\b.txt", L"out\\sub",
                                          L"out\\sub\\c.txt", L"out\\ok.txt"}),
                  zip_test::listTree(temp.fsPath() / L"box"));
        EXPECT_EQ("sub/c.txt", zip_test::readFile(temp.fsPath() / L"box\\out\\sub\\c.txt"));
    }
    EXPECT_FALSE(zip_test::fs::exists(temp.fsPath() / L"evil1.txt"));
    EXPECT_FALSE(zip_test::fs::exists(temp.fsPath() / L"evil4.txt"));
}

// Every folder above `path` up to its drive's root.
std::vector<zip_test::fs::path> foldersAbove(const zip_test::fs::path& path)
{
    std::vector<zip_test::fs::path> folders;
    for (zip_test::fs::path p = path; p.has_relative_path(); ) {
        p = p.parent_path();
        folders.push_back(p);
    }
    return folders;
}

TEST(ZipKitExtract, NothingIsWrittenOutsideTheFolderWhateverTheName)
{
    TempFolder temp;
    const std::wstring archive = temp[L"one.zip"];
    writeArchive(archive, {L"one.txt"}, temp);
    const std::wstring deep = L"zembo-kit-deep.txt";
    std::wstring climb = L"x\\";
    for (int i = 0; i < 12; ++i) {
        climb += L"...\\";
    }
    const struct {
        std::wstring name;
        ZipKit::Result result;
        const char* why;
    } cases[] = {
        {L"...\\k1.txt", ZipKit::Result::OutsideFolder, "three dots: the parent under Wine"},
        {climb + deep, ZipKit::Result::OutsideFolder, "three dots up to the drive's root"},
        {L"....\\k2.txt", ZipKit::Result::OutsideFolder, "four dots"},
        {L".. \\k3.txt", ZipKit::Result::OutsideFolder, "two dots and a blank"},
        {L"ok\\. .\\k4.txt", ZipKit::Result::OutsideFolder, "dots and blanks only"},
        {L"..\\k5.txt", ZipKit::Result::OutsideFolder, "two dots"},
        {L"a\\..", ZipKit::Result::OutsideFolder, "the folder itself is no file"},
        {L"CON", ZipKit::Result::OutsideFolder, "a device name opens the device"},
        {L"sub\\nul.txt", ZipKit::Result::OutsideFolder, "a device name with an extension"},
        {L"com1\\k6.txt", ZipKit::Result::OutsideFolder, "a device name as a folder"},
        {L"AUX .txt", ZipKit::Result::OutsideFolder, "a device name and a blank"},
        {L"..a\\in1.txt", ZipKit::Result::Ok, "dots before a name"},
        {L"sub\\..\\in2.txt", ZipKit::Result::Ok, "climbs back into the folder"},
        {L"./", ZipKit::Result::Ok, "a folder entry may make the folder itself"},
    };
    ZipKit::Reader* reader = ZipKit::openForReading(archive.c_str(), nullptr);
    ASSERT_NE(nullptr, reader);
    ZipKit::setExtractFolder(reader, temp[L"box\\out"].c_str());
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, ZipKit::extractEntry(reader, 0, c.name.c_str())) << c.why;
    }
    ZipKit::close(reader);

    EXPECT_EQ((std::set<std::wstring>{L"one.zip", L"entry-source", L"box", L"box\\out",
                                      L"box\\out\\..a", L"box\\out\\..a\\in1.txt",
                                      L"box\\out\\in2.txt"}),
              zip_test::listTree(temp.fsPath()));
    for (const zip_test::fs::path& folder : foldersAbove(temp.fsPath())) {
        EXPECT_FALSE(zip_test::fs::exists(folder / deep)) << folder;
        std::error_code ignored;
        zip_test::fs::remove(folder / deep, ignored);
    }
}

// Rewrites the end of an archive that has no comment so that it announces
// `count` entries: in the classic end record up to 0xFFFF, else in a zip64
// end record and its locator, the classic counts then 0xFFFF. `junk`
// follows the directory's last record and is counted in its size.
void announceEntries(const std::wstring& archive, unsigned long long count,
                     const std::string& junk = std::string())
{
    std::string bytes = zip_test::readFile(archive);
    ASSERT_GE(bytes.size(), 22u);
    const size_t end = bytes.size() - 22;
    ASSERT_EQ(std::string("PK\x05\x06", 4), bytes.substr(end, 4));
    const auto get32 = [&](size_t at) {
        unsigned long long value = 0;
        for (int i = 3; i >= 0; --i) {
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    const auto put = [](std::string& out, unsigned long long value, int size) {
        for (int i = 0; i < size; ++i) {
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    const unsigned long long offset = get32(end + 16);
    const unsigned long long size = get32(end + 12);
    const unsigned long long announced = size + junk.size();
    std::string tail;
    if (count > 0xFFFF) {
        tail = "PK\x06\x06";
        put(tail, 44, 8);      // size of the rest of the record
        put(tail, 45, 2);      // version made by
        put(tail, 45, 2);      // version needed
        put(tail, 0, 4);       // this disk
        put(tail, 0, 4);       // disk of the central directory
        put(tail, count, 8);   // entries on this disk
        put(tail, count, 8);   // entries in all
        put(tail, announced, 8);
        put(tail, offset, 8);
        tail += "PK\x06\x07";
        put(tail, 0, 4);       // disk of the zip64 end record
        put(tail, offset + announced, 8);
        put(tail, 1, 4);       // disks in all
    }
    tail += "PK\x05\x06";
    put(tail, 0, 4);           // this disk, disk of the central directory
    put(tail, count > 0xFFFF ? 0xFFFF : count, 2);
    put(tail, count > 0xFFFF ? 0xFFFF : count, 2);
    put(tail, announced, 4);
    put(tail, offset, 4);
    put(tail, 0, 2);           // comment length
    bytes.resize(static_cast<size_t>(offset + size));
    zip_test::writeFile(archive, bytes + junk + tail);
}

// Runs `work`, ending the test program when it has not returned within
// `limit`: a guard against hanging, not a measurement.
template <class Work>
void finishOrEnd(std::chrono::seconds limit, Work work)
{
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "still running after " << limit.count() << " s";
        std::fflush(stdout);
        std::_Exit(1);
    }
    runner.join();
}

TEST(ZipHelperUnzip, AnArchiveAnnouncingMoreEntriesThanItHoldsEndsAtItsLastEntry)
{
    const struct {
        int held;
        unsigned long long announced;
        const char* why;
    } cases[] = {
        {1, 0xFFFFFFFFull, "a zip64 end record"},
        {100, 0xFFFF, "a classic count that readers take for 65535 or more"},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        std::vector<std::wstring> names;
        for (int i = 0; i < c.held; ++i) {
            names.push_back(L"e" + std::to_wstring(i) + L".txt");
        }
        const std::wstring archive = temp[L"many.zip"];
        writeArchive(archive, names, temp);
        announceEntries(archive, c.announced);

        const std::wstring folder = temp[L"out"];
        std::vector<std::wstring> listed;
        bool done = false;
        finishOrEnd(std::chrono::seconds(60), [&] {
            done = ZipHelper().UnzipToFolder(listed, archive.c_str(), folder.c_str(), nullptr);
        });
        EXPECT_TRUE(done) << c.why;
        EXPECT_EQ(names.size(), listed.size()) << c.why;
        EXPECT_EQ(names.size(), zip_test::listTree(temp.fsPath() / L"out").size()) << c.why;
        EXPECT_EQ("e0.txt", zip_test::readFile(temp.fsPath() / L"out\\e0.txt")) << c.why;
    }
}

TEST(ZipHelperUnzip, AnArchiveAnnouncingFewerEntriesThanItHoldsExtractsThemAll)
{
    for (unsigned long long announced : {0ull, 1ull, 2ull}) {
        TempFolder temp;
        const std::vector<std::wstring> names = {L"c1.txt", L"c2.txt", L"c3.txt"};
        const std::wstring archive = temp[L"short.zip"];
        writeArchive(archive, names, temp);
        announceEntries(archive, announced);
        std::vector<std::wstring> listed;
        EXPECT_TRUE(ZipHelper().UnzipToFolder(listed, archive.c_str(), temp[L"out"].c_str(),
                                              nullptr))
            << announced;
        EXPECT_EQ(names.size(), listed.size()) << announced;
        EXPECT_EQ((std::set<std::wstring>{L"c1.txt", L"c2.txt", L"c3.txt"}),
                  zip_test::listTree(temp.fsPath() / L"out"))
            << announced;
        EXPECT_EQ("c3.txt", zip_test::readFile(temp.fsPath() / L"out\\c3.txt")) << announced;
    }
}

TEST(ZipHelperUnzip, ADirectoryThatCannotBeWalkedToItsEndIsADamagedArchive)
{
    const struct {
        std::string junk;
        bool breakSecond;
        size_t extracted;
        const char* why;
    } cases[] = {
        {"?", false, 3, "a byte after the last record, counted in the directory's size"},
        {"", true, 1, "the second record is no entry"},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        const std::wstring archive = temp[L"cut.zip"];
        writeArchive(archive, {L"c1.txt", L"c2.txt", L"c3.txt"}, temp);
        announceEntries(archive, 3, c.junk);
        if (c.breakSecond) {
            std::string bytes = zip_test::readFile(archive);
            const size_t first = bytes.find("PK\x01\x02");
            const size_t second = bytes.find("PK\x01\x02", first + 4);
            ASSERT_NE(std::string::npos, second);
            bytes[second + 3] = 0x7F;
            zip_test::writeFile(archive, bytes);
        }
        std::vector<std::wstring> listed;
        EXPECT_FALSE(ZipHelper().UnzipToFolder(listed, archive.c_str(), temp[L"out"].c_str(),
                                               nullptr))
            << c.why;
        EXPECT_EQ(c.extracted, zip_test::listTree(temp.fsPath() / L"out").size())
            << "the entries before the damage are extracted: " << c.why;
    }
}

TEST(ZipHelperUnzip, DefaultFolderIsTheArchivePathCutAtItsLastDot)
{
    const struct {
        const wchar_t* archive;
        const wchar_t* listed;
        bool done;
        const char* why;
    } cases[] = {
        {L"pack.zip", L"pack\\\\a.txt", true, "the extension goes"},
        {L"pack.v2.zip", L"pack.v2\\\\a.txt", true, "only the last dot counts"},
        {L"dir.d\\pack", L"dir\\\\a.txt", true, "a dot in a folder name is cut there too"},
        {L"plain\\pack", L"plain\\pack\\\\a.txt", false,
         "no dot: the whole path, a folder that cannot be made over the archive file"},
    };
    TempFolder temp;
    // Relative archive paths keep dots of the temporary path out of the rule.
    zip_test::CurrentFolder here(temp.fsPath());
    for (const auto& c : cases) {
        const zip_test::fs::path parent = zip_test::fs::path(c.archive).parent_path();
        if (!parent.empty()) {
            zip_test::fs::create_directories(parent);
        }
        writeArchive(c.archive, {L"a.txt"}, temp);
        std::vector<std::wstring> listed;
        EXPECT_EQ(c.done, ZipHelper().UnzipToFolder(listed, c.archive, nullptr, nullptr))
            << c.why;
        EXPECT_EQ(std::vector<std::wstring>{c.listed}, listed) << c.why;
    }
}

TEST(ZipHelperUnzip, FoldersAndFilesLandWhereWindowsMakesThemWithoutTrailingBlanks)
{
    const struct {
        const wchar_t* name;
        const wchar_t* lands;
    } cases[] = {
        {L"a /b.txt", L"a\\b.txt"},
        {L"c  /d.txt", L"c\\d.txt"},
        {L"e/f /g.txt", L"e\\f\\g.txt"},
        {L"h. \\i.txt", L"h\\i.txt"},
        {L"j/k.txt ", L"j\\k.txt"},
        {L"l /", L"l"},
    };
    TempFolder temp;
    std::vector<std::wstring> names;
    std::set<std::wstring> expected = {L"a", L"c", L"e", L"e\\f", L"h", L"j"};
    for (const auto& c : cases) {
        names.push_back(c.name);
        expected.insert(c.lands);
    }
    const std::wstring archive = temp[L"blanks.zip"];
    writeArchive(archive, names, temp);
    std::vector<std::wstring> listed;
    EXPECT_TRUE(ZipHelper().UnzipToFolder(listed, archive.c_str(), temp[L"out"].c_str(), nullptr));
    EXPECT_EQ(expected, zip_test::listTree(temp.fsPath() / L"out"));
    for (const auto& c : cases) {
        if (!std::wstring(c.name).empty() && std::wstring(c.name).back() != L'/') {
            EXPECT_EQ(std::string(c.name, c.name + std::wcslen(c.name)),
                      zip_test::readFile(temp.fsPath() / L"out" / c.lands));
        }
    }
}

TEST(ZipHelperUnzip, AnArchiveOfOnlyNamesOutsideTheFolderSucceedsAndWritesNothing)
{
    TempFolder temp;
    const std::wstring archive = temp[L"outside.zip"];
    writeArchive(archive, {L"..\\a.txt", L"C:\\b.txt", L"/c.txt", L"...\\d.txt", L"x/../../e.txt"},
                 temp);
    std::vector<std::wstring> listed;
    EXPECT_TRUE(ZipHelper().UnzipToFolder(listed, archive.c_str(), temp[L"out"].c_str(), nullptr));
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ((std::set<std::wstring>{L"outside.zip", L"entry-source"}),
              zip_test::listTree(temp.fsPath()));
}

// An archive of one stored entry, its bytes given; `damage` changes one
// byte of the stored data afterwards, which only the checksum tells.
void writeStoredEntry(const std::wstring& archive, const std::string& name,
                      const std::string& data, bool damage)
{
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
    zipFile file = zipOpen2_64(archive.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip64(file, name.c_str(), nullptr, nullptr, 0, nullptr, 0,
                                            nullptr, 0, 0, 0));
    ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(file, data.data(), static_cast<unsigned>(data.size())));
    ASSERT_EQ(ZIP_OK, zipCloseFileInZip(file));
    ASSERT_EQ(ZIP_OK, zipClose(file, nullptr));
    if (damage) {
        std::string bytes = zip_test::readFile(archive);
        const size_t at = bytes.find(data);
        ASSERT_NE(std::string::npos, at);
        bytes[at + data.size() / 2] ^= 0x20;
        zip_test::writeFile(archive, bytes);
    }
}

TEST(ZipHelperUnzip, AnEntryWhoseChecksumDoesNotHoldFailsAndIsNotWritten)
{
    const std::string data = "the stored contents of one entry, checked by its CRC";
    const struct {
        const char* existing;
        const char* why;
    } cases[] = {{nullptr, "a new file"}, {"old", "an existing file"}};
    for (const auto& c : cases) {
        TempFolder temp;
        const std::wstring archive = temp[L"stored.zip"];
        const std::wstring target = temp[L"out\\entry.txt"];
        if (c.existing != nullptr) {
            zip_test::writeFile(target, c.existing);
        }
        writeStoredEntry(archive, "entry.txt", data, true);
        std::vector<std::wstring> listed;
        EXPECT_FALSE(ZipHelper().UnzipToFolder(listed, archive.c_str(), temp[L"out"].c_str(),
                                               nullptr))
            << c.why;
        const std::set<std::wstring> left =
            c.existing != nullptr ? std::set<std::wstring>{L"entry.txt"} : std::set<std::wstring>{};
        EXPECT_EQ(left, zip_test::listTree(temp.fsPath() / L"out")) << "nothing left: " << c.why;
        if (c.existing != nullptr) {
            EXPECT_EQ(c.existing, zip_test::readFile(target)) << c.why;
        }

        writeStoredEntry(archive, "entry.txt", data, false);
        EXPECT_TRUE(ZipHelper().UnzipToFolder(listed, archive.c_str(), temp[L"out"].c_str(),
                                              nullptr))
            << "undamaged: " << c.why;
        EXPECT_EQ(data, zip_test::readFile(target)) << c.why;
    }
}

// An archive of stored entries, the entry at `damaged` (when in range)
// changed after its checksum was taken.
void writeStoredEntries(const std::wstring& archive,
                        const std::vector<std::pair<std::string, std::string>>& entries,
                        size_t damaged)
{
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
    zipFile file = zipOpen2_64(archive.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    ASSERT_NE(nullptr, file);
    for (const auto& entry : entries) {
        ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip64(file, entry.first.c_str(), nullptr, nullptr, 0,
                                                nullptr, 0, nullptr, 0, 0, 0));
        ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(file, entry.second.data(),
                                              static_cast<unsigned>(entry.second.size())));
        ASSERT_EQ(ZIP_OK, zipCloseFileInZip(file));
    }
    ASSERT_EQ(ZIP_OK, zipClose(file, nullptr));
    if (damaged < entries.size()) {
        std::string bytes = zip_test::readFile(archive);
        const size_t at = bytes.find(entries[damaged].second);
        ASSERT_NE(std::string::npos, at);
        bytes[at] ^= 0x20;
        zip_test::writeFile(archive, bytes);
    }
}

TEST(ZipHelperUnzip, ExtractingAgainReplacesEveryFileAndLeavesNothingBeside)
{
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"a.txt", "contents of a, the entry"},
        {"sub/b.txt", "contents of b, the entry"},
        {"sub/deeper/c.txt", "contents of c, the entry"},
        {"d.txt", "contents of d, the entry"},
    };
    const std::set<std::wstring> tree = {L"a.txt", L"sub", L"sub\\b.txt", L"sub\\deeper",
                                         L"sub\\deeper\\c.txt", L"d.txt"};
    const struct {
        size_t damaged;
        const char* why;
    } cases[] = {{entries.size(), "every entry whole"}, {2, "one entry damaged"}};
    for (const auto& c : cases) {
        TempFolder temp;
        const zip_test::fs::path out = temp.fsPath() / L"out";
        for (const auto& entry : entries) {
            zip_test::writeFile(out / entry.first, "old " + entry.first);
        }
        const std::wstring archive = temp[L"again.zip"];
        writeStoredEntries(archive, entries, c.damaged);
        std::vector<std::wstring> listed;
        EXPECT_EQ(c.damaged == entries.size(),
                  ZipHelper().UnzipToFolder(listed, archive.c_str(), temp[L"out"].c_str(),
                                            nullptr))
            << c.why;
        EXPECT_EQ(tree, zip_test::listTree(out)) << "nothing left beside the files: " << c.why;
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string expected =
                i == c.damaged ? "old " + entries[i].first : entries[i].second;
            EXPECT_EQ(expected, zip_test::readFile(out / entries[i].first)) << c.why;
        }
    }
}

TEST(ZipHelperUnzip, APathBelowTheFolderOfMaxPathCharactersOrMoreIsSkipped)
{
    TempFolder temp;
    const std::wstring folder = temp[L"out"];
    // The full path of each file: the folder, a backslash and the name.
    const auto named = [&](size_t full) {
        return std::wstring(full - folder.size() - 1 - 4, L'p') + L".txt";
    };
    const struct {
        size_t full;
        bool written;
    } cases[] = {{MAX_PATH - 1, true}, {MAX_PATH, false}, {MAX_PATH + 1, false}};
    std::vector<std::wstring> names = {L"short.txt"};
    std::set<std::wstring> expected = {L"short.txt"};
    for (const auto& c : cases) {
        ASSERT_LE(named(c.full).size(), 255u);
        names.push_back(named(c.full));
        if (c.written) {
            expected.insert(named(c.full));
        }
    }
    const std::wstring archive = temp[L"edge.zip"];
    writeArchive(archive, names, temp);
    std::vector<std::wstring> listed;
    EXPECT_TRUE(ZipHelper().UnzipToFolder(listed, archive.c_str(), folder.c_str(), nullptr))
        << "a path too long is skipped, not a failure";
    EXPECT_EQ(expected, zip_test::listTree(temp.fsPath() / L"out"));
    EXPECT_EQ(expected.size(), listed.size());
}

TEST(ZipKitNames, ARecordHoldsANameOf259CharactersAndRefusesLongerOnesUntouched)
{
    // The record and what follows it in memory, which getEntry must not touch.
    struct Guarded {
        ZipKit::EntryRecord record;
        wchar_t after[8];
    };
    const struct {
        size_t length;
        ZipKit::Result result;
    } cases[] = {{258, ZipKit::Result::Ok},
                 {259, ZipKit::Result::Ok},
                 {260, ZipKit::Result::NameTooLong},
                 {300, ZipKit::Result::NameTooLong}};
    TempFolder temp;
    for (const auto& c : cases) {
        const std::string name = std::string(c.length - 4, 'n') + ".txt";
        const std::wstring archive = temp[L"long.zip"];
        writeRawEntry(archive, name, 0);
        ZipKit::Reader* reader = ZipKit::openForReading(archive.c_str(), nullptr);
        ASSERT_NE(nullptr, reader);
        Guarded guarded;
        std::memset(&guarded, 0x5A, sizeof guarded);
        Guarded before;
        std::memcpy(&before, &guarded, sizeof guarded);
        EXPECT_EQ(c.result, ZipKit::getEntry(reader, 0, &guarded.record)) << c.length;
        EXPECT_EQ(0, std::memcmp(before.after, guarded.after, sizeof guarded.after))
            << "written past the record: " << c.length;
        if (c.result == ZipKit::Result::Ok) {
            EXPECT_EQ(std::wstring(name.begin(), name.end()), std::wstring(guarded.record.name));
        } else {
            EXPECT_EQ(0, std::memcmp(&before, &guarded, sizeof guarded))
                << "a refused record is unchanged: " << c.length;
        }
        ZipKit::close(reader);
    }
}

TEST(ZipHelperUnzip, NamesTooLongAreSkippedWithNothingWrittenAnywhere)
{
    TempFolder temp;
    std::vector<std::wstring> names;
    for (size_t length : {259, 260, 300}) {
        names.push_back(std::wstring(length - 4, L'n') + L".txt");
        // The same lengths made of climbs: too long is checked before anything.
        std::wstring climb;
        while (climb.size() + 3 + 5 <= length) {
            climb += L"..\\";
        }
        names.push_back(climb + std::wstring(length - climb.size() - 4, L'c') + L".txt");
    }
    names.push_back(L"short.txt");
    const std::wstring archive = temp[L"box\\long.zip"];
    zip_test::fs::create_directories(temp.fsPath() / L"box");
    writeArchive(archive, names, temp);
    std::vector<std::wstring> listed;
    EXPECT_TRUE(ZipHelper().UnzipToFolder(listed, archive.c_str(), temp[L"box\\out"].c_str(),
                                          nullptr))
        << "names too long are skipped, not failures";
    EXPECT_EQ((std::set<std::wstring>{L"box", L"box\\long.zip", L"box\\out",
                                      L"box\\out\\short.txt", L"entry-source"}),
              zip_test::listTree(temp.fsPath()));
}

TEST(ZipHelperZip, NothingIsCreatedWithoutAPathOrFiles)
{
    TempFolder temp;
    const std::wstring archive = temp[L"none.zip"];
    // Each call lacks just one thing, first the path and then the files, so both checks are tested
    // separately. The file "x" need not exist, since the call ends before it matters.
    EXPECT_FALSE(ZipHelper().ZipFileList(nullptr, {L"x"}, nullptr));
    EXPECT_FALSE(ZipHelper().ZipFileList(archive.c_str(), {}, nullptr));
    EXPECT_FALSE(zip_test::fs::exists(archive));
}

}  // namespace
