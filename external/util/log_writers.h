// The log writers: files (UTF-16 and UTF-8), console streams, C standard
// output and the debugger. Each emits, per call, the header text
// (util::formatLogHeader), the text and a line end as one unit. A null text
// counts as empty. No writer reports a failure or flushes, except the
// console writer's end of line.
#ifndef ZEMBO_UTIL_LOG_WRITERS_H
#define ZEMBO_UTIL_LOG_WRITERS_H

#include <cstdio>

#include "external/util/log_writer.h"

namespace util {

// Owns a C stream; writes nothing itself, even with a file open.
class FileWriter : public LogWriter {
public:
    FileWriter();
    ~FileWriter();

    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Closes the current stream, then opens path in the caller's C runtime
    // mode (passed through unchanged). True when a stream is open afterwards;
    // false, closed, when the open fails or path or mode is null.
    bool open(const char* path, const char* mode);
    bool open(const wchar_t* path, const wchar_t* mode);

    // Closes the stream when one is open.
    void close();

protected:
    FILE* m_pFile;
};

// UTF-16LE lines; a file that is empty when opened first gets FF FE.
class UnicodeFileWriter : public FileWriter {
public:
    // FileWriter::open, then writeBom; the open's result.
    bool open(const char* path, const char* mode);

    // When a stream is open and the file is empty: one fwrite of FF FE.
    // A non-empty file gets none; the position is left at the end.
    void writeBom();

    // Header converted from UTF-8, the text and L"\r\n": one fwrite.
    void writeW(const LogHeader& header, const wchar_t* text) override;

    // The whole line (header, text, "\r\n") converted from UTF-8: one fwrite.
    void write(const LogHeader& header, const char* text) override;
};

// UTF-8 lines; a file that is empty when opened first gets EF BB BF.
class Utf8FileWriter : public FileWriter {
public:
    // FileWriter::open, then writeBom; the open's result.
    bool open(const char* path, const char* mode);
    bool open(const wchar_t* path, const wchar_t* mode);

    // When a stream is open and the file is empty: one fwrite of EF BB BF.
    void writeBom();

    // Header, the text in UTF-8 and "\r\n": one fwrite.
    void writeW(const LogHeader& header, const wchar_t* text) override;

    // Header, the text byte for byte and "\r\n": one fwrite.
    void write(const LogHeader& header, const char* text) override;
};

// std::cout and std::wcout.
class ConsoleWriter : public LogWriter {
public:
    // Header to std::cout, then text and std::endl to std::wcout.
    void writeW(const LogHeader& header, const wchar_t* text) override;

    // Header, text and std::endl to std::cout.
    void write(const LogHeader& header, const char* text) override;
};

// The C standard output.
class StdoutWriter : public LogWriter {
public:
    // Header unchanged, then the text as "%ls\r\n" (multibyte in the
    // current locale).
    void writeW(const LogHeader& header, const wchar_t* text) override;

    // Header unchanged, then the text as "%s\r\n".
    void write(const LogHeader& header, const char* text) override;
};

// OutputDebugStringW.
class DebugOutputWriter : public LogWriter {
public:
    // Header converted from UTF-8, the text and L"\r\n".
    void writeW(const LogHeader& header, const wchar_t* text) override;

    // The whole line converted from UTF-8.
    void write(const LogHeader& header, const char* text) override;
};

}  // namespace util

#endif  // ZEMBO_UTIL_LOG_WRITERS_H
