// File version text of an executable or DLL, read from its version resource.
#ifndef ZEMBO_SYSTEM_FILE_VERSION_H
#define ZEMBO_SYSTEM_FILE_VERSION_H

#include <string>

// The file version of the file at `path` (UTF-16, handed to the system
// unchanged) from the fixed file information of its version resource, as
// "major.minor.build.revision": four unsigned 16-bit numbers, the revision
// padded with zeros to at least four digits ("1.2.3.0004", "1.2.3.12345").
// Empty for an empty path, a missing file, a file without a version resource
// and a resource whose fixed information is shorter than its record.
// Throws nothing.
std::wstring GetExeVersionStr(std::wstring path);

#endif  // ZEMBO_SYSTEM_FILE_VERSION_H
