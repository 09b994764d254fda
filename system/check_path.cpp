#include "external/util/win32.h"

#include "system/check_path.h"

#include "external/util/scoped_handle.h"

#include <sddl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>

namespace CheckPath {

namespace {

// Longest path, in characters, that fits a MAX_PATH buffer with its terminator.
constexpr std::size_t kMaxPathChars = MAX_PATH - 1;
// Longest folder tree that MakeDirectoryTree builds.
constexpr std::size_t kMaxTreeChars = 255;
// Attributes of a link to a folder elsewhere (a junction or symbolic link).
constexpr DWORD kFolderLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
// Longest path of a move: the shell's name list needs two terminating zeros.
constexpr std::size_t kMaxMoveChars = MAX_PATH - 2;

const wchar_t kLimitedAccessSddl[] =
    L"D: (D;OICI;GA;;;BG) (D;OICI;GA;;;AN) (A;OICI;GAGRGWGX;;;AU) (A;OICI;GA;;;BA) ";

// One directory search and its current entry; the search closes with it.
class ScopedFind {
public:
    explicit ScopedFind(const std::wstring& pattern)
        : m_Handle(FindFirstFileW(pattern.c_str(), &m_Data))
    {
    }

    bool found() const { return m_Handle.valid(); }
    bool next() { return FindNextFileW(m_Handle.get(), &m_Data) != FALSE; }
    const WIN32_FIND_DATAW& entry() const { return m_Data; }

private:
    WIN32_FIND_DATAW m_Data{};
    util::ScopedFindHandle m_Handle;
};

// True for the two characters that may end a path as a separator.
bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// A copy of the path with one trailing backslash or slash removed.
std::wstring withoutTrailingSeparator(const wchar_t* path)
{
    std::wstring copy(path);
    if (!copy.empty() && isSeparator(copy.back())) {
        copy.pop_back();
    }
    return copy;
}

// Creates one level of a folder tree and marks it FILE_ATTRIBUTE_NORMAL;
// failures (existing folders, drive or server parts) are ignored.
void createLevel(const std::wstring& prefix)
{
    if (!prefix.empty() && CreateDirectoryW(prefix.c_str(), nullptr)) {
        SetFileAttributesW(prefix.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// True for the "." and ".." entries of a directory search.
bool isDotEntry(const wchar_t* name)
{
    return _wcsicmp(name, L".") == 0 || _wcsicmp(name, L"..") == 0;
}

// True when nothing of that name exists any more.
bool isGone(const wchar_t* path)
{
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Moves `from` to `to` through SHFileOperationW with the given owner, flags
// and progress title; false for a null path or one of more than 258
// characters (nothing moved), else true exactly when the shell returns 0.
bool shellMove(HWND owner, FILEOP_FLAGS flags, const wchar_t* title, const wchar_t* to,
               const wchar_t* from)
{
    if (to == nullptr || from == nullptr || std::wcslen(to) > kMaxMoveChars ||
        std::wcslen(from) > kMaxMoveChars) {
        return false;
    }
    // Zero-filled, so each holds a name list of one entry ending in two zeros.
    wchar_t source[MAX_PATH] = {};
    wchar_t destination[MAX_PATH] = {};
    std::wcscpy(source, from);
    std::wcscpy(destination, to);

    SHFILEOPSTRUCTW operation{};
    operation.hwnd = owner;
    operation.wFunc = FO_MOVE;
    operation.pFrom = source;
    operation.pTo = destination;
    operation.fFlags = flags;
    operation.lpszProgressTitle = title;
    return SHFileOperationW(&operation) == 0;
}

}  // namespace

bool MakeDirectoryTree(const wchar_t* path)
{
    if (path == nullptr) {
        return false;
    }
    if (IsDirectory(path)) {
        return true;
    }
    const std::wstring copy = withoutTrailingSeparator(path);
    if (copy.size() > kMaxTreeChars) {
        return false;
    }
    std::wstring prefix;
    for (wchar_t c : copy) {
        if (c == L'\\') {
            createLevel(prefix);
        }
        prefix.push_back(c);
    }
    createLevel(prefix);
    return IsDirectory(copy.c_str());
}

bool RemoveDirectoryTree(const wchar_t* path)
{
    if (path == nullptr || *path == L'\0') {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kFolderLink) == kFolderLink) {
        RemoveDirectoryW(path);  // a link given itself goes as a link, its target untouched
        return isGone(path);
    }
    std::wstring folder(path);
    if (folder.back() != L'\\') {
        folder.push_back(L'\\');
    }
    const std::wstring pattern = folder + L"*.*";
    if (pattern.size() > kMaxPathChars) {
        return false;
    }
    {
        ScopedFind search(pattern);
        if (!search.found()) {
            return false;
        }
        do {
            const WIN32_FIND_DATAW& entry = search.entry();
            const std::wstring child = folder + entry.cFileName;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                if (isDotEntry(entry.cFileName) || child.size() > kMaxPathChars) {
                    continue;
                }
                if ((entry.dwFileAttributes & kFolderLink) == kFolderLink) {
                    RemoveDirectoryW(child.c_str());  // the link only, never its target
                } else {
                    RemoveDirectoryTree(child.c_str());
                }
            } else {
                DeleteFileW(child.c_str());  // the system judges the length of its path
            }
        } while (search.next());
    }
    RemoveDirectoryW(path);
    return isGone(path);
}

bool RemoveFileOrDirectory(const wchar_t* path)
{
    if (path == nullptr || std::wcslen(path) > kMaxPathChars) {
        return false;
    }
    ScopedFind search(withoutTrailingSeparator(path));
    if (!search.found()) {
        return false;
    }
    if (search.entry().dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY) {
        return RemoveDirectoryTree(path);
    }
    return DeleteFileW(path) != FALSE;
}

bool IsDirectory(const wchar_t* path)
{
    return path != nullptr && PathIsDirectoryW(path) != FALSE;
}

bool PathExists(const wchar_t* path)
{
    if (path == nullptr || std::wcslen(path) > kMaxPathChars) {
        return false;
    }
    const std::wstring copy = withoutTrailingSeparator(path);
    if (copy.empty()) {
        return false;
    }
    return ScopedFind(copy).found();
}

unsigned long long QueryFileSize(std::wstring path)
{
    if (path.empty()) {
        return 0;
    }
    FILE* stream = _wfopen(path.c_str(), L"rb");
    if (stream == nullptr) {
        return 0;
    }
    const long long length = _filelengthi64(_fileno(stream));
    std::fclose(stream);
    return length < 0 ? 0 : static_cast<unsigned long long>(length);
}

bool ShellMoveFile(const wchar_t* to, const wchar_t* from)
{
    return shellMove(nullptr, FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR, nullptr, to, from);
}

bool ShellMoveFolder(const wchar_t* to, const wchar_t* from)
{
    return shellMove(GetForegroundWindow(), FOF_SIMPLEPROGRESS | FOF_NOCONFIRMMKDIR,
                     L"Move Folder", to, from);
}

int CreateLimitedAccessFile(std::wstring path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kLimitedAccessSddl, SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return -1;
    }
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = FALSE;

    util::ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_ALL, 0, &attributes,
                                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    const int result = file.valid() ? 0 : static_cast<int>(GetLastError());
    LocalFree(descriptor);
    return result;
}

}  // namespace CheckPath
