#include "system/zip_helper.h"

#include <memory>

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

}  // namespace

bool ZipHelper::ResolvesOutside(const std::wstring& name)
{
    if (!name.empty() && isSeparator(name[0])) {
        return true;
    }
    if (name.size() >= 2 && isDriveLetter(name[0]) && name[1] == L':') {
        return true;
    }
    int depth = 0;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) {
            ++end;
        }
        const std::wstring component = name.substr(start, end - start);
        if (component == L"..") {
            if (depth == 0) {
                return true;
            }
            --depth;
        } else if (!component.empty() && component != L".") {
            if (ZipKit::madeComponent(component).empty()) {
                return true;
            }
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

bool ZipHelper::UnzipToFolder(std::vector<std::wstring>& extracted, const wchar_t* archivePath,
                              const wchar_t* folder, const char* password) const
{
    if (archivePath == nullptr || !CheckPath::PathExists(archivePath)) {
        return false;
    }
    const std::wstring target = folder != nullptr ? std::wstring(folder)
                                                  : defaultFolder(archivePath);
    ReaderHandle reader(ZipKit::openForReading(archivePath, password));
    if (!reader) {
        return false;
    }
    ZipKit::setExtractFolder(reader.get(), target.c_str());

    ZipKit::EntryRecord record{};
    const int count = ZipKit::getEntry(reader.get(), -1, &record) == 0 ? record.index : 0;
    // The count announced may exceed the entries held: the walk stops at the
    // last one.
    bool whole = true;
    for (int i = 0; i < count && ZipKit::hasEntry(reader.get(), i); ++i) {
        const int read = ZipKit::getEntry(reader.get(), i, &record);
        if (read != 0) {
            whole = whole && read == ZipKit::kNameTooLong;
            continue;
        }
        const std::wstring name(record.name);
        if (ResolvesOutside(name)) {
            continue;
        }
        const int result = ZipKit::extractEntry(reader.get(), i, name.c_str());
        if (result == ZipKit::kOutsideFolder || result == ZipKit::kNameTooLong) {
            continue;
        }
        whole = whole && result == 0;
        extracted.push_back(target + L'\\' + name);
    }
    return count != 0 && whole;
}

bool ZipHelper::ZipFileList(const wchar_t* archivePath, const std::vector<std::wstring>& files,
                            const char* password) const
{
    if (archivePath == nullptr || files.empty()) {
        return false;
    }
    ZipKit::Writer* writer = ZipKit::createForWriting(archivePath, password);
    if (writer == nullptr) {
        return false;
    }
    bool result = true;
    for (const std::wstring& path : files) {
        if (path.empty()) {
            continue;
        }
        if (ZipKit::addFile(writer, storedName(path).c_str(), path.c_str()) != 0) {
            result = false;
            break;
        }
    }
    // Closing completes the archive; an archive left incomplete is a failure.
    const bool completed = ZipKit::close(writer);
    return result && completed;
}
