/*
 * Builds the text of a log line by chained insertions into one string stream. Numbers, pointers
 * and bools go straight into it. The string overloads lead to the const char* one: std::string
 * directly, wide text by way of std::wstring and a conversion to UTF-8. Every operator returns the
 * message itself, so a chain keeps filling the same stream.
 */
#include "external/util/log_message.h"

#include "encode/code_page.h"

namespace util {

LogMessage::LogMessage(int level, const char* file, int line, const char* function)
    : level(level),
      file(file),
      line(line),
      function(function),
      stream(std::ios_base::in | std::ios_base::out)
{
}

LogMessage& LogMessage::operator<<(short value)
{
    stream << ' ' << value;
    return *this;
}

LogMessage& LogMessage::operator<<(unsigned short value)
{
    stream << ' ' << value;
    return *this;
}

LogMessage& LogMessage::operator<<(int value)
{
    stream << ' ' << value;
    return *this;
}

LogMessage& LogMessage::operator<<(unsigned int value)
{
    stream << ' ' << value;
    return *this;
}

LogMessage& LogMessage::operator<<(long value)
{
    stream << ' ' << value;
    return *this;
}

LogMessage& LogMessage::operator<<(unsigned long value)
{
    stream << ' ' << value;
    return *this;
}

LogMessage& LogMessage::operator<<(float value)
{
    stream << ' ' << value;
    return *this;
}

LogMessage& LogMessage::operator<<(double value)
{
    stream << ' ' << value;
    return *this;
}

LogMessage& LogMessage::operator<<(long double value)
{
    stream << ' ' << value;
    return *this;
}

LogMessage& LogMessage::operator<<(const void* value)
{
    stream << ' ' << value;
    return *this;
}

LogMessage& LogMessage::operator<<(bool value)
{
    stream << ' ' << value;
    return *this;
}

LogMessage& LogMessage::operator<<(const char* text)
{
    stream << ' ';
    // Inserting a null char pointer into a standard stream is undefined, so the null case stops
    // after the blank.
    if (text != nullptr) {
        stream << text;
    }
    return *this;
}

LogMessage& LogMessage::operator<<(const wchar_t* text)
{
    if (text == nullptr) {
        stream << ' ';
        return *this;
    }
    // No blank is added here, because the const char* overload at the end of this path writes it.
    return *this << std::wstring(text);
}

LogMessage& LogMessage::operator<<(std::string text)
{
    // c_str() selects the const char* overload; passing text itself would call this operator again
    // without end.
    return *this << text.c_str();
}

LogMessage& LogMessage::operator<<(std::wstring text)
{
    return *this << unicode_to_utf8_str(text).c_str();
}

LogMessage makeLogMessage(int level, const char* file, int line, const char* function)
{
    return LogMessage(level, file, line, function);
}

}  // namespace util
