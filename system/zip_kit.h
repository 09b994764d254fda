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

// Sets the folder that later extractions by relative name land under; a
// backslash goes between folder and name unless the folder ends in one. An
// empty folder stands for the process's current folder: names are then used
// as they are, as relative paths. A null folder is taken as empty.
void setExtractFolder(Reader* reader, const wchar_t* folder);

// Fills `record` for the entry at `index` (0 up to the count less one), or
// only its index field with the number of entries for index -1, as the
// archive announces it. False, with the record unchanged, for a null
// argument, an index out of range, an entry that cannot be read and a name of
// more than 259 characters.
bool getEntry(Reader* reader, int index, EntryRecord* record);

// True when the central directory really holds an entry at `index` (below
// the announced count): the walk from the first entry, one entry at a time,
// reaches it before a record that is no entry, whatever count the archive
// announces. Indexes asked in order cost one record read each; asking again
// after a false walks again from the first entry.
bool hasEntry(Reader* reader, int index);

// Result of extractEntry for an entry whose file would land outside the
// extraction folder: nothing is written.
constexpr int kOutsideFolder = -110;

// Writes the entry at `index` to the extraction folder plus `name` ('/' taken
// as '\\'), making the missing folders on the way; a name ending in a
// separator makes a folder only. The file gets the entry's modification
// time. An existing file of that name is replaced only once the whole entry
// has been read and its checksum holds; until then it is left as it is and
// nothing is left behind. Both the file and the temporary file it is first
// written to must lie below the extraction folder, with their full paths
// resolved as far as the file calls resolve them and no component below the
// folder made of dots and blanks only (a folder entry may name the folder
// itself); otherwise nothing is written and the result is kOutsideFolder.
// Returns 0 on success, else non-zero (unsupported compression, encrypted
// without a password, wrong password, damaged data, a folder or file that
// cannot be made, kOutsideFolder).
int extractEntry(Reader* reader, int index, const wchar_t* name);

// Closes a reading handle (null is ignored).
void close(Reader* reader);

// Creates an archive for writing, replacing an existing file of that name.
// With a non-empty password every entry added is encrypted. Null when the
// file cannot be created.
Writer* createForWriting(const wchar_t* path, const char* password);

// Stores the contents of the file `sourcePath` deflated under `entryName`,
// with the file's modification time and DOS attributes. Returns 0 on
// success; non-zero for a null argument, an empty name or a source that
// cannot be opened (nothing added), and for a read or write failure midway.
int addFile(Writer* writer, const wchar_t* entryName, const wchar_t* sourcePath);

// Completes the archive (its central directory) and closes it. True when the
// archive was completed; false for null and when writing it failed.
bool close(Writer* writer);

}  // namespace ZipKit

#endif  // ZEMBO_SYSTEM_ZIP_KIT_H
