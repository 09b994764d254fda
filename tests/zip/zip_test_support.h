// Temporary folders and file contents for the ZIP tests.
#ifndef ZEMBO_TESTS_ZIP_TEST_SUPPORT_H
#define ZEMBO_TESTS_ZIP_TEST_SUPPORT_H

#include "external/util/win32.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/temp_folder.h"

namespace zip_test {

namespace fs = std::filesystem;

using test_support::TempFolder;

// Sets the process's current folder for one scope.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder) : m_Saved(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~CurrentFolder()
    {
        std::error_code ignored;
        fs::current_path(m_Saved, ignored);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    fs::path m_Saved;
};

inline void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file and folder below `root`, as relative paths with backslashes.
inline std::set<std::wstring> listTree(const fs::path& root)
{
    std::set<std::wstring> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        names.insert(entry.path().lexically_relative(root).wstring());
    }
    return names;
}

// Bytes that deflate cannot shrink, then a long compressible run.
inline std::string sampleBytes(size_t size)
{
    std::string bytes(size, '\0');
    unsigned int state = 12345;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = i < size / 2 ? static_cast<char>(state >> 23) : static_cast<char>('a' + i % 7);
    }
    return bytes;
}

// The wide text in the system ANSI code page; empty when some character has
// no place there.
inline std::string toAnsi(const std::wstring& text)
{
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy) {
        return std::string();
    }
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(size) - 1);
    return narrow;
}

}  // namespace zip_test

#endif  // ZEMBO_TESTS_ZIP_TEST_SUPPORT_H
