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
    // current folder; a "\\?\" folder may be longer than MAX_PATH. The
    // password, when not null, is applied to encrypted entries. The entries
    // are taken in the central directory's order up to its real end (its
    // offset plus its size), whatever count the archive announces. Entries
    // skipped for their names are neither extracted nor listed: names that
    // resolve outside the folder (as ResolvesOutside says, or as the kit
    // finds them landing) and names too long (ZipKit::Result::NameTooLong).
    // Every other entry is extracted in order and appended to `extracted` as
    // folder, backslash, name, whether or not its extraction succeeded. True
    // when the archive exists, opens, holds at least one entry, its directory
    // was walked to its end, and every entry not skipped for its name was
    // read and extracted whole; false when one of them failed (a wrong or
    // missing password, damaged data, a checksum that does not hold, a write
    // or move that failed, a record that cannot be read: the other entries
    // are extracted all the same), for a directory that cannot be walked to
    // its end, and for a null or missing path and a file that is no archive
    // (nothing written, nothing appended).
    bool UnzipToFolder(std::vector<std::wstring>& extracted, const wchar_t* archivePath,
                       const wchar_t* folder, const char* password) const;

    // Creates the archive and adds each non-empty source path in order under
    // the text after its last backslash or slash (after the drive of a
    // drive-relative "C:f.txt"), encrypted when the password is not empty.
    // Stops at the first source that cannot be added. The archive is written
    // beside its path (a "\\?\" path may be longer than MAX_PATH) and takes
    // the place of the file there, a link replaced and not followed, only
    // once it is complete with every source: then true. False otherwise, and
    // then a file that was at the path is as it was and nothing is left
    // beside it; where no file was, the archive of the entries before the
    // source that could not be added is written there (read anew when that
    // source failed midway). False for a null path or an empty list (nothing
    // created).
    bool ZipFileList(const wchar_t* archivePath, const std::vector<std::wstring>& files,
                     const char* password) const;

    // True when an entry name resolves outside the folder it is extracted
    // under: it begins with a backslash or slash, begins with a drive letter
    // and a colon, or ZipKit::walkName finds it outside (".." above the
    // folder, a component of dots and blanks only such as "...", ".. " or
    // " ", which Windows or Wine may take for a parent, or a device name such
    // as "CON", "NUL", "COM1" or "AUX.txt", which opens the device).
    static bool ResolvesOutside(const std::wstring& name);
};

#endif  // ZEMBO_SYSTEM_ZIP_HELPER_H
