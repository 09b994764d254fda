// util::LogHeader: what every log writer receives with a line, and the
// header text that writers put in front of it.
#ifndef ZEMBO_UTIL_LOG_HEADER_H
#define ZEMBO_UTIL_LOG_HEADER_H

#include <string>

namespace util {

// Log levels are plain ints; these six have names, any other value is
// accepted and has the empty name. Nothing filters by level.
const int kLogFatal = 10;
const int kLogError = 11;
const int kLogWarning = 12;
const int kLogInfo = 13;
const int kLogDebug = 14;
const int kLogDetail = 15;

// One log call's stamp, built once per call and shared by all writers.
// file and function point into the caller's texts; nothing is copied.
struct LogHeader {
    LogHeader(int level, unsigned long long time, const char* file, int line, const char* function)
        : level(level), time(time), file(file), line(line), function(function) {}

    int level;
    unsigned long long time;  // milliseconds, as the log call computed them
    const char* file;         // source file name without folders
    int line;
    const char* function;
};

// "FATAL", "ERROR", "WARNING", "INFO", "DEBUG" or "DETAIL" for levels 10 to
// 15; the empty text for any other level.
std::string logLevelName(int level);

// "[<time>][<level name>] <file>, line <line>, <function>(): " as
// "[%llu][%s] %s, line %d, %s(): " writes it; percent signs in file or
// function come through unchanged. A header longer than 8,192 characters
// is cut to its first 8,192.
std::string formatLogHeader(const LogHeader& header);

}  // namespace util

#endif  // ZEMBO_UTIL_LOG_HEADER_H
