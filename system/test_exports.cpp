// Test exports: a host checks that it has loaded the library by adding two
// numbers through it.
#include "external/util/win32.h"

#include "ZemboUtilityLib.h"

namespace {

// Two's-complement sum, wrapping on overflow without undefined behaviour.
int wrappingAdd(int a, int b)
{
    return static_cast<int>(static_cast<unsigned int>(a) + static_cast<unsigned int>(b));
}

}  // namespace

CMyTestDll::CMyTestDll() = default;

CMyTestDll::~CMyTestDll() = default;

CMyTestDll& CMyTestDll::operator=(const CMyTestDll& other)
{
    (void)other;
    return *this;
}

int CMyTestDll::Add(int a, int b)
{
    return wrappingAdd(a, b);
}

extern "C" int Add(int a, int b)
{
    return wrappingAdd(a, b);
}
