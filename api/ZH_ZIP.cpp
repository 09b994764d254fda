// ZH_ZIP exports: check the pointers, turn the ANSI paths into UTF-16 and
// hand the work to ZipHelper.
#include "external/util/win32.h"

#include <string>
#include <vector>

#include "ZemboUtilityLib.h"
#include "api/api_result.h"
#include "encode/code_page.h"
#include "system/zip_helper.h"

namespace ZH_ZIP {

// A null folder or password is passed on to ZipHelper as null; only archivePath and names are
// refused here.
int UnzipFile(const char* archivePath, char** names, unsigned int count, char* folder,
              char* password)
{
    if (archivePath == nullptr || names == nullptr) {
        return api::InvalidArgument;
    }
    if (count == 0) {
        return api::EmptyList;
    }
    const std::wstring path = ansi_to_unicode_str(archivePath, 0);
    // A null folder gets a placeholder string that is never passed on, so ZipHelper can tell "no
    // folder" from a converted path.
    const std::wstring destination = folder != nullptr ? ansi_to_unicode_str(folder, 0)
                                                       : std::wstring();
    std::vector<std::wstring> extracted;
    const bool done = ZipHelper().UnzipToFolder(
        extracted, path.c_str(), folder != nullptr ? destination.c_str() : nullptr, password);
    return done ? api::Ok : api::Failed;
}

int ZipFiles(const char* archivePath, const char** files, unsigned int count, char* password)
{
    if (archivePath == nullptr || files == nullptr) {
        return api::InvalidArgument;
    }
    // The pointers are tested first, so a null list with a count of 0 yields InvalidArgument, not
    // EmptyList.
    if (count == 0) {
        return api::EmptyList;
    }
    // The whole list is checked before any conversion or archive work. With three files and a null
    // third entry, the call returns before ZipHelper is reached.
    for (unsigned int i = 0; i < count; ++i) {
        if (files[i] == nullptr) {
            return api::InvalidArgument;
        }
    }
    const std::wstring path = ansi_to_unicode_str(archivePath, 0);
    std::vector<std::wstring> sources;
    sources.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        sources.push_back(ansi_to_unicode_str(files[i], 0));
    }
    return ZipHelper().ZipFileList(path.c_str(), sources, password) ? api::Ok : api::Failed;
}

}  // namespace ZH_ZIP
