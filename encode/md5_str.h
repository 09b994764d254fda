// MD5 digests of text and files as 32 lower-case hexadecimal digits.
#ifndef ZEMBO_ENCODE_MD5_STR_H
#define ZEMBO_ENCODE_MD5_STR_H

#include <cstddef>
#include <string>

// Digest of the string's bytes as they stand, zero bytes included.
std::string encode_md5_str(const std::string& text);

// Digest of the text converted to the system ANSI code page (characters the
// code page lacks become what the conversion makes of them).
std::wstring encode_md5_wstr(const std::wstring& text);

// The same two digests of `length` bytes at `data` and of `length` wide
// units at `text`, read in place.
std::string encode_md5_buf(const void* data, size_t length);
std::wstring encode_md5_wbuf(const wchar_t* text, size_t length);

// Digest of the file named by a path in the system ANSI code page, opened
// for shared binary reading. Empty when the file cannot be opened or a read
// fails: an unreadable file never passes for an empty one.
std::string encode_file_md5_str(const std::string& path);

// The same for a UTF-16 path, which is opened through the system ANSI code
// page. Empty, as above, and also when the path does not survive that code
// page unchanged, so a look-alike name never stands in for the real file.
std::wstring encode_file_md5_wstr(const std::wstring& path);

#endif  // ZEMBO_ENCODE_MD5_STR_H
