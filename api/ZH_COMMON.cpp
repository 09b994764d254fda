// ZH_COMMON exports: the default-browser launch, which finds browser
// executables in the registry places where they register, and the two
// WinINet connectivity checks.
#include "external/util/win32.h"

#include <shellapi.h>
#include <wininet.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ZemboUtilityLib.h"
#include "api/api_result.h"

namespace {

// How GetBrowserPath reads a registry place.
enum BrowserKeyKind : int {
    UserChoice = 0,     // HKCU key whose "Progid" value names the program id
    FileExtension = 1,  // HKCR extension key whose default value names it
    CommandKey = 2,     // the HKCR open-command key itself
};

struct BrowserPlace {
    const wchar_t* key;
    int kind;
};

// The registry places, in the order they are tried, in three groups; a
// group is read only when the groups before it started nothing.
const BrowserPlace kUserChoices[] = {
    {L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\Ftp\\UserChoice\\",
     UserChoice},
    {L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice\\",
     UserChoice},
    {L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice\\",
     UserChoice},
};
const BrowserPlace kFileExtensions[] = {
    {L".htm\\", FileExtension},
    {L".html\\", FileExtension},
};
const BrowserPlace kCommandKeys[] = {
    {L"http\\shell\\open\\command\\", CommandKey},
    {L"htmlfile\\shell\\open\\command\\", CommandKey},
    {L"ftp\\shell\\open\\command\\", CommandKey},
    {L"gopher\\shell\\open\\command\\", CommandKey},
};

// The text of one string value (an empty name: the key's default value),
// read through ZH_REGISTER::RegGetStringW with one retry in a buffer of the
// reported size; empty on any failure.
std::wstring ReadRegistryString(HKEY root, std::wstring subKey, std::wstring valueName)
{
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    unsigned int nOutLen = 0;
    int result = ZH_REGISTER::RegGetStringW(root, subKey.c_str(), valueName.c_str(),
                                            buffer.data(), MAX_PATH, &nOutLen);
    if (result == api::BufferTooSmall) {
        buffer.assign(nOutLen + 2, L'\0');
        result = ZH_REGISTER::RegGetStringW(root, subKey.c_str(), valueName.c_str(),
                                            buffer.data(), nOutLen + 2, &nOutLen);
    }
    return result == api::Ok ? std::wstring(buffer.data()) : std::wstring();
}

// The executable named by one registry place: the open command's text
// between its first two double quotes, or the whole command when it holds
// fewer than two. Empty when any step finds nothing, and for an unknown kind.
std::wstring GetBrowserPath(std::wstring key, int kind)
{
    HKEY root = HKEY_CLASSES_ROOT;
    std::wstring strValueName;
    std::wstring wstrDefBrowserRegPos;
    switch (kind) {
    case UserChoice:
        root = HKEY_CURRENT_USER;
        strValueName = L"Progid";
        break;
    case FileExtension:
        break;
    case CommandKey:
        wstrDefBrowserRegPos = key;
        break;
    default:
        return std::wstring();
    }
    if (kind != CommandKey) {
        const std::wstring progId = ReadRegistryString(root, key, strValueName);
        if (progId.empty()) {
            return std::wstring();
        }
        wstrDefBrowserRegPos = progId + L"\\shell\\open\\command\\";
    }
    const std::wstring commandLine =
        ReadRegistryString(HKEY_CLASSES_ROOT, wstrDefBrowserRegPos, std::wstring());
    if (commandLine.empty()) {
        return std::wstring();
    }
    std::wstring wstrDefBrowserPath = commandLine;
    const size_t open = commandLine.find(L'"');
    if (open != std::wstring::npos) {
        const size_t close = commandLine.find(L'"', open + 1);
        if (close != std::wstring::npos) {
            wstrDefBrowserPath = commandLine.substr(open + 1, close - open - 1);
        }
    }
    return wstrDefBrowserPath;
}

// The URL as the parameter text of one command-line argument. Text without
// blanks or double quotes (every well-formed URL) stays as it is; other text
// is quoted and escaped so that the started program still sees exactly one
// argument, never extra switches.
std::wstring asOneArgument(const std::wstring& text)
{
    if (text.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return text;
    }
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

// Reads every place of a group first, then launches the found paths in
// order; true at the first launch that starts.
template <size_t N>
bool launchFirstOfGroup(const BrowserPlace (&places)[N], const wchar_t* parameters)
{
    std::vector<std::wstring> paths;
    for (const BrowserPlace& place : places) {
        paths.push_back(GetBrowserPath(place.key, place.kind));
    }
    for (const std::wstring& path : paths) {
        if (path.empty()) {
            continue;
        }
        const HINSTANCE result =
            ShellExecuteW(nullptr, L"open", path.c_str(), parameters, nullptr, SW_SHOWNORMAL);
        if (reinterpret_cast<std::uintptr_t>(result) > 32) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace ZH_COMMON {

bool LanuchDefaultBrowser(const wchar_t* url)
{
    const std::wstring argument = url != nullptr ? asOneArgument(url) : std::wstring();
    const wchar_t* parameters = url != nullptr ? argument.c_str() : nullptr;
    return launchFirstOfGroup(kUserChoices, parameters) ||
           launchFirstOfGroup(kFileExtensions, parameters) ||
           launchFirstOfGroup(kCommandKeys, parameters);
}

bool IsNetworkConnectWithConnection()
{
    return InternetCheckConnectionW(ZEMBO_PROBE_URL, FLAG_ICC_FORCE_CONNECTION, 0) != FALSE;
}

bool IsNetworkConnectWithState()
{
    DWORD flags = 0;
    const BOOL connected = InternetGetConnectedState(&flags, 0);
    if (!connected && (flags & INTERNET_CONNECTION_CONFIGURED) == 0) {
        return false;
    }
    return (flags & (INTERNET_CONNECTION_MODEM | INTERNET_CONNECTION_LAN |
                     INTERNET_CONNECTION_PROXY)) != 0;
}

}  // namespace ZH_COMMON
