/*
 * Formats a fresh GUID from COM as text, with COM initialised around the call.
 */
#include "external/util/guid.h"

#include <cstdio>

#include "external/util/win32.h"

#include <objbase.h>

namespace util {

std::string createGuid()
{
    char buf[64] = {};
    const HRESULT init = CoInitialize(nullptr);
    // S_FALSE (already initialised) is also a success that needs its own CoUninitialize; a failure
    // such as RPC_E_CHANGED_MODE must not be balanced.
    const bool initialised = init == S_OK || init == S_FALSE;
    GUID guid;
    if (CoCreateGuid(&guid) == S_OK) {
        std::snprintf(buf, sizeof buf, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1,
                      guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                      guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    }
    if (initialised) {
        CoUninitialize();
    }
    return buf;
}

}  // namespace util
