// File version text from the fixed file information of a version resource.
#include "external/util/win32.h"

#include "system/file_version.h"

#include <memory>
#include <new>

std::wstring GetExeVersionStr(std::wstring path)
{
    if (path.empty()) {
        return std::wstring();
    }
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) {
        return std::wstring();
    }
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]);
    if (!block || !GetFileVersionInfoW(path.c_str(), handle, size, block.get())) {
        return std::wstring();
    }
    void* value = nullptr;
    UINT valueLength = 0;
    // A malformed resource may announce a shorter record than the structure
    // read below; such a file counts as one without a version.
    if (!VerQueryValueW(block.get(), L"\\", &value, &valueLength) || value == nullptr ||
        valueLength < sizeof(VS_FIXEDFILEINFO)) {
        return std::wstring();
    }
    const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    wchar_t text[MAX_PATH] = {};
    wsprintfW(text, L"%d.%d.%d.%04d", static_cast<int>(HIWORD(info->dwFileVersionMS)),
              static_cast<int>(LOWORD(info->dwFileVersionMS)),
              static_cast<int>(HIWORD(info->dwFileVersionLS)),
              static_cast<int>(LOWORD(info->dwFileVersionLS)));
    return std::wstring(text);
}
