// Folder paths for the host program: shell special folders, the per-user and
// common application-data folders with the library's subfolders, and the host
// executable's folder. Each call builds its path anew; nothing is cached.
// Folder paths end in a backslash; the host executable's folder has none.
#ifndef ZEMBO_SYSTEM_KNOWN_FOLDERS_H
#define ZEMBO_SYSTEM_KNOWN_FOLDERS_H

#include <string>

namespace CheckPath {

// The shell's file-system path of the CSIDL folder followed by a backslash;
// "\\" when the shell gives no path. Creates nothing.
std::wstring SpecialFolderPath(int csidl);

// The user's desktop folder followed by a backslash. Creates nothing.
std::wstring DesktopPath();

// The roaming application-data folder + sub + "\\". Creates the
// application-data folder, then the whole path, when missing; the path is
// returned whether or not they could be made.
std::wstring AppDataPath(std::wstring sub);

// AppDataPath(sub) + "Log\\", created when missing (with AppDataPath's).
std::wstring LogPath(std::wstring sub);

// AppDataPath(sub) + "Update\\", created when missing (with AppDataPath's).
std::wstring UpdatePath(std::wstring sub);

// The common application-data folder + sub + "\\". Creates nothing.
std::wstring ProgramDataPath(std::wstring sub);

// The roaming application-data folder + "TandrelSDK_DB\\", created (with any
// missing level above it) when missing.
std::wstring SdkDbPath();

// The folder of the process's executable (not of this library), without a
// trailing separator; the whole name when it holds no backslash; empty when
// the name cannot be read or does not fit 259 characters.
std::wstring WorkPath();

// True when a file or folder "log.lib" exists in LogPath(sub), whose folders
// are created on the way; the marker itself is never created.
bool LogLibExists(std::wstring sub);

}  // namespace CheckPath

#endif  // ZEMBO_SYSTEM_KNOWN_FOLDERS_H
