#include "external/util/logger.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "external/util/mutex_lock.h"

namespace util {

namespace {

const int kFirstSize = 1024;
const int kMaxSize = 1048576;

// Formats into text with room for size characters including the
// terminator; the whole length needed, as C99's vsnprintf reports it
// (the text is cut at size - 1 when it does not fit), or < 0 on error.
int formatNarrow(std::string& text, int size, const char* format, va_list args)
{
    return __mingw_vsnprintf(&text[0], static_cast<std::size_t>(size), format, args);
}

// Formats with room for size characters; the runtime's wide formatter
// (a %s takes wide text) returns -1 when the text is longer than size and
// size, without a terminator, when it is exactly that long.
int formatWide(std::wstring& text, int size, const wchar_t* format, va_list args)
{
    return _vsnwprintf(&text[0], static_cast<std::size_t>(size), format, args);
}

// Grows the text from 1,024 characters up to the bound: an attempt that
// fits ends the loop; otherwise the next attempt takes the reported size
// plus one, or twice the size when none is reported.
template <typename String, typename Char, typename Format>
String formatMessage(Format formatOnce, const Char* format, va_list args)
{
    String text;
    int size = kFirstSize;
    while (size <= kMaxSize) {
        text.assign(static_cast<std::size_t>(size), Char());
        va_list attempt;
        va_copy(attempt, args);
        const int n = formatOnce(text, size, format, attempt);
        va_end(attempt);
        if (n >= 0 && n < size) {
            text.resize(static_cast<std::size_t>(n));
            break;
        }
        size = n >= 0 ? n + 1 : size * 2;
    }
    return text;
}

unsigned long long logTime()
{
    const long long seconds = _time64(nullptr);
    const long long millis = static_cast<long long>(clock() % 1000);
    return static_cast<unsigned long long>(seconds) * 1000ULL + static_cast<unsigned long long>(millis);
}

}  // namespace

std::atomic<Logger*> Logger::s_pInstance{nullptr};

Logger::Logger() = default;

Logger::~Logger()
{
    m_writers.clear();
}

bool Logger::init()
{
    if (s_pInstance.load() == nullptr) {
        s_pInstance.store(new Logger());
    }
    return s_pInstance.load() != nullptr;
}

void Logger::release()
{
    Logger* pLogger = s_pInstance.exchange(nullptr);
    delete pLogger;
}

bool Logger::addWriter(LogWriter* pWriter)
{
    Logger* pLogger = s_pInstance.load();
    if (pLogger == nullptr) {
        return false;
    }
    MutexLock lock(pLogger->m_mutex.handle());
    if (!lock.lock()) {
        return false;
    }
    for (LogWriter* pListed : pLogger->m_writers) {
        if (pListed == pWriter) {
            return true;
        }
    }
    pLogger->m_writers.push_back(pWriter);
    return true;
}

bool Logger::removeWriter(LogWriter* pWriter)
{
    Logger* pLogger = s_pInstance.load();
    if (pLogger == nullptr) {
        return false;
    }
    MutexLock lock(pLogger->m_mutex.handle());
    if (!lock.lock()) {
        return false;
    }
    for (auto it = pLogger->m_writers.begin(); it != pLogger->m_writers.end(); ++it) {
        if (*it == pWriter) {
            pLogger->m_writers.erase(it);
            break;
        }
    }
    return true;
}

namespace {

// Under the instance's lock: formats the message, then hands it with its
// header to every writer through write.
template <typename String, typename Char, typename Format>
void logWith(Mutex& mutex, std::vector<LogWriter*>& writers, int level, const char* file,
             int line, const char* function, Format formatOnce,
             void (LogWriter::*write)(const LogHeader&, const Char*), const Char* format,
             va_list args)
{
    MutexLock lock(mutex.handle());
    if (!lock.lock() || writers.empty()) {
        return;
    }
    const String text = formatMessage<String>(formatOnce, format, args);
    const LogHeader header(level, logTime(), getFileName(file), line, function);
    // By index: a writer may change the list from inside its write.
    for (std::size_t i = 0; i < writers.size(); ++i) {
        if (LogWriter* pWriter = writers[i]) {
            (pWriter->*write)(header, text.c_str());
        }
    }
}

}  // namespace

void Logger::log(int level, const char* file, int line, const char* function, const char* format, ...)
{
    Logger* pLogger = s_pInstance.load();
    if (pLogger == nullptr || format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    logWith<std::string>(pLogger->m_mutex, pLogger->m_writers, level, file, line, function,
                         formatNarrow, &LogWriter::write, format, args);
    va_end(args);
}

void Logger::logW(int level, const char* file, int line, const char* function, const wchar_t* format, ...)
{
    Logger* pLogger = s_pInstance.load();
    if (pLogger == nullptr || format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    logWith<std::wstring>(pLogger->m_mutex, pLogger->m_writers, level, file, line, function,
                          formatWide, &LogWriter::writeW, format, args);
    va_end(args);
}

const char* getFileName(const char* path)
{
    if (path == nullptr) {
        return path;
    }
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') {
            name = p + 1;
        }
    }
    return name;
}

std::string formatUtcTime(long long seconds, int milliseconds)
{
    char buffer[128] = {};
    const __time64_t t = seconds;
    const struct tm* utc = _gmtime64(&t);
    if (utc == nullptr) {
        return std::string();
    }
    const std::size_t used = strftime(buffer, sizeof buffer, "UTC %Y-%m-%d %H:%M:%S", utc);
    __mingw_snprintf(buffer + used, sizeof buffer - used, ".%03d", milliseconds);
    return buffer;
}

}  // namespace util
