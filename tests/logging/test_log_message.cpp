/*
 * Checks how a log message collects its values and how the finished text reaches a writer.
 * makeLogMessage() stores the call's level, file, line and function, each `<<` appends a blank and
 * one value to the message's stream, and the last test hands the result to the Logger. That test
 * uses the Logger's global state and has to init it, add its writer and release it again; the
 * others work on messages alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "external/util/log_message.h"
#include "external/util/logger.h"

namespace {

std::string textOf(const util::LogMessage& message)
{
    return message.stream.str();
}

TEST(LogMessage, KeepsTheLeadingValuesOfALogCall)
{
    const char* file = "C:\\src\\http.cpp";
    const util::LogMessage message = util::makeLogMessage(12, file, 99, "util::Http::post");
    EXPECT_EQ(12, message.level);
    // Both sides are pointers, so this compares addresses. The message refers to the caller's
    // path, which has to outlive it; the folder is dropped only later, by the Logger.
    EXPECT_EQ(file, message.file) << "the path is neither copied nor stripped";
    EXPECT_EQ(99, message.line);
    EXPECT_STREQ("util::Http::post", message.function);
    EXPECT_EQ("", textOf(message));
}

TEST(LogMessage, EachValueFollowsOneBlank)
{
    const std::string withZero("ab\0cd", 5);
    const std::wstring wideWithZero(L"x\0y", 3);
    struct Case { std::string expected; std::string actual; const char* why; };
    // A null text prints as the bare blank, whereas inserting a null `const char*` into a standard
    // stream is undefined behaviour. Floating values use six significant digits, so 3.14159265
    // ends as 3.14159.
    const Case cases[] = {
        {" 5 abc", textOf(util::makeLogMessage(13, "f", 1, "f") << 5 << "abc"), "a number then a text"},
        {" 1 0", textOf(util::makeLogMessage(13, "f", 1, "f") << true << false), "bools as digits"},
        {" ", textOf(util::makeLogMessage(13, "f", 1, "f") << ""), "an empty text leaves the blank"},
        {" \xC3\xA9", textOf(util::makeLogMessage(13, "f", 1, "f") << L"\u00e9"), "wide text in UTF-8"},
        {" \xC3\xA9", textOf(util::makeLogMessage(13, "f", 1, "f") << std::wstring(L"\u00e9")), "wide string"},
        {" ab", textOf(util::makeLogMessage(13, "f", 1, "f") << withZero), "a string up to its first zero"},
        {" x", textOf(util::makeLogMessage(13, "f", 1, "f") << wideWithZero), "a wide string up to its first zero"},
        {" -3 65535 -4 4294967295 -5 6",
         textOf(util::makeLogMessage(13, "f", 1, "f") << static_cast<short>(-3)
                                                      << static_cast<unsigned short>(65535) << -4L
                                                      << 4294967295u << -5 << 6UL),
         "integers in decimal"},
        {" 0.1 3.14159 1e+20 2.5",
         textOf(util::makeLogMessage(13, "f", 1, "f") << 0.1f << 3.14159265 << 1e20 << 2.5L),
         "general notation, precision 6"},
        {" ", textOf(util::makeLogMessage(13, "f", 1, "f") << static_cast<const char*>(nullptr)), "null text"},
        {" ", textOf(util::makeLogMessage(13, "f", 1, "f") << static_cast<const wchar_t*>(nullptr)),
         "null wide text"},
        {" 100%d", textOf(util::makeLogMessage(13, "f", 1, "f") << "100%d"), "texts are not formats"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.actual) << c.why;
    }
}

TEST(LogMessage, PointersUseTheStreamForm)
{
    int value = 0;
    std::stringstream expected;
    // An address differs from run to run, so the expected text is built by the same kind of
    // stream.
    expected << ' ' << static_cast<const void*>(&value);
    EXPECT_EQ(expected.str(), textOf(util::makeLogMessage(13, "f", 1, "f") << static_cast<const void*>(&value)));
}

// Keeps the last narrow line.
class LastLine : public util::LogWriter {
public:
    void write(const util::LogHeader& header, const char* text) override
    {
        // Copies into strings, since both values are read after the logger has been released.
        file = header.file;
        line = text;
    }
    std::string file;
    std::string line;
};

TEST(LogMessage, ReachesTheLoggerAsTheTextOfALogCall)
{
    LastLine writer;
    util::Logger::init();
    util::Logger::addWriter(&writer);
    util::LogMessage message = util::makeLogMessage(13, "src\\task.cpp", 5, "f");
    message << "status" << 200 << L"caf\u00e9";
    // The collected text goes in as an argument of `%s`, so a percent sign in a value is not taken
    // for a format.
    util::Logger::log(message.level, message.file, message.line, message.function, "%s",
                      message.stream.str().c_str());
    util::Logger::release();
    EXPECT_EQ("task.cpp", writer.file);
    EXPECT_EQ(" status 200 caf\xC3\xA9", writer.line);
}

}  // namespace
