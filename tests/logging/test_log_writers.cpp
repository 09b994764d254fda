/*
 * Checks the exact bytes that the log writers send to files, standard output, the console streams
 * and a debugger. The file tests work in a temporary folder made by the fixture: a writer opens a
 * file, writes with a fixed header and is closed, then the file is read back in binary and
 * compared. One of them drives two writers through the Logger from eight threads. The stream tests
 * start a separate helper program and capture its output, so the header and texts in that helper
 * must match the strings expected here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "encode/code_page.h"
#include "external/util/log_writers.h"
#include "external/util/logger.h"
#include "external/util/win32.h"

namespace {

// Time and level are fixed, so a whole line is known in advance; kHeaderText must change together
// with this.
const util::LogHeader kHeader(13, 5, "t.cpp", 1, "f");
const std::string kHeaderText = "[5][INFO] t.cpp, line 1, f(): ";

// Lays units out low byte first, as UTF-16LE: the euro sign U+20AC becomes AC 20.
std::string bytesOf(const std::wstring& units)
{
    std::string bytes;
    for (wchar_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

const std::string kUtf8Bom("\xEF\xBB\xBF");
const std::string kUtf16Bom("\xFF\xFE");

// A fresh folder under the temporary folder, removed with its files.
class LogWriterFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // GetTempPathW ends its result in a backslash, so the name is appended directly. The
        // process id keeps test processes that run at the same time apart.
        m_dir = std::wstring(temp) + L"zembo_log_writers_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_dir.c_str(), nullptr);
    }
    void TearDown() override
    {
        WIN32_FIND_DATAW found;
        const HANDLE find = FindFirstFileW((m_dir + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                // The pattern also finds `.` and `..`, on which DeleteFileW just fails. The files
                // must go first, because RemoveDirectoryW removes only an empty folder.
                DeleteFileW((m_dir + L"\\" + found.cFileName).c_str());
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        RemoveDirectoryW(m_dir.c_str());
    }

    std::wstring path(const wchar_t* name) const { return m_dir + L"\\" + name; }
    std::string narrowPath(const wchar_t* name) const { return unicode_to_ansi_str(path(name), 0); }

    static std::string read(const std::wstring& file)
    {
        std::string bytes;
        // Binary mode, or the runtime would turn CR LF into LF and hide what the tests compare. A
        // missing file yields a text that no expected content equals.
        FILE* f = _wfopen(file.c_str(), L"rb");
        if (f == nullptr) {
            return "<missing>";
        }
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
            bytes.append(buffer, n);
        }
        fclose(f);
        return bytes;
    }
    static void create(const std::wstring& file, const std::string& bytes)
    {
        FILE* f = _wfopen(file.c_str(), L"wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }

    std::wstring m_dir;
};

TEST_F(LogWriterFiles, MarkOnlyWhenTheOpenedFileIsEmpty)
{
    const std::string none = "<none>";
    // `kept` tells whether the old content is still there after the open. The expected file is
    // mark, kept content, then one line: `old\r\n` opened with `ab` gets no mark and keeps its 5
    // bytes, while `wb` gives a mark and no old bytes.
    struct Case { std::string before; const char* mode; bool utf16; bool mark; bool kept; const char* why; };
    const Case cases[] = {
        {none, "ab", false, true, false, "new file"},
        {"", "ab", false, true, true, "existing empty file"},
        {"old\r\n", "ab", false, false, true, "appending to a non-empty file"},
        {"old\r\n", "wb", false, true, false, "a truncating mode empties the file first"},
        {none, "ab", true, true, false, "new UTF-16 file"},
        {"", "ab", true, true, true, "existing empty UTF-16 file"},
        {std::string("o\0", 2), "ab", true, false, true, "appending to a non-empty UTF-16 file"},
    };
    for (const Case& c : cases) {
        const std::wstring file = path(L"mark.log");
        DeleteFileW(file.c_str());
        if (c.before != none) {
            create(file, c.before);
        }
        // For a file that did not exist `before` holds the marker text, which must not enter the
        // expected bytes.
        const std::string before = c.kept ? c.before : std::string();
        std::string expected = (c.mark ? (c.utf16 ? kUtf16Bom : kUtf8Bom) : std::string()) + before;
        if (c.utf16) {
            util::UnicodeFileWriter writer;
            ASSERT_TRUE(writer.open(narrowPath(L"mark.log").c_str(), c.mode)) << c.why;
            writer.write(kHeader, "x");
            expected += bytesOf(utf8_to_unicode_str(kHeaderText + "x\r\n"));
        } else {
            util::Utf8FileWriter writer;
            ASSERT_TRUE(writer.open(narrowPath(L"mark.log").c_str(), c.mode)) << c.why;
            writer.write(kHeader, "x");
            expected += kHeaderText + "x\r\n";
        }
        EXPECT_EQ(expected, read(file)) << c.why;
    }
}

TEST_F(LogWriterFiles, ReopeningAFileWithLinesAddsNoSecondMark)
{
    const std::wstring file = path(L"reopen.log");
    util::Utf8FileWriter writer;
    ASSERT_TRUE(writer.open(file.c_str(), L"ab"));
    writer.write(kHeader, "one");
    ASSERT_TRUE(writer.open(file.c_str(), L"ab")) << "opening an open writer closes the old stream";
    writer.writeW(kHeader, L"two");
    writer.close();
    EXPECT_EQ(kUtf8Bom + kHeaderText + "one\r\n" + kHeaderText + "two\r\n", read(file));
}

TEST_F(LogWriterFiles, Utf8LinesAreLaidOutByteForByte)
{
    // Exactly one of `text` and `wideText` is set; a null `text` selects writeW().
    struct Case { const char* text; const wchar_t* wideText; std::string line; const char* why; };
    const Case cases[] = {
        {"caf\xC3\xA9", nullptr, kHeaderText + "caf\xC3\xA9\r\n", "narrow bytes as they are"},
        {"\xFF\xFE", nullptr, kHeaderText + "\xFF\xFE\r\n", "narrow bytes are not checked"},
        {nullptr, L"caf\u00e9", kHeaderText + "caf\xC3\xA9\r\n", "wide text in UTF-8"},
        {"", nullptr, kHeaderText + "\r\n", "empty text"},
        {nullptr, L"", kHeaderText + "\r\n", "empty wide text"},
    };
    for (const Case& c : cases) {
        const std::wstring file = path(L"layout8.log");
        {
            util::Utf8FileWriter writer;
            ASSERT_TRUE(writer.open(file.c_str(), L"wb"));
            c.text != nullptr ? writer.write(kHeader, c.text) : writer.writeW(kHeader, c.wideText);
        }
        EXPECT_EQ(kUtf8Bom + c.line, read(file)) << c.why;
    }
}

TEST_F(LogWriterFiles, Utf16LinesAreLaidOutByteForByte)
{
    const std::string header = bytesOf(utf8_to_unicode_str(kHeaderText));
    struct Case { const char* text; const wchar_t* wideText; std::string line; const char* why; };
    // The lengths are given because the bytes contain zeros, at which a plain literal would end:
    // U+00E9, CR and LF take 3 units, 6 bytes.
    const Case cases[] = {
        {"\xC3\xA9", nullptr, header + std::string("\xE9\0\r\0\n\0", 6), "UTF-8 C3 A9 is the unit E9 00"},
        {nullptr, L"\u00e9\u20ac", header + std::string("\xE9\0\xAC\x20\r\0\n\0", 8), "wide units little-endian"},
        {"", nullptr, header + std::string("\r\0\n\0", 4), "empty text"},
        {nullptr, L"", header + std::string("\r\0\n\0", 4), "empty wide text"},
    };
    for (const Case& c : cases) {
        const std::wstring file = path(L"layout16.log");
        {
            util::UnicodeFileWriter writer;
            ASSERT_TRUE(writer.open(narrowPath(L"layout16.log").c_str(), "wb"));
            c.text != nullptr ? writer.write(kHeader, c.text) : writer.writeW(kHeader, c.wideText);
        }
        EXPECT_EQ(kUtf16Bom + c.line, read(file)) << c.why;
    }
}

TEST_F(LogWriterFiles, TextModeTranslatesEveryLineFeedByte)
{
    {
        util::Utf8FileWriter writer;
        ASSERT_TRUE(writer.open(narrowPath(L"text8.log").c_str(), "wt"));
        writer.write(kHeader, "x");
    }
    // The writer ends a line with CR LF itself; text mode puts another CR before the LF, so the
    // file gets 0D 0D 0A.
    EXPECT_EQ(kUtf8Bom + kHeaderText + "x\r\r\n", read(path(L"text8.log")));
    {
        util::UnicodeFileWriter writer;
        ASSERT_TRUE(writer.open(narrowPath(L"text16.log").c_str(), "wt"));
        writer.write(kHeader, "x");
    }
    // The 6 bytes 78 00 0D 00 0A 00 become 7, an odd count that moves later bytes off the two-byte
    // grid. UTF-16 files therefore need a binary mode.
    EXPECT_EQ(kUtf16Bom + bytesOf(utf8_to_unicode_str(kHeaderText)) + std::string("x\0\r\0\r\n\0", 7),
              read(path(L"text16.log")))
        << "the 0A byte of the line-feed unit becomes 0D 0A";
}

TEST_F(LogWriterFiles, AModeThatAllowsNoWritingOpensAndWritesNothing)
{
    const std::wstring file = path(L"readonly.log");
    // A read mode opens only a file that exists. It is empty, so a writable stream would have
    // received a mark.
    create(file, "");
    util::Utf8FileWriter utf8;
    EXPECT_TRUE(utf8.open(file.c_str(), L"rb"));
    utf8.write(kHeader, "x");
    utf8.close();
    util::UnicodeFileWriter utf16;
    EXPECT_TRUE(utf16.open(narrowPath(L"readonly.log").c_str(), "r"));
    utf16.writeW(kHeader, L"x");
    utf16.close();
    EXPECT_EQ("", read(file));
}

TEST_F(LogWriterFiles, TheBaseFileWriterWritesNothing)
{
    util::FileWriter writer;
    ASSERT_TRUE(writer.open(path(L"base.log").c_str(), L"wb"));
    // The calls go through the interface, so they reach the writer's virtual functions. That the
    // file stays empty also shows that a plain FileWriter adds no mark.
    util::LogWriter& asWriter = writer;
    asWriter.write(kHeader, "x");
    asWriter.writeW(kHeader, L"x");
    writer.close();
    EXPECT_EQ("", read(path(L"base.log")));
}

TEST_F(LogWriterFiles, AFailedOpenLeavesTheWriterClosed)
{
    const std::wstring file = path(L"kept.log");
    util::Utf8FileWriter writer;
    ASSERT_TRUE(writer.open(file.c_str(), L"wb"));
    writer.write(kHeader, "before");
    struct Case { const wchar_t* path; const wchar_t* mode; const char* why; };
    const std::wstring missing = path(L"no\\such\\folder.log");
    const Case cases[] = {
        {missing.c_str(), L"ab", "a folder that does not exist"},
        {nullptr, L"ab", "null path"},
        {file.c_str(), nullptr, "null mode"},
    };
    for (const Case& c : cases) {
        // The first row must already close the old stream; the others start from a closed writer.
        // Were it left open, `lost` would end up in the file.
        EXPECT_FALSE(writer.open(c.path, c.mode)) << c.why;
        writer.write(kHeader, "lost");  // closed: silently skipped
    }
    EXPECT_FALSE(writer.open(static_cast<const char*>(nullptr), "ab"));
    EXPECT_EQ(kUtf8Bom + kHeaderText + "before\r\n", read(file)) << "the old stream was closed, no line since";
}

TEST_F(LogWriterFiles, LinesFromEightThreadsArriveWholeInBothFiles)
{
    util::UnicodeFileWriter utf16;
    util::Utf8FileWriter utf8;
    ASSERT_TRUE(utf16.open(narrowPath(L"e2e16.log").c_str(), "ab"));
    ASSERT_TRUE(utf8.open(path(L"e2e8.log").c_str(), L"ab"));
    util::Logger::init();
    // Both writers get each log call, so the two files must hold the same 8 * 250 = 2000 lines, in
    // whatever order the threads arrive.
    util::Logger::addWriter(&utf16);
    util::Logger::addWriter(&utf8);
    const int threads = 8;
    const int lines = 250;
    const std::string padding(300, 'p');  // long lines make a torn write likely to show
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // `t` is copied because the loop changes it while threads start; `padding` can be a
        // reference, as the threads are joined before it goes away.
        workers.emplace_back([t, &padding] {
            for (int i = 0; i < lines; ++i) {
                // Even lines use the narrow call, odd lines the wide one, and both give the same
                // text. `t` is also passed as the source line number, so header and text can be
                // checked against each other.
                if (i % 2 == 0) {
                    util::Logger::log(13, "src\\e2e.cpp", t, "worker", "thread %d line %d caf\xC3\xA9 %s", t, i,
                                      padding.c_str());
                } else {
                    util::Logger::logW(13, "src\\e2e.cpp", t, "worker", L"thread %d line %d caf\u00e9 %hs", t, i,
                                       padding.c_str());
                }
            }
        });
    }
    // The order is join, release, close: no thread may log into a released logger, and the files
    // stay open until logging has ended.
    for (std::thread& w : workers) {
        w.join();
    }
    util::Logger::release();
    utf16.close();
    utf8.close();

    const std::string raw16 = read(path(L"e2e16.log"));
    ASSERT_EQ(kUtf16Bom, raw16.substr(0, 2));
    std::wstring units;
    for (std::size_t i = 2; i + 1 < raw16.size(); i += 2) {
        // Low byte first. Without the casts a byte such as E9 could be sign-extended, and E9 00
        // would become FFE9 instead of 00E9.
        units.push_back(static_cast<wchar_t>(static_cast<unsigned char>(raw16[i]) |
                                             static_cast<unsigned char>(raw16[i + 1]) << 8));
    }
    const std::string raw8 = read(path(L"e2e8.log"));
    ASSERT_EQ(kUtf8Bom, raw8.substr(0, 3));
    const std::pair<const char*, std::string> files[] = {{"UTF-16", unicode_to_utf8_str(units)},
                                                         {"UTF-8", raw8.substr(3)}};
    // Group 1 is the thread from the header, group 2 the thread from the text, group 3 the line.
    // One digit suffices for threads 0 to 7. The pattern runs over UTF-8 bytes, hence two bytes
    // for U+00E9.
    const std::regex line("\\[\\d+\\]\\[INFO\\] e2e\\.cpp, line (\\d), worker\\(\\): thread (\\d) line (\\d+) "
                          "caf\xC3\xA9 p{300}");
    for (const auto& f : files) {
        std::set<std::pair<int, int>> seen;
        std::size_t start = 0;
        int count = 0;
        while (start < f.second.size()) {
            const std::size_t end = f.second.find("\r\n", start);
            ASSERT_NE(std::string::npos, end) << f.first << ": the last line ends";
            const std::string text = f.second.substr(start, end - start);
            std::smatch m;
            ASSERT_TRUE(std::regex_match(text, m, line)) << f.first << ": " << text;
            EXPECT_EQ(m[1].str(), m[2].str()) << f.first;
            // insert() reports false for a pair already seen, so a doubled line fails here, and
            // the count below catches a lost one.
            EXPECT_TRUE(seen.insert({std::stoi(m[2].str()), std::stoi(m[3].str())}).second) << f.first << ": " << text;
            ++count;
            start = end + 2;
        }
        EXPECT_EQ(threads * lines, count) << f.first;
    }
}

std::wstring helperPath()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self);
    // Keeps the separator: `C:\bin\tests.exe` becomes `C:\bin\`. The helper has to lie in the test
    // program's own folder.
    dir.resize(dir.find_last_of(L"\\/") + 1);
    return dir + L"log_writer_helper.exe";
}

// Runs the helper with its standard output on a pipe; all it wrote.
std::string captureOutput(const wchar_t* mode)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        return "<no pipe>";
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command = L"\"" + helperPath() + L"\" " + mode;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The
    // quotes above keep a path with blanks in one piece, leaving `mode` as argv[1].
    const BOOL started =
        CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // Must come before the reading: while this process holds a write end, the pipe never reports
    // its end and the loop below would wait forever.
    CloseHandle(writeEnd);
    std::string output;
    if (!started) {
        CloseHandle(readEnd);
        return "<not started>";
    }
    char buffer[4096];
    DWORD n = 0;
    // ReadFile fails once the helper has exited and the pipe is empty. Waiting for the process
    // first could hang, because a helper facing a full pipe cannot finish.
    while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        output.append(buffer, n);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    return output;
}

// The helper's header: percent signs in file and function.
const std::string kHelperHeader = "[5][INFO] 100%d.cpp, line 7, f%s%%(): ";

TEST(StreamWriters, StandardOutputGetsHeaderAndTextUnchanged)
{
    // The C runtime's text mode turns each "\n" of "\r\n" into "\r\n".
    const std::string expected = kHelperHeader + "narrow %d caf\xC3\xA9\r\r\n" + kHelperHeader + "wide %s\r\r\n" +
                                 kHelperHeader + "\r\r\n";
    EXPECT_EQ(expected, captureOutput(L"stdout"));
}

TEST(StreamWriters, ConsoleStreamsGetHeaderTextAndALineFeed)
{
    // One CR per line here against two above: this writer sends a bare line feed, and text mode
    // supplies the CR.
    const std::string expected = kHelperHeader + "narrow %d caf\xC3\xA9\r\n" + kHelperHeader + "wide %s\r\n" +
                                 kHelperHeader + "\r\n";
    EXPECT_EQ(expected, captureOutput(L"console"));
}

// Runs the helper under this thread as its debugger; every debug string.
std::vector<std::wstring> captureDebugStrings()
{
    std::vector<std::wstring> strings;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::wstring command = L"\"" + helperPath() + L"\" debug";
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                        &startup, &process)) {
        return strings;
    }
    for (bool running = true; running;) {
        DEBUG_EVENT event = {};
        // Only the thread that created the process can wait for its debug events, so creation and
        // loop must run on the same thread.
        if (!WaitForDebugEvent(&event, INFINITE)) {
            break;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case OUTPUT_DEBUG_STRING_EVENT: {
            const OUTPUT_DEBUG_STRING_INFO& info = event.u.DebugString;
            // The length counts characters, so wide text takes two bytes for each.
            const std::size_t unit = info.fUnicode ? sizeof(wchar_t) : 1;
            std::string bytes(info.nDebugStringLength * unit, '\0');
            SIZE_T read = 0;
            // The string lies in the helper's memory and is read while the helper is halted, that
            // is before ContinueDebugEvent. Shrinking to `read` drops bytes that did not arrive.
            ReadProcessMemory(process.hProcess, info.lpDebugStringData, &bytes[0], bytes.size(), &read);
            bytes.resize(read);
            std::wstring text;
            if (info.fUnicode) {
                text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
            } else {
                text = ansi_to_unicode_str(bytes, 0);
            }
            strings.push_back(text.substr(0, text.find(L'\0')));
            break;
        }
        case CREATE_PROCESS_DEBUG_EVENT:
            // The debugger receives an open image file handle with this event and with DLL loads,
            // and has to close it.
            if (event.u.CreateProcessInfo.hFile != nullptr) {
                CloseHandle(event.u.CreateProcessInfo.hFile);
            }
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile != nullptr) {
                CloseHandle(event.u.LoadDll.hFile);
            }
            break;
        case EXCEPTION_DEBUG_EVENT:
            // The system raises a breakpoint when a debugged process starts; it is swallowed.
            // Other exceptions go back to the helper's own handlers, since continuing a crash as
            // handled could raise it again and again.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                status = DBG_EXCEPTION_NOT_HANDLED;
            }
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            running = false;
            break;
        default:
            break;
        }
        // Needed for each event, the exit included: the helper stands still until then and could
        // not finish exiting.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return strings;
}

TEST(StreamWriters, DebuggerReceivesOneStringPerLine)
{
    const std::wstring header = utf8_to_unicode_str(kHelperHeader);
    // Header, text and line end must arrive in a single string, from the narrow call as well as
    // the wide one.
    const std::vector<std::wstring> expected = {header + L"narrow %d caf\u00e9\r\n", header + L"wide %s\r\n",
                                                header + L"\r\n"};
    EXPECT_EQ(expected, captureDebugStrings());
}

}  // namespace
