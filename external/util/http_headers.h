// util::Http::Headers: a response's raw header block as a map from header
// name to value.
#ifndef ZEMBO_UTIL_HTTP_HEADERS_H
#define ZEMBO_UTIL_HTTP_HEADERS_H

#include <map>
#include <string>

#include "external/util/http.h"

namespace util {

// Names are compared exactly, letter case included; each name keeps the
// value stored last. Of the "Set-Cookie" headers only those carrying the
// session cookie "ZEMBO_SESSIONID=" count, and only the cookie's value is
// stored. One thread at a time.
class Http::Headers {
public:
    // Adds the headers of a raw block (its text up to the first zero
    // character): the first line, the status line, is skipped; every later
    // line, the last one also without a line feed after it, goes through
    // parseLine. Entries already stored stay unless replaced. Always true.
    bool parse(std::wstring block);

    // Removes every blank and carriage return from line, splits it at its
    // first ":" into name and value and stores the value under the name.
    // A line without ":" is ignored. For the name "Set-Cookie": ignored
    // unless the value holds "ZEMBO_SESSIONID="; then the stored value is
    // the text after the value's first "=" up to the next ";" (or the end).
    void parseLine(std::wstring line);

    // A copy of the value stored under exactly this name, or an empty string.
    std::wstring get(std::wstring name) const;

private:
    std::map<std::wstring, std::wstring> m_values;
};

}  // namespace util

#endif  // ZEMBO_UTIL_HTTP_HEADERS_H
