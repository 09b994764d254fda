// A fresh key HKEY_CURRENT_USER\Software\ZemboUtilityLibTest\<process>-<n>
// for one test, deleted with everything below it when the test ends, and
// plain Win32 helpers that build and inspect fixtures beside the library.
#ifndef ZEMBO_TESTS_REGISTRY_TEST_KEY_H
#define ZEMBO_TESTS_REGISTRY_TEST_KEY_H

#include "external/util/win32.h"

#include <sddl.h>

#include <string>
#include <vector>

namespace test_support {

class TestKey {
public:
    TestKey()
    {
        static unsigned int counter = 0;
        m_Path = L"Software\\ZemboUtilityLibTest\\" + std::to_wstring(GetCurrentProcessId()) +
                 L"-" + std::to_wstring(++counter);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_Path.c_str());
    }
    ~TestKey() { RegDeleteTreeW(HKEY_CURRENT_USER, m_Path.c_str()); }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    // The key's path below HKEY_CURRENT_USER, or that of a key below it.
    std::wstring path(const std::wstring& relative = L"") const
    {
        return relative.empty() ? m_Path : m_Path + L"\\" + relative;
    }

private:
    std::wstring m_Path;
};

inline bool keyExists(const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

inline bool makeKey(const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// Writes a value of any type and bytes, making the key when missing.
inline bool setRaw(const std::wstring& path, const std::wstring& name, DWORD type,
                   const void* data, DWORD size)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG result =
        RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

inline bool setBytes(const std::wstring& path, const std::wstring& name, DWORD size,
                     BYTE fill = 0x41)
{
    const std::vector<BYTE> data(size, fill);
    return setRaw(path, name, REG_BINARY, data.data(), size);
}

inline bool valueExists(const std::wstring& path, const std::wstring& name)
{
    return RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_ANY, nullptr,
                        nullptr, nullptr) == ERROR_SUCCESS;
}

// Replaces the key's access list with the SDDL text; true when done.
inline bool setKeyAccess(const std::wstring& path, const wchar_t* sddl)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) {
        return false;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                         nullptr);
    const LONG result = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// Read-only for everyone while it lives; full access again afterwards, so
// the key's tree can be deleted.
class ReadOnlyKey {
public:
    explicit ReadOnlyKey(std::wstring path) : m_Path(std::move(path))
    {
        m_Applied = setKeyAccess(m_Path, L"D:P(A;;KR;;;WD)");
    }
    ~ReadOnlyKey() { setKeyAccess(m_Path, L"D:(A;;KA;;;WD)"); }
    ReadOnlyKey(const ReadOnlyKey&) = delete;
    ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;

    bool applied() const { return m_Applied; }

private:
    std::wstring m_Path;
    bool m_Applied = false;
};

}  // namespace test_support

#endif  // ZEMBO_TESTS_REGISTRY_TEST_KEY_H
