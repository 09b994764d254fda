/*
 * Turns a log header and a text into one line for a file, the console, the C standard output or
 * the debugger. The file writers share the stream that FileWriter holds: open replaces it, the
 * derived class then adds its byte order mark, and lines are dropped while no stream is open.
 * UTF-16 files and the debugger take wide text and UTF-8 files take narrow text, so text arriving
 * in the other form is converted first.
 */
#include "external/util/log_writers.h"

#include <iostream>
#include <string>

#include "encode/code_page.h"
#include "external/util/win32.h"

namespace util {

namespace {

// Appending a null pointer to a std::string is undefined, so callers pass their text through here
// first.
const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

const wchar_t* orEmpty(const wchar_t* text)
{
    return text != nullptr ? text : L"";
}

// Writes the mark when the stream's file is empty.
void writeBomIfEmpty(FILE* pFile, const unsigned char* bom, std::size_t size)
{
    if (pFile == nullptr) {
        return;
    }
    // ftell gives the file's size only once the position is at the end; a file opened for
    // appending may start at position 0 although it has content.
    fseek(pFile, 0, SEEK_END);
    if (ftell(pFile) == 0) {
        fwrite(bom, size, 1, pFile);
    }
}

void writeUnits(FILE* pFile, const std::wstring& line)
{
    // wchar_t is two bytes on Windows, so the string's memory already holds UTF-16LE units and
    // needs no conversion.
    fwrite(line.data(), sizeof(wchar_t), line.size(), pFile);
}

void writeBytes(FILE* pFile, const std::string& line)
{
    fwrite(line.data(), 1, line.size(), pFile);
}

}  // namespace

FileWriter::FileWriter()
    : m_pFile(nullptr)
{
}

FileWriter::~FileWriter()
{
    close();
}

bool FileWriter::open(const char* path, const char* mode)
{
    // Runs before the null check, so even a rejected call gives up the earlier file.
    close();
    if (path == nullptr || mode == nullptr) {
        return false;
    }
    m_pFile = fopen(path, mode);
    return m_pFile != nullptr;
}

bool FileWriter::open(const wchar_t* path, const wchar_t* mode)
{
    close();
    if (path == nullptr || mode == nullptr) {
        return false;
    }
    m_pFile = _wfopen(path, mode);
    return m_pFile != nullptr;
}

void FileWriter::close()
{
    if (m_pFile != nullptr) {
        fclose(m_pFile);
        // Null marks the writer as closed, so the destructor does not close the same stream again
        // after an explicit close.
        m_pFile = nullptr;
    }
}

bool UnicodeFileWriter::open(const char* path, const char* mode)
{
    const bool opened = FileWriter::open(path, mode);
    // Also reached after a failed open; m_pFile is null then and writeBomIfEmpty returns at once.
    writeBom();
    return opened;
}

void UnicodeFileWriter::writeBom()
{
    static const unsigned char kBom[] = {0xFF, 0xFE};
    writeBomIfEmpty(m_pFile, kBom, sizeof kBom);
}

void UnicodeFileWriter::writeW(const LogHeader& header, const wchar_t* text)
{
    if (m_pFile == nullptr) {
        return;
    }
    writeUnits(m_pFile, utf8_to_unicode_str(formatLogHeader(header)) + orEmpty(text) + L"\r\n");
}

void UnicodeFileWriter::write(const LogHeader& header, const char* text)
{
    if (m_pFile == nullptr) {
        return;
    }
    // Header and text are both narrow here, so they are joined first and converted in one go.
    writeUnits(m_pFile, utf8_to_unicode_str(formatLogHeader(header) + orEmpty(text) + "\r\n"));
}

bool Utf8FileWriter::open(const char* path, const char* mode)
{
    const bool opened = FileWriter::open(path, mode);
    writeBom();
    return opened;
}

bool Utf8FileWriter::open(const wchar_t* path, const wchar_t* mode)
{
    const bool opened = FileWriter::open(path, mode);
    writeBom();
    return opened;
}

void Utf8FileWriter::writeBom()
{
    static const unsigned char kBom[] = {0xEF, 0xBB, 0xBF};
    writeBomIfEmpty(m_pFile, kBom, sizeof kBom);
}

void Utf8FileWriter::writeW(const LogHeader& header, const wchar_t* text)
{
    if (m_pFile == nullptr) {
        return;
    }
    writeBytes(m_pFile, formatLogHeader(header) + unicode_to_utf8_str(orEmpty(text)) + "\r\n");
}

void Utf8FileWriter::write(const LogHeader& header, const char* text)
{
    if (m_pFile == nullptr) {
        return;
    }
    writeBytes(m_pFile, formatLogHeader(header) + orEmpty(text) + "\r\n");
}

void ConsoleWriter::writeW(const LogHeader& header, const wchar_t* text)
{
    std::cout << formatLogHeader(header);
    std::wcout << orEmpty(text) << std::endl;
}

void ConsoleWriter::write(const LogHeader& header, const char* text)
{
    std::cout << formatLogHeader(header) << orEmpty(text) << std::endl;
}

void StdoutWriter::writeW(const LogHeader& header, const wchar_t* text)
{
    // fputs takes the header as plain text, so a percent sign in a file or function name is not
    // read as a format.
    fputs(formatLogHeader(header).c_str(), stdout);
    printf("%ls\r\n", orEmpty(text));
}

void StdoutWriter::write(const LogHeader& header, const char* text)
{
    fputs(formatLogHeader(header).c_str(), stdout);
    printf("%s\r\n", orEmpty(text));
}

void DebugOutputWriter::writeW(const LogHeader& header, const wchar_t* text)
{
    OutputDebugStringW((utf8_to_unicode_str(formatLogHeader(header)) + orEmpty(text) + L"\r\n").c_str());
}

void DebugOutputWriter::write(const LogHeader& header, const char* text)
{
    // The narrow form of this call would read the bytes in the ANSI code page instead of as UTF-8.
    OutputDebugStringW(utf8_to_unicode_str(formatLogHeader(header) + orEmpty(text) + "\r\n").c_str());
}

}  // namespace util
