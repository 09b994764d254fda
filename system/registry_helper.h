// Registry keys and values below a root key that the caller passes: a
// predefined key or one the caller opened, which is never closed here. Each
// operation obtains its own key, acts on it and closes it before returning;
// an empty sub-key path names the root itself, an empty value name the
// key's default value. The process's default registry view applies.
#ifndef ZEMBO_SYSTEM_REGISTRY_HELPER_H
#define ZEMBO_SYSTEM_REGISTRY_HELPER_H

#include "external/util/win32.h"

#include <string>
#include <vector>

class RegistryHelper {
public:
    RegistryHelper();
    ~RegistryHelper();

    // TRUE when the value exists and its data fits 260 bytes.
    static BOOL RegCheckValueW(HKEY root, std::wstring subKey, std::wstring valueName);

    // TRUE when the key, made with every missing level above it, is now open
    // with full access.
    static BOOL RegCreateKeyW(HKEY root, std::wstring subKey);

    // Deletes the key with its whole tree: its values, then each subkey's
    // tree, then the key. TRUE when all of it was deleted; FALSE when the key
    // cannot be opened with full access or described (nothing deleted), or
    // when something in the tree or the key itself cannot be deleted (what
    // was deleted before stays deleted).
    static BOOL RegDeleteSubKeyW(HKEY root, std::wstring subKey);

    // TRUE when the value existed and was deleted.
    static BOOL RegDeleteValueW(HKEY root, std::wstring subKey, std::wstring valueName);

    // Appends the names of the key's subkeys, in the system's order, up to
    // the first that cannot be listed. FALSE when the key cannot be opened
    // with full access (nothing appended).
    static BOOL RegEnumKeyItemW(HKEY root, std::wstring subKey, std::vector<std::wstring>& names);

    // Appends the names of the key's values, in the system's order, up to the
    // first that cannot be listed: the end, or a value whose name has 260 or
    // more characters or whose data exceeds 260 bytes. `type` selects
    // nothing. FALSE when the key cannot be opened with full access.
    static BOOL RegEnumValueNameW(HKEY root, std::wstring subKey, std::vector<std::wstring>& names,
                                  DWORD type);

    // The value's data of at most 4 bytes as a number, least significant byte
    // first, whatever its type; 0 when it is missing, longer or unreadable.
    static DWORD RegGetDwordW(HKEY root, std::wstring subKey, std::wstring valueName);

    // The value's data of at most 260 bytes read as UTF-16 text up to its
    // first NUL, whatever its type; empty when it is missing, longer or
    // unreadable.
    static std::wstring RegGetStringW(HKEY root, std::wstring subKey, std::wstring valueName);

    // Writes a REG_DWORD value, creating missing keys. TRUE when written.
    static BOOL RegSetDwordW(HKEY root, std::wstring subKey, std::wstring valueName, DWORD number);

    // Writes a REG_SZ value (text and terminator), creating missing keys.
    // TRUE when written.
    static BOOL RegSetStringW(HKEY root, std::wstring subKey, std::wstring valueName,
                              std::wstring text);
};

#endif  // ZEMBO_SYSTEM_REGISTRY_HELPER_H
