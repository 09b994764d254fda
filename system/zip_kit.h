// A small ZIP archive kit over minizip: read an archive entry by entry into a
// folder, or write files into a new archive. Entries are deflated; with a
// password they are protected by the traditional PKWARE encryption. Paths are
// UTF-16 and reach the system through the Win32 file functions unchanged, so
// "\\?\" paths longer than MAX_PATH work wherever those functions take them.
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
#include <vector>

namespace ZipKit {

// The kit's results. minizip's own codes stay inside the kit.
enum class Result {
    Ok,
    // Not done: a null argument, an index with no entry, a record or entry
    // that cannot be read, an unsupported method, a missing or wrong
    // password, damaged data, a checksum that does not hold, a folder or file
    // that cannot be made, written or moved; for addFile, a failure after
    // its entry began (the archive cannot be completed).
    Failed,
    // The file would land outside the extraction folder: nothing written.
    OutsideFolder,
    // The name is too long: more than 259 characters (for a record), a
    // component of more than 255, or a path below the extraction folder of
    // MAX_PATH characters or more (32767 below a "\\?\" folder). Nothing
    // written.
    NameTooLong,
    // addFile: nothing of the entry was written (a source that cannot be
    // opened or read, a name that cannot be stored); the archive can still be
    // completed.
    NotAdded,
};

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

// The name Windows gives a folder or file it makes for one component of a
// path: its trailing dots and blanks dropped ("a " and "a." make "a"). "."
// and ".." are returned as they are. Empty for a component of dots and
// blanks only ("...", ".. ", " "), which names nothing below a folder: Windows
// or Wine may take it for a parent.
std::wstring madeComponent(const std::wstring& component);

// True when a component names a device (CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9, CONIN$, CONOUT$; any case), also with an extension or
// trailing blanks ("AUX.txt", "nul "): the file calls open the device, not a
// file in the folder.
bool isDeviceName(const std::wstring& component);

// The walk of a name below a folder, the one rule for entry names: split at
// backslashes and slashes; empty and "." components ignored; ".." one level
// up; every other component taken as madeComponent makes it. `parts` gets
// the components left, in order. OutsideFolder for a ".." above the folder,
// a component of dots and blanks only and a device name; NameTooLong for a
// made component of more than 255 characters; else Ok. A leading separator
// or drive letter is not looked at here.
Result walkName(const std::wstring& name, std::vector<std::wstring>* parts);

// Opens an archive for reading. The password, when not null, is applied to
// every encrypted entry. Null when the file cannot be opened or is no archive.
Reader* openForReading(const wchar_t* path, const char* password);

// Sets the folder that later extractions by relative name land under. It is
// resolved to its full path here, once for all entries: an empty (or null)
// folder is the process's current folder at this call.
void setExtractFolder(Reader* reader, const wchar_t* folder);

// Fills `record` for the entry at `index` (0 and up, as hasEntry finds
// them), or only its index field with the number of entries for index -1, as
// the archive's end record announces it. Ok; NameTooLong for a name of more
// than 259 characters; Failed for a null argument, an index with no entry
// and an entry that cannot be read. The record is unchanged unless Ok.
Result getEntry(Reader* reader, int index, EntryRecord* record);

// True when the central directory holds an entry at `index`: the walk from
// its first record, one record at a time, reaches it before the directory's
// real end (its offset plus its size, as the end record gives them), whatever
// count the archive announces. Indexes asked in order cost one record read
// each; asking for an earlier one walks again from the first record.
bool hasEntry(Reader* reader, int index);

// True once a walk has reached the directory's real end exactly; false while
// it has not, and when it met a record that is no entry or ran past the end
// (a damaged archive).
bool reachedEnd(const Reader* reader);

// Writes the entry at `index` to the extraction folder plus `name`, making
// the missing folders on the way; a name ending in a separator makes a folder
// only. The name is walked as walkName says, so the file lands in the
// folders made for it. The file gets the entry's modification time. A new
// file is removed again unless the whole entry was written and its checksum
// holds. An existing file is replaced only then: the entry goes first into a
// temporary file in a small folder that the reader makes once inside the
// extraction folder (on the same volume) and removes at its close, and is
// moved over the file once complete. Nothing of a failed entry is left
// behind. The file must lie below the extraction folder, with its full path
// resolved as the file calls resolve it and no component below the folder
// other than a plain name (a folder entry may name the folder itself);
// otherwise nothing is written and the result is OutsideFolder, or
// NameTooLong for a name too long. Ok on success, else Failed.
Result extractEntry(Reader* reader, int index, const wchar_t* name);

// Closes a reading handle (null is ignored) and removes its temporary folder.
void close(Reader* reader);

// Where close puts a completed archive.
enum class Placement {
    Replace,    // over the path, an existing file (or link) of that name replaced
    WhereNone,  // at the path only where nothing of that name exists
    Discard,    // nowhere: the archive is deleted
};

// Creates an archive for writing. It is written into a new temporary file
// beside `path` (in the same folder, its name made here) and takes the place
// of `path` only when close completes it. With a non-empty password every
// entry added is encrypted. Null, with nothing created, when the temporary
// file cannot be created.
Writer* createForWriting(const wchar_t* path, const char* password);

// Stores the contents of the file `sourcePath` deflated under `entryName`,
// with the file's modification time and DOS attributes. Ok on success.
// NotAdded for a null argument, an empty name, and a source that cannot be
// opened or read before anything of its entry is written: nothing is added
// and the archive can still be completed. Failed for a read or write failure
// midway: the archive is then damaged and close will not complete it.
Result addFile(Writer* writer, const wchar_t* entryName, const wchar_t* sourcePath);

// Completes the archive (its central directory), closes it and moves it to
// the path given at creation as `placement` says. True when all of that
// succeeded. Otherwise (null, Discard, a damaged archive, a write, close or
// move that failed, a file at the path for WhereNone) false, with the
// temporary file deleted and the file at that path as it was.
bool close(Writer* writer, Placement placement);

}  // namespace ZipKit

#endif  // ZEMBO_SYSTEM_ZIP_KIT_H
