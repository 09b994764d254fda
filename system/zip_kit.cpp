#include "system/zip_kit.h"

#include <string>
#include <vector>

#include "encode/code_page.h"
#include "external/util/scoped_handle.h"
#include "system/check_path.h"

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

}  // namespace

namespace ZipKit {

struct Reader {
    unzFile file = nullptr;
    bool hasPassword = false;
    std::string password;
    std::wstring folder;      // full path ending in a backslash; empty when unresolved
    std::wstring madeFolder;  // the folder of the last entry written, known to exist
    long long count = 0;      // as the archive announces it
    long long current = -1;   // index of minizip's current entry, -1 when unknown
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

// Makes the entry at `index` minizip's current one, walking forward from the
// current entry or from the first.
bool goTo(Reader* reader, int index)
{
    if (index < 0 || index >= reader->count) {
        return false;
    }
    if (reader->current < 0 || reader->current > index) {
        if (unzGoToFirstFile(reader->file) != UNZ_OK) {
            reader->current = -1;
            return false;
        }
        reader->current = 0;
    }
    while (reader->current < index) {
        if (unzGoToNextFile(reader->file) != UNZ_OK) {
            reader->current = -1;
            return false;
        }
        ++reader->current;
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
// cannot be resolved within MAX_PATH.
std::wstring resolvedPath(const std::wstring& path)
{
    std::wstring current = path;
    // After the first, a pass that changes the path shortens it.
    for (int pass = 0; pass <= MAX_PATH; ++pass) {
        wchar_t buffer[MAX_PATH];
        const DWORD length = GetFullPathNameW(current.c_str(), MAX_PATH, buffer, nullptr);
        if (length == 0 || length >= MAX_PATH) {
            return std::wstring();
        }
        if (current.compare(0, std::wstring::npos, buffer, length) == 0) {
            return current;
        }
        current.assign(buffer, length);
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

// The entry name as the path below the extraction folder that Windows makes
// of it: components split at backslashes and slashes, empty and "." ones
// dropped, ".." one level up, the others as madeComponent makes them, joined
// by backslashes and ending in one when the name ends in a separator. 0, or
// kOutsideFolder (a climb above the folder, a component of dots and blanks
// only, a file that would be the folder itself) or kNameTooLong.
int relativePath(const std::wstring& name, std::wstring* relative)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) {
            end = name.size();
        }
        const std::wstring component = name.substr(start, end - start);
        if (component == L"..") {
            if (parts.empty()) {
                return kOutsideFolder;
            }
            parts.pop_back();
        } else if (!component.empty() && component != L".") {
            std::wstring made = madeComponent(component);
            if (made.empty()) {
                return kOutsideFolder;
            }
            if (made.size() > kMaxComponent) {
                return kNameTooLong;
            }
            parts.push_back(std::move(made));
        }
        start = end + 1;
    }
    const bool isFolder = endsInSeparator(name);
    if (parts.empty() && !isFolder) {
        return kOutsideFolder;
    }
    relative->clear();
    for (const std::wstring& part : parts) {
        *relative += part;
        relative->push_back(L'\\');
    }
    if (!isFolder) {
        relative->pop_back();
    }
    return 0;
}

// True when the resolved path starts with the resolved folder (ending in a
// backslash; case ignored) and every component after it is a name, a final
// separator aside. The folder itself counts as inside when written with its
// final backslash.
bool liesInside(const std::wstring& path, const std::wstring& folder)
{
    if (folder.empty() || path.size() < folder.size() ||
        CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                             static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL) {
        return false;
    }
    size_t start = folder.size();
    while (start < path.size()) {
        size_t end = path.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) {
            end = path.size();
        }
        if (madeComponent(path.substr(start, end - start)).empty()) {
            return false;
        }
        start = end + 1;
    }
    return true;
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
    if (!CheckPath::MakeDirectoryTree(folder.c_str())) {
        return false;
    }
    reader->madeFolder = folder;
    return true;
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

Reader* openForReading(const wchar_t* path, const char* password)
{
    if (path == nullptr) {
        return nullptr;
    }
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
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
    return reader;
}

void setExtractFolder(Reader* reader, const wchar_t* folder)
{
    if (reader != nullptr) {
        reader->folder = resolvedFolder(folder != nullptr ? folder : L"");
        reader->madeFolder.clear();
    }
}

int getEntry(Reader* reader, int index, EntryRecord* record)
{
    if (reader == nullptr || record == nullptr) {
        return UNZ_PARAMERROR;
    }
    if (index == -1) {
        record->index = reader->count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(reader->count);
        return UNZ_OK;
    }
    unz_file_info64 info;
    std::wstring name;
    if (!goTo(reader, index) || !currentEntry(reader, &info, &name)) {
        return UNZ_BADZIPFILE;
    }
    // The record holds 259 characters and the terminator.
    if (name.size() >= MAX_PATH) {
        return kNameTooLong;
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
    return UNZ_OK;
}

bool hasEntry(Reader* reader, int index)
{
    return reader != nullptr && goTo(reader, index);
}

int extractEntry(Reader* reader, int index, const wchar_t* name)
{
    if (reader == nullptr || name == nullptr) {
        return UNZ_PARAMERROR;
    }
    unz_file_info64 info;
    if (!goTo(reader, index) ||
        unzGetCurrentFileInfo64(reader->file, &info, nullptr, 0, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
        return UNZ_PARAMERROR;
    }
    if (reader->folder.empty()) {
        return UNZ_ERRNO;
    }
    std::wstring relative;
    const int named = relativePath(name, &relative);
    if (named != 0) {
        return named;
    }
    if (reader->folder.size() + relative.size() >= MAX_PATH) {
        return kNameTooLong;
    }
    // Resolved as the file calls resolve it, so that the path tested is the
    // one written (a device name, say, resolves elsewhere).
    const std::wstring target = resolvedPath(reader->folder + relative);
    if (target.empty()) {
        return UNZ_ERRNO;
    }
    if (!liesInside(target, reader->folder)) {
        return kOutsideFolder;
    }
    if (endsInSeparator(target)) {
        return makeFolder(reader, target) ? UNZ_OK : UNZ_ERRNO;
    }
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        return UNZ_BADZIPFILE;
    }
    if ((info.flag & kFlagEncrypted) != 0 && !reader->hasPassword) {
        return UNZ_PARAMERROR;
    }
    const std::wstring folder = target.substr(0, target.find_last_of(L'\\') + 1);
    if (!makeFolder(reader, folder)) {
        return UNZ_ERRNO;
    }

    // A new file is written in place and removed again on failure. An
    // existing one is replaced only by a complete entry, written first into a
    // temporary file beside it; GetTempFileNameW adds a plain name to the
    // folder, so that file lies inside too.
    std::wstring written = target;
    FileHandle out(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid()) {
        const DWORD error = GetLastError();
        wchar_t temporary[MAX_PATH];
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) ||
            GetTempFileNameW(folder.c_str(), L"zk", 0, temporary) == 0) {
            return UNZ_ERRNO;
        }
        written = temporary;
        out.reset(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    bool ok = out.valid() && copyCurrentEntry(reader, info, out.get());
    FILETIME modified;
    if (ok && dosDateToUtc(info.dosDate, &modified)) {
        SetFileTime(out.get(), nullptr, nullptr, &modified);
    }
    ok = out.valid() && CloseHandle(out.release()) && ok;
    if (ok && written != target) {
        ok = MoveFileExW(written.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    if (!ok) {
        DeleteFileW(written.c_str());
        return UNZ_ERRNO;
    }
    return UNZ_OK;
}

void close(Reader* reader)
{
    if (reader != nullptr) {
        unzClose(reader->file);
        delete reader;
    }
}

Writer* createForWriting(const wchar_t* path, const char* password)
{
    if (path == nullptr) {
        return nullptr;
    }
    // The temporary file goes into the folder of the full path.
    wchar_t full[MAX_PATH];
    wchar_t* name = nullptr;
    const DWORD length = GetFullPathNameW(path, MAX_PATH, full, &name);
    wchar_t temporary[MAX_PATH];
    if (length == 0 || length >= MAX_PATH || name == nullptr ||
        GetTempFileNameW(std::wstring(full, name).c_str(), L"zk", 0, temporary) == 0) {
        return nullptr;
    }
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
    zipFile file = zipOpen2_64(temporary, APPEND_STATUS_CREATE, nullptr, &functions);
    if (file == nullptr) {
        DeleteFileW(temporary);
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

int addFile(Writer* writer, const wchar_t* entryName, const wchar_t* sourcePath)
{
    if (writer == nullptr || entryName == nullptr || sourcePath == nullptr ||
        *entryName == L'\0') {
        return ZIP_PARAMERROR;
    }
    FileHandle source(CreateFileW(sourcePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION file;
    if (!source.valid() || !GetFileInformationByHandle(source.get(), &file)) {
        return ZIP_ERRNO;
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
            return ZIP_ERRNO;
        }
    }

    const std::wstring wideName(entryName);
    const bool ascii = isAscii(wideName);
    const std::string storedName =
        ascii ? std::string(wideName.begin(), wideName.end()) : unicode_to_utf8_str(wideName);
    if (storedName.empty()) {
        return ZIP_PARAMERROR;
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
        return result;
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
    if (result == ZIP_OK && closed != ZIP_OK) {
        result = closed;
    }
    // An encrypted entry of a file that changed between the two reads would
    // fail its password check in other readers.
    if (result == ZIP_OK && writer->hasPassword && written != crc) {
        result = ZIP_ERRNO;
    }
    if (result != ZIP_OK) {
        writer->damaged = true;
    }
    return result;
}

bool close(Writer* writer)
{
    if (writer == nullptr) {
        return false;
    }
    // zipClose closes the file whatever its result.
    bool completed = zipClose(writer->file, nullptr) == ZIP_OK && !writer->damaged;
    completed = completed && MoveFileExW(writer->temporary.c_str(), writer->path.c_str(),
                                         MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!completed) {
        DeleteFileW(writer->temporary.c_str());
    }
    delete writer;
    return completed;
}

}  // namespace ZipKit
