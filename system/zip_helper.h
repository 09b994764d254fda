// Archive extraction into a folder and archive creation from a list of files,
// over the ZIP kit. No state: each call opens or creates its archive, works
// on it and closes it before it returns.
#ifndef ZEMBO_SYSTEM_ZIP_HELPER_H
#define ZEMBO_SYSTEM_ZIP_HELPER_H

#include <string>
#include <vector>

class ZipHelper {
public:
    // Extracts every entry of the archive under `folder`, or, when `folder`
    // is null, under the archive path cut at its last "." (the whole path
    // when it holds none) plus a backslash. An empty folder is the process's
    // current folder. The password, when not null, is applied to encrypted
    // entries. The entries are taken in the central directory's order up to
    // its real end, even when the archive announces more. Entries whose
    // names resolve outside the folder are skipped (as are those the kit
    // finds landing outside it), as are entries whose record cannot be read;
    // the others are extracted in order, each appended to `extracted` as
    // folder, backslash, name, whether or not its extraction succeeded. True
    // when the archive exists, opens and announces at least one entry; false
    // (nothing written, nothing appended) for a null or missing path and a
    // file that is no archive.
    bool UnzipToFolder(std::vector<std::wstring>& extracted, const wchar_t* archivePath,
                       const wchar_t* folder, const char* password) const;

    // Creates the archive (replacing an existing file) and adds each
    // non-empty source path in order under the text after its last
    // backslash, encrypted when the password is not empty. Stops at the
    // first source that cannot be added and closes the archive with the
    // entries added before it. True when the archive was created, every
    // non-empty source was added and the archive was completed; false for a
    // null path or an empty list (nothing created).
    bool ZipFileList(const wchar_t* archivePath, const std::vector<std::wstring>& files,
                     const char* password) const;

    // True when an entry name resolves outside the folder it is extracted
    // under: it begins with a backslash or slash, begins with a drive letter
    // and a colon, has more ".." components than the levels it went down at
    // that point, or has a component other than "." and ".." made of dots
    // and blanks only ("...", ".. ", ". .", " "), which Windows or Wine may
    // take for a parent. Components are split at backslashes and slashes;
    // empty and "." components are ignored.
    static bool ResolvesOutside(const std::wstring& name);
};

#endif  // ZEMBO_SYSTEM_ZIP_HELPER_H
