// The test exports, reached both through the import library and as a host
// that loads the DLL by name.
#include <gtest/gtest.h>

#include <climits>

#include "ZemboUtilityLib.h"

namespace {

struct AddCase {
    int a;
    int b;
    int sum;
};

const AddCase kAddCases[] = {
    {2, 3, 5},
    {-7, 3, -4},
    {INT_MAX, 1, INT_MIN},   // wraps, no trap
    {INT_MIN, -1, INT_MAX},
};

TEST(TestExports, AddWrapsLikeTwosComplement)
{
    for (const AddCase& c : kAddCases) {
        EXPECT_EQ(c.sum, Add(c.a, c.b)) << c.a << " + " << c.b;
        EXPECT_EQ(c.sum, CMyTestDll::Add(c.a, c.b)) << c.a << " + " << c.b;
    }
}

TEST(TestExports, AssignmentReturnsTheAssignedObject)
{
    CMyTestDll a;
    CMyTestDll b;
    EXPECT_EQ(&a, &(a = b));
}

TEST(TestExports, HostFindsAddByItsPlainName)
{
    HMODULE module = LoadLibraryW(L"ZemboUtilityLib.dll");
    ASSERT_NE(nullptr, module);
    typedef int(__cdecl * AddFn)(int, int);
    AddFn add = reinterpret_cast<AddFn>(reinterpret_cast<void*>(GetProcAddress(module, "Add")));
    ASSERT_NE(nullptr, add);
    EXPECT_EQ(5, add(2, 3));
    EXPECT_EQ(INT_MIN, add(INT_MAX, 1));
    EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
