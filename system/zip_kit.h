// A small ZIP archive kit over minizip: read an archive entry by entry into a
// folder, or write files into a new archive. Entries are deflated; with a
// password they are protected by the traditional PKWARE encryption. Paths are
// UTF-16 and reach the system through the Win32 file functions unchanged.
//
// Entry names: bit 11 of an entry's flags marks a UTF-8 name; without it the
// name is IBM code page 437. Names are written as ASCII, or as UTF-8 with bit
// 11 set when they hold anything else.
//
// Handles are owned by the caller and released with the close of their kind.
// Nothing here throws or shows anything.
#ifndef ZEMBO_SYSTEM_ZIP_KIT_H
#define ZEMBO_SYSTEM_ZIP_KIT_H

#include "external/util/win32.h"

#include <string>

namespace ZipKit {

// What the kit tells about one entry.
struct EntryRecord {
    int index;                     // the entry's index; the number of entries for index -1
    unsigned long attributes;      // DOS attribute byte, plus FILE_ATTRIBUTE_DIRECTORY
                                   // for a name ending in a separator
    FILETIME creationTime;         // not kept by the archive: zero
    FILETIME accessTime;           // not kept by the archive: zero
    FILETIME writeTime;            // the entry's modification time (UTC)
    unsigned long long compressedSize;
    unsigned long long uncompressedSize;
    wchar_t name[MAX_PATH];        // the name within the archive, at most 259 characters
};

struct Reader;
struct Writer;

// Opens an archive for reading. The password, when not null, is applied to
// every encrypted entry. Null when the file cannot be opened or is no archive.
Reader* openForReading(const wchar_t* path, const char* password);

// Sets the folder that later extractions by relative name land under. It is
// resolved to its full path here, once for all entries: an empty (or null)
// folder is the process's current folder at this call.
void setExtractFolder(Reader* reader, const wchar_t* folder);

// Result of getEntry and extractEntry for an entry whose name is too long:
// more than 259 characters, a component of more than 255, or a path of
// MAX_PATH characters or more once joined to the extraction folder. Nothing
// is written.
constexpr int kNameTooLong = -111;

// Fills `record` for the entry at `index` (0 up to the count less one), or
// only its index field with the number of entries for index -1, as the
// archive announces it. Returns 0 on success; kNameTooLong for a name of
// more than 259 characters; another non-zero value for a null argument, an
// index out of range and an entry that cannot be read. The record is
// unchanged unless the result is 0.
int getEntry(Reader* reader, int index, EntryRecord* record);

// True when the central directory really holds an entry at `index` (below
// the announced count): the walk from the first entry, one entry at a time,
// reaches it before a record that is no entry, whatever count the archive
// announces. Indexes asked in order cost one record read each; asking again
// after a false walks again from the first entry.
bool hasEntry(Reader* reader, int index);

// Result of extractEntry for an entry whose file would land outside the
// extraction folder: nothing is written.
constexpr int kOutsideFolder = -110;

// The name Windows gives a folder or file it makes for one component of a
// path: its trailing dots and blanks dropped ("a " and "a." make "a"). "."
// and ".." are returned as they are. Empty for a component of dots and
// blanks only ("...", ".. ", " "), which names nothing below a folder: Windows
// or Wine may take it for a parent.
std::wstring madeComponent(const std::wstring& component);

// Writes the entry at `index` to the extraction folder plus `name`, making
// the missing folders on the way; a name ending in a separator makes a folder
// only. The name is split at backslashes and slashes; empty and "."
// components are dropped, ".." goes up one level, and every other component
// is taken as madeComponent makes it, so the file lands in the folders made
// for it. The file gets the entry's modification time. A new file is removed
// again unless the whole entry was written and its checksum holds; an
// existing file of that name is replaced only then (the entry goes first into
// a temporary file beside it). Nothing of a failed entry is left behind.
// The file must lie below the extraction folder, with its full path resolved
// as the file calls resolve it and no component below the folder made of
// dots and blanks only (a folder entry may name the folder itself);
// otherwise nothing is written and the result is kOutsideFolder, or
// kNameTooLong for a name too long (see there). Returns 0 on success, else
// non-zero (unsupported compression, encrypted without a password, wrong
// password, damaged data, a checksum that does not hold, a folder or file
// that cannot be made or written, kOutsideFolder, kNameTooLong).
int extractEntry(Reader* reader, int index, const wchar_t* name);

// Closes a reading handle (null is ignored).
void close(Reader* reader);

// Creates an archive for writing. It is written into a new temporary file
// beside `path` (in the same folder) and takes the place of `path`, an
// existing file of that name replaced, only when close completes it. With a
// non-empty password every entry added is encrypted. Null, with nothing
// created, when the temporary file cannot be created.
Writer* createForWriting(const wchar_t* path, const char* password);

// Stores the contents of the file `sourcePath` deflated under `entryName`,
// with the file's modification time and DOS attributes. Returns 0 on
// success. Non-zero for a null argument, an empty name or a source that
// cannot be opened or read before anything of its entry is written: nothing
// is added and the archive can still be completed. Non-zero too for a read or
// write failure midway: the archive is then damaged and close will not
// complete it.
int addFile(Writer* writer, const wchar_t* entryName, const wchar_t* sourcePath);

// Completes the archive (its central directory), closes it and moves it over
// the path given at creation. True when all of that succeeded. Otherwise
// (null, a damaged archive, a write, close or move that failed) false, with
// the temporary file deleted and the file at that path as it was.
bool close(Writer* writer);

}  // namespace ZipKit

#endif  // ZEMBO_SYSTEM_ZIP_KIT_H
