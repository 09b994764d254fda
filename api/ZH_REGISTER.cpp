// ZH_REGISTER exports: check the pointers, build string objects, call the
// RegistryHelper operation of the same name once, hand the answer back as a
// boolean, a stored number, the text protocol or the list protocol.
#include "external/util/win32.h"

#include <string>
#include <utility>
#include <vector>

#include "ZemboUtilityLib.h"
#include "api/api_result.h"
#include "api/string_list.h"
#include "api/text_buffer.h"
#include "system/registry_helper.h"

namespace ZH_REGISTER {

namespace {

// The list protocol with a boolean result: the number of names is stored
// also when the operation failed (then 0) or the slots are too few.
bool handOver(BOOL gathered, const std::vector<std::wstring>& names, wchar_t** slots,
              unsigned int count, unsigned int* needed)
{
    // On failure the slots are left alone, and a null needed pointer is allowed.
    if (!gathered) {
        if (needed != nullptr) {
            *needed = static_cast<unsigned int>(names.size());
        }
        return false;
    }
    // False also covers too few slots. With 5 names and a count of 2, the caller gets false and
    // *needed is 5, which tells it how many slots to bring next time.
    return api::fillStringList(names, slots, count, needed) == api::Ok;
}

}  // namespace

// The value name is a string object taken by value, so it has no null test and can be moved into
// the helper call.
bool RegCheckValueW(HKEY root, const wchar_t* subKey, std::wstring valueName)
{
    return subKey != nullptr &&
           RegistryHelper::RegCheckValueW(root, subKey, std::move(valueName)) != FALSE;
}

bool RegCreateKeyW(HKEY root, const wchar_t* subKey)
{
    return subKey != nullptr && RegistryHelper::RegCreateKeyW(root, subKey) != FALSE;
}

bool RegDeleteSubKeyW(HKEY root, const wchar_t* subKey)
{
    return subKey != nullptr && RegistryHelper::RegDeleteSubKeyW(root, subKey) != FALSE;
}

// An empty valueName passes the test; in the registry the empty name stands for the key's default
// value. Only null is refused.
bool RegDeleteValueW(HKEY root, const wchar_t* subKey, const wchar_t* valueName)
{
    return subKey != nullptr && valueName != nullptr &&
           RegistryHelper::RegDeleteValueW(root, subKey, valueName) != FALSE;
}

bool RegEnumKeyItemW(HKEY root, const wchar_t* subKey, wchar_t** slots, unsigned int count,
                     unsigned int* needed)
{
    // This early return does not write *needed, unlike a failed read, which goes through handOver.
    // A caller should set its variable beforehand if it reads it after false.
    if (subKey == nullptr || slots == nullptr) {
        return false;
    }
    std::vector<std::wstring> vecItemName;
    const BOOL gathered = RegistryHelper::RegEnumKeyItemW(root, subKey, vecItemName);
    return handOver(gathered, vecItemName, slots, count, needed);
}

bool RegEnumValueNameW(HKEY root, const wchar_t* subKey, wchar_t** slots, unsigned int count,
                       unsigned int* needed, unsigned long type)
{
    if (subKey == nullptr || slots == nullptr) {
        return false;
    }
    std::vector<std::wstring> vecValueName;
    // The type is passed to the helper unchanged, so any selection by type happens there and the
    // vector is handed over as it was filled.
    const BOOL gathered = RegistryHelper::RegEnumValueNameW(root, subKey, vecValueName, type);
    return handOver(gathered, vecValueName, slots, count, needed);
}

// The number is stored through out, and Ok confirms only the pointers and the store. A caller that
// must know whether the value exists can ask RegCheckValueW first.
int RegGetDwordW(HKEY root, const wchar_t* subKey, const wchar_t* valueName, unsigned long* out)
{
    if (subKey == nullptr || valueName == nullptr || out == nullptr) {
        return api::InvalidArgument;
    }
    *out = RegistryHelper::RegGetDwordW(root, subKey, valueName);
    return api::Ok;
}

int RegGetStringW(HKEY root, const wchar_t* subKey, const wchar_t* valueName, wchar_t* buffer,
                  unsigned int capacity, unsigned int* length)
{
    if (subKey == nullptr || valueName == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    // The string goes to copyToBuffer whatever it holds, so a failed read has no code of its own
    // here. ReadRegistryString in ZH_COMMON relies on BufferTooSmall and the reported length for
    // its second call.
    return api::copyToBuffer(RegistryHelper::RegGetStringW(root, subKey, valueName), buffer,
                             capacity, length);
}

bool RegSetDwordW(HKEY root, const wchar_t* subKey, const wchar_t* valueName,
                  unsigned long number)
{
    return subKey != nullptr && valueName != nullptr &&
           RegistryHelper::RegSetDwordW(root, subKey, valueName, number) != FALSE;
}

bool RegSetStringW(HKEY root, const wchar_t* subKey, const wchar_t* valueName,
                   const wchar_t* text)
{
    // The text must not be null, but an empty string passes and is handed on to be written. The
    // pointers are tested left to right, so the helper runs only when all three are present.
    return subKey != nullptr && valueName != nullptr && text != nullptr &&
           RegistryHelper::RegSetStringW(root, subKey, valueName, text) != FALSE;
}

}  // namespace ZH_REGISTER
