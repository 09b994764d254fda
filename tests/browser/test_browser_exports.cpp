// ZH_COMMON::LanuchDefaultBrowser through the DLL, with registry fixtures in
// the nine places where browsers register. Every place is emptied for each
// case and restored afterwards; the program ids of the cases are keys of
// their own under HKEY_CLASSES_ROOT, deleted afterwards. The "browsers" are
// copies of the command-line recorder, each named after its role.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZemboUtilityLib.h"
#include "process/test_support.h"

namespace {

using test_support::fileExists;

// One registry value as it was before the test, put back by restore():
// data and type when it existed, otherwise the value deleted and any key
// that the test created for it removed.
class SavedValue {
public:
    SavedValue(HKEY root, std::wstring key, std::wstring name)
        : m_Root(root), m_Key(std::move(key)), m_Name(std::move(name))
    {
        // The first level of the key that is missing now is where a later
        // write starts creating keys.
        size_t end = 0;
        // Probes one level more each time: for "http\shell\open\command" first "http", then
        // "http\shell", and so on. At the last level find returns npos, which makes substr yield
        // the whole key and then ends the loop.
        while (end != std::wstring::npos) {
            end = m_Key.find(L'\\', end + 1);
            const std::wstring level = m_Key.substr(0, end);
            HKEY probe = nullptr;
            if (RegOpenKeyExW(m_Root, level.c_str(), 0, KEY_READ, &probe) != ERROR_SUCCESS) {
                m_CreatedFrom = level;
                return;
            }
            RegCloseKey(probe);
        }
        DWORD size = 0;
        // The first call asks for the size, the second fetches the data. RRF_NOEXPAND keeps
        // environment references in a REG_EXPAND_SZ value unexpanded, so that restore() writes
        // back what was stored.
        if (RegGetValueW(m_Root, m_Key.c_str(), m_Name.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                         &m_Type, nullptr, &size) == ERROR_SUCCESS) {
            m_Data.resize(size);
            m_bExisted = RegGetValueW(m_Root, m_Key.c_str(), m_Name.c_str(),
                                      RRF_RT_ANY | RRF_NOEXPAND, &m_Type,
                                      m_Data.empty() ? nullptr : m_Data.data(),
                                      &size) == ERROR_SUCCESS;
        }
    }

    // Creates the key when it is missing, which is why the constructor has to note the first
    // missing level beforehand. The size is in bytes and includes the terminator: 3 characters
    // give 8.
    void set(const std::wstring& text) const
    {
        RegSetKeyValueW(m_Root, m_Key.c_str(), m_Name.c_str(), REG_SZ, text.c_str(),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    void clear() const { RegDeleteKeyValueW(m_Root, m_Key.c_str(), m_Name.c_str()); }

    void restore() const
    {
        // Tested first, because a key that was missing had no value to put back; deleting the tree
        // from its first missing level also removes the value. When several places share that
        // level, the first restore removes it and the later deletions find nothing.
        if (!m_CreatedFrom.empty()) {
            RegDeleteTreeW(m_Root, m_CreatedFrom.c_str());
        } else if (m_bExisted) {
            RegSetKeyValueW(m_Root, m_Key.c_str(), m_Name.c_str(), m_Type,
                            m_Data.empty() ? nullptr : m_Data.data(),
                            static_cast<DWORD>(m_Data.size()));
        } else {
            clear();
        }
    }

private:
    HKEY m_Root;
    std::wstring m_Key;
    std::wstring m_Name;
    // Empty when the whole key existed at construction; otherwise the path that restore() deletes
    // with everything below it.
    std::wstring m_CreatedFrom;
    bool m_bExisted = false;
    DWORD m_Type = REG_NONE;
    std::vector<BYTE> m_Data;
};

// How long a started browser may take to leave its record.
const DWORD kRecordBoundMs = 60000;

const wchar_t* const kAssociations = L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\";

class DefaultBrowser : public ::testing::Test {
public:  // the cases' arrange steps use the fixture's helpers
    // The nine places, in the order the launch tries them.
    enum Place { Ftp, Http, Https, Htm, Html, HttpCommand, HtmlFile, FtpCommand, Gopher };

    DefaultBrowser()
    {
        // The entries must be added in the order of Place, whose values index m_Places: 0 to 2
        // here, 3 and 4 for the extensions, 5 to 8 for the commands. All of them are saved before
        // anything is written, so that no snapshot holds fixture data.
        for (const wchar_t* scheme : {L"Ftp", L"http", L"https"}) {
            m_Places.emplace_back(HKEY_CURRENT_USER,
                                  std::wstring(kAssociations) + scheme + L"\\UserChoice", L"Progid");
        }
        for (const wchar_t* extension : {L".htm", L".html"}) {
            m_Places.emplace_back(HKEY_CLASSES_ROOT, extension, L"");
        }
        for (const wchar_t* command : {L"http", L"htmlfile", L"ftp", L"gopher"}) {
            m_Places.emplace_back(HKEY_CLASSES_ROOT,
                                  std::wstring(command) + L"\\shell\\open\\command", L"");
        }
        // Child processes inherit the environment by default, so this reaches a recorder that the
        // library starts. The tests look for the records in this same folder.
        SetEnvironmentVariableW(L"ZEMBO_RECORDER_DIR", m_Temp.folder().c_str());
        const std::wstring recorder = test_support::besideExe(L"cmdline_recorder.exe");
        for (const wchar_t* role : {L"first", L"second", L"third"}) {
            CopyFileW(recorder.c_str(), browser(role).c_str(), FALSE);
        }
    }

    // The cleanup is here and not at the end of the tests because a failed ASSERT returns from the
    // test body at once, while the fixture is still destroyed.
    ~DefaultBrowser() override
    {
        for (const SavedValue& place : m_Places) {
            place.restore();
        }
        for (const std::wstring& progId : m_ProgIds) {
            RegDeleteTreeW(HKEY_CLASSES_ROOT, progId.c_str());
        }
        SetEnvironmentVariableW(L"ZEMBO_RECORDER_DIR", nullptr);
    }

    // Every place empty, no record left from an earlier case.
    void reset()
    {
        for (const SavedValue& place : m_Places) {
            place.clear();
        }
        // A record left over would end the wait in argumentsOf() at once with old arguments, or
        // make a browser that was not started look started.
        for (const wchar_t* role : {L"first", L"second", L"third"}) {
            DeleteFileW(record(role).c_str());
        }
    }

    std::wstring browser(const std::wstring& role) const { return m_Temp[role + L".exe"]; }
    std::wstring record(const std::wstring& role) const { return m_Temp[role + L".txt"]; }
    std::wstring quoted(const std::wstring& role) const
    {
        return L"\"" + browser(role) + L"\" \"%1\"";
    }

    // A program id of this run whose open command is `command`.
    std::wstring progId(const std::wstring& command)
    {
        const std::wstring id = test_support::uniqueName(L"ZemboUtilityLibTest.Browser");
        // Noted before the key is written, so that the destructor deletes whatever part of it
        // comes into being.
        m_ProgIds.push_back(id);
        const std::wstring key = id + L"\\shell\\open\\command";
        RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), L"", REG_SZ, command.c_str(),
                        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        return id;
    }

    void set(Place place, const std::wstring& text) { m_Places[place].set(text); }

    // The arguments that the browser of `role` was started with; fails the
    // test when its record cannot be read. The recorder renames a complete
    // record into place but holds it open a moment longer, and opening it
    // then fails (a sharing violation): so the wait is for a record that
    // reads, not one that exists. A first start under Wine may take tens of
    // seconds (its display comes up); the bound only keeps a broken launch
    // from hanging.
    std::vector<std::string> argumentsOf(const std::wstring& role) const
    {
        const std::wstring file = record(role);
        std::vector<std::string> lines;
        EXPECT_TRUE(test_support::waitFor(
            [&] {
                lines = test_support::readLines(file);
                return lines.size() >= 2;
            },
            kRecordBoundMs))
            << test_support::narrow(role) << " was not started";
        return lines.size() >= 2 ? std::vector<std::string>(lines.begin() + 2, lines.end())
                                 : std::vector<std::string>();
    }

    test_support::TempFolder m_Temp;
    std::vector<SavedValue> m_Places;
    std::vector<std::wstring> m_ProgIds;
};

TEST_F(DefaultBrowser, FirstCandidateThatStartsInPlaceOrderWins)
{
    const std::wstring missing = m_Temp[L"missing.exe"];
    struct Case {
        const char* why;
        std::function<void(DefaultBrowser&)> arrange;
        const wchar_t* started;
    } cases[] = {
        {"the Ftp choice is tried before http and https",
         [](DefaultBrowser& t) {
             // The later places name another browser, so a wrong order shows up as a start of
             // "second".
             t.set(Ftp, t.progId(t.quoted(L"first")));
             t.set(Http, t.progId(t.quoted(L"second")));
             t.set(Https, t.progId(t.quoted(L"second")));
         },
         L"first"},
        {"a choice whose program does not start moves on to the next",
         [&](DefaultBrowser& t) {
             // Http stays empty, so the launch has to get past both a program that cannot start
             // and a place without any value.
             t.set(Ftp, t.progId(L"\"" + missing + L"\" \"%1\""));
             t.set(Https, t.progId(t.quoted(L"second")));
         },
         L"second"},
        {"the file extensions come before the open commands",
         [](DefaultBrowser& t) {
             t.set(Html, t.progId(t.quoted(L"second")));
             // The open command places hold the command itself, whereas the choices and extensions
             // before them hold a program id whose command is looked up.
             t.set(HttpCommand, t.quoted(L"third"));
         },
         L"second"},
        {"the gopher command is the last place",
         [](DefaultBrowser& t) { t.set(Gopher, t.quoted(L"third")); }, L"third"},
        {"a command without quotes is the path as a whole",
         [](DefaultBrowser& t) { t.set(Htm, t.progId(t.browser(L"first"))); }, L"first"},
        {"an unquoted command with arguments names no file and is passed over",
         [](DefaultBrowser& t) {
             t.set(HttpCommand, t.browser(L"first") + L" %1");
             t.set(FtpCommand, t.quoted(L"second"));
         },
         L"second"},
        {"two adjacent quotes give an empty path, skipped without a launch",
         [](DefaultBrowser& t) {
             // The text between the first two quotes is empty. Were the path after them used
             // instead, "first" would start and the case would fail.
             t.set(HtmlFile, L"\"\"" + t.browser(L"first") + L"\" %1");
             t.set(Gopher, t.quoted(L"second"));
         },
         L"second"},
    };
    const std::string url = "http://127.0.0.1/page?a=1&b=2";
    for (const Case& c : cases) {
        reset();
        c.arrange(*this);
        // Fatal, since without a launch argumentsOf() would only wait for a record that cannot
        // come. The URL literal must stay equal to `url`, its narrow form for the comparison.
        ASSERT_TRUE(ZH_COMMON::LanuchDefaultBrowser(L"http://127.0.0.1/page?a=1&b=2")) << c.why;
        EXPECT_EQ(std::vector<std::string>{url}, argumentsOf(c.started))
            << c.why << ": the URL alone, not the registered arguments";
        for (const wchar_t* role : {L"first", L"second", L"third"}) {
            // Made a std::wstring so that the texts are compared, not two pointers.
            if (std::wstring(role) != c.started) {
                EXPECT_FALSE(fileExists(record(role))) << c.why;
            }
        }
    }
}

TEST_F(DefaultBrowser, UrlReachesTheBrowserAsItsOneArgument)
{
    struct Case {
        const wchar_t* url;
        // One element per argument as the browser received it. A URL split at its blank or quotes
        // would give several elements, and a final backslash that escaped the closing quote would
        // alter the text.
        std::vector<std::string> arguments;
        const char* why;
    } cases[] = {
        {L"http://127.0.0.1/x?q=a%20b&r=\\c", {"http://127.0.0.1/x?q=a%20b&r=\\c"},
         "a well-formed URL arrives unchanged"},
        {L"http://127.0.0.1/a b\" --new-switch \"c\\", {"http://127.0.0.1/a b\" --new-switch \"c\\"},
         "blanks and quotes in the text cannot add arguments"},
        {nullptr, {}, "a null URL starts the browser without one"},
    };
    for (const Case& c : cases) {
        reset();
        set(Http, progId(quoted(L"first")));
        ASSERT_TRUE(ZH_COMMON::LanuchDefaultBrowser(c.url)) << c.why;
        EXPECT_EQ(c.arguments, argumentsOf(L"first")) << c.why;
    }
}

TEST_F(DefaultBrowser, NoBrowserAnywhereIsFalse)
{
    // Leaves Http as the one filled place. Its program id does get a command key, but with an
    // empty string, so there is no program to start.
    reset();
    set(Http, progId(L""));  // a program id without an open command
    EXPECT_FALSE(ZH_COMMON::LanuchDefaultBrowser(L"http://127.0.0.1/"));
}

}  // namespace
