#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/UnicodeString.h"

// Custom files of the capture server, fetched without a session, with the
// stored server credentials (GetServersCredentials). Failures of the server
// raise CSoapException naming the given url.

// Downloads the file into localPath: written whole to a temporary file
// beside it and renamed into place, so the path holds either its old
// content or the complete new file. False, with nothing written, when the
// server sends no bytes.
bool LoadCustomFileFromServer(const VObj::CUnicodeString& url, const VObj::CUnicodeString& fileName,
                              const VObj::CUnicodeString& localPath);

// The server's custom-file names that begin with prefix (exact,
// case-sensitive; an empty prefix keeps all): a name equal to prefix first,
// the others in the server's order. The array is emptied first.
void GetCustomFileNamesFromServer(const VObj::CUnicodeString& url,
                                  VObj::CArray<VObj::CUnicodeString>& names,
                                  const VObj::CUnicodeString& prefix);

// A file of the store with its side files: the file itself goes to
// localPath; each further name that continues the file name with "_" goes
// into sideFolder (created when missing) under the rest of its name, which
// must be one valid file name (ERR_PL_SERVER_FILE_NAME_INVALID otherwise).
// Without the file on the server: ERR_PL_SERVER_FILE_ABSENT (server, name).
void DownloadServerFileWithSideFiles(const VObj::CUnicodeString& url,
                                     const VObj::CUnicodeString& fileName,
                                     const VObj::CUnicodeString& localPath,
                                     const VObj::CUnicodeString& sideFolder);
