/*
 * Readies the folder scans are written to and collects the files of a folder import. Both inspect
 * paths with lstat, so a link is judged as a link and not by its target.
 */
#include "intake/ScanFolders.h"

#include "foundation/SharedDefs.h"
#include "intake/ImageImport.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/scan.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

bool LStat(const VObj::CUnicodeString& path, struct stat& st) {
    return ::lstat(path.ToUtf8().c_str(), &st) == 0;
}

} // namespace

VObj::CUnicodeString PrepareScannedImagesFolder() {
    const VObj::CUnicodeString folder =
        VObj::FileSystem::Merge(GetDataFolder(), ScannedImagesFolderName);
    MakeStationFolder(folder);
    struct stat st {};
    // Has to come before the chmod and the deletion below, which would otherwise act on a folder
    // that is not the user's own.
    if (!LStat(folder, st) || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        VObj::GenerateCheck(ERR_PL_SCAN_FOLDER_NOT_PRIVATE, folder);
    // Tests the group and other rights: 0755 leaves 055 and is narrowed, 0700 leaves 0 and is not
    // touched.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.ToUtf8().c_str(), StationFolderMode) != 0)
        VObj::ThrowFileException(errno, folder);
    // Deletes every listed file, so no image still waiting to be added may be there.
    for (const VObj::CUnicodeString& name : VObj::FileSystem::GetFilesInDir(folder))
        VObj::FileSystem::RemoveIgnoreErrors(VObj::FileSystem::Merge(folder, name));
    return folder;
}

std::vector<VObj::CUnicodeString> ListFolderImportFiles(const VObj::CUnicodeString& folder) {
    struct stat st {};
    if (folder.IsEmpty() || !LStat(folder, st) || !S_ISDIR(st.st_mode))
        VObj::GenerateCheck(ERR_PL_IMPORT_FOLDER_UNUSABLE, folder);
    std::vector<VObj::CUnicodeString> patterns;
    GetImportableExtensions(patterns);
    std::vector<VObj::CUnicodeString> files;
    ListImageFilesInFolder(files, folder, patterns);
    // Done before RemoveNonImageFiles, which then gets regular files only; the order of the list
    // is kept.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const VObj::CUnicodeString& path) {
                                   struct stat f {};
                                   return !LStat(path, f) || !S_ISREG(f.st_mode);
                               }),
                files.end());
    RemoveNonImageFiles(files);
    return files;
}
