#include "system/zip_helper.h"

#include <cwchar>
#include <memory>

#include "external/util/win32.h"
#include "system/check_path.h"
#include "system/zip_kit.h"

namespace {

// Closes a reading handle when it goes out of scope.
struct ReaderCloser {
    void operator()(ZipKit::Reader* reader) const { ZipKit::close(reader); }
};
using ReaderHandle = std::unique_ptr<ZipKit::Reader, ReaderCloser>;

// Backslash and slash both separate the components of an entry name.
bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// An ASCII letter, as drive letters are.
bool isDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// The name a source is stored under: the text after its last backslash or
// slash, or after the drive of a drive-relative path ("C:f.txt").
std::wstring storedName(const std::wstring& path)
{
    const size_t cut = path.find_last_of(L"\\/");
    if (cut != std::wstring::npos) {
        return path.substr(cut + 1);
    }
    const bool drive = path.size() >= 2 && isDriveLetter(path[0]) && path[1] == L':';
    return drive ? path.substr(2) : path;
}

// The default extraction folder: the archive path cut at its last ".",
// followed by a backslash.
std::wstring defaultFolder(const std::wstring& archivePath)
{
    return archivePath.substr(0, archivePath.find_last_of(L'.')) + L'\\';
}

// True when anything of that name exists, at any length.
bool nameExists(const wchar_t* path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// The archive to extract exists: CheckPath::PathExists says so for the paths
// it takes, the attributes for longer "\\?\" ones.
bool archiveExists(const wchar_t* path)
{
    return std::wcslen(path) < MAX_PATH ? CheckPath::PathExists(path) : nameExists(path);
}

// Writes an archive of the non-empty sources among the first `count`, in
// order, up to the first one that cannot be added (its index goes to `stop`,
// the reason to `why`; `count` and Ok when there is none). Complete, it goes
// to the path as `placement` says; stopped at a source not added, it holds
// the entries before it and goes to the path only where nothing is there;
// cut midway, it goes nowhere. True when the archive was complete and placed.
bool writeArchive(const wchar_t* path, const std::vector<std::wstring>& files, size_t count,
                  const char* password, ZipKit::Placement placement, size_t* stop,
                  ZipKit::Result* why)
{
    *stop = count;
    *why = ZipKit::Result::Ok;
    ZipKit::Writer* writer = ZipKit::createForWriting(path, password);
    if (writer == nullptr) {
        *why = ZipKit::Result::NotAdded;
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (files[i].empty()) {
            continue;
        }
        const ZipKit::Result added =
            ZipKit::addFile(writer, storedName(files[i]).c_str(), files[i].c_str());
        if (added != ZipKit::Result::Ok) {
            *stop = i;
            *why = added;
            break;
        }
    }
    if (*why == ZipKit::Result::NotAdded) {
        placement = ZipKit::Placement::WhereNone;
    } else if (*why != ZipKit::Result::Ok) {
        placement = ZipKit::Placement::Discard;
    }
    // Closing completes the archive; an archive left incomplete is a failure.
    const bool placed = ZipKit::close(writer, placement);
    return placed && *why == ZipKit::Result::Ok;
}

}  // namespace

bool ZipHelper::ResolvesOutside(const std::wstring& name)
{
    if (!name.empty() && isSeparator(name[0])) {
        return true;
    }
    if (name.size() >= 2 && isDriveLetter(name[0]) && name[1] == L':') {
        return true;
    }
    std::vector<std::wstring> parts;
    return ZipKit::walkName(name, &parts) == ZipKit::Result::OutsideFolder;
}

bool ZipHelper::UnzipToFolder(std::vector<std::wstring>& extracted, const wchar_t* archivePath,
                              const wchar_t* folder, const char* password) const
{
    if (archivePath == nullptr || !archiveExists(archivePath)) {
        return false;
    }
    const std::wstring target = folder != nullptr ? std::wstring(folder)
                                                  : defaultFolder(archivePath);
    ReaderHandle reader(ZipKit::openForReading(archivePath, password));
    if (!reader) {
        return false;
    }
    ZipKit::setExtractFolder(reader.get(), target.c_str());

    // The walk goes to the central directory's real end, whatever count the
    // archive announces.
    ZipKit::EntryRecord record{};
    bool whole = true;
    int held = 0;
    for (int i = 0; ZipKit::hasEntry(reader.get(), i); ++i) {
        ++held;
        const ZipKit::Result read = ZipKit::getEntry(reader.get(), i, &record);
        if (read != ZipKit::Result::Ok) {
            whole = whole && read == ZipKit::Result::NameTooLong;
            continue;
        }
        const std::wstring name(record.name);
        if (ResolvesOutside(name)) {
            continue;
        }
        const ZipKit::Result result = ZipKit::extractEntry(reader.get(), i, name.c_str());
        if (result == ZipKit::Result::OutsideFolder || result == ZipKit::Result::NameTooLong) {
            continue;
        }
        whole = whole && result == ZipKit::Result::Ok;
        extracted.push_back(target + L'\\' + name);
    }
    return held != 0 && whole && ZipKit::reachedEnd(reader.get());
}

bool ZipHelper::ZipFileList(const wchar_t* archivePath, const std::vector<std::wstring>& files,
                            const char* password) const
{
    if (archivePath == nullptr || files.empty()) {
        return false;
    }
    size_t stop = 0;
    ZipKit::Result why = ZipKit::Result::Ok;
    if (writeArchive(archivePath, files, files.size(), password, ZipKit::Placement::Replace,
                     &stop, &why)) {
        return true;
    }
    // An entry cut midway cannot be taken out again: where no file is, the
    // archive of the entries before it is written anew.
    if (why == ZipKit::Result::Failed && stop < files.size() && !nameExists(archivePath)) {
        writeArchive(archivePath, files, stop, password, ZipKit::Placement::WhereNone, &stop,
                     &why);
    }
    return false;
}
