#pragma once

#include "platform/veltobj/Time.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <string>
#include <vector>

// Paths, files and folders. Paths are CUnicodeString with '/' separators.
// Operations that raise throw CFileException with the errno code and the
// path; the *IgnoreErrors forms never raise.
namespace VObj::FileSystem {

// "folder/name"; an empty folder gives the name itself.
CUnicodeString Merge(const CUnicodeString& folder, const CUnicodeString& name);
// "folder/name.extension" (no dot when the extension is empty).
CUnicodeString Merge(const CUnicodeString& folder, const CUnicodeString& name,
                     const CUnicodeString& extension);
inline CUnicodeString MergePath(const CUnicodeString& folder, const CUnicodeString& sub) {
    return Merge(folder, sub);
}
// Index of the last '/', -1 when none.
int FindLastSeparator(const CUnicodeString& path);
// The folder part without its last separator ("" for a bare name).
CUnicodeString GetDir(const CUnicodeString& path);
// The last component ("a/b.tif" gives "b.tif").
CUnicodeString GetNameExt(const CUnicodeString& path);
// The last component without its extension ("b").
CUnicodeString GetName(const CUnicodeString& path);
// The extension without its dot ("tif"), empty when none.
CUnicodeString GetExt(const CUnicodeString& path);
CUnicodeString ChangeExt(const CUnicodeString& path, const CUnicodeString& extension);
bool IsAbsolute(const CUnicodeString& path);
// Lexically normalised: "." and ".." resolved, doubled separators removed,
// no trailing separator.
CUnicodeString NormalizePath(const CUnicodeString& path);
// Absolute (against the current folder) and normalised.
CUnicodeString MakeFullPath(const CUnicodeString& path);
// A name that is one safe path component: not empty, not "." or "..", no
// '/', no NUL, no control character, at most 255 bytes in UTF-8.
bool CheckName(const CUnicodeString& name);
// Whether the path lies inside the root (both normalised lexically; the
// root itself counts as inside).
bool IsInside(const CUnicodeString& root, const CUnicodeString& path);

enum TAccessMode { amExists = 0, amRead = 1, amWrite = 2, amReadWrite = 3 };
// A regular file (or, for AccessDir, a folder) that exists and allows the mode.
bool AccessFile(const CUnicodeString& path, TAccessMode mode = amExists);
bool AccessDir(const CUnicodeString& path);
bool Exists(const CUnicodeString& path);

// Creates the folder and its missing parents; an existing folder is fine.
void MakeDir(const CUnicodeString& path, unsigned mode = 0755);
// Creates one folder whose parent exists, only when nothing of that name
// is there yet: false when the name is taken (by anything), so that two
// writers never share a new folder. Other failures raise.
bool MakeNewDir(const CUnicodeString& path, unsigned mode = 0755);
void Remove(const CUnicodeString& path);
bool RemoveIgnoreErrors(const CUnicodeString& path);
// Removes a folder with everything in it.
void DelTree(const CUnicodeString& path);
bool DelTreeIgnoreErrors(const CUnicodeString& path);
// Renames within one file system, replacing the target.
void Rename(const CUnicodeString& from, const CUnicodeString& to);
// Syncs a finished file to disk, renames it over the target and syncs the
// folder, so that after a crash the target is either the old or the new file.
void CommitFile(const CUnicodeString& from, const CUnicodeString& to);
// Copies a file; the target appears complete or not at all.
void Copy(const CUnicodeString& from, const CUnicodeString& to);
// Moves a file, across file systems by copying.
void Move(const CUnicodeString& from, const CUnicodeString& to);

// Names (not paths) of the regular files in a folder whose names match a
// shell pattern ("*.tif", matched without regard to case when noCase),
// sorted by name; a missing folder gives an empty list.
std::vector<CUnicodeString> GetFilesInDir(const CUnicodeString& folder,
                                          const CUnicodeString& pattern = u"*",
                                          bool noCase = false);
std::vector<CUnicodeString> GetSubDirs(const CUnicodeString& folder);

// Size in bytes, -1 when the file does not exist.
int64_t GetFileSize(const CUnicodeString& path);
CTime GetModificationTime(const CUnicodeString& path);
// Free space of the file system holding the path, in kilobytes; -1 unknown.
int64_t GetDiskFree(const CUnicodeString& path);

// Whole-file access. WriteFileAtomic writes a temporary file in the same
// folder, syncs it and renames it over the target, so the target is either
// the old or the new content, never a mix.
std::string ReadFileBytes(const CUnicodeString& path);
void WriteFileAtomic(const CUnicodeString& path, std::string_view bytes, unsigned mode = 0644);

// The station's temporary files, all named alike so that the leftovers of a
// process that was killed can be found: hidden, ".pl-tmp-<pid>-XXXXXX"
// with ".<extension>" when one is given, after the process that made them.
// The name does not grow with a target's, so a temporary file beside a
// long name still fits. Creates the file 0600 in the folder and answers its
// descriptor (close-on-exec) and path; raises CFileException.
int CreateTemporaryFile(const CUnicodeString& folder, const CUnicodeString& extension,
                        CUnicodeString& path);
// Whether the name is one CreateTemporaryFile gives; pid receives the
// process that made it.
bool IsTemporaryFileName(const CUnicodeString& name, int64_t& pid);
// Removes the temporary files in the folder and its sub-folders down to
// `depth` levels (links are not followed) whose process no longer runs:
// a running process's files in use are left alone. Answers how many went;
// failures are ignored.
int RemoveTemporaryFiles(const CUnicodeString& folder, int depth);

// The station's folders. The relative application-data path is set once at
// start-up ("Tovin/PaperlaneHL/1.0"; backslashes become '/').
void SetRelativeApplicationDataPath(const CUnicodeString& relativePath);
CUnicodeString GetRelativeApplicationDataPath();
// $XDG_DATA_HOME (or ~/.local/share) joined with the relative path.
CUnicodeString GetApplicationDataPath();

enum TSpecialFolder {
    sfDataHome = 0,   // $XDG_DATA_HOME
    sfConfigHome = 1, // $XDG_CONFIG_HOME
    sfStateHome = 2,  // $XDG_STATE_HOME, base of the log folder
    sfCacheHome = 3,  // $XDG_CACHE_HOME
    sfRuntimeDir = 4, // $XDG_RUNTIME_DIR (or the temporary folder)
    sfConfigDirs = 5, // the first of $XDG_CONFIG_DIRS (or /etc/xdg)
};
CUnicodeString GetSpecialFolder(int folder, bool create = false);
CUnicodeString GetTemporaryDir();
CUnicodeString GetCurrentDir();
// The running program's file, absolute; empty when the system cannot tell.
CUnicodeString GetProgramPath();
CUnicodeString GetUserName();
// The computer's host name ("localhost" when the system gives none).
CUnicodeString GetComputerName();

} // namespace VObj::FileSystem
