#include "encode/md5_str.h"

#include <fstream>

#include "encode/code_page.h"
#include "encode/md5.h"

namespace {

const int kAnsiCodePage = 0;

}  // namespace

std::string encode_md5_str(const std::string& text)
{
    return MD5(text).toString();
}

std::wstring encode_md5_wstr(const std::wstring& text)
{
    return encode_md5_wbuf(text.data(), text.size());
}

std::string encode_md5_buf(const void* data, size_t length)
{
    return MD5(data, length).toString();
}

std::wstring encode_md5_wbuf(const wchar_t* text, size_t length)
{
    const std::string bytes = unicode_to_ansi_buf(text, length, kAnsiCodePage);
    return ansi_to_unicode_str(MD5(bytes).toString(), kAnsiCodePage);
}

std::string encode_file_md5_str(const std::string& path)
{
    // The runtime opens files for reading with deny-none sharing: other
    // processes may read and write the file meanwhile.
    std::ifstream file(path.c_str(), std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        return std::string();
    }
    MD5 md5(file);
    // Only the bad bit marks a failed read here; reaching the end normally sets the fail bit as
    // well, so testing fail() would reject every complete file.
    if (file.bad()) {
        return std::string();
    }
    return md5.toString();
}

std::wstring encode_file_md5_wstr(const std::wstring& path)
{
    const std::string ansiPath = unicode_to_ansi_str(path, kAnsiCodePage);
    if (ansi_to_unicode_str(ansiPath, kAnsiCodePage) != path) {
        return std::wstring();
    }
    return ansi_to_unicode_str(encode_file_md5_str(ansiPath), kAnsiCodePage);
}
