// File and folder operations on UTF-16 paths, handed to the system unchanged
// (no normalisation, no long-path prefix). Nothing here keeps state, shows
// anything of its own or throws.
#ifndef ZEMBO_SYSTEM_CHECK_PATH_H
#define ZEMBO_SYSTEM_CHECK_PATH_H

#include <string>

namespace CheckPath {

// Creates the folder and every missing folder above it. Levels are split at
// backslashes; one trailing backslash or slash is ignored. True when the path
// is a folder afterwards (at once when it already was). False for a null path
// or when more than 255 characters remain after the trailing separator is
// dropped (nothing is created). Levels created before a failure stay; each
// new level gets FILE_ATTRIBUTE_NORMAL.
bool MakeDirectoryTree(const wchar_t* path);

// Deletes a folder with everything in it. Folder links inside it, and a
// folder link given itself, are removed as links and never entered. True exactly when the folder no longer exists
// at the end; false for a null or empty path, for a folder that cannot be
// listed (nothing deleted) and when anything in it, such as a read-only
// file, could not be deleted (what could be deleted is gone).
bool RemoveDirectoryTree(const wchar_t* path);

// Deletes a file, or a folder whose attributes are FILE_ATTRIBUTE_DIRECTORY
// alone, as RemoveDirectoryTree does. False for a null path, one of more than
// 259 characters, a missing name, and a folder carrying any further attribute
// (hidden, read-only, a link, ...), which is left as it is.
bool RemoveFileOrDirectory(const wchar_t* path);

// True when the path names a folder (PathIsDirectoryW).
bool IsDirectory(const wchar_t* path);

// True exactly when a directory search for the path, with one trailing
// backslash or slash ignored, finds a file or folder; wildcards act as
// wildcards. False for a null or empty path and one of more than 259
// characters. Changes nothing on disk.
bool PathExists(const wchar_t* path);

// The file's length in bytes (files of 4 GiB and more included); 0 for an
// empty path, a file that cannot be opened for reading, or a failed query.
unsigned long long QueryFileSize(std::wstring path);

// Moves `from` to `to` through the shell without any confirmation: an
// existing file at `to` is replaced, a missing destination folder is made.
// True when the shell reports success; false for a null path or one of more
// than 258 characters (nothing moved).
bool ShellMoveFile(const wchar_t* to, const wchar_t* from);

// Moves the folder `from` to `to` through the shell, creating a missing
// destination folder without asking; the shell may ask before replacing
// existing items and shows a simple progress window titled "Move Folder"
// owned by the foreground window. Results as ShellMoveFile.
bool ShellMoveFolder(const wchar_t* to, const wchar_t* from);

// Creates a new empty file whose access list denies built-in guests and
// anonymous logon and allows authenticated users and administrators. Returns
// 0 when the file was created, else the system error code of the attempt
// (80 the file exists, 3 its folder is missing, 5 access denied, ...); -1 when
// the access descriptor cannot be built. No folder is created.
int CreateLimitedAccessFile(std::wstring path);

}  // namespace CheckPath

#endif  // ZEMBO_SYSTEM_CHECK_PATH_H
