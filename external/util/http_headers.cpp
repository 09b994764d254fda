/*
 * Turns a raw header block into name and value pairs: parse cuts it into lines, parseLine filters
 * and stores them, and get looks a name up.
 */
#include "external/util/http_headers.h"

#include <sstream>

namespace util {

bool Http::Headers::parse(std::wstring block)
{
    std::wistringstream stream(block.c_str());
    std::wstring line;
    std::getline(stream, line);  // the status line
    while (!stream.eof()) {
        line.clear();
        std::getline(stream, line);
        parseLine(line);
    }
    return true;
}

void Http::Headers::parseLine(std::wstring line)
{
    std::wstring text;
    text.reserve(line.size());
    for (wchar_t c : line) {
        if (c != L' ' && c != L'\r') {
            text += c;
        }
    }
    // Only the first colon splits, so "Date: 10:20" gives the name "Date" and the value "10:20".
    const std::size_t colon = text.find(L':');
    if (colon == std::wstring::npos) {
        return;
    }
    const std::wstring name = text.substr(0, colon);
    std::wstring value = text.substr(colon + 1);
    if (name == L"Set-Cookie") {
        if (value.find(L"ZEMBO_SESSIONID=") == std::wstring::npos) {
            return;
        }
        // For "ZEMBO_SESSIONID=ab12;Path=/" equals is 15 and semicolon is 20, so substr(16, 4)
        // keeps "ab12" and drops the attributes.
        const std::size_t equals = value.find(L'=');
        const std::size_t semicolon = value.find(L';', equals + 1);
        value = value.substr(equals + 1, semicolon == std::wstring::npos
                                             ? std::wstring::npos
                                             : semicolon - equals - 1);
    }
    m_values[name] = value;
}

std::wstring Http::Headers::get(std::wstring name) const
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? std::wstring() : found->second;
}

}  // namespace util
