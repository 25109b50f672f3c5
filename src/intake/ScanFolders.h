#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <vector>

// The folders that scanning and folder import take files from.

// The private folder scanned images are written to before they become
// pages: "ScannedImages" in the data folder, created 0700. An existing
// folder of the user's with wider rights is made 0700 again; a link or a
// folder of another user raises ERR_PL_SCAN_FOLDER_NOT_PRIVATE. Files left
// in it by an earlier run that ended abruptly are removed.
VObj::CUnicodeString PrepareScannedImagesFolder();
inline constexpr const char16_t* ScannedImagesFolderName = u"ScannedImages";

// The image files of a folder import, checked when the import runs (the
// folder may come from a batch type of the capture server): the folder must
// be a folder and not a link (ERR_PL_IMPORT_FOLDER_UNUSABLE otherwise); only
// regular files are taken, links are left out; then the importable image
// files, sorted (ListImageFilesInFolder, RemoveNonImageFiles).
std::vector<VObj::CUnicodeString> ListFolderImportFiles(const VObj::CUnicodeString& folder);
