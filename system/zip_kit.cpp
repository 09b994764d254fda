#include "system/zip_kit.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "encode/code_page.h"
#include "external/util/scoped_handle.h"
#include "system/zip_read_cache.h"

#include "unzip.h"
#include "zip.h"
#include "iowin32.h"

namespace {

constexpr unsigned long kFlagEncrypted = 0x0001;
constexpr unsigned long kFlagUtf8Name = 0x0800;
constexpr int kCodePageIbm437 = 437;
// Version made by: VFAT (DOS attributes, long names), application note 2.0.
// Info-ZIP unzip converts the names of MS-DOS (0) entries from an OEM code
// page, UTF-8 ones too; VFAT names it takes as stored.
constexpr unsigned long kVersionMadeBy = (14 << 8) | 20;
// The DOS attributes kept in an entry: read-only, hidden, system, archive.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
// 1980-01-01 00:00, the earliest time a DOS date holds.
constexpr unsigned long kEarliestDosDate = 0x00210000;
constexpr unsigned int kChunk = 64 * 1024;
// Longest component of a path that the file systems take.
constexpr size_t kMaxComponent = 255;
// Longest path the file calls take: MAX_PATH less the terminator, and for a
// "\\?\" path the most a UNICODE_STRING holds.
constexpr size_t kMaxShortPath = MAX_PATH - 1;
constexpr size_t kMaxLongPath = 32767;
// A central directory record without its name, extra field and comment.
constexpr unsigned long long kDirectoryRecord = 46;
// The end records are looked for in the archive's last 64 KiB, as minizip
// looks for them.
constexpr unsigned long long kEndSearch = 0xFFFF;
// The name of the one temporary file in a reader's temporary folder.
const wchar_t kScratchFile[] = L"entry.tmp";

using FileHandle = util::ScopedKernelHandle;

// Reads up to `size` bytes; false on a read error.
bool readChunk(HANDLE file, unsigned char* buffer, DWORD size, DWORD* got)
{
    return ReadFile(file, buffer, size, got, nullptr) != FALSE;
}

// Writes every byte; false on a write error.
bool writeAll(HANDLE file, const unsigned char* data, DWORD size)
{
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(file, data, size, &written, nullptr) || written == 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// True when every character is below 0x80.
bool isAscii(const std::wstring& text)
{
    for (wchar_t c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

// The stored name of an entry as text, by bit 11 of its flags.
std::wstring decodeName(const std::string& raw, unsigned long flag)
{
    if (flag & kFlagUtf8Name) {
        return utf8_to_unicode_str(raw);
    }
    return ansi_to_unicode_str(raw, kCodePageIbm437);
}

// A DOS date and time (local time) as UTC; false when it is no valid date.
bool dosDateToUtc(unsigned long dosDate, FILETIME* utc)
{
    FILETIME local;
    return DosDateTimeToFileTime(HIWORD(dosDate), LOWORD(dosDate), &local) &&
           LocalFileTimeToFileTime(&local, utc);
}

// A UTC time as a DOS date and time (local time); 1980-01-01 for times the
// format cannot hold.
unsigned long utcToDosDate(const FILETIME& utc)
{
    FILETIME local;
    WORD date = 0;
    WORD time = 0;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToDosDateTime(&local, &date, &time) ||
        date < HIWORD(kEarliestDosDate)) {
        return kEarliestDosDate;
    }
    return (static_cast<unsigned long>(date) << 16) | time;
}

// True when the last character is a backslash or a slash.
bool endsInSeparator(const std::wstring& text)
{
    return !text.empty() && (text.back() == L'\\' || text.back() == L'/');
}

// True for a "\\?\" path, which the file calls take as it is, beyond MAX_PATH.
bool isLongForm(const std::wstring& path)
{
    return path.compare(0, 4, L"\\\\?\\") == 0;
}

// The longest path the file calls take below `folder`.
size_t longestPath(const std::wstring& folder)
{
    return isLongForm(folder) ? kMaxLongPath : kMaxShortPath;
}

// The full path of `path`, as GetFullPathNameW makes it, of any length;
// `filePart` gets the offset of its last component, or npos when it ends in a
// separator. Empty when it cannot be made.
std::wstring fullPath(const std::wstring& path, size_t* filePart = nullptr)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (int attempt = 0; attempt < 3; ++attempt) {
        wchar_t* name = nullptr;
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), &name);
        if (length == 0) {
            return std::wstring();
        }
        if (length < buffer.size()) {
            if (filePart != nullptr) {
                *filePart = name != nullptr ? static_cast<size_t>(name - buffer.data())
                                            : std::wstring::npos;
            }
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(length + 1);
    }
    return std::wstring();
}

// A name for a temporary file or folder, new for each call in this process
// (the process id and a count); a name taken by another is retried with the
// next count.
std::wstring temporaryName()
{
    static volatile LONG counter = 0;
    const auto hex = [](unsigned long value) {
        std::wstring text;
        do {
            text.insert(text.begin(), L"0123456789abcdef"[value & 0xF]);
            value >>= 4;
        } while (value != 0);
        return text;
    };
    return L"~zk" + hex(GetCurrentProcessId()) + L"-" +
           hex(static_cast<unsigned long>(InterlockedIncrement(&counter)));
}

// True when the name already exists, as the create calls report it.
bool nameTaken(DWORD error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// Tries this many names for a temporary file or folder before it gives up.
constexpr int kNameAttempts = 64;

// True when `path` names a folder.
bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Makes `folder` (a full path ending in a backslash) and the folders above it
// that are missing.
bool makeTree(const std::wstring& folder)
{
    if (isFolder(folder)) {
        return true;
    }
    for (size_t at = folder.find(L'\\', 1); at != std::wstring::npos;
         at = folder.find(L'\\', at + 1)) {
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    }
    return isFolder(folder);
}

// Reads `size` bytes at `offset`; false when they are not all there.
bool readAt(HANDLE file, unsigned long long offset, unsigned char* buffer, DWORD size)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

// A little-endian number of `size` bytes.
unsigned long long littleEndian(const unsigned char* bytes, int size)
{
    unsigned long long value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The offset of the last four bytes `signature` in `tail`, or npos.
size_t findLast(const std::vector<unsigned char>& tail, const char* signature)
{
    const unsigned char* wanted = reinterpret_cast<const unsigned char*>(signature);
    for (size_t i = tail.size() >= 4 ? tail.size() - 3 : 0; i-- > 0;) {
        if (std::equal(wanted, wanted + 4, tail.begin() + static_cast<ptrdiff_t>(i))) {
            return i;
        }
    }
    return std::string::npos;
}

// The central directory's offset and size as the archive's end record gives
// them: the zip64 end record when its locator is found, else the classic one,
// both looked for as minizip looks for them, so that the offsets agree with
// the ones minizip reads by.
bool directoryExtent(const wchar_t* path, unsigned long long* offset, unsigned long long* size)
{
    FileHandle file(CreateFileW(path, GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER length;
    if (!file.valid() || !GetFileSizeEx(file.get(), &length)) {
        return false;
    }
    const unsigned long long total = static_cast<unsigned long long>(length.QuadPart);
    const unsigned long long back = total < kEndSearch ? total : kEndSearch;
    std::vector<unsigned char> tail(static_cast<size_t>(back));
    if (!readAt(file.get(), total - back, tail.data(), static_cast<DWORD>(back))) {
        return false;
    }
    const size_t locator = findLast(tail, "PK\x06\x07");
    if (locator != std::string::npos && locator + 20 <= tail.size() &&
        littleEndian(&tail[locator + 4], 4) == 0 && littleEndian(&tail[locator + 16], 4) == 1) {
        unsigned char record[56];
        if (readAt(file.get(), littleEndian(&tail[locator + 8], 8), record, sizeof record) &&
            littleEndian(record, 4) == 0x06064b50) {
            *size = littleEndian(record + 40, 8);
            *offset = littleEndian(record + 48, 8);
            return true;
        }
    }
    const size_t end = findLast(tail, "PK\x05\x06");
    if (end == std::string::npos || end + 22 > tail.size()) {
        return false;
    }
    *size = littleEndian(&tail[end + 12], 4);
    *offset = littleEndian(&tail[end + 16], 4);
    return true;
}

}  // namespace

namespace ZipKit {

struct Reader {
    unzFile file = nullptr;
    bool hasPassword = false;
    std::string password;
    std::wstring folder;      // full path ending in a backslash; empty when unresolved
    std::wstring madeFolder;  // the folder of the last entry written, known to exist
    std::wstring scratch;     // the temporary folder, ending in a backslash, once made
    long long count = 0;      // as the archive announces it
    unsigned long long start = 0;  // the central directory's first record, as minizip counts
    unsigned long long end = 0;    // and its end
    long long current = -1;        // index of minizip's current entry, -1 when none
    unsigned long long position = 0;  // the current entry's record
    unsigned long long next = 0;      // the record after it
    bool atEnd = false;    // a walk reached the end exactly
    bool damaged = false;  // a walk met a record that is no entry, or ran past the end
    std::vector<unsigned char> buffer;
};

struct Writer {
    zipFile file = nullptr;
    bool hasPassword = false;
    std::string password;
    std::wstring path;       // where the completed archive goes
    std::wstring temporary;  // the file written until then
    bool damaged = false;    // an entry failed midway: the archive is not completed
};

namespace {

// Makes the record at `offset` minizip's current entry, as entry `index`;
// false at the directory's end and at a record that is no entry.
bool visit(Reader* reader, unsigned long long offset, long long index)
{
    reader->current = -1;
    if (offset == reader->end) {
        reader->atEnd = true;
        return false;
    }
    unz_file_info64 info;
    if (offset > reader->end || unzSetOffset64(reader->file, offset) != UNZ_OK ||
        unzGetCurrentFileInfo64(reader->file, &info, nullptr, 0, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
        reader->damaged = true;
        return false;
    }
    reader->current = index;
    reader->position = offset;
    reader->next = offset + kDirectoryRecord + info.size_filename + info.size_file_extra +
                   info.size_file_comment;
    return true;
}

// Makes the entry at `index` minizip's current one, walking forward from the
// current entry or from the first.
bool goTo(Reader* reader, int index)
{
    if (index < 0) {
        return false;
    }
    if (reader->current < 0 || reader->current > index) {
        if (!visit(reader, reader->start, 0)) {
            return false;
        }
    }
    while (reader->current < index) {
        if (!visit(reader, reader->next, reader->current + 1)) {
            return false;
        }
    }
    return true;
}

// The current entry's header and stored name.
bool currentEntry(Reader* reader, unz_file_info64* info, std::wstring* name)
{
    if (unzGetCurrentFileInfo64(reader->file, info, nullptr, 0, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        return false;
    }
    std::vector<char> raw(info->size_filename + 1);
    if (unzGetCurrentFileInfo64(reader->file, info, raw.data(),
                                static_cast<uLong>(raw.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK) {
        return false;
    }
    const std::string stored(raw.data(), info->size_filename);
    *name = decodeName(stored, info->flag);
    return stored.empty() || !name->empty();
}

// The full path that the file calls work on. Wine's GetFullPathNameW drops
// one trailing dot of each component and leaves a ".." made so ("..." gives
// "..") in place, which the file calls then take as the parent; resolving
// again until nothing changes reaches the path they use. Empty when the path
// cannot be resolved.
std::wstring resolvedPath(const std::wstring& path)
{
    std::wstring current = path;
    // After the first, a pass that changes the path shortens it.
    for (size_t pass = 0; pass <= path.size() + 1; ++pass) {
        std::wstring resolved = fullPath(current);
        if (resolved.empty() || resolved == current) {
            return resolved;
        }
        current.swap(resolved);
    }
    return std::wstring();
}

// The extraction folder resolved as entries below it are, ending in a
// backslash; empty when it cannot be resolved.
std::wstring resolvedFolder(const std::wstring& folder)
{
    std::wstring resolved = resolvedPath(folder.empty() ? L"." : folder);
    if (!resolved.empty() && !endsInSeparator(resolved)) {
        resolved.push_back(L'\\');
    }
    return resolved;
}

// The components joined by backslashes, ending in one for a folder.
std::wstring joined(const std::vector<std::wstring>& parts, bool folder)
{
    std::wstring path;
    for (const std::wstring& part : parts) {
        if (!path.empty()) {
            path.push_back(L'\\');
        }
        path += part;
    }
    if (folder && !path.empty()) {
        path.push_back(L'\\');
    }
    return path;
}

// The entry name as the path below the extraction folder that Windows makes
// of it (walkName), ending in a backslash when the name ends in a separator.
// Ok, OutsideFolder (see walkName, and a file that would be the folder
// itself) or NameTooLong.
Result relativePath(const std::wstring& name, std::wstring* relative)
{
    std::vector<std::wstring> parts;
    const Result walked = walkName(name, &parts);
    if (walked != Result::Ok) {
        return walked;
    }
    const bool folder = endsInSeparator(name);
    if (parts.empty() && !folder) {
        return Result::OutsideFolder;
    }
    *relative = joined(parts, folder);
    return Result::Ok;
}

// True when `path` starts with `folder` (ending in a backslash; case
// ignored).
bool startsWithFolder(const std::wstring& path, const std::wstring& folder)
{
    return !folder.empty() && path.size() >= folder.size() &&
           CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

// True when the resolved path starts with the resolved folder and every
// component after it is a plain name, as walkName leaves it, a final
// separator aside. The folder itself counts as inside when written with its
// final backslash.
bool liesInside(const std::wstring& path, const std::wstring& folder)
{
    if (!startsWithFolder(path, folder)) {
        return false;
    }
    const std::wstring below = path.substr(folder.size());
    std::vector<std::wstring> parts;
    return walkName(below, &parts) == Result::Ok &&
           joined(parts, endsInSeparator(below)) == below;
}

// Inflates (or copies) the current entry into `out`; true when every byte
// arrived and the checksum holds.
bool copyCurrentEntry(Reader* reader, const unz_file_info64& info, HANDLE out)
{
    const bool encrypted = (info.flag & kFlagEncrypted) != 0;
    if (unzOpenCurrentFilePassword(reader->file,
                                   encrypted ? reader->password.c_str() : nullptr) != UNZ_OK) {
        return false;
    }
    std::vector<unsigned char>& buffer = reader->buffer;
    buffer.resize(kChunk);
    unsigned long long total = 0;
    bool ok = true;
    for (;;) {
        const int got = unzReadCurrentFile(reader->file, buffer.data(), kChunk);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        if (!writeAll(out, buffer.data(), static_cast<DWORD>(got))) {
            ok = false;
            break;
        }
        total += static_cast<unsigned long long>(got);
    }
    // The checksum is tested by the close once the whole entry has been read.
    const int closed = unzCloseCurrentFile(reader->file);
    return ok && closed == UNZ_OK && total == info.uncompressed_size;
}

// Makes the folder of an entry's file (ending in a backslash) unless the last
// entry was written there.
bool makeFolder(Reader* reader, const std::wstring& folder)
{
    if (folder == reader->madeFolder) {
        return true;
    }
    if (!makeTree(folder)) {
        return false;
    }
    reader->madeFolder = folder;
    return true;
}

// The reader's temporary folder, made inside the extraction folder on first
// use: a folder of its own, so that making a name in it costs nothing however
// many files the entries' folders hold. Empty when it cannot be made.
const std::wstring& scratchFolder(Reader* reader)
{
    for (int attempt = 0; reader->scratch.empty() && attempt < kNameAttempts; ++attempt) {
        const std::wstring folder = reader->folder + temporaryName();
        if (CreateDirectoryW(folder.c_str(), nullptr)) {
            reader->scratch = folder + L'\\';
        } else if (!nameTaken(GetLastError())) {
            break;
        }
    }
    return reader->scratch;
}

// Removes the reader's temporary folder, when it made one.
void removeScratch(Reader* reader)
{
    if (!reader->scratch.empty()) {
        DeleteFileW((reader->scratch + kScratchFile).c_str());
        RemoveDirectoryW(reader->scratch.c_str());
        reader->scratch.clear();
    }
}

}  // namespace

std::wstring madeComponent(const std::wstring& component)
{
    if (component == L"." || component == L"..") {
        return component;
    }
    const size_t last = component.find_last_not_of(L". ");
    return last == std::wstring::npos ? std::wstring() : component.substr(0, last + 1);
}

bool isDeviceName(const std::wstring& component)
{
    // The part before the first dot or colon, without trailing blanks.
    std::wstring base = component.substr(0, component.find_first_of(L".:"));
    base.erase(base.find_last_not_of(L' ') + 1);
    for (wchar_t& c : base) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" ||
        base == L"CONIN$" || base == L"CONOUT$") {
        return true;
    }
    // COM1 to COM9 and LPT1 to LPT9, the superscript digits 1 to 3 as well.
    const std::wstring digits = L"123456789\u00B9\u00B2\u00B3";
    const bool port = base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0;
    return base.size() == 4 && port && digits.find(base[3]) != std::wstring::npos;
}

Result walkName(const std::wstring& name, std::vector<std::wstring>* parts)
{
    parts->clear();
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) {
            end = name.size();
        }
        const std::wstring component = name.substr(start, end - start);
        if (component == L"..") {
            if (parts->empty()) {
                return Result::OutsideFolder;
            }
            parts->pop_back();
        } else if (!component.empty() && component != L".") {
            std::wstring made = madeComponent(component);
            if (made.empty() || isDeviceName(made)) {
                return Result::OutsideFolder;
            }
            if (made.size() > kMaxComponent) {
                return Result::NameTooLong;
            }
            parts->push_back(std::move(made));
        }
        start = end + 1;
    }
    return Result::Ok;
}

Reader* openForReading(const wchar_t* path, const char* password)
{
    unsigned long long offset = 0;
    unsigned long long size = 0;
    if (path == nullptr || !directoryExtent(path, &offset, &size)) {
        return nullptr;
    }
    zlib_filefunc64_def functions;
    fillCachedReadFunctions(&functions);
    unzFile file = unzOpen2_64(path, &functions);
    if (file == nullptr) {
        return nullptr;
    }
    unz_global_info64 global;
    if (unzGetGlobalInfo64(file, &global) != UNZ_OK) {
        unzClose(file);
        return nullptr;
    }
    Reader* reader = new Reader;
    reader->file = file;
    reader->hasPassword = password != nullptr;
    reader->password = password != nullptr ? password : "";
    reader->count = static_cast<long long>(global.number_entry);
    reader->start = offset;
    reader->end = offset + size;
    return reader;
}

void setExtractFolder(Reader* reader, const wchar_t* folder)
{
    if (reader != nullptr) {
        removeScratch(reader);
        reader->folder = resolvedFolder(folder != nullptr ? folder : L"");
        reader->madeFolder.clear();
    }
}

Result getEntry(Reader* reader, int index, EntryRecord* record)
{
    if (reader == nullptr || record == nullptr) {
        return Result::Failed;
    }
    if (index == -1) {
        record->index = reader->count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(reader->count);
        return Result::Ok;
    }
    unz_file_info64 info;
    std::wstring name;
    if (!goTo(reader, index) || !currentEntry(reader, &info, &name)) {
        return Result::Failed;
    }
    // The record holds 259 characters and the terminator.
    if (name.size() >= MAX_PATH) {
        return Result::NameTooLong;
    }
    record->index = index;
    record->attributes = info.external_fa & 0xFF;
    if (endsInSeparator(name)) {
        record->attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    record->creationTime = FILETIME{};
    record->accessTime = FILETIME{};
    if (!dosDateToUtc(info.dosDate, &record->writeTime)) {
        record->writeTime = FILETIME{};
    }
    record->compressedSize = info.compressed_size;
    record->uncompressedSize = info.uncompressed_size;
    name.copy(record->name, name.size());
    record->name[name.size()] = L'\0';
    return Result::Ok;
}

bool hasEntry(Reader* reader, int index)
{
    return reader != nullptr && goTo(reader, index);
}

bool reachedEnd(const Reader* reader)
{
    return reader != nullptr && reader->atEnd && !reader->damaged;
}

Result extractEntry(Reader* reader, int index, const wchar_t* name)
{
    if (reader == nullptr || name == nullptr) {
        return Result::Failed;
    }
    unz_file_info64 info;
    if (!goTo(reader, index) ||
        unzGetCurrentFileInfo64(reader->file, &info, nullptr, 0, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
        return Result::Failed;
    }
    if (reader->folder.empty()) {
        return Result::Failed;
    }
    std::wstring relative;
    const Result named = relativePath(name, &relative);
    if (named != Result::Ok) {
        return named;
    }
    if (reader->folder.size() + relative.size() > longestPath(reader->folder)) {
        return Result::NameTooLong;
    }
    // Resolved as the file calls resolve it, so that the path tested is the
    // one written.
    const std::wstring target = resolvedPath(reader->folder + relative);
    if (target.empty()) {
        return Result::Failed;
    }
    if (!liesInside(target, reader->folder)) {
        return Result::OutsideFolder;
    }
    // An entry named after the temporary folder is not written into it.
    if (startsWithFolder(target, reader->scratch)) {
        return Result::Failed;
    }
    if (endsInSeparator(target)) {
        return makeFolder(reader, target) ? Result::Ok : Result::Failed;
    }
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        return Result::Failed;
    }
    if ((info.flag & kFlagEncrypted) != 0 && !reader->hasPassword) {
        return Result::Failed;
    }
    if (!makeFolder(reader, target.substr(0, target.find_last_of(L'\\') + 1))) {
        return Result::Failed;
    }

    // A new file is written in place and removed again on failure. An
    // existing one is replaced only by a complete entry, written first into
    // the temporary folder's file and then moved over it.
    std::wstring written = target;
    FileHandle out(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid()) {
        if (!nameTaken(GetLastError()) || scratchFolder(reader).empty()) {
            return Result::Failed;
        }
        written = reader->scratch + kScratchFile;
        out.reset(CreateFileW(written.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    bool ok = out.valid() && copyCurrentEntry(reader, info, out.get());
    FILETIME modified;
    if (ok && dosDateToUtc(info.dosDate, &modified)) {
        SetFileTime(out.get(), nullptr, nullptr, &modified);
    }
    out.reset();
    if (ok && written != target) {
        ok = MoveFileExW(written.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    if (!ok) {
        DeleteFileW(written.c_str());
        return Result::Failed;
    }
    return Result::Ok;
}

void close(Reader* reader)
{
    if (reader != nullptr) {
        unzClose(reader->file);
        removeScratch(reader);
        delete reader;
    }
}

Writer* createForWriting(const wchar_t* path, const char* password)
{
    if (path == nullptr) {
        return nullptr;
    }
    // The temporary file goes into the folder of the full path.
    size_t name = std::wstring::npos;
    const std::wstring full = fullPath(path, &name);
    if (full.empty() || name == std::wstring::npos) {
        return nullptr;
    }
    std::wstring temporary;
    for (int attempt = 0; temporary.empty() && attempt < kNameAttempts; ++attempt) {
        const std::wstring candidate = full.substr(0, name) + temporaryName() + L".tmp";
        FileHandle claimed(CreateFileW(candidate.c_str(), GENERIC_WRITE, 0,
                                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                                     nullptr));
        if (claimed.valid()) {
            temporary = candidate;
        } else if (!nameTaken(GetLastError())) {
            return nullptr;
        }
    }
    if (temporary.empty()) {
        return nullptr;
    }
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
    zipFile file = zipOpen2_64(temporary.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    if (file == nullptr) {
        DeleteFileW(temporary.c_str());
        return nullptr;
    }
    Writer* writer = new Writer;
    writer->file = file;
    writer->hasPassword = password != nullptr && *password != '\0';
    writer->password = writer->hasPassword ? password : "";
    writer->path = full;
    writer->temporary = temporary;
    return writer;
}

Result addFile(Writer* writer, const wchar_t* entryName, const wchar_t* sourcePath)
{
    if (writer == nullptr || entryName == nullptr || sourcePath == nullptr ||
        *entryName == L'\0') {
        return Result::NotAdded;
    }
    FileHandle source(CreateFileW(sourcePath, GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                                nullptr));
    BY_HANDLE_FILE_INFORMATION file;
    if (!source.valid() || !GetFileInformationByHandle(source.get(), &file)) {
        return Result::NotAdded;
    }
    const unsigned long long size =
        (static_cast<unsigned long long>(file.nFileSizeHigh) << 32) | file.nFileSizeLow;
    std::vector<unsigned char> buffer(kChunk);
    DWORD got = 0;

    // The encryption header carries part of the checksum, so it is taken first.
    uLong crc = crc32(0L, Z_NULL, 0);
    if (writer->hasPassword) {
        bool read = true;
        while ((read = readChunk(source.get(), buffer.data(), kChunk, &got)) && got > 0) {
            crc = crc32(crc, buffer.data(), got);
        }
        LARGE_INTEGER start{};
        if (!read || !SetFilePointerEx(source.get(), start, nullptr, FILE_BEGIN)) {
            return Result::NotAdded;
        }
    }

    const std::wstring wideName(entryName);
    const bool ascii = isAscii(wideName);
    const std::string storedName =
        ascii ? std::string(wideName.begin(), wideName.end()) : unicode_to_utf8_str(wideName);
    if (storedName.empty()) {
        return Result::NotAdded;
    }
    zip_fileinfo info{};
    info.dosDate = utcToDosDate(file.ftLastWriteTime);
    info.external_fa = file.dwFileAttributes & kKeptAttributes;
    // From here on a failure leaves a part of the entry in the archive.
    int result = zipOpenNewFileInZip4_64(
        writer->file, storedName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
        Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
        writer->hasPassword ? writer->password.c_str() : nullptr, crc, kVersionMadeBy,
        ascii ? 0 : kFlagUtf8Name, size >= 0xFFFFFFFFull ? 1 : 0);
    if (result != ZIP_OK) {
        writer->damaged = true;
        return Result::Failed;
    }
    uLong written = crc32(0L, Z_NULL, 0);
    for (;;) {
        if (!readChunk(source.get(), buffer.data(), kChunk, &got)) {
            result = ZIP_ERRNO;
            break;
        }
        if (got == 0) {
            break;
        }
        result = zipWriteInFileInZip(writer->file, buffer.data(), got);
        if (result != ZIP_OK) {
            break;
        }
        written = crc32(written, buffer.data(), got);
    }
    const int closed = zipCloseFileInZip(writer->file);
    // An encrypted entry of a file that changed between the two reads would
    // fail its password check in other readers.
    if (result != ZIP_OK || closed != ZIP_OK || (writer->hasPassword && written != crc)) {
        writer->damaged = true;
        return Result::Failed;
    }
    return Result::Ok;
}

bool close(Writer* writer, Placement placement)
{
    if (writer == nullptr) {
        return false;
    }
    // zipClose closes the file whatever its result.
    bool completed = zipClose(writer->file, nullptr) == ZIP_OK && !writer->damaged &&
                     placement != Placement::Discard;
    const DWORD flags = placement == Placement::Replace ? MOVEFILE_REPLACE_EXISTING : 0;
    completed = completed &&
                MoveFileExW(writer->temporary.c_str(), writer->path.c_str(), flags) != FALSE;
    if (!completed) {
        DeleteFileW(writer->temporary.c_str());
    }
    delete writer;
    return completed;
}

}  // namespace ZipKit
