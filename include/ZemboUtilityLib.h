// ZemboUtilityLib: the public interface of ZemboUtilityLib.dll.
//
// Most exports return an int: one of the ApiResult codes below, named in
// namespace ZemboUtilityLib (ZH_HTTP::Request gives an HTTP status in place
// of Ok). The comments give them by number.
//
// Text results are written into caller buffers by one protocol: the buffer,
// its capacity in characters of the buffer's width, and an optional pointer
// that receives the result's length without the terminator. The length is
// stored whenever the pointer is given; when the capacity does not exceed the
// length the call returns 3 and leaves the buffer untouched, otherwise the
// result and a terminator are copied and the call returns 0. Results that are
// bytes are copied whole (all `length` bytes, then a terminator).
//
// String lists are written into an array of string pointers, its number of
// slots and an optional pointer that receives the number of entries (stored
// also when the slots are too few). Entry i goes into slot i: a string that
// the slot holds is released first, and the new string is allocated by the
// library; slots beyond the entries keep what they hold. So each slot must be
// null or hold a string from an earlier list call: any other pointer there is
// released all the same. A call that fails (slots too few, a null argument, a
// key that cannot be opened) writes no slot. The library has no call that
// only releases: each string is a `new wchar_t[]` of its C++ runtime, which
// allocates from msvcrt.dll as the runtime of a host built with the toolchain
// file does, so such a host lets go of the last strings with `delete[]` on
// each slot that holds one.
#ifndef ZEMBO_UTILITY_LIB_H
#define ZEMBO_UTILITY_LIB_H

#include <windows.h>

#include <string>

#if defined(ZEMBO_BUILDING_DLL)
#define ZEMBO_API __declspec(dllexport)
#else
#define ZEMBO_API __declspec(dllimport)
#endif

// ---------------------------------------------------------------------------
// Result codes
namespace ZemboUtilityLib {

enum ApiResult : int {
    Ok = 0,
    Failed = 1,            // an archive operation failed, a file cannot be read
    InvalidArgument = 2,   // a required pointer is null
    BufferTooSmall = 3,    // output buffer or array too small
    BadKeyLength = 5,      // AES key length not 16, 24 or 32
    NullKeyOrIv = 6,       // AES key or IV missing
    BadInput = 7,          // AES input missing
    BadMode = 8,           // AES mode not 0, 1 or 2
    EmptyList = 11,        // a ZIP call given a list of 0 entries
    RequestFailed = 101,   // an HTTP try cannot be started
};

}  // namespace ZemboUtilityLib

// ---------------------------------------------------------------------------
// Text encoding and cryptography
namespace ZH_ENCODE {

// Code-page conversions. Results: 0 done, 2 input or buffer null, 3 buffer
// too small (length stored). A failed conversion gives an empty text.
ZEMBO_API int ansi_to_unicode(const char* input, wchar_t* buffer, unsigned int capacity,
                              unsigned int* length, int codePage);
ZEMBO_API int unicode_to_ansi(const wchar_t* input, char* buffer, unsigned int capacity,
                              unsigned int* length, int codePage);
ZEMBO_API int utf8_to_unicode(const char* input, wchar_t* buffer, unsigned int capacity,
                              unsigned int* length);
ZEMBO_API int unicode_to_utf8(const wchar_t* input, char* buffer, unsigned int capacity,
                              unsigned int* length);
ZEMBO_API int latin_to_unicode(const char* input, wchar_t* buffer, unsigned int capacity,
                               unsigned int* length);

// [hex and decimal text]
// Text results under the buffer protocol; 2 when a pointer is null.
// dec_to_hex: upper-case hex digits without leading zeros ("0" for 0); a
// negative value gives its 16-digit two's-complement form ("%llX").
ZEMBO_API int dec_to_hex(long long value, char* buffer, unsigned int capacity,
                         unsigned int* length);
// binary_to_hex: two digits per input byte, upper case when `upper` is true.
ZEMBO_API int binary_to_hex(const char* input, char* buffer, unsigned int capacity,
                            unsigned int* length, bool upper);
// hex_to_binary: the bytes of the leading hex pairs (a last odd digit gets a
// low digit of 0; the first pair with a non-digit ends the result).
ZEMBO_API int hex_to_binary(const char* input, char* buffer, unsigned int capacity,
                            unsigned int* length);
// hex_to_dec: the number of exactly `count` characters of `text` (the caller
// guarantees that many), last one at place 0; only 0-9 and A-F are digits,
// any other character adds nothing but keeps its place. Added in double
// precision (exact below 2^53); INT64_MAX when the sum reaches 2^63; 0 for a
// count of 0 or less. Stores the number and returns 0.
ZEMBO_API int hex_to_dec(const char* text, int count, long long* value);

// [base64]
// encode_base64: base64 of the input's bytes, CR LF after every 76
// characters of full groups. decode_base64: the bytes of base64 text;
// characters outside the alphabet between groups are skipped, a group cut by
// the end still gives three bytes. Buffer protocol; 2 when a pointer is null.
ZEMBO_API int encode_base64(const char* input, char* buffer, unsigned int capacity,
                            unsigned int* length);
ZEMBO_API int decode_base64(const char* input, char* buffer, unsigned int capacity,
                            unsigned int* length);

// [URL and form encoding]
// encode_url keeps A-Z a-z 0-9 - _ . ! * ' ( ) , and escapes every other
// byte as %XX; encode_form keeps A-Z a-z 0-9 . - _, writes a space as '+'
// and escapes the rest. The wide forms encode the text's UTF-8 form.
// decode_url turns each '%' and the two characters after it into one byte
// and keeps everything else ('+' included). Buffer protocol; 2 when a
// pointer is null.
ZEMBO_API int encode_url(const char* input, char* buffer, unsigned int capacity,
                         unsigned int* length);
ZEMBO_API int encode_url(const wchar_t* input, wchar_t* buffer, unsigned int capacity,
                         unsigned int* length);
ZEMBO_API int encode_form(const char* input, char* buffer, unsigned int capacity,
                          unsigned int* length);
ZEMBO_API int encode_form(const wchar_t* input, wchar_t* buffer, unsigned int capacity,
                          unsigned int* length);
ZEMBO_API int decode_url(const char* input, char* buffer, unsigned int capacity,
                         unsigned int* length);

// [comparison and e-mail]
// equal_no_case: same length and equal but for case (ASCII letters in the
// default locale); false when a pointer is null.
ZEMBO_API bool equal_no_case(const wchar_t* first, const wchar_t* second);
// isEmailEffective: whether the text is a plausible address of at least 7
// characters (local part of 0-9 A-Z a-z - _ ., '@', dotted labels ending in
// 2 to 8 letters, optionally '.' and 2 letters, optionally trailing spaces;
// no leading '_' or '.', no ".@", no ".."); false when the pointer is null.
ZEMBO_API bool isEmailEffective(const wchar_t* text);
// separateEmail: the non-empty pieces of `list` between separators (one
// trailing ';' dropped first) under the list protocol. Returns 0, 2 when the
// list, the separator or the slots are null, 3 when the slots are too few.
ZEMBO_API int separateEmail(const wchar_t* list, const wchar_t* separator, wchar_t** slots,
                            unsigned int count, unsigned int* needed);

// [MD5]
// MD5 digest as 32 lower-case hexadecimal digits: of the narrow text's bytes
// as they stand, of the wide text converted to the system ANSI code page, or
// of a file (narrow path in the ANSI code page, or wide path). Characters
// that the code page lacks become what the system puts for them, a best-fit
// letter or '?': under code page 1252, encode_md5(L"\u4e2d") is the MD5 of
// "?" (the wide URL and form encodings use UTF-8 instead). Results: 0
// done, 1 the file cannot be opened or read (nothing written), 2 text, path
// or buffer null, 3 capacity 32 or less (length 32 stored).
ZEMBO_API int encode_md5(const char* text, char* buffer, unsigned int capacity,
                         unsigned int* length);
ZEMBO_API int encode_md5(const wchar_t* text, wchar_t* buffer, unsigned int capacity,
                         unsigned int* length);
ZEMBO_API int encode_file_md5(const char* path, char* buffer, unsigned int capacity,
                              unsigned int* length);
ZEMBO_API int encode_file_md5(const wchar_t* path, wchar_t* buffer, unsigned int capacity,
                              unsigned int* length);

// [AES]
// AES with a key of keyLength (16, 24 or 32) bytes and a 16-byte IV, in mode
// 0 CBC, 1 ECB or 2 CFB-128. The input is the bytes up to its terminator.
// Enciphering pads with p bytes of value p (p = 1..16); deciphering strips
// the count that the last byte gives (1..16), and gives an empty result for
// an input that is empty or not a multiple of 16 bytes. `offset` is the CFB
// keystream offset, read and written in mode 2 (taken modulo 16), and must
// not be null in any mode. The result is bytes: all of them are copied,
// zero bytes included, then a terminator. Checked in this order: 5 key
// length, 6 key or IV null, 7 input null, 8 mode, 2 offset or buffer null;
// then 3 when the capacity does not exceed the length (length stored), else
// 0.
ZEMBO_API int encode_aes(int keyLength, const unsigned char* key, const unsigned char* iv,
                         const char* input, int mode, int* offset, char* buffer,
                         unsigned int capacity, unsigned int* length);
ZEMBO_API int decode_aes(int keyLength, const unsigned char* key, const unsigned char* iv,
                         const char* input, int mode, int* offset, char* buffer,
                         unsigned int capacity, unsigned int* length);

}  // namespace ZH_ENCODE

// ---------------------------------------------------------------------------
// Files, folders and known paths
namespace ZH_CHECKPATH {

// Paths are UTF-16 and handed to the system unchanged. Boolean functions
// return false for a null path.

// Creates a new empty file whose access list denies guests and anonymous
// logon and allows authenticated users and administrators. 0 created, else
// the system error code (80 exists, 3 folder missing, ...); -1 for a null
// path or when the access descriptor cannot be built.
ZEMBO_API int CreateLimitedAccessFileByAdmin(const wchar_t* path);
// Creates the folder and every missing level above it (one trailing
// separator ignored, at most 255 characters). True when it is a folder now.
ZEMBO_API bool ZH_CreateDirectory(const wchar_t* path);
// Deletes the folder with its contents; folder links in it, and a folder
// link given itself, are removed as links, their targets kept. True when the
// folder existed and is gone now. False for a folder that does not exist (or
// a file, which stays), for an empty path, and when something in the folder
// could not be deleted (what could be deleted is gone).
ZEMBO_API bool ZH_DeleteDirectory(const wchar_t* path);
// Deletes a file, or a folder without further attributes with its contents.
ZEMBO_API bool ZH_DeleteFile(const wchar_t* path);
// True when the path is a folder.
ZEMBO_API bool ZH_DirectoryExist(const wchar_t* path);
// True when a file or folder of that name (wildcards allowed, one trailing
// separator ignored) exists.
ZEMBO_API bool ZH_FileExist(const wchar_t* path);
// Stores the file's length in bytes (0 when it cannot be read) and returns 0;
// 2 with nothing stored when a pointer is null.
ZEMBO_API int ZH_GetFileSize(const wchar_t* path, unsigned long long* size);
// Moves source to destination (destination FIRST) without any question,
// replacing an existing file. True on success.
ZEMBO_API bool ZH_MoveFile(const wchar_t* destination, const wchar_t* source);
// Moves the folder source to destination (destination FIRST) with a simple
// progress window titled "Move Folder"; the shell may ask before replacing.
ZEMBO_API bool ZH_MoveFolder(const wchar_t* destination, const wchar_t* source);

// Folder paths under the text protocol; each ends in a backslash but the
// host executable's folder. Results: 0 done, 2 out (or sub) null, nothing
// made, 3 buffer too small (length stored, folders made all the same).

// The shell's path of a CSIDL folder, "\\" when it has none.
ZEMBO_API int GetSpecialFolderPath(int csidl, wchar_t* out, unsigned int capacity,
                                   unsigned int* length);
// The user's desktop folder.
ZEMBO_API int GetDesktopPath(wchar_t* out, unsigned int capacity, unsigned int* length);
// Roaming application data + sub + "\\", created when missing.
ZEMBO_API int GetAppDataPath(const wchar_t* sub, wchar_t* out, unsigned int capacity,
                             unsigned int* length);
// GetAppDataPath(sub) + "Log\\", created when missing.
ZEMBO_API int GetLogPath(const wchar_t* sub, wchar_t* out, unsigned int capacity,
                         unsigned int* length);
// GetAppDataPath(sub) + "Update\\", created when missing.
ZEMBO_API int GetUpdatePath(const wchar_t* sub, wchar_t* out, unsigned int capacity,
                            unsigned int* length);
// Common application data + sub + "\\"; nothing is created.
ZEMBO_API int GetProgramDataPath(const wchar_t* sub, wchar_t* out, unsigned int capacity,
                                 unsigned int* length);
// Roaming application data + "TandrelSDK_DB\\", created when missing.
ZEMBO_API int GetSdkDbPath(wchar_t* out, unsigned int capacity, unsigned int* length);
// The host executable's folder, without a trailing separator.
ZEMBO_API int GetWorkPath(wchar_t* out, unsigned int capacity, unsigned int* length);
// True when "log.lib" exists in GetLogPath(sub), whose folders are made on
// the way; false for a null sub.
ZEMBO_API bool IsLoglibExist(const wchar_t* sub);

}  // namespace ZH_CHECKPATH

// ---------------------------------------------------------------------------
// Processes, shortcuts, versions and shell execution
namespace ZH_PROCESS {

// Programs found by the class of a top-level window (no title): the first
// window the system finds decides the process. A null class or a class no
// top-level window has gives false, NULL or 0 without any system call.

// True when a top-level window of the class exists.
ZEMBO_API bool CheckProcessByClassName(const wchar_t* className);
// Ends the window's process with exit code 0; true when the system took the
// termination (which completes asynchronously), false when it refused.
ZEMBO_API bool ExitProcessByClassName(const wchar_t* className);
// An inheritable handle with PROCESS_TERMINATE to the window's process; the
// caller closes it with CloseHandle. NULL when it cannot be opened.
ZEMBO_API void* GetProHandleByClassName(const wchar_t* className);
// The working-set size in bytes of the window's process; 0 when it cannot
// be queried.
ZEMBO_API unsigned long GetProMemByClassName(const wchar_t* className);

// The file version of an executable as "1.2.3.0004" (the fourth number
// padded to four digits) under the text protocol; a file without a readable
// version gives the empty text. 2 when path or out is null.
ZEMBO_API int GetExeVersion(const wchar_t* path, wchar_t* out, unsigned int capacity,
                            unsigned int* length);

// Desktop shortcuts name + ".lnk" to "Vimbra.exe" in the host executable's
// folder. The name is a plain file name: one holding a backslash or slash
// gives false. Both initialise COM apartment-threaded for the call, so a
// thread in the multithreaded apartment gets false.

// Saves the shortcut on the current user's desktop (replacing one of that
// name), with the executable's full path as target and working directory;
// the executable need not exist. True at once, creating nothing, when the
// common desktop has the shortcut.
ZEMBO_API bool CreateDesktopIcon(const wchar_t* name);
// True when the desktop common to all users has the shortcut.
ZEMBO_API bool IsExistDesktopIcon(const wchar_t* name);
// Tells the shell to refresh file associations and icons; returns once the
// notification has been delivered.
ZEMBO_API void UpdateDesktopIcon();

// Starts a program or opens a document through the shell ("runas" when
// runAs is true; params may be null) without any error dialog, then waits up
// to waitMs milliseconds (INFINITE: until it ends; 0: not at all) for the
// started process. True when the shell started it.
ZEMBO_API bool RunShellExecute(const wchar_t* file, const wchar_t* params, bool runAs,
                               unsigned long waitMs);

}  // namespace ZH_PROCESS

// ---------------------------------------------------------------------------
// Registry
namespace ZH_REGISTER {

// Keys and values below a root key: a predefined key or one the caller
// opened, which stays open. An empty sub-key path names the root itself, an
// empty value name the default value. A null pointer argument gives false
// (2 where an int is returned) without any registry call.

// True when the value exists and its data fits 260 bytes: a text of at most
// 129 characters with its terminator (130 gives false). The value name is
// a string object: caller and library must share one C++ runtime.
ZEMBO_API bool RegCheckValueW(HKEY root, const wchar_t* subKey, std::wstring valueName);
// True when the key exists now (made with missing levels) with full access.
ZEMBO_API bool RegCreateKeyW(HKEY root, const wchar_t* subKey);
// Deletes the key with everything below it; true when all of it is gone.
ZEMBO_API bool RegDeleteSubKeyW(HKEY root, const wchar_t* subKey);
// True when the value existed and was deleted.
ZEMBO_API bool RegDeleteValueW(HKEY root, const wchar_t* subKey, const wchar_t* valueName);
// Subkey names under the list protocol. False when the key cannot be opened
// with full access (0 entries stored) or the slots are too few (none
// touched); true when the slots were filled.
ZEMBO_API bool RegEnumKeyItemW(HKEY root, const wchar_t* subKey, wchar_t** slots,
                               unsigned int count, unsigned int* needed);
// Value names as RegEnumKeyItemW, up to the first value whose name has 260
// or more characters or whose data exceeds 260 bytes; type selects nothing.
ZEMBO_API bool RegEnumValueNameW(HKEY root, const wchar_t* subKey, wchar_t** slots,
                                 unsigned int count, unsigned int* needed, unsigned long type);
// Stores the value's data of at most 4 bytes as a number (0 when missing,
// longer or unreadable) and returns 0.
ZEMBO_API int RegGetDwordW(HKEY root, const wchar_t* subKey, const wchar_t* valueName,
                           unsigned long* out);
// The value's text under the text protocol (0, 2 or 3): at most 129
// characters, since the data read, terminator included, is at most 260
// bytes; a value that is missing, longer or unreadable gives the empty text.
ZEMBO_API int RegGetStringW(HKEY root, const wchar_t* subKey, const wchar_t* valueName,
                            wchar_t* buffer, unsigned int capacity, unsigned int* length);
// Writes a REG_DWORD value, creating missing keys.
ZEMBO_API bool RegSetDwordW(HKEY root, const wchar_t* subKey, const wchar_t* valueName,
                            unsigned long number);
// Writes a REG_SZ value, creating missing keys.
ZEMBO_API bool RegSetStringW(HKEY root, const wchar_t* subKey, const wchar_t* valueName,
                             const wchar_t* text);

}  // namespace ZH_REGISTER

// ---------------------------------------------------------------------------
// Default browser and connectivity
namespace ZH_COMMON {

// Opens the URL in the user's web browser: the first executable that starts
// of those registered in three groups of places, tried in order (the user's
// Ftp, http and https choices; the .htm and .html program ids; the http,
// htmlfile, ftp and gopher open commands), a group only when the ones before
// it started nothing. The URL is the started program's one argument (null:
// none). False when no candidate started.
ZEMBO_API bool LanuchDefaultBrowser(const wchar_t* url);
// True when WinINet can open a connection to the probe URL set at build
// time.
ZEMBO_API bool IsNetworkConnectWithConnection();
// True when WinINet's recorded state shows a modem, LAN or proxy connection.
ZEMBO_API bool IsNetworkConnectWithState();

}  // namespace ZH_COMMON

// ---------------------------------------------------------------------------
// HTTP client
namespace ZH_HTTP {

// Starts the process-wide HTTP client with the user agent. An empty one
// gives the library's default, this one line:
//   Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 10.0; WOW64; Trident/7.0;
//   .NET4.0C; .NET4.0E; InfoPath.3) Brevlin ( Pellora/8.0.0.0803, en-US;
//   Hestora/1.0.9.428 )
// True when the client exists and is started; a client that exists already
// keeps its user agent. False for a null user agent.
ZEMBO_API bool Init(const wchar_t* userAgent);

// Performs the request up to `tries` times, one after the other, until the
// server answers 200. `headers` is handed to WinINet as one block of header
// lines separated by CR LF ("X-One: 1\r\nX-Two: 2", a last CR LF allowed;
// Wine also splits at a lone LF or CR, Windows documents CR LF). Empty
// header lines send "Content-Type: application/json"; other header lines
// replace it. A body is sent with its Content-Length. `timeout` is in
// milliseconds: each try's send and receive time-out; 0 keeps the system's.
// It bounds neither the connect nor, under Wine, a TLS handshake that the
// server never completes (a time-out of 5000 returned after more than 75 s).
// Results: 200 with the whole body (every byte, then a terminator) in the
// buffer; 3 when the capacity does not exceed the body's length (buffer
// untouched, no further tries); the length is stored on 200 and 3. Otherwise
// the last try's HTTP status, 0 when it got no response or when no try was
// made (tries 0 or less); 101 when a try cannot be started (no client, or an
// empty method or URL); 2 for a null method, URL, header lines, body or
// buffer. A result of 3, or an HTTP status other than 200, means the request
// was sent (once per try) and answered: asking again, with a larger buffer
// say, sends it again; 0 does not tell whether it arrived. So a first
// capacity of the largest body expected is the sensible one; after a 3 the
// stored length plus one is enough, but the second call sends the request
// again. Blocks until the tries have ended. Several threads may be inside
// Request at once: they share the one client and its connections; at most
// 64 exchanges run at once, and a further caller waits for one to end. Never
// call Init or Release while another thread is inside a ZH_HTTP call.
//
// Redirects: an answer of 301, 302, 303 or 307 whose Location names an http
// or https URL (absolute, or relative to the URL of the request it
// answered, which after a redirect is the redirect's target) is followed by
// a new request to that server, at most 10 times a try; the 11th such answer
// ends the try as one without a response (0). The redirected request has no
// body; 307 keeps the method, the other three turn every method but GET and
// HEAD into GET. The header lines go along but Content-Type and
// Content-Length, and Authorization and Cookie lines go only where scheme,
// host and port are those of `url`, at every hop. A Location is read as
// WinINet reads URLs: an IPv6 literal in brackets ("http://[::1]:8080/x"),
// user info before an "@" never sent (the host after it is the server), a
// query or fragment right after the host or port on the path "/", a
// fragment never sent, bytes of 0x80 and above sent as their own
// percent-escapes ("%C3%A9"). The body of a redirect is read off and
// dropped, at most 64 KiB of it; past that its connection is not used
// again (under Wine, Release may wait while the rest of an announced length
// is read off). Other 3xx answers (300, 304, 305, 308), a redirect without a usable
// Location (none, not http or https, a port outside 1 to 65535), and one
// whose Location with the URL it answered could make 2,084 characters or
// more, are returned as their status.
ZEMBO_API int Request(const wchar_t* method, const wchar_t* url, const wchar_t* headers,
                      const char* body, char* buffer, unsigned int capacity,
                      unsigned int* length, int timeout, int tries);

// Stops and destroys the client, ending the requests in flight (they return
// without a response); nothing when there is none.
ZEMBO_API void Release();

}  // namespace ZH_HTTP

// ---------------------------------------------------------------------------
// ZIP archives
namespace ZH_ZIP {

// Paths are text in the system ANSI code page. Entries are deflated; with a
// password they use the traditional PKWARE encryption. Results: 0 done,
// 1 failed, 2 a required pointer is null, 11 an empty list.

// Extracts every entry of the archive under `folder`; without a folder, under
// the archive path cut at its last "." (the whole path when it holds none).
// An empty folder is the process's current folder. The archive path and the
// folder may be "\\?\" paths longer than MAX_PATH. The entries are those of
// the archive's central directory walked to its real end (its offset and
// size as the end record gives them), whatever number of entries the end
// record announces. Entries skipped for their names do not count as
// failures: names that lead outside the folder (a leading separator, a drive
// letter, ".." climbing above it, a component made only of dots and blanks
// such as "..." or ".. ", a device name such as CON, NUL, COM1 or AUX.txt,
// which opens the device) and names too long (more than 259 characters, a
// component of more than 255, or a path of 260 characters or more below a
// folder that is not a "\\?\" path). A component's trailing blanks and dots
// are dropped, as Windows drops them when it makes a folder or file:
// "a /b.txt" is written to a\b.txt. A new file is removed again unless its
// entry was written whole; an existing file is replaced only by a complete,
// intact entry, written first into a temporary folder that the call makes
// inside the destination and removes; nothing of a failed entry is left. The
// string slots are only checked: any non-null array with a number of at
// least 1 will do (2 for null slots, 11 for a number of 0), and nothing is
// written into them. 0 when the archive holds entries and every entry not
// skipped for its name was extracted whole. 1 when the archive is missing, is
// no archive or holds no entries, when its central directory cannot be
// walked to its end (a damaged archive), and when an entry could not be
// extracted whole: a wrong or missing password, damaged data, a checksum that
// does not hold, an unsupported method, a folder or file that cannot be made
// or written (a full drive), an entry record that cannot be read; the other
// entries are extracted all the same.
ZEMBO_API int UnzipFile(const char* archivePath, char** names, unsigned int count,
                        char* folder, char* password);

// Creates the archive with each non-empty path of the `count` files stored
// under the text after its last backslash or slash, or after the drive of a
// drive-relative "C:f.txt" (encrypted when the password is not empty). The
// path may be a "\\?\" path longer than MAX_PATH. The archive is written
// into a temporary file in the target's folder and moved to the target only
// once it is complete; a file at the target, a link included, is then
// replaced (the link itself, not what it points to). 0 when every file was
// added and the archive took its place. 2 when the path, the array or one of
// the `count` entries is null (nothing created). 1 for every other failure
// (a file that cannot be opened or read, a folder given as a file, a file
// that fails midway, an archive that cannot be created, written or completed,
// a full drive): a file that was at the target is left exactly as it was and
// no temporary file is left; where no file was at the target, the archive of
// the entries added before the failing file is written there.
ZEMBO_API int ZipFiles(const char* archivePath, const char** files, unsigned int count,
                       char* password);

}  // namespace ZH_ZIP

// ---------------------------------------------------------------------------
// Test exports: both add two integers, wrapping on overflow.
class ZEMBO_API CMyTestDll {
public:
    CMyTestDll();
    ~CMyTestDll();
    CMyTestDll& operator=(const CMyTestDll& other);
    static int Add(int a, int b);
};

extern "C" ZEMBO_API int Add(int a, int b);

#endif  // ZEMBO_UTILITY_LIB_H
