#include "encode/code_page.h"

#include "external/util/win32.h"

namespace {

const int kCodePageUtf8 = 65001;
const int kCodePageLatin1 = 28591;

}  // namespace

std::wstring ansi_to_unicode_str(const std::string& text, int codePage)
{
    // The platform call treats a source length of 0 as an error, so empty text is answered here.
    if (text.empty()) {
        return std::wstring();
    }
    const int source = static_cast<int>(text.size());
    // Passing the real length instead of -1 keeps a terminator out of the count.
    const int size = MultiByteToWideChar(static_cast<UINT>(codePage), 0, text.data(), source,
                                         nullptr, 0);
    if (size <= 0) {
        return std::wstring();
    }
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(static_cast<UINT>(codePage), 0, text.data(), source, &result[0], size);
    return result;
}

std::string unicode_to_ansi_str(const std::wstring& text, int codePage)
{
    return unicode_to_ansi_buf(text.data(), text.size(), codePage);
}

std::string unicode_to_ansi_buf(const wchar_t* text, size_t length, int codePage)
{
    if (length == 0) {
        return std::string();
    }
    const int source = static_cast<int>(length);
    const int size = WideCharToMultiByte(static_cast<UINT>(codePage), 0, text, source, nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) {
        return std::string();
    }
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(static_cast<UINT>(codePage), 0, text, source, &result[0], size, nullptr,
                        nullptr);
    return result;
}

std::wstring utf8_to_unicode_str(const std::string& text)
{
    return ansi_to_unicode_str(text, kCodePageUtf8);
}

std::string unicode_to_utf8_str(const std::wstring& text)
{
    return unicode_to_ansi_str(text, kCodePageUtf8);
}

std::string unicode_to_utf8_buf(const wchar_t* text, size_t length)
{
    return unicode_to_ansi_buf(text, length, kCodePageUtf8);
}

std::wstring latin_to_unicode_str(const std::string& text)
{
    return ansi_to_unicode_str(text, kCodePageLatin1);
}
