/*
 * Reads, writes, lists and deletes registry keys and values below a root key that the caller
 * supplies. Each operation obtains its own key through openKey or createKey, holds it in a local
 * ScopedKey and keeps nothing for the next call, so the operations can be called in any order. The
 * two setters share setValue, which creates a missing key, while the readers, the listings and the
 * deletions need the key to exist already. System error codes are reduced to FALSE, zero or an
 * empty string, so a caller cannot tell a missing key from a refused one.
 */
#include "external/util/win32.h"

#include "system/registry_helper.h"

#include "external/util/scoped_handle.h"

#include <cstring>

namespace {

// Longest child path, in characters, that the recursive deletion builds.
constexpr std::size_t kMaxChildPathChars = MAX_PATH - 1;

// Keys that an operation opened or created; the caller's root is never put in one.
using ScopedKey = util::ScopedRegKey;

// Opens root\subKey with the given access; false leaves `key` empty.
bool openKey(HKEY root, const std::wstring& subKey, REGSAM access, ScopedKey& key)
{
    return RegOpenKeyExW(root, subKey.c_str(), 0, access, key.receive()) == ERROR_SUCCESS;
}

// Opens root\subKey, creating it with every missing level above it.
bool createKey(HKEY root, const std::wstring& subKey, REGSAM access, ScopedKey& key,
               DWORD* disposition)
{
    return RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                           nullptr, key.receive(), disposition) == ERROR_SUCCESS;
}

// Writes one value into root\subKey, made with missing levels when absent;
// true when the key could be obtained and the value written.
bool setValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName, DWORD type,
              const BYTE* data, DWORD size)
{
    ScopedKey key;
    // A key created here stays even when writing the value below fails.
    if (!createKey(root, subKey, KEY_SET_VALUE, key, nullptr)) {
        return false;
    }
    return RegSetValueExW(key.get(), valueName.c_str(), 0, type, data, size) == ERROR_SUCCESS;
}

}  // namespace

RegistryHelper::RegistryHelper() = default;

RegistryHelper::~RegistryHelper() = default;

// Success means that the value could be read into the local buffer, whatever its type. One with
// more than 260 bytes of data makes the query return ERROR_MORE_DATA and so gives FALSE.
BOOL RegistryHelper::RegCheckValueW(HKEY root, std::wstring subKey, std::wstring valueName)
{
    ScopedKey key;
    if (!openKey(root, subKey, KEY_QUERY_VALUE, key)) {
        return FALSE;
    }
    BYTE pBuf[260];
    DWORD type = 0;
    DWORD size = sizeof pBuf;
    return RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, pBuf, &size) ==
           ERROR_SUCCESS;
}

// Gives TRUE for a key that already exists as well, because the system call then opens it; the
// disposition that tells the two cases apart is not passed on.
BOOL RegistryHelper::RegCreateKeyW(HKEY root, std::wstring subKey)
{
    ScopedKey key;
    DWORD disposition = 0;
    return createKey(root, subKey, KEY_ALL_ACCESS, key, &disposition);
}

// Empties the key first, values and then subkeys, and deletes it last. There is no rollback: after
// FALSE, part of the tree may already be gone.
BOOL RegistryHelper::RegDeleteSubKeyW(HKEY root, std::wstring subKey)
{
    ScopedKey hResultKey;
    if (!openKey(root, subKey, KEY_ALL_ACCESS, hResultKey)) {
        return FALSE;
    }
    wchar_t szClass[260] = {};
    DWORD classSize = 260;
    DWORD dwSubKeys = 0;
    DWORD maxSubKeyName = 0;
    DWORD maxClass = 0;
    DWORD dwcValues = 0;
    DWORD maxValueName = 0;
    DWORD maxValueData = 0;
    FILETIME lastWrite{};
    // Without the counts no pass can run; the tree is left as it is.
    if (RegQueryInfoKeyW(hResultKey.get(), szClass, &classSize, nullptr, &dwSubKeys,
                         &maxSubKeyName, &maxClass, &dwcValues, &maxValueName, &maxValueData,
                         nullptr, &lastWrite) != ERROR_SUCCESS) {
        return FALSE;
    }

    // Each deletion moves the next entry to index 0.
    for (DWORD pass = 0; pass < dwcValues; ++pass) {
        wchar_t szName[256] = {};
        DWORD nameSize = 256;
        DWORD type = 0;
        BYTE pByteData[1000];
        DWORD dataSize = sizeof pByteData;
        RegEnumValueW(hResultKey.get(), 0, szName, &nameSize, nullptr, &type, pByteData,
                      &dataSize);
        // The leading colons select the system function; without them the name would resolve to
        // the member RegDeleteValueW, which takes a root, a path and a value name.
        if (::RegDeleteValueW(hResultKey.get(), szName) != ERROR_SUCCESS) {
            return FALSE;
        }
    }

    // The number of passes is fixed by the count taken beforehand, so the loop ends even if a
    // child cannot be deleted. Such a child stays in the enumeration and may be met again at index
    // 0.
    for (DWORD pass = 0; pass < dwSubKeys; ++pass) {
        wchar_t lpSubKeyName[256] = {};
        DWORD nameSize = 256;
        if (RegEnumKeyExW(hResultKey.get(), 0, lpSubKeyName, &nameSize, nullptr, nullptr, nullptr,
                          &lastWrite) != ERROR_SUCCESS) {
            return FALSE;
        }
        // The recursion starts again from root, so it needs the full path: subKey "A" with child
        // "B" gives "A\B". An empty subKey adds no backslash, since the path must not begin with
        // one.
        const std::wstring szDelName =
            subKey.empty() ? std::wstring(lpSubKeyName) : subKey + L"\\" + lpSubKeyName;
        if (szDelName.size() <= kMaxChildPathChars) {
            // The result is not checked here, because a surviving child makes the final deletion
            // fail.
            RegDeleteSubKeyW(root, szDelName);
        }
    }

    // The system refuses to delete a key that still has subkeys, so this call also reports
    // children that were skipped or failed.
    return ::RegDeleteKeyW(root, subKey.c_str()) == ERROR_SUCCESS;
}

BOOL RegistryHelper::RegDeleteValueW(HKEY root, std::wstring subKey, std::wstring valueName)
{
    ScopedKey key;
    if (!openKey(root, subKey, KEY_SET_VALUE, key)) {
        return FALSE;
    }
    return ::RegDeleteValueW(key.get(), valueName.c_str()) == ERROR_SUCCESS;
}

// Appends to names without clearing it. The first unsuccessful call ends the listing, normally
// because the index has passed the last subkey, and the result is still TRUE.
BOOL RegistryHelper::RegEnumKeyItemW(HKEY root, std::wstring subKey,
                                     std::vector<std::wstring>& names)
{
    ScopedKey key;
    if (!openKey(root, subKey, KEY_ALL_ACCESS, key)) {
        return FALSE;
    }
    wchar_t szKeyItemName[260] = {};
    DWORD nameSize = 260;
    for (DWORD index = 0; RegEnumKeyExW(key.get(), index, szKeyItemName, &nameSize, nullptr,
                                        nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++index) {
        names.emplace_back(szKeyItemName);
        std::memset(szKeyItemName, 0, sizeof szKeyItemName);
        // The call replaced the capacity with the length of the name it returned, so it must be
        // restored or a longer name would not fit next time.
        nameSize = 260;
    }
    return TRUE;
}

// The type argument does not filter: each call overwrites this local copy with the type of the
// value found, and names of all types are appended.
BOOL RegistryHelper::RegEnumValueNameW(HKEY root, std::wstring subKey,
                                       std::vector<std::wstring>& names, DWORD type)
{
    ScopedKey key;
    if (!openKey(root, subKey, KEY_ALL_ACCESS, key)) {
        return FALSE;
    }
    wchar_t valueName[260] = {};
    DWORD nameSize = 260;
    BYTE keyData[260] = {};
    DWORD dataSize = sizeof keyData;
    for (DWORD index = 0; RegEnumValueW(key.get(), index, valueName, &nameSize, nullptr, &type,
                                        keyData, &dataSize) == ERROR_SUCCESS;
         ++index) {
        names.emplace_back(valueName);
        std::memset(valueName, 0, sizeof valueName);
        nameSize = 260;
        dataSize = sizeof keyData;
    }
    return TRUE;
}

// Zero stands for a missing key, a failed query and a stored zero alike. Data longer than four
// bytes does not fit and also gives zero.
DWORD RegistryHelper::RegGetDwordW(HKEY root, std::wstring subKey, std::wstring valueName)
{
    ScopedKey key;
    if (!openKey(root, subKey, KEY_QUERY_VALUE, key)) {
        return 0;
    }
    DWORD dwResult = 0;
    DWORD type = REG_DWORD;
    DWORD size = sizeof dwResult;
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(&dwResult), &size) != ERROR_SUCCESS) {
        dwResult = 0;
    }
    return dwResult;
}

std::wstring RegistryHelper::RegGetStringW(HKEY root, std::wstring subKey, std::wstring valueName)
{
    std::wstring strResult;
    ScopedKey key;
    if (!openKey(root, subKey, KEY_QUERY_VALUE, key)) {
        return strResult;
    }
    wchar_t pBuf[130] = {};
    DWORD type = REG_SZ;
    DWORD size = sizeof pBuf;
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(pBuf), &size) == ERROR_SUCCESS) {
        // The stored data need not end in a zero, so the scan is bounded by the size returned.
        // "AB" with its terminator is 6 bytes, giving 3 units and an end of 2.
        const std::size_t units = size / sizeof(wchar_t);  // an odd last byte is dropped
        std::size_t end = 0;
        while (end < units && pBuf[end] != L'\0') {
            ++end;
        }
        strResult.assign(pBuf, end);
    }
    return strResult;
}

BOOL RegistryHelper::RegSetDwordW(HKEY root, std::wstring subKey, std::wstring valueName,
                                  DWORD number)
{
    return setValue(root, subKey, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                    sizeof number);
}

BOOL RegistryHelper::RegSetStringW(HKEY root, std::wstring subKey, std::wstring valueName,
                                   std::wstring text)
{
    // The size is in bytes and includes the terminator: "AB" is stored as (2 + 1) * 2 = 6 bytes.
    return setValue(root, subKey, valueName, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}
