// The file and folder exports of ZH_CHECKPATH, called through the DLL as a
// host calls them, on a temporary folder.
#include <gtest/gtest.h>

#include "external/util/win32.h"

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <string>

#include "ZemboUtilityLib.h"
#include "support/temp_folder.h"

using test_support::exists;
using test_support::makeFolder;
using test_support::TempFolder;
using test_support::writeFile;

namespace {

// Returns at most the first 256 bytes, enough for the short contents used here. A file that cannot
// be opened gives "<missing>", which keeps it apart from an empty file's "".
std::string readFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "<missing>";
    }
    char buffer[256];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    // Built from the count of bytes read, since the buffer has no terminator.
    return std::string(buffer, read);
}

// The DACL of a file, or null when it cannot be read; `holder` keeps it.
PACL readDacl(const std::wstring& path, PSECURITY_DESCRIPTOR& holder)
{
    // The returned list points into the descriptor stored in `holder`, so the caller must finish
    // with it before passing `holder` to LocalFree. `holder` should start as null, so that it can
    // be freed even after a failed read.
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &holder) != ERROR_SUCCESS) {
        return nullptr;
    }
    return dacl;
}

// True when a file created with a descriptor keeps its DACL on this platform.
bool platformKeepsFileDacl(const std::wstring& probe)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The descriptor holds one entry that allows everyone full file access, a list easy to tell
    // from one inherited from the parent folder.
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;FA;;;WD)", SDDL_REVISION_1,
                                                         &descriptor, nullptr);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // CREATE_NEW matters: the descriptor only applies to a file being created, so the probe name
    // must not exist yet. The file is closed at once because only its access list is of interest.
    CloseHandle(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, 0, nullptr));
    LocalFree(descriptor);
    PSECURITY_DESCRIPTOR holder = nullptr;
    PACL dacl = readDacl(probe, holder);
    bool kept = false;
    // More than one entry means the platform put its own list on the file, or added to the one
    // given.
    if (dacl != nullptr && dacl->AceCount == 1) {
        void* ace = nullptr;
        GetAce(dacl, 0, &ace);
        PSID everyone = nullptr;
        ConvertStringSidToSidW(L"WD", &everyone);
        // An entry ends in a SID of variable length, and SidStart is merely its first DWORD, so
        // its address serves as the SID pointer.
        kept = EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, everyone) != FALSE;
        LocalFree(everyone);
    }
    // Frees the memory that `dacl` and `ace` point into, so the answer has to be worked out before
    // this.
    LocalFree(holder);
    return kept;
}

// ---- null pointers ----------------------------------------------------------------

TEST(CheckPathExports, NullPathsAreRefused)
{
    // An arbitrary starting value: finding it unchanged further down proves that the refused calls
    // did not write to it.
    unsigned long long size = 77;
    // Null gives -1, which sets it apart from the Win32 error codes that this export returns for a
    // file it cannot create.
    EXPECT_EQ(-1, ZH_CHECKPATH::CreateLimitedAccessFileByAdmin(nullptr));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_CreateDirectory(nullptr));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_DeleteDirectory(nullptr));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_DeleteFile(nullptr));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_DirectoryExist(nullptr));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_FileExist(nullptr));
    // Either null argument gives 2. A missing file is treated differently: it gives 0 and a size
    // of zero, as FileSizeIsReadInFullOrZero checks.
    EXPECT_EQ(2, ZH_CHECKPATH::ZH_GetFileSize(nullptr, &size));
    EXPECT_EQ(2, ZH_CHECKPATH::ZH_GetFileSize(L"x", nullptr));
    EXPECT_EQ(77u, size);
    EXPECT_FALSE(ZH_CHECKPATH::ZH_MoveFile(nullptr, L"x"));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_MoveFile(L"x", nullptr));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_MoveFolder(nullptr, L"x"));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_MoveFolder(L"x", nullptr));
}

// ---- folders and names ------------------------------------------------------------

TEST(CheckPathExports, FolderTreeIsMadeTestedAndFound)
{
    TempFolder temp;
    EXPECT_TRUE(ZH_CHECKPATH::ZH_CreateDirectory(temp[L"a\\b\\c\\"].c_str()));
    writeFile(temp[L"a\\b\\c\\note.txt"], "x");

    EXPECT_TRUE(ZH_CHECKPATH::ZH_DirectoryExist(temp[L"a\\b\\c"].c_str()));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_DirectoryExist(temp[L"a\\b\\c\\note.txt"].c_str()));
    // ZH_FileExist also accepts folders and patterns, so a true answer does not mean that the path
    // is a file; ZH_DirectoryExist above does tell the two apart.
    EXPECT_TRUE(ZH_CHECKPATH::ZH_FileExist(temp[L"a\\b\\c\\"].c_str()));
    EXPECT_TRUE(ZH_CHECKPATH::ZH_FileExist(temp[L"a\\b\\c/"].c_str()));
    EXPECT_TRUE(ZH_CHECKPATH::ZH_FileExist(temp[L"a\\b\\c\\*.txt"].c_str()));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_FileExist(temp[L"a\\b\\c\\*.doc"].c_str()));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_FileExist(L""));
}

TEST(CheckPathExports, DeleteDirectoryIsTrueOnlyWhenTheFolderIsGone)
{
    TempFolder temp;
    ASSERT_TRUE(ZH_CHECKPATH::ZH_CreateDirectory(temp[L"tree\\sub\\"].c_str()));
    writeFile(temp[L"tree\\sub\\locked"], "x");
    writeFile(temp[L"tree\\loose"], "x");
    SetFileAttributesW(temp[L"tree\\sub\\locked"].c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_FALSE(ZH_CHECKPATH::ZH_DeleteDirectory(temp[L"tree"].c_str()));
    EXPECT_TRUE(exists(temp[L"tree\\sub\\locked"]));
    EXPECT_FALSE(exists(temp[L"tree\\loose"]));

    SetFileAttributesW(temp[L"tree\\sub\\locked"].c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(ZH_CHECKPATH::ZH_DeleteDirectory(temp[L"tree"].c_str()));
    EXPECT_FALSE(exists(temp[L"tree"]));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_DeleteDirectory(temp[L"tree"].c_str())) << "already gone";
    EXPECT_FALSE(ZH_CHECKPATH::ZH_DeleteDirectory(L""));

    // The longest folder that ZH_CreateDirectory makes, with a file in it.
    const std::wstring longest = temp.path() + std::wstring(255 - temp.path().size(), L'l');
    ASSERT_TRUE(ZH_CHECKPATH::ZH_CreateDirectory(longest.c_str()));
    writeFile(longest + L"\\file.txt", "x");
    ASSERT_TRUE(exists(longest + L"\\file.txt"));
    EXPECT_TRUE(ZH_CHECKPATH::ZH_DeleteDirectory(longest.c_str())) << "255 characters";
    EXPECT_FALSE(exists(longest)) << "255 characters";
}

TEST(CheckPathExports, DeleteFileFollowsTheFolderTreeResult)
{
    TempFolder temp;
    makeFolder(temp[L"tree"]);
    writeFile(temp[L"tree\\locked"], "x");
    SetFileAttributesW(temp[L"tree\\locked"].c_str(), FILE_ATTRIBUTE_READONLY);
    makeFolder(temp[L"hidden"]);
    SetFileAttributesW(temp[L"hidden"].c_str(), FILE_ATTRIBUTE_HIDDEN);
    writeFile(temp[L"file"], "x");

    // ZH_DeleteFile takes folders as well, and its answer then tells whether the whole tree went.
    EXPECT_FALSE(ZH_CHECKPATH::ZH_DeleteFile(temp[L"tree"].c_str())) << "a read-only file stays";
    EXPECT_TRUE(exists(temp[L"tree\\locked"]));
    // This folder is empty, so only its hidden attribute can explain the refusal.
    EXPECT_FALSE(ZH_CHECKPATH::ZH_DeleteFile(temp[L"hidden"].c_str()));
    EXPECT_TRUE(exists(temp[L"hidden"]));
    EXPECT_TRUE(ZH_CHECKPATH::ZH_DeleteFile(temp[L"file"].c_str()));
    EXPECT_FALSE(exists(temp[L"file"]));
    EXPECT_FALSE(ZH_CHECKPATH::ZH_DeleteFile(temp[L"file"].c_str()));
}

// ---- file size ----------------------------------------------------------------------

TEST(CheckPathExports, FileSizeIsReadInFullOrZero)
{
    TempFolder temp;
    // 5,368,709,123 bytes. The low 32 bits alone would read 1,073,741,827, so a result that loses
    // the high half is noticed.
    const unsigned long long beyond4GiB = (5ull << 30) + 3;
    {
        HANDLE file = CreateFileW(temp[L"sparse.bin"].c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD returned = 0;
        // Marked sparse before it is extended, so that the length need not take up 5 GiB of disk.
        // The result is not checked because only disk use depends on it.
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(beyond4GiB);
        SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
        // Stops the test where the volume refuses a file of this length, since the first case
        // would then have nothing to measure.
        ASSERT_TRUE(SetEndOfFile(file));
        // The handle shares nothing, so it is closed before the size is asked for.
        CloseHandle(file);
    }
    writeFile(temp[L"small"], "12345");
    struct Case {
        std::wstring path;
        unsigned long long expected;
        const char* why;
    } cases[] = {
        {temp[L"sparse.bin"], beyond4GiB, "a length beyond 32 bits"},
        {temp[L"small"], 5, "a small file"},
        {temp[L"missing"], 0, "a missing file"},
        {L"", 0, "the empty path"},
    };
    for (const Case& c : cases) {
        // Set again for each case, so an expected zero must have been written by the call and
        // cannot be left over from the case before.
        unsigned long long size = 77;
        // The return value is 0 for the missing file and the empty path too, so a caller cannot
        // tell them from an empty file.
        EXPECT_EQ(0, ZH_CHECKPATH::ZH_GetFileSize(c.path.c_str(), &size)) << c.why;
        EXPECT_EQ(c.expected, size) << c.why;
    }
}

// ---- moves ------------------------------------------------------------------------------

TEST(CheckPathExports, MoveFileTakesTheDestinationFirstAndReplacesWithoutAsking)
{
    TempFolder temp;
    writeFile(temp[L"source.txt"], "new");
    writeFile(temp[L"target.txt"], "old");

    // The order is the reverse of MoveFileW's. Were the arguments taken the other way round,
    // source.txt would end up holding "old" and target.txt would be gone.
    EXPECT_TRUE(ZH_CHECKPATH::ZH_MoveFile(temp[L"target.txt"].c_str(), temp[L"source.txt"].c_str()));
    EXPECT_EQ("new", readFile(temp[L"target.txt"]));
    EXPECT_FALSE(exists(temp[L"source.txt"]));
}

TEST(CheckPathExports, MovePathsMayHave258Characters)
{
    TempFolder temp;
    struct Case {
        std::size_t length;
        // 258 characters move and 259 do not, one fewer than the 259 that fit a MAX_PATH buffer
        // with its terminator.
        bool moved;
    } cases[] = {{MAX_PATH - 2, true}, {MAX_PATH - 1, false}};
    for (const Case& c : cases) {
        const std::wstring source = temp.path() + std::wstring(c.length - temp.path().size(), L's');
        // The destination name stays short and differs per case, so only the source's length is
        // being tested.
        const std::wstring target = temp[L"moved" + std::to_wstring(c.length)];
        writeFile(source, "x");
        EXPECT_EQ(c.moved, ZH_CHECKPATH::ZH_MoveFile(target.c_str(), source.c_str()))
            << c.length << " characters";
        EXPECT_EQ(c.moved, exists(target)) << c.length << " characters";
        // A refused move must leave the source where it was; a successful one must take it away.
        EXPECT_NE(c.moved, exists(source)) << c.length << " characters";
    }
}

TEST(CheckPathExports, MoveFolderTakesTheDestinationFirst)
{
    TempFolder temp;
    makeFolder(temp[L"from"]);
    makeFolder(temp[L"from\\inner"]);
    writeFile(temp[L"from\\inner\\data"], "payload");

    // `to` does not exist yet, so `from` itself becomes `to` and its content is found at to\inner,
    // not at to\from\inner.
    EXPECT_TRUE(ZH_CHECKPATH::ZH_MoveFolder(temp[L"to"].c_str(), temp[L"from"].c_str()));
    EXPECT_EQ("payload", readFile(temp[L"to\\inner\\data"]));
    EXPECT_FALSE(exists(temp[L"from"]));
}

// ---- limited-access file ----------------------------------------------------------------

TEST(CheckPathExports, LimitedAccessFileIsCreatedOnceAndNeverOverwritten)
{
    TempFolder temp;
    const std::wstring path = temp[L"limited.dat"];
    EXPECT_EQ(0, ZH_CHECKPATH::CreateLimitedAccessFileByAdmin(path.c_str()));
    // An empty string also proves that the file exists and can be read by this process, because a
    // failed open would give "<missing>".
    EXPECT_EQ("", readFile(path)) << "created empty";

    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD written = 0;
    // Puts content in the file, so that a second call which truncated or recreated it would be
    // noticed.
    WriteFile(file, "kept", 4, &written, nullptr);
    CloseHandle(file);

    // The Win32 error code comes back as the return value itself, so callers need no GetLastError
    // to tell an existing file from a missing folder.
    EXPECT_EQ(ERROR_FILE_EXISTS, ZH_CHECKPATH::CreateLimitedAccessFileByAdmin(path.c_str()));
    EXPECT_EQ("kept", readFile(path));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND,
              ZH_CHECKPATH::CreateLimitedAccessFileByAdmin(temp[L"missing\\limited.dat"].c_str()));
    EXPECT_FALSE(exists(temp[L"missing"])) << "no folder is made";
}

TEST(CheckPathExports, LimitedAccessFileDeniesGuestsAndAllowsUsersAndAdministrators)
{
    TempFolder temp;
    // Without this check a platform that replaces the list would fail the test through no fault of
    // the export. The probe has its own name, so limited.dat is still new when it is created
    // below.
    if (!platformKeepsFileDacl(temp[L"probe"])) {
        GTEST_SKIP() << "this platform does not keep the access list a file is created with";
    }
    const std::wstring path = temp[L"limited.dat"];
    ASSERT_EQ(0, ZH_CHECKPATH::CreateLimitedAccessFileByAdmin(path.c_str()));

    PSECURITY_DESCRIPTOR holder = nullptr;
    PACL dacl = readDacl(path, holder);
    ASSERT_NE(nullptr, dacl);
    struct Entry {
        // The entries are compared by position. Windows reads an access list from the top, so the
        // two denials, for guests and anonymous logons, must come before the entries allowing
        // authenticated users and administrators.
        BYTE type;
        const wchar_t* trustee;
    } expected[] = {
        {ACCESS_DENIED_ACE_TYPE, L"BG"},
        {ACCESS_DENIED_ACE_TYPE, L"AN"},
        {ACCESS_ALLOWED_ACE_TYPE, L"AU"},
        {ACCESS_ALLOWED_ACE_TYPE, L"BA"},
    };
    // Exactly four also rules out entries inherited from the folder, and it keeps the loop's index
    // inside `expected`.
    ASSERT_EQ(4, dacl->AceCount);
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                               FILE_ALL_ACCESS};
    for (WORD i = 0; i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &raw));
        // Denied and allowed entries share the same layout, so one cast serves for both kinds.
        auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
        PSID trustee = nullptr;
        ConvertStringSidToSidW(expected[i].trustee, &trustee);
        EXPECT_EQ(expected[i].type, ace->Header.AceType) << "entry " << i;
        EXPECT_TRUE(EqualSid(&ace->SidStart, trustee)) << "entry " << i;
        // Only the two inheritance flags are compared; any other flag on the entry is ignored.
        EXPECT_EQ(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                  ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE))
            << "entry " << i;
        ACCESS_MASK mask = ace->Mask;
        // Full access may be stored as a generic right or as the specific file rights. Mapping
        // turns GENERIC_ALL into FILE_ALL_ACCESS, so either form passes the comparison.
        MapGenericMask(&mask, &mapping);
        EXPECT_EQ(static_cast<ACCESS_MASK>(FILE_ALL_ACCESS), mask) << "entry " << i;
        LocalFree(trustee);
    }
    // `dacl` points into this memory, so it is freed only after the loop.
    LocalFree(holder);
}

}  // namespace
