// util::LogMessage: log text built with stream insertions.
#ifndef ZEMBO_UTIL_LOG_MESSAGE_H
#define ZEMBO_UTIL_LOG_MESSAGE_H

#include <sstream>
#include <string>

namespace util {

// Carries the leading values of a log call and a narrow text stream. Each
// insertion puts one blank into the stream and then the value, so a chain
// yields " v1 v2 ...". Wide values go in as UTF-8; a null text inserts only
// the blank, like an empty one.
//
// The message does not log itself: its fields are the leading arguments of
// util::Logger::log, and its text goes in as a "%s" argument:
//   util::Logger::log(m.level, m.file, m.line, m.function, "%s", m.stream.str().c_str());
struct LogMessage {
    LogMessage(int level, const char* file, int line, const char* function);

    LogMessage& operator<<(short value);
    LogMessage& operator<<(unsigned short value);
    LogMessage& operator<<(int value);
    LogMessage& operator<<(unsigned int value);
    LogMessage& operator<<(long value);
    LogMessage& operator<<(unsigned long value);
    LogMessage& operator<<(float value);        // general notation, precision 6
    LogMessage& operator<<(double value);
    LogMessage& operator<<(long double value);
    LogMessage& operator<<(const void* value);  // the stream's pointer form
    LogMessage& operator<<(bool value);         // 1 or 0
    LogMessage& operator<<(const char* text);   // up to its terminator, unchanged
    LogMessage& operator<<(const wchar_t* text);
    LogMessage& operator<<(std::string text);   // up to its first zero character
    LogMessage& operator<<(std::wstring text);  // UTF-8, up to its first zero character

    int level;
    const char* file;      // as the caller passed it; not copied
    int line;
    const char* function;  // not copied
    std::stringstream stream;
};

// A message from the four leading values of a log call.
LogMessage makeLogMessage(int level, const char* file, int line, const char* function);

}  // namespace util

#endif  // ZEMBO_UTIL_LOG_MESSAGE_H
