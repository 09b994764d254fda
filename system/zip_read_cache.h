// File functions for minizip's reader that keep what they read. minizip
// reads an archive's records a few bytes at a time, each through the file
// functions; over the plain Win32 ones every one of those is a system call,
// several hundred for each entry. These serve them from two windows of the
// file kept in memory (one follows the central directory, the other the
// entries' data) and read the file only for what neither holds.
#ifndef ZEMBO_SYSTEM_ZIP_READ_CACHE_H
#define ZEMBO_SYSTEM_ZIP_READ_CACHE_H

#include "ioapi.h"

namespace ZipKit {

// Fills `functions` for reading archives by UTF-16 path (unzOpen2_64), over
// minizip's Win32 file functions. Writing through them fails.
void fillCachedReadFunctions(zlib_filefunc64_def* functions);

}  // namespace ZipKit

#endif  // ZEMBO_SYSTEM_ZIP_READ_CACHE_H
