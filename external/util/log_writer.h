// util::LogWriter: base of the objects that the logger hands each line to.
#ifndef ZEMBO_UTIL_LOG_WRITER_H
#define ZEMBO_UTIL_LOG_WRITER_H

#include "external/util/log_header.h"

namespace util {

// Both writes do nothing here; a writer overrides them to emit the header
// text (util::formatLogHeader), the text and a line end as one unit.
// The destructor is not virtual: a writer is destroyed through its own type
// by its owner; the logger never owns or destroys one.
class LogWriter {
public:
    // A line with wide text.
    virtual void writeW(const LogHeader& header, const wchar_t* text);

    // A line with narrow text (UTF-8 where it is converted).
    virtual void write(const LogHeader& header, const char* text);
};

}  // namespace util

#endif  // ZEMBO_UTIL_LOG_WRITER_H
