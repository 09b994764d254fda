/*
 * Reads version numbers from text or from a file's version resource, and compares and prints them.
 * Both resource readers load the whole block first and then query it; the pointers they get lead
 * into that block, so it must outlive their use.
 */
#include "external/util/version.h"

#include <cstdlib>

#include "encode/code_page.h"
#include "external/util/scoped_array.h"
#include "external/util/win32.h"

namespace util {

namespace {

// The version-information block of path, or an empty holder.
bool loadVersionInfo(const wchar_t* path, ScopedArray<BYTE>& block)
{
    const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
    if (size == 0) {
        return false;
    }
    block.reset(new BYTE[size]);
    // Callers must go by the result, since a failed read leaves an allocated block in the holder.
    return GetFileVersionInfoW(path, 0, size, block.get()) != FALSE;
}

const VS_FIXEDFILEINFO* fixedInfo(const ScopedArray<BYTE>& block)
{
    void* pFileInfo = nullptr;
    UINT puLenFileInfo = 0;
    // The length check keeps callers from reading fields beyond a block that is too short.
    if (!VerQueryValueW(block.get(), L"\\", &pFileInfo, &puLenFileInfo) || pFileInfo == nullptr ||
        puLenFileInfo < sizeof(VS_FIXEDFILEINFO)) {
        return nullptr;
    }
    return static_cast<const VS_FIXEDFILEINFO*>(pFileInfo);
}

}  // namespace

Version::Version()
    : major(0), minor(0), build(0), revision(0)
{
}

bool Version::parse(std::wstring text)
{
    std::string _version = unicode_to_utf8_str(text);
    for (char& c : _version) {
        if (c == '.') {
            c = ' ';
        }
    }
    char* pEnd = nullptr;
    // Each call resumes where the last one stopped. Without digits strtol leaves pEnd in place, so
    // later calls fail there too: "1.x.3" gives 1.0.0.0.
    major = static_cast<int>(std::strtol(_version.c_str(), &pEnd, 10));
    minor = static_cast<int>(std::strtol(pEnd, &pEnd, 10));
    build = static_cast<int>(std::strtol(pEnd, &pEnd, 10));
    revision = static_cast<int>(std::strtol(pEnd, &pEnd, 10));
    return true;
}

bool Version::fromFile(std::wstring path)
{
    ScopedArray<BYTE> VersionInfo;
    if (!loadVersionInfo(path.c_str(), VersionInfo)) {
        return false;
    }
    const VS_FIXEDFILEINFO* pFileInfo = fixedInfo(VersionInfo);
    if (pFileInfo == nullptr) {
        return false;
    }
    // Each 32-bit half packs two 16-bit numbers, high word first: 0x000A0002 gives major 10, minor
    // 2.
    major = static_cast<int>(pFileInfo->dwFileVersionMS >> 16);
    minor = static_cast<int>(pFileInfo->dwFileVersionMS & 0xFFFF);
    build = static_cast<int>(pFileInfo->dwFileVersionLS >> 16);
    revision = static_cast<int>(pFileInfo->dwFileVersionLS & 0xFFFF);
    return true;
}

std::wstring Version::toString() const
{
    wchar_t szVersion[64] = {};
    // The longest result is four numbers of 11 characters and three points, 47 in all, so 64
    // suffices.
    wsprintfW(szVersion, L"%d.%d.%d.%d", major, minor, build, revision);
    return szVersion;
}

int Version::compare(const Version& other) const
{
    const int mine[] = {major, minor, build, revision};
    const int theirs[] = {other.major, other.minor, other.build, other.revision};
    for (int i = 0; i < 4; ++i) {
        if (mine[i] > theirs[i]) {
            return 1;
        }
        if (mine[i] < theirs[i]) {
            return -1;
        }
    }
    return 0;
}

std::wstring getProductVersion(const wchar_t* path)
{
    if (path == nullptr) {
        return std::wstring();
    }
    ScopedArray<BYTE> VersionInfo;
    if (!loadVersionInfo(path, VersionInfo) || fixedInfo(VersionInfo) == nullptr) {
        return std::wstring();
    }
    void* lpbuffer = nullptr;
    UINT uLen = 0;
    if (!VerQueryValueW(VersionInfo.get(), L"\\StringFileInfo\\040904b0\\ProductVersion", &lpbuffer, &uLen) ||
        lpbuffer == nullptr) {
        return std::wstring();
    }
    // Copies the text out before VersionInfo goes out of scope.
    return std::wstring(static_cast<const wchar_t*>(lpbuffer));
}

}  // namespace util
