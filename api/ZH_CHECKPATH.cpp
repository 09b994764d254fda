// ZH_CHECKPATH exports: check the pointers, call the CheckPath function, hand
// paths back under the text protocol.
#include "external/util/win32.h"

#include "ZemboUtilityLib.h"
#include "api/api_result.h"
#include "api/text_buffer.h"
#include "system/check_path.h"
#include "system/known_folders.h"

using api::copyToBuffer;

namespace ZH_CHECKPATH {

// ---- files and folders ------------------------------------------------------

int CreateLimitedAccessFileByAdmin(const wchar_t* path)
{
    // A null path answers -1 before anything is created. Every other answer is the number
    // CheckPath::CreateLimitedAccessFile returns, passed on unchanged.
    if (path == nullptr) {
        return -1;
    }
    return CheckPath::CreateLimitedAccessFile(path);
}

// The null test comes first in the && chain, so MakeDirectoryTree is not called with a null path.
// A false answer can therefore mean a null path as well as a failed call; the caller gets no code
// to tell them apart.
bool ZH_CreateDirectory(const wchar_t* path)
{
    return path != nullptr && CheckPath::MakeDirectoryTree(path);
}

bool ZH_DeleteDirectory(const wchar_t* path)
{
    return path != nullptr && CheckPath::RemoveDirectoryTree(path);
}

bool ZH_DeleteFile(const wchar_t* path)
{
    return path != nullptr && CheckPath::RemoveFileOrDirectory(path);
}

bool ZH_DirectoryExist(const wchar_t* path)
{
    return path != nullptr && CheckPath::IsDirectory(path);
}

bool ZH_FileExist(const wchar_t* path)
{
    return path != nullptr && CheckPath::PathExists(path);
}

// api::Ok says only that both pointers were usable and that *size was written. The number itself
// is whatever QueryFileSize answered.
int ZH_GetFileSize(const wchar_t* path, unsigned long long* size)
{
    // Both pointers are tested before the store, so on InvalidArgument *size keeps its old value.
    if (path == nullptr || size == nullptr) {
        return api::InvalidArgument;
    }
    *size = CheckPath::QueryFileSize(path);
    return api::Ok;
}

// The destination comes first and the source second, the reverse of the Win32 MoveFile order. Both
// are plain wide strings, so the compiler cannot catch a swapped call.
bool ZH_MoveFile(const wchar_t* destination, const wchar_t* source)
{
    return destination != nullptr && source != nullptr &&
           CheckPath::ShellMoveFile(destination, source);
}

bool ZH_MoveFolder(const wchar_t* destination, const wchar_t* source)
{
    return destination != nullptr && source != nullptr &&
           CheckPath::ShellMoveFolder(destination, source);
}

// ---- known folders and application paths --------------------------------------

int GetSpecialFolderPath(int csidl, wchar_t* out, unsigned int capacity, unsigned int* length)
{
    // Only the output pointer is tested here. The csidl value, the capacity and the length pointer
    // go on as the caller gave them.
    if (out == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(CheckPath::SpecialFolderPath(csidl), out, capacity, length);
}

int GetDesktopPath(wchar_t* out, unsigned int capacity, unsigned int* length)
{
    if (out == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(CheckPath::DesktopPath(), out, capacity, length);
}

// The sub text is required, but an empty string passes the check and reaches AppDataPath. Only
// null is refused.
int GetAppDataPath(const wchar_t* sub, wchar_t* out, unsigned int capacity, unsigned int* length)
{
    if (out == nullptr || sub == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(CheckPath::AppDataPath(sub), out, capacity, length);
}

int GetLogPath(const wchar_t* sub, wchar_t* out, unsigned int capacity, unsigned int* length)
{
    if (out == nullptr || sub == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(CheckPath::LogPath(sub), out, capacity, length);
}

int GetUpdatePath(const wchar_t* sub, wchar_t* out, unsigned int capacity, unsigned int* length)
{
    if (out == nullptr || sub == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(CheckPath::UpdatePath(sub), out, capacity, length);
}

int GetProgramDataPath(const wchar_t* sub, wchar_t* out, unsigned int capacity,
                       unsigned int* length)
{
    if (out == nullptr || sub == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(CheckPath::ProgramDataPath(sub), out, capacity, length);
}

int GetSdkDbPath(wchar_t* out, unsigned int capacity, unsigned int* length)
{
    if (out == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(CheckPath::SdkDbPath(), out, capacity, length);
}

// The folder text follows the text protocol: when it does not fit, the result is BufferTooSmall
// and *length holds the reported size. A caller can then try again with a larger buffer, as
// hostFolder in ZH_PROCESS does with length + 2 units.
int GetWorkPath(wchar_t* out, unsigned int capacity, unsigned int* length)
{
    if (out == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(CheckPath::WorkPath(), out, capacity, length);
}

// False stands both for a null sub and for a negative answer from LogLibExists.
bool IsLoglibExist(const wchar_t* sub)
{
    return sub != nullptr && CheckPath::LogLibExists(sub);
}

}  // namespace ZH_CHECKPATH
