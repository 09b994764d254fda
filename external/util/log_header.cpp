#include "external/util/log_header.h"

#include <cstdio>

namespace util {

namespace {

const std::size_t kMaxHeader = 8192;

}  // namespace

std::string logLevelName(int level)
{
    switch (level) {
    case kLogFatal: return "FATAL";
    case kLogError: return "ERROR";
    case kLogWarning: return "WARNING";
    case kLogInfo: return "INFO";
    case kLogDebug: return "DEBUG";
    case kLogDetail: return "DETAIL";
    default: return std::string();
    }
}

std::string formatLogHeader(const LogHeader& header)
{
    static const char kFormat[] = "[%llu][%s] %s, line %d, %s(): ";
    const std::string name = logLevelName(header.level);
    // The C99 formatter reports the whole length; the header is then cut to
    // its bound, which is what a formatter that stops at the buffer's end
    // leaves.
    const int needed = __mingw_snprintf(nullptr, 0, kFormat, header.time, name.c_str(), header.file,
                                        header.line, header.function);
    if (needed <= 0) {
        return std::string();
    }
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    __mingw_snprintf(&text[0], text.size(), kFormat, header.time, name.c_str(), header.file, header.line,
                     header.function);
    text.resize(static_cast<std::size_t>(needed) < kMaxHeader ? static_cast<std::size_t>(needed) : kMaxHeader);
    return text;
}

}  // namespace util
