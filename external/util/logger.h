// util::Logger: the process-wide log facility.
#ifndef ZEMBO_UTIL_LOGGER_H
#define ZEMBO_UTIL_LOGGER_H

#include <atomic>
#include <string>
#include <vector>

#include "external/util/log_header.h"
#include "external/util/log_writer.h"
#include "external/util/mutex.h"

namespace util {

// One instance per process, created by init and destroyed by release; until
// then every operation returns at once. The instance holds the attached
// writers (not owned, each listed once, in the order attached) and a
// recursive mutex held for the whole of each operation, so one line reaches
// every writer before the next call proceeds, and a writer may log from
// inside a write on the same thread.
//
// Call init before other threads use the logger and release only when no
// other thread can be inside a logger operation. A writer stays alive while
// it is attached.
class Logger {
public:
    // Creates the instance when there is none. True when one exists after the
    // call (an existing instance stays).
    static bool init();

    // Destroys the instance, forgetting its writers without deleting them.
    // Without an instance: nothing.
    static void release();

    // Attaches pWriter (null allowed; log calls skip it) unless it is listed
    // already. False without an instance or when the lock fails.
    static bool addWriter(LogWriter* pWriter);

    // Detaches pWriter when listed. False without an instance or when the
    // lock fails; true otherwise, also when it was not listed.
    static bool removeWriter(LogWriter* pWriter);

    // Formats a narrow printf format with its arguments and hands the header
    // (level, time in milliseconds, file without folders, line, function)
    // and the text to every attached writer's write, in list order. Nothing
    // is formatted without an instance or writers. A text of up to 1,048,575
    // characters arrives whole, a longer one as its first 1,023; writers see
    // the text up to its first zero character. Time: calendar seconds since
    // 1970 times 1000 plus the process clock's milliseconds modulo 1000.
    static void log(int level, const char* file, int line, const char* function, const char* format, ...)
        __attribute__((format(gnu_printf, 5, 6)));

    // The same with a wide printf format (a %s there takes wide text) and
    // each writer's writeW. A text of up to 1,048,576 characters arrives
    // whole, a longer one as its first 1,048,576.
    static void logW(int level, const char* file, int line, const char* function, const wchar_t* format, ...);

private:
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    static std::atomic<Logger*> s_pInstance;

    std::vector<LogWriter*> m_writers;
    Mutex m_mutex;
};

// The part of path after its last slash or backslash: the whole path when it
// has none, an empty name when it ends in one. Points into path.
const char* getFileName(const char* path);

// "UTC YYYY-MM-DD HH:MM:SS.mmm" for seconds since 1970-01-01 00:00:00 UTC
// and milliseconds (used as given: ".%03d", so 1234 gives ".1234"). The
// empty text when the runtime cannot convert the seconds.
std::string formatUtcTime(long long seconds, int milliseconds);

}  // namespace util

#endif  // ZEMBO_UTIL_LOGGER_H
