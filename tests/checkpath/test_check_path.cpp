// CheckPath's folder tree, deletion and existence rules on a temporary folder.
#include <gtest/gtest.h>

#include "external/util/win32.h"

#include <winioctl.h>

#include <string>

#include "support/temp_folder.h"
#include "system/check_path.h"

using test_support::exists;
using test_support::makeFolder;
using test_support::TempFolder;
using test_support::writeFile;

namespace {

// A name that makes `folder` + name exactly `length` characters long.
std::wstring padTo(const std::wstring& folder, std::size_t length, wchar_t fill)
{
    // `length` counts the folder's own characters, so a 60-character folder padded to 255 gets 195
    // fill characters. The folder must not be longer than `length`, because the subtraction is
    // unsigned and would wrap to a huge count.
    return folder + std::wstring(length - folder.size(), fill);
}

// Gives INVALID_FILE_ATTRIBUTES when nothing of that name exists. The prefix lifts the MAX_PATH
// limit but also turns off path normalization, so the path must be absolute and written with
// backslashes.
DWORD attributesOf(const std::wstring& path)
{
    return GetFileAttributesW((L"\\\\?\\" + path).c_str());
}

// Makes `link` a folder junction to `target`; false when the platform does
// not take mount points.
bool makeJunction(const std::wstring& link, const std::wstring& target)
{
    // A mount point can only be set on an existing, empty folder, so the link starts out as a
    // plain one.
    makeFolder(link);
    // Opening a folder at all needs FILE_FLAG_BACKUP_SEMANTICS. FILE_FLAG_OPEN_REPARSE_POINT makes
    // the handle refer to the entry itself, not to whatever it may lead to.
    HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const std::wstring substitute = L"\\??\\" + target;
    // REPARSE_DATA_BUFFER of a mount point: tag, data length, reserved, four
    // offsets and lengths, then the substitute and print names, each ended.
    struct MountPoint {
        DWORD tag;
        WORD dataLength;
        WORD reserved;
        WORD substituteOffset;
        WORD substituteLength;
        WORD printOffset;
        WORD printLength;
        // Holds both names and their two terminators. The substitute name is four characters
        // longer than the target, so a target may have at most 509 characters: 513 + 509 + 2 =
        // 1024.
        wchar_t names[1024];
    } data{};
    // The lengths are in bytes and leave out the terminators. A 10-character target gives 28 bytes
    // for the 14-character substitute name and 20 for the print name.
    const WORD substituteBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    const WORD printBytes = static_cast<WORD>(target.size() * sizeof(wchar_t));
    data.tag = IO_REPARSE_TAG_MOUNT_POINT;
    data.substituteLength = substituteBytes;
    // Skips the substitute name and its terminator: 28 + 2 = 30 bytes, which is index 15 of
    // `names`, the same place the second copy below writes to.
    data.printOffset = static_cast<WORD>(substituteBytes + sizeof(wchar_t));
    data.printLength = printBytes;
    // copy() adds no terminator; the zero-initialised `data` supplies the one after each name.
    substitute.copy(data.names, substitute.size());
    target.copy(data.names + substitute.size() + 1, target.size());
    // Counts what follows the first three fields: 8 bytes of offsets and lengths, both names and
    // two terminators. For the 10-character target that is 8 + 28 + 20 + 4 = 60; the call below
    // adds the 8 header bytes and passes 68.
    data.dataLength = static_cast<WORD>(8 + substituteBytes + printBytes + 2 * sizeof(wchar_t));
    DWORD returned = 0;
    const BOOL done = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, &data, data.dataLength + 8u,
                                      nullptr, 0, &returned, nullptr);
    // The handle was opened without sharing, so it must be closed before the folder can be removed
    // below.
    CloseHandle(handle);
    if (!done) {
        // Takes the plain folder away again, so that a failed call does not leave an ordinary
        // folder under the link's name.
        RemoveDirectoryW(link.c_str());
    }
    return done != FALSE;
}

// ---- MakeDirectoryTree --------------------------------------------------------

TEST(MakeDirectoryTree, CreatesEveryMissingLevelOfAPathEndingInABackslash)
{
    TempFolder temp;
    const std::wstring tree = temp[L"one\\two\\three\\"];
    // One level exists beforehand, so the call has to pass over an existing folder and still make
    // the two below it.
    makeFolder(temp[L"one"]);

    EXPECT_TRUE(CheckPath::MakeDirectoryTree(tree.c_str()));
    for (const wchar_t* level : {L"one\\two", L"one\\two\\three"}) {
        // Compares the whole attribute value, so a level that carries any further attribute fails
        // too.
        EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY), attributesOf(temp[level]))
            << "level " << testing::PrintToString(std::wstring(level));
    }
    EXPECT_TRUE(CheckPath::MakeDirectoryTree(tree.c_str())) << "an existing folder";
}

TEST(MakeDirectoryTree, LengthLimitOf255CountsAfterOneTrailingSeparator)
{
    TempFolder temp;
    struct Case {
        // Length of the folder's full path without `trailing`. With 254 and two backslashes the
        // argument has 256 characters, and dropping one leaves 255; with 255 and two it has 257,
        // and 256 remain.
        std::size_t length;
        const wchar_t* trailing;
        bool expected;
        const char* why;
    } cases[] = {
        {255, L"", true, "255 characters fit"},
        {256, L"", false, "256 characters do not"},
        {255, L"\\", true, "a trailing backslash is dropped before the limit"},
        {255, L"/", true, "so is a trailing slash"},
        {254, L"\\\\", true, "only one trailing separator is dropped: 255 remain"},
        {255, L"\\\\", false, "only one trailing separator is dropped: 256 remain"},
    };
    wchar_t fill = L'a';
    for (const Case& c : cases) {
        // A new fill letter per case gives each its own name, so a folder made by an earlier case
        // cannot satisfy a later check.
        const std::wstring folder = padTo(temp.path(), c.length, fill++);
        const std::wstring path = folder + c.trailing;
        EXPECT_EQ(c.expected, CheckPath::MakeDirectoryTree(path.c_str())) << c.why;
        // Looks for the name without its trailing separators, and so also proves that a refused
        // path left no folder behind.
        EXPECT_EQ(c.expected, exists(folder)) << c.why;
    }
}

TEST(MakeDirectoryTree, FailsBelowAFile)
{
    TempFolder temp;
    writeFile(temp[L"file"], "x");
    EXPECT_FALSE(CheckPath::MakeDirectoryTree(temp[L"file\\sub"].c_str()));
    EXPECT_FALSE(exists(temp[L"file\\sub"]));
}

// ---- RemoveDirectoryTree ------------------------------------------------------

TEST(RemoveDirectoryTree, DeletesFilesAndFoldersAtEveryLevel)
{
    TempFolder temp;
    for (const wchar_t* folder : {L"tree", L"tree\\a", L"tree\\a\\b", L"tree\\c"}) {
        // Parents are listed before their children, because a folder can only be made inside an
        // existing one.
        makeFolder(temp[folder]);
    }
    for (const wchar_t* file : {L"tree\\f.txt", L"tree\\a\\g", L"tree\\a\\b\\h.bin"}) {
        writeFile(temp[file], "data");
    }
    EXPECT_TRUE(CheckPath::RemoveDirectoryTree(temp[L"tree"].c_str()));
    EXPECT_FALSE(exists(temp[L"tree"]));
}

TEST(RemoveDirectoryTree, ReportsFailureWhileAReadOnlyFileKeepsItsFolders)
{
    TempFolder temp;
    for (const wchar_t* folder : {L"tree", L"tree\\kept", L"tree\\kept\\deeper", L"tree\\gone"}) {
        makeFolder(temp[folder]);
    }
    writeFile(temp[L"tree\\gone\\file"], "x");
    writeFile(temp[L"tree\\plain"], "x");
    writeFile(temp[L"tree\\kept\\deeper\\locked"], "x");
    // DeleteFileW refuses a read-only file, so `deeper`, `kept` and `tree` stay non-empty and
    // cannot be removed either.
    SetFileAttributesW(temp[L"tree\\kept\\deeper\\locked"].c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_FALSE(CheckPath::RemoveDirectoryTree(temp[L"tree"].c_str()))
        << "the folder is still there";
    EXPECT_TRUE(exists(temp[L"tree\\kept\\deeper\\locked"]));
    // One failure must not stop the rest: the sibling folder and the loose file are deleted even
    // though the call returns false.
    EXPECT_FALSE(exists(temp[L"tree\\gone"]));
    EXPECT_FALSE(exists(temp[L"tree\\plain"]));
}

TEST(RemoveDirectoryTree, NothingToListGivesFalse)
{
    TempFolder temp;
    writeFile(temp[L"file"], "x");
    EXPECT_FALSE(CheckPath::RemoveDirectoryTree(nullptr));
    EXPECT_FALSE(CheckPath::RemoveDirectoryTree(L""));
    EXPECT_FALSE(CheckPath::RemoveDirectoryTree(temp[L"missing"].c_str()));
    // A path that names a file is refused, and the next check shows that the file is left alone.
    EXPECT_FALSE(CheckPath::RemoveDirectoryTree(temp[L"file"].c_str()));
    EXPECT_TRUE(exists(temp[L"file"]));
}

// The folder that the checkpath_folder_link fixture prepares on Wine.
std::wstring preparedLinkFolder()
{
    // The folder name is fixed, with no process id in it, so that a separate program can prepare
    // it. The result ends in a backslash, so relative names are appended directly.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"ZemboUtilityLibTest-folder-link\\";
}

bool isFolderLink(const std::wstring& path)
{
    const DWORD attributes = attributesOf(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, so without this first test a missing path would
    // pass as a folder link.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
               (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
}

// Links to `target` (holding keep.txt): tree\\link beside tree\\sub with a
// file, and alone. Junctions where the platform makes them, else the links
// that the checkpath_folder_link fixture prepared.
class FolderLinks : public testing::Test {
protected:
    void SetUp() override
    {
        makeFolder(m_Temp[L"target"]);
        writeFile(m_Temp[L"target\\keep.txt"], "keep");
        makeFolder(m_Temp[L"tree"]);
        makeFolder(m_Temp[L"tree\\sub"]);
        writeFile(m_Temp[L"tree\\sub\\file.txt"], "file");
        m_Base = m_Temp.path();
        // On success `m_Base` stays on this test's own folder and `m_LinksRemovable` stays true.
        // If either junction fails, the tests work on the prepared folder instead, which is why
        // they build paths from `m_Base` and not from `m_Temp`.
        if (makeJunction(m_Temp[L"tree\\link"], m_Temp[L"target"]) &&
            makeJunction(m_Temp[L"alone"], m_Temp[L"target"])) {
            return;
        }
        m_Base = preparedLinkFolder();
        if (!isFolderLink(m_Base + L"tree\\link") || !isFolderLink(m_Base + L"alone") ||
            !isFolderLink(m_Base + L"probe")) {
            GTEST_SKIP() << "no folder link: this platform makes no junctions and the "
                            "checkpath_folder_link fixture has not run";
        }
        // Tries out on a spare link whether links can be removed here, which decides what the
        // tests expect. A successful try uses the link up, so the folder must be prepared again
        // before another test can use it.
        m_LinksRemovable = RemoveDirectoryW((m_Base + L"probe").c_str()) != FALSE;
        // If the link led nowhere, code that wrongly entered it would find nothing to delete and
        // the tests would pass without proving anything. A failure here keeps the test body from
        // running.
        ASSERT_TRUE(exists(m_Base + L"tree\\link\\keep.txt")) << "the link leads to the target";
    }

    const char* note() const
    {
        return m_LinksRemovable ? "the link is removed"
                                : "this platform cannot remove a folder link, so it stays";
    }

    TempFolder m_Temp;
    std::wstring m_Base;
    bool m_LinksRemovable = true;
};

TEST_F(FolderLinks, LinkInsideTheTreeIsRemovedWithoutBeingEntered)
{
    // A link that cannot be removed keeps `tree` non-empty, so the call must then return false;
    // `sub` has to go in both cases.
    EXPECT_EQ(m_LinksRemovable, CheckPath::RemoveDirectoryTree((m_Base + L"tree").c_str()))
        << note() << ", and the folder with it";
    EXPECT_TRUE(exists(m_Base + L"target\\keep.txt")) << "the link was never entered";
    EXPECT_FALSE(exists(m_Base + L"tree\\sub"));
    // EXPECT_NE on two bools demands opposites: a removable link must be gone, an unremovable one
    // must still be there.
    EXPECT_NE(m_LinksRemovable, exists(m_Base + L"tree\\link")) << note();
}

TEST_F(FolderLinks, LinkGivenItselfIsRemovedWithoutBeingEntered)
{
    // Here the link is the starting folder, so listing its contents would already reach the
    // target's files.
    EXPECT_EQ(m_LinksRemovable, CheckPath::RemoveDirectoryTree((m_Base + L"alone").c_str()))
        << note();
    EXPECT_TRUE(exists(m_Base + L"target\\keep.txt")) << "the link was never entered";
    EXPECT_NE(m_LinksRemovable, exists(m_Base + L"alone")) << note();
}

// ---- RemoveFileOrDirectory ----------------------------------------------------

TEST(RemoveFileOrDirectory, DeletesFilesAndPlainFoldersOnly)
{
    TempFolder temp;
    makeFolder(temp[L"plain"]);
    writeFile(temp[L"plain\\inner"], "x");
    makeFolder(temp[L"hidden"]);
    SetFileAttributesW(temp[L"hidden"].c_str(), FILE_ATTRIBUTE_HIDDEN);
    writeFile(temp[L"file.txt"], "x");
    // MAX_PATH (260) includes the terminator, so 259 characters are the most that fit such a
    // buffer. The file really exists, so the refusal comes from its length.
    const std::wstring longest = padTo(temp.path(), MAX_PATH, L'n');
    writeFile(longest, "x");

    struct Case {
        std::wstring path;
        bool result;
        bool remains;
        const char* why;
    } cases[] = {
        {temp[L"file.txt"], true, false, "a file"},
        {temp[L"plain"], true, false, "a plain folder with its contents"},
        {temp[L"hidden"], false, true, "a folder with a further attribute goes to DeleteFileW"},
        {temp[L"missing"], false, false, "nothing of that name"},
        {longest, false, true, "260 characters exceed the working buffer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, CheckPath::RemoveFileOrDirectory(c.path.c_str())) << c.why;
        // Checked apart from the result, because false covers both something left in place and
        // nothing there to begin with.
        EXPECT_EQ(c.remains, exists(c.path)) << c.why;
    }
    // Kept out of the table because a std::wstring cannot be built from a null pointer.
    EXPECT_FALSE(CheckPath::RemoveFileOrDirectory(nullptr));
}

// ---- PathExists ---------------------------------------------------------------

TEST(PathExists, FindsFilesAndFoldersWithOneTrailingSeparatorOrAPattern)
{
    TempFolder temp;
    makeFolder(temp[L"dir"]);
    writeFile(temp[L"dir\\note.txt"], "x");
    // Both long folders are created, one on each side of the limit, so a false answer for the
    // longer one cannot mean that it is missing.
    const std::wstring fits = padTo(temp.path(), MAX_PATH - 1, L'f');
    const std::wstring tooLong = padTo(temp.path(), MAX_PATH, L'g');
    makeFolder(fits);
    makeFolder(tooLong);

    struct Case {
        std::wstring path;
        bool expected;
        const char* why;
    } cases[] = {
        {temp[L"dir\\note.txt"], true, "a file"},
        {temp[L"dir"], true, "a folder"},
        {temp[L"dir\\"], true, "one trailing backslash is ignored"},
        {temp[L"dir/"], true, "one trailing slash is ignored"},
        {temp[L"dir\\\\"], false, "a second trailing backslash stays"},
        {temp[L"dir\\*.txt"], true, "a pattern that matches"},
        {temp[L"dir\\*.doc"], false, "a pattern that matches nothing"},
        {temp[L"missing"], false, "nothing of that name"},
        {L"", false, "the empty path"},
        {fits, true, "259 characters fit"},
        {tooLong, false, "260 characters do not"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, CheckPath::PathExists(c.path.c_str())) << c.why;
    }
    EXPECT_FALSE(CheckPath::PathExists(nullptr));
}

}  // namespace
