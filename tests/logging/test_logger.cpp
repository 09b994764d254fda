/*
 * Pins down the logger's observable contract by attaching writers that record, reorder, re-enter,
 * detach or count, then logging through the static calls and checking what arrived. The logger is
 * one process-wide instance, so a test needs init before addWriter, and the fixture releases the
 * instance around each test. Writers are handed over as plain addresses of local objects that stay
 * owned by the test. The cases cover attaching and removing, header fields, length limits of
 * narrow and wide text, and calls from inside a write or from several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "external/util/logger.h"

namespace {

// Owned strings let a test inspect a line after the log call has returned. Only one of text and
// wideText is filled; wide tells which, even when the message is empty.
struct Line {
    int level;
    unsigned long long time;
    std::string file;
    int line;
    std::string function;
    std::string text;
    std::wstring wideText;
    bool wide;
};

// Keeps every line it receives.
class RecordingWriter : public util::LogWriter {
public:
    // The initializer is positional and must follow the field order of Line. Several neighbouring
    // fields are strings, so swapping two of them would still compile.
    void writeW(const util::LogHeader& header, const wchar_t* text) override
    {
        lines.push_back({header.level, header.time, header.file, header.line, header.function, "", text, true});
    }
    void write(const util::LogHeader& header, const char* text) override
    {
        lines.push_back({header.level, header.time, header.file, header.line, header.function, text, L"", false});
    }
    // Has no lock of its own, so the tests using this recorder log from a single thread.
    std::vector<Line> lines;
};

// Every test starts and ends without a logger instance.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override { util::Logger::release(); }
    // Runs after the test body's local writers are destroyed while their addresses may still be
    // attached, so the tests depend on release not calling them.
    void TearDown() override { util::Logger::release(); }
};

// An argument that crashes the formatter if it is ever read as text.
const char* const kUnreadable = reinterpret_cast<const char*>(1);
// Address 1 is used instead of null because the Microsoft runtime prints a null string as
// "(null)", which would hide that formatting took place.
const wchar_t* const kUnreadableW = reinterpret_cast<const wchar_t*>(1);

TEST_F(LoggerTest, WithoutAnInstanceNothingIsFormattedAndWritersAreRefused)
{
    RecordingWriter writer;
    EXPECT_FALSE(util::Logger::addWriter(&writer));
    EXPECT_FALSE(util::Logger::removeWriter(&writer));
    util::Logger::log(13, __FILE__, __LINE__, "f", "%s", kUnreadable);
    util::Logger::logW(13, __FILE__, __LINE__, "f", L"%s", kUnreadableW);
    // Releasing with no instance must be harmless; the fixture relies on this too, since it
    // releases before the first init.
    util::Logger::release();
    EXPECT_TRUE(writer.lines.empty());
}

// Unlike the previous test an instance exists here, so the empty writer list alone must stop the
// formatting. There is nothing to compare: the test passes by surviving both calls.
TEST_F(LoggerTest, WithoutWritersNothingIsFormatted)
{
    ASSERT_TRUE(util::Logger::init());
    util::Logger::log(13, __FILE__, __LINE__, "f", "%s", kUnreadable);
    util::Logger::logW(13, __FILE__, __LINE__, "f", L"%s", kUnreadableW);
}

TEST_F(LoggerTest, InitTwiceKeepsTheFirstInstance)
{
    RecordingWriter writer;
    ASSERT_TRUE(util::Logger::init());
    ASSERT_TRUE(util::Logger::addWriter(&writer));
    // A repeated init reports success, but must not replace the instance, because that would drop
    // the attached writer.
    EXPECT_TRUE(util::Logger::init());
    util::Logger::log(13, "f.cpp", 1, "f", "kept");
    ASSERT_EQ(1u, writer.lines.size()) << "the writer is still attached";
}

TEST_F(LoggerTest, AfterReleaseAndInitEarlierWritersAreNotCalled)
{
    RecordingWriter writer;
    util::Logger::init();
    util::Logger::addWriter(&writer);
    util::Logger::release();
    // Falls between release and init, so this line has no instance to go to and is dropped rather
    // than kept for later.
    util::Logger::log(13, "f.cpp", 1, "f", "gone");
    util::Logger::init();
    RecordingWriter other;
    // The second writer proves that logging works again, so the empty first writer means it was
    // forgotten and not that logging is dead.
    util::Logger::addWriter(&other);
    util::Logger::log(13, "f.cpp", 1, "f", "fresh");
    EXPECT_TRUE(writer.lines.empty());
    EXPECT_EQ(1u, other.lines.size());
}

// The result of addWriter tells whether an instance exists, not whether the list changed: a
// duplicate and a null both return true. One narrow and one wide call give 2 lines; a writer
// listed twice would give 4.
TEST_F(LoggerTest, WritersAreListedOnceAndNullIsSkipped)
{
    RecordingWriter writer;
    util::Logger::init();
    EXPECT_TRUE(util::Logger::addWriter(&writer));
    EXPECT_TRUE(util::Logger::addWriter(&writer));
    EXPECT_TRUE(util::Logger::addWriter(nullptr));
    EXPECT_TRUE(util::Logger::addWriter(nullptr));
    util::Logger::log(13, "f.cpp", 1, "f", "once");
    util::Logger::logW(13, "f.cpp", 1, "f", L"once");
    EXPECT_EQ(2u, writer.lines.size());
}

TEST_F(LoggerTest, RemovingAffectsOnlyListedWriters)
{
    RecordingWriter writer;
    RecordingWriter stranger;
    util::Logger::init();
    util::Logger::addWriter(&writer);
    // Removing a writer that was never attached returns true as well and must leave the attached
    // one in place, which the line "first" then shows.
    EXPECT_TRUE(util::Logger::removeWriter(&stranger));
    util::Logger::log(13, "f.cpp", 1, "f", "first");
    EXPECT_TRUE(util::Logger::removeWriter(&writer));
    util::Logger::log(13, "f.cpp", 1, "f", "second");
    ASSERT_EQ(1u, writer.lines.size());
    EXPECT_EQ("first", writer.lines[0].text);
}

// Appends its name to a shared record.
class OrderWriter : public util::LogWriter {
public:
    // Keeps a reference, so the record must outlive the writer. Sharing one string among writers
    // is what turns the call order into readable text.
    OrderWriter(std::string& record, char name) : m_record(record), m_name(name) {}
    void writeW(const util::LogHeader&, const wchar_t*) override { m_record += m_name; }
    void write(const util::LogHeader&, const char*) override { m_record += m_name; }

private:
    std::string& m_record;
    char m_name;
};

// The order b, a, c is not alphabetical, so sorting would show. Attaching b again must neither
// move it (acb) nor repeat it (bacb); each of the two log calls therefore adds "bac".
TEST_F(LoggerTest, WritersAreCalledInTheOrderAttached)
{
    std::string record;
    OrderWriter b(record, 'b');
    OrderWriter a(record, 'a');
    OrderWriter c(record, 'c');
    util::Logger::init();
    util::Logger::addWriter(&b);
    util::Logger::addWriter(&a);
    util::Logger::addWriter(&c);
    util::Logger::addWriter(&b);
    util::Logger::log(13, "f.cpp", 1, "f", "x");
    util::Logger::logW(13, "f.cpp", 1, "f", L"x");
    EXPECT_EQ("bacbac", record);
}

TEST_F(LoggerTest, HeaderCarriesTheCallAndTheTimeInMilliseconds)
{
    RecordingWriter writer;
    util::Logger::init();
    util::Logger::addWriter(&writer);
    const long long before = _time64(nullptr);
    // The two paths mix separators: the last one is a backslash here and a slash in the wide call,
    // and both must be cut down to the bare file name.
    util::Logger::log(11, "C:\\src/util\\http.cpp", 77, "util::Http::post", "id=%d, url=%ls, body=%s", 10001,
                      L"http://127.0.0.1/", "{}");
    util::Logger::logW(14, "src/task.cpp", 78, "util::Http::Task::createHandle", L"id=%d, %s %s", 10002, L"GET",
                       L"http://127.0.0.1/");
    const long long after = _time64(nullptr);
    ASSERT_EQ(2u, writer.lines.size());

    const Line& narrow = writer.lines[0];
    EXPECT_FALSE(narrow.wide);
    EXPECT_EQ(11, narrow.level);
    EXPECT_EQ("http.cpp", narrow.file);
    EXPECT_EQ(77, narrow.line);
    EXPECT_EQ("util::Http::post", narrow.function);
    EXPECT_EQ("id=10001, url=http://127.0.0.1/, body={}", narrow.text) << "%ls takes wide text";

    const Line& wide = writer.lines[1];
    EXPECT_TRUE(wide.wide);
    EXPECT_EQ("task.cpp", wide.file);
    EXPECT_EQ(L"id=10002, GET http://127.0.0.1/", wide.wideText) << "a %s in a wide format takes wide text";

    // The header time is in milliseconds while the clock read around the calls gives whole
    // seconds, hence the division. With before and after both 100, times from 100000 to 101999
    // pass.
    for (const Line& line : writer.lines) {
        const long long seconds = static_cast<long long>(line.time / 1000);
        EXPECT_GE(seconds, before);
        EXPECT_LE(seconds, after + 1) << "the millisecond part may carry into the next second";
    }
}

// The limits count the terminator. 1023 characters plus terminator fill a first buffer of 1024;
// 1048575 plus terminator need exactly 1048576, the bound. One character more needs 1048577, so
// only the first attempt's 1023 characters are delivered.
TEST_F(LoggerTest, NarrowTextIsWholeUpTo1048575CharactersAndOtherwiseItsFirst1023)
{
    RecordingWriter writer;
    util::Logger::init();
    util::Logger::addWriter(&writer);
    struct Case { std::size_t length; std::size_t arrives; const char* why; };
    const Case cases[] = {
        {0, 0, "empty"},
        {1023, 1023, "fits the first attempt"},
        {1024, 1024, "a second attempt at the needed size"},
        {1048575, 1048575, "the longest whole text"},
        {1048576, 1023, "needed size beyond the bound: the first attempt stands"},
        {3000000, 1023, "far beyond the bound"},
    };
    for (const Case& c : cases) {
        std::string text(c.length, 'n');
        // Assigning a character other than zero to index 0 of an empty string is undefined
        // behaviour, so the zero-length case skips the marker.
        if (!text.empty()) {
            text[0] = 'A';  // first character, so a cut shows where it starts
        }
        // Emptied for each case so that index 0 is the line of this case.
        writer.lines.clear();
        util::Logger::log(13, "f.cpp", 1, "f", "%s", text.c_str());
        ASSERT_EQ(1u, writer.lines.size());
        EXPECT_EQ(c.arrives, writer.lines[0].text.size()) << c.why;
        EXPECT_EQ(text.substr(0, c.arrives), writer.lines[0].text) << c.why;
    }
}

// The wide limit is one character higher than the narrow one, and longer text is cut at the bound
// instead of falling back to 1023. Doubling 1024 ten times gives 1048576, the bound.
TEST_F(LoggerTest, WideTextIsWholeUpTo1048576CharactersAndOtherwiseItsFirst1048576)
{
    RecordingWriter writer;
    util::Logger::init();
    util::Logger::addWriter(&writer);
    struct Case { std::size_t length; std::size_t arrives; const char* why; };
    const Case cases[] = {
        {0, 0, "empty"},
        {1023, 1023, "fits the first attempt"},
        {1024, 1024, "exactly the first size: one more attempt"},
        {1025, 1025, "doubling"},
        {1048575, 1048575, "below the bound"},
        {1048576, 1048576, "exactly the bound"},
        {1048577, 1048576, "one beyond the bound is cut"},
    };
    for (const Case& c : cases) {
        std::wstring text(c.length, L'w');
        if (!text.empty()) {
            text[0] = L'A';
        }
        writer.lines.clear();
        util::Logger::logW(13, "f.cpp", 1, "f", L"%s", text.c_str());
        ASSERT_EQ(1u, writer.lines.size());
        EXPECT_EQ(c.arrives, writer.lines[0].wideText.size()) << c.why;
        // Compares the expected prefix with the whole received text, so extra characters fail too.
        // A boolean check also keeps a failure from printing about a million characters.
        EXPECT_TRUE(text.compare(0, c.arrives, writer.lines[0].wideText) == 0) << c.why;
    }
}

TEST_F(LoggerTest, WritersSeeTheTextUpToItsFirstZero)
{
    RecordingWriter writer;
    util::Logger::init();
    util::Logger::addWriter(&writer);
    // Formatting %c with 0 produces five characters, "ab", a zero and "de". Writers get a pointer
    // without a length, so they see only the 2 characters before the zero.
    util::Logger::log(13, "f.cpp", 1, "f", "ab%cde", 0);
    util::Logger::logW(13, "f.cpp", 1, "f", L"ab%cde", 0);
    ASSERT_EQ(2u, writer.lines.size());
    EXPECT_EQ("ab", writer.lines[0].text);
    EXPECT_EQ(L"ab", writer.lines[1].wideText);
}

// Logs once more from inside its first write.
class ReenteringWriter : public RecordingWriter {
public:
    void write(const util::LogHeader& header, const char* text) override
    {
        RecordingWriter::write(header, text);
        // The line is recorded before this check, so the outer call sees size 1 and logs once; the
        // nested call sees size 2 and stops. Without the guard the recursion would not end.
        if (lines.size() == 1) {
            util::Logger::log(12, "inner.cpp", 2, "inner", "inner");
        }
    }
};

// The same thread enters the logger again while its outer call is still delivering, so a lock that
// is not recursive would hang here. The nested call serves both writers before the outer one moves
// on, so first holds outer, inner and second holds inner, outer.
TEST_F(LoggerTest, AWriterThatLogsFromInsideAWriteDoesNotBlock)
{
    ReenteringWriter first;
    RecordingWriter second;
    util::Logger::init();
    util::Logger::addWriter(&first);
    util::Logger::addWriter(&second);
    util::Logger::log(13, "outer.cpp", 1, "outer", "outer");
    ASSERT_EQ(2u, first.lines.size());
    ASSERT_EQ(2u, second.lines.size());
    EXPECT_EQ("inner", second.lines[0].text) << "the nested line reaches every writer first";
    EXPECT_EQ("outer", second.lines[1].text);
}

// Removes itself from the logger inside its write.
class LeavingWriter : public RecordingWriter {
public:
    void write(const util::LogHeader& header, const char* text) override
    {
        RecordingWriter::write(header, text);
        util::Logger::removeWriter(this);
    }
};

// The list shrinks while it is being walked. During "one" leaving detaches, staying moves up into
// the place just visited and is passed over; "two" then reaches only staying. Each ends with 1
// line.
TEST_F(LoggerTest, AWriterMayDetachItselfInsideAWrite)
{
    LeavingWriter leaving;
    RecordingWriter staying;
    util::Logger::init();
    util::Logger::addWriter(&leaving);
    util::Logger::addWriter(&staying);
    util::Logger::log(13, "f.cpp", 1, "f", "one");
    util::Logger::log(13, "f.cpp", 1, "f", "two");
    EXPECT_EQ(1u, leaving.lines.size());
    EXPECT_EQ(1u, staying.lines.size()) << "one line skipped while the list shrank, none twice";
}

// Counts how many threads are inside a write at once.
class OverlapWriter : public util::LogWriter {
public:
    void writeW(const util::LogHeader&, const wchar_t*) override { enter(); }
    void write(const util::LogHeader&, const char*) override { enter(); }
    // Atomic counters keep the figures right even when writes do overlap, so the writer detects
    // missing serialization without providing any itself.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> calls{0};

private:
    void enter()
    {
        // The increment returns the new value, so a second thread arriving before the first has
        // left gets 2 and is counted as an overlap.
        if (++inside > 1) {
            ++overlaps;
        }
        ++calls;
        // Gives up the processor while still counted as inside, which makes an overlap far more
        // likely to show if calls are not serialized.
        SwitchToThread();
        --inside;
    }
};

TEST_F(LoggerTest, LogCallsFromManyThreadsReachWritersOneAtATime)
{
    OverlapWriter writer;
    util::Logger::init();
    util::Logger::addWriter(&writer);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop changes t while the threads run.
        // Alternating log and logW checks that both exclude each other, not just calls of their
        // own kind.
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                if (i % 2 == 0) {
                    util::Logger::log(13, "f.cpp", t, "f", "%d", i);
                } else {
                    util::Logger::logW(13, "f.cpp", t, "f", L"%d", i);
                }
            }
        });
    }
    // The threads must finish before the counters are read and before the writer goes out of
    // scope. 8 threads with 200 calls each give the 1600 expected below.
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(1600, writer.calls.load());
    EXPECT_EQ(0, writer.overlaps.load());
}

}  // namespace
