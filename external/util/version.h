// util::Version: a four-part version number; util::getProductVersion: the
// product version text of a file's version resource.
#ifndef ZEMBO_UTIL_VERSION_H
#define ZEMBO_UTIL_VERSION_H

#include <string>

namespace util {

struct Version {
    // 0.0.0.0.
    Version();

    // Reads up to four decimal numbers separated by points ("1.2.3.4");
    // the chain stops at the first part without digits, which and all later
    // parts become 0; text after the fourth number is ignored; numbers
    // beyond 32 bits saturate. Always true.
    bool parse(std::wstring text);

    // The file version (not the product version) of path's fixed version
    // information. False, with the fields unchanged, when the file has no
    // version resource or it cannot be read.
    bool fromFile(std::wstring path);

    // "major.minor.build.revision" in signed decimal.
    std::wstring toString() const;

    // 1, 0 or -1 as this version is greater than, equal to or less than
    // other, field by field from major to revision.
    int compare(const Version& other) const;

    int major;
    int minor;
    int build;
    int revision;
};

// The "\StringFileInfo\040904b0\ProductVersion" text of path's version
// resource (U.S. English, UTF-16 string table); the empty text when the file
// has no version resource, no fixed version information, no such string, or
// path is null.
std::wstring getProductVersion(const wchar_t* path);

}  // namespace util

#endif  // ZEMBO_UTIL_VERSION_H
