// The ZH_ZIP exports called as a host calls them, with wide paths turned
// into the ANSI code page, for the tests that link the DLL.
#ifndef ZEMBO_TESTS_ZIP_EXPORT_CALLS_H
#define ZEMBO_TESTS_ZIP_EXPORT_CALLS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZemboUtilityLib.h"
#include "zip/zip_test_support.h"

namespace zip_test {

// ANSI text of a path, failing the test when it has no place in the code page.
inline std::string ansi(const std::wstring& path)
{
    const std::string narrow = toAnsi(path);
    EXPECT_TRUE(path.empty() || !narrow.empty()) << "not representable in the ANSI code page";
    return narrow;
}

inline int zip(const std::wstring& archive, const std::vector<std::wstring>& files,
               const char* password = nullptr)
{
    std::vector<std::string> narrow;
    for (const std::wstring& f : files) {
        narrow.push_back(f.empty() ? std::string() : ansi(f));
    }
    std::vector<const char*> pointers;
    for (const std::string& n : narrow) {
        pointers.push_back(n.c_str());
    }
    return ZH_ZIP::ZipFiles(ansi(archive).c_str(), pointers.data(),
                            static_cast<unsigned int>(pointers.size()),
                            const_cast<char*>(password));
}

inline int unzip(const std::wstring& archive, const std::wstring* folder,
                 const char* password = nullptr)
{
    char* slots[2] = {nullptr, nullptr};
    std::string narrowFolder = folder != nullptr ? ansi(*folder) : std::string();
    const int result = ZH_ZIP::UnzipFile(ansi(archive).c_str(), slots, 2,
                                         folder != nullptr ? &narrowFolder[0] : nullptr,
                                         const_cast<char*>(password));
    EXPECT_EQ(nullptr, slots[0]) << "the slots are never written";
    EXPECT_EQ(nullptr, slots[1]);
    return result;
}

inline int unzipInto(const std::wstring& archive, const std::wstring& folder,
                     const char* password = nullptr)
{
    return unzip(archive, &folder, password);
}

}  // namespace zip_test

#endif  // ZEMBO_TESTS_ZIP_EXPORT_CALLS_H
