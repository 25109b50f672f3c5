/*
 * Handles paths as text, works on files and folders, and finds the user's standard folders. Paths
 * come in as CUnicodeString and go to the system as UTF-8; a failure is either raised through Fail
 * with the path or answered by false, -1, a zero time or an empty result. WriteFileAtomic puts new
 * contents into a temporary file beside the target, syncs it and renames it over the target, and
 * Copy and a Move between file systems build on that. Temporary names carry the process id, by
 * which RemoveTemporaryFiles spots leftovers of ended processes. The relative data path is shared
 * state behind a mutex and must be set before GetApplicationDataPath can include it.
 */
#include "platform/veltobj/FileSystem.h"

#include "platform/veltobj/Exception.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace VObj::FileSystem {

namespace {

std::string Native(const CUnicodeString& path) {
    return path.ToUtf8();
}

std::filesystem::path FsPath(const CUnicodeString& path) {
    return std::filesystem::path(path.ToUtf8());
}

CUnicodeString FromFs(const std::filesystem::path& path) {
    return CUnicodeString::FromUtf8(path.string());
}

// noreturn lets a function such as MakeNewDir end in Fail without a return value.
[[noreturn]] void Fail(int code, const CUnicodeString& path) {
    ThrowFileException(code, path);
}

void FsyncFolder(const std::string& folder) {
    // Syncing the folder makes a finished rename last through a crash. An error is ignored,
    // because the rename has already happened. The folder is empty when GetDir was given a bare
    // name, which means the current one.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // errno still holds the code of the failed write; WriteFileAtomic reads it.
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Guards g_relativeDataPath.
std::mutex g_pathLock;
CUnicodeString g_relativeDataPath;

CUnicodeString EnvFolder(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    // A relative value counts as unset, as the XDG rules ask.
    if (value && *value == '/')
        return CUnicodeString::FromUtf8(value);
    const char* home = std::getenv("HOME");
    // Without HOME the folder lies below /tmp, for example "/tmp/.config".
    std::string base = home && *home ? home : "/tmp";
    return CUnicodeString::FromUtf8(base + "/" + homeRelative);
}

} // namespace

CUnicodeString Merge(const CUnicodeString& folder, const CUnicodeString& name) {
    // An empty folder must not add a slash, which would turn a relative name into an absolute
    // path.
    if (folder.IsEmpty())
        return name;
    // Keeps "/" and "a" from becoming "//a".
    if (folder[folder.Length() - 1] == u'/')
        return folder + name;
    return folder + u"/" + name;
}

CUnicodeString Merge(const CUnicodeString& folder, const CUnicodeString& name,
                     const CUnicodeString& extension) {
    // The extension comes without its dot: "/d", "a" and "txt" give "/d/a.txt".
    return Merge(folder, extension.IsEmpty() ? name : name + u"." + extension);
}

int FindLastSeparator(const CUnicodeString& path) {
    return path.ReverseFind(u'/');
}

CUnicodeString GetDir(const CUnicodeString& path) {
    int sep = FindLastSeparator(path);
    // "a.txt" has no folder and gives an empty string, "/a" gives "/", and "/d/a" gives "/d".
    if (sep < 0)
        return {};
    if (sep == 0)
        return u"/";
    return path.Left(sep);
}

CUnicodeString GetNameExt(const CUnicodeString& path) {
    // Without a separator the search answers -1, so Mid starts at 0 and takes the whole path. A
    // path ending in a slash gives an empty name.
    return path.Mid(FindLastSeparator(path) + 1);
}

CUnicodeString GetName(const CUnicodeString& path) {
    CUnicodeString name = GetNameExt(path);
    int dot = name.ReverseFind(u'.');
    // A dot in first place belongs to the name: ".profile" stays whole and has no extension, while
    // "a.tar.gz" gives "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}

CUnicodeString GetExt(const CUnicodeString& path) {
    CUnicodeString name = GetNameExt(path);
    int dot = name.ReverseFind(u'.');
    return dot > 0 ? name.Mid(dot + 1) : CUnicodeString();
}

CUnicodeString ChangeExt(const CUnicodeString& path, const CUnicodeString& extension) {
    CUnicodeString name = GetNameExt(path);
    int dot = name.ReverseFind(u'.');
    // The dot is counted within the name but cut from the path's end: in "/d/a.txt" the name has 5
    // characters and the dot is at 1, so 4 go and "/d/a" stays.
    CUnicodeString stem = path.Left(path.Length() - (dot > 0 ? name.Length() - dot : 0));
    return extension.IsEmpty() ? stem : stem + u"." + extension;
}

bool IsAbsolute(const CUnicodeString& path) {
    return !path.IsEmpty() && path[0] == u'/';
}

CUnicodeString NormalizePath(const CUnicodeString& path) {
    if (path.IsEmpty())
        return path;
    // Works on the text alone, without asking the disk or resolving links: "/a/./b/../c/" becomes
    // "/a/c/".
    std::filesystem::path p = FsPath(path).lexically_normal();
    std::string s = p.string();
    // The normal form keeps a trailing slash, which would spoil comparisons such as IsInside's.
    // The size test leaves the root "/" as it is.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return CUnicodeString::FromUtf8(s.empty() ? "." : s);
}

CUnicodeString MakeFullPath(const CUnicodeString& path) {
    if (IsAbsolute(path))
        return NormalizePath(path);
    return NormalizePath(Merge(GetCurrentDir(), path));
}

bool CheckName(const CUnicodeString& name) {
    if (name.IsEmpty() || name == u"." || name == u"..")
        return false;
    for (int i = 0; i < name.Length(); ++i) {
        char16_t c = name[i];
        if (c == u'/' || c < 0x20 || c == 0x7f)
            return false;
    }
    // The limit counts UTF-8 bytes, not characters: 200 letters of two bytes each make 400 and are
    // refused.
    return name.ToUtf8().size() <= 255;
}

bool IsInside(const CUnicodeString& root, const CUnicodeString& path) {
    // Both sides are made absolute and normal first, so ".." parts are worked out before the
    // comparison. Symbolic links are not resolved.
    std::string r = NormalizePath(MakeFullPath(root)).ToUtf8();
    std::string p = NormalizePath(MakeFullPath(path)).ToUtf8();
    if (p == r)
        return true;
    // The root already ends in the slash that the next test looks for behind it.
    if (r == "/")
        return true;
    // The slash after the prefix matters: "/data2/x" begins with "/data" but does not lie in it.
    return p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/';
}

bool AccessFile(const CUnicodeString& path, TAccessMode mode) {
    struct stat st {};
    std::string n = Native(path);
    if (::stat(n.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    int flags = (mode & amRead ? R_OK : 0) | (mode & amWrite ? W_OK : 0);
    // A mode without read or write asks just whether a regular file is there.
    return flags == 0 || ::access(n.c_str(), flags) == 0;
}

bool AccessDir(const CUnicodeString& path) {
    struct stat st {};
    std::string n = Native(path);
    // For a folder X_OK means the right to enter it, not to list it.
    return ::stat(n.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(n.c_str(), X_OK) == 0;
}

bool Exists(const CUnicodeString& path) {
    struct stat st {};
    // lstat looks at a link itself, so a dangling link also counts as existing.
    return ::lstat(Native(path).c_str(), &st) == 0;
}

void MakeDir(const CUnicodeString& path, unsigned mode) {
    if (path.IsEmpty() || AccessDir(path))
        return;
    std::string n = Native(NormalizePath(path));
    // Starting at 1 skips a leading slash, which would give an empty first part. "/a/b" makes
    // "/a", then "/a/b".
    size_t pos = 1;
    for (;;) {
        pos = n.find('/', pos);
        std::string part = n.substr(0, pos);
        // A part that exists is accepted, whether it was there before or another process has just
        // made it.
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            Fail(errno, CUnicodeString::FromUtf8(part));
        if (pos == std::string::npos)
            break;
        ++pos;
    }
    struct stat st {};
    // EEXIST is also the answer when a plain file has the name, so the result is checked to be a
    // folder.
    if (::stat(n.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        Fail(ENOTDIR, path);
}

bool MakeNewDir(const CUnicodeString& path, unsigned mode) {
    if (::mkdir(Native(path).c_str(), mode) == 0)
        return true;
    // mkdir creates or fails in one step, so of two processes trying the same path one gets true
    // and the other false.
    if (errno == EEXIST)
        return false;
    Fail(errno, path);
}

void Remove(const CUnicodeString& path) {
    if (::unlink(Native(path).c_str()) != 0)
        Fail(errno, path);
}

bool RemoveIgnoreErrors(const CUnicodeString& path) {
    return ::unlink(Native(path).c_str()) == 0;
}

void DelTree(const CUnicodeString& path) {
    std::error_code ec;
    // A path that does not exist is no error here, and a symbolic link is removed without
    // following it.
    std::filesystem::remove_all(FsPath(path), ec);
    if (ec)
        Fail(ec.value(), path);
}

bool DelTreeIgnoreErrors(const CUnicodeString& path) {
    std::error_code ec;
    std::filesystem::remove_all(FsPath(path), ec);
    return !ec;
}

void Rename(const CUnicodeString& from, const CUnicodeString& to) {
    // The system gives one code for two paths: ENOENT is reported with the source, other codes
    // with the target.
    if (::rename(Native(from).c_str(), Native(to).c_str()) != 0)
        Fail(errno, errno == ENOENT ? from : to);
}

void CommitFile(const CUnicodeString& from, const CUnicodeString& to) {
    int fd = ::open(Native(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail(errno, from);
    // The contents must reach the disk before the rename; otherwise a crash could leave the new
    // name on an incomplete file. The code is kept because close may change errno.
    int code = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (code != 0)
        Fail(code, from);
    Rename(from, to);
    FsyncFolder(Native(GetDir(to)));
}

void Copy(const CUnicodeString& from, const CUnicodeString& to) {
    // The whole file passes through memory, and the source's permission bits are not handed on.
    WriteFileAtomic(to, ReadFileBytes(from));
}

void Move(const CUnicodeString& from, const CUnicodeString& to) {
    if (::rename(Native(from).c_str(), Native(to).c_str()) == 0)
        return;
    // EXDEV means the two paths lie on different file systems, where rename cannot work. The
    // source is removed only after the copy has succeeded, so a failed copy leaves it in place.
    if (errno != EXDEV)
        Fail(errno, from);
    Copy(from, to);
    Remove(from);
}

std::vector<CUnicodeString> GetFilesInDir(const CUnicodeString& folder,
                                          const CUnicodeString& pattern, bool noCase) {
    std::vector<CUnicodeString> names;
    std::string n = Native(folder);
    DIR* dir = ::opendir(n.c_str());
    // A folder that is missing or cannot be read gives an empty list, not an exception.
    if (!dir)
        return names;
    std::string pat = pattern.ToUtf8();
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // FNM_PERIOD is not set, so "*" also matches names that begin with a dot.
        if (::fnmatch(pat.c_str(), name.c_str(), noCase ? FNM_CASEFOLD : 0) != 0)
            continue;
        // The entry's type when the file system gives it; links and unknown
        // types are followed as before.
        if (entry->d_type != DT_REG) {
            struct stat st {};
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
                continue;
            // stat follows links: a link to a regular file is listed, a dangling one is left out.
            if (::stat((n + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        names.push_back(CUnicodeString::FromUtf8(name));
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<CUnicodeString> GetSubDirs(const CUnicodeString& folder) {
    std::vector<CUnicodeString> names;
    std::string n = Native(folder);
    DIR* dir = ::opendir(n.c_str());
    if (!dir)
        return names;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // A link to a folder is listed too, since stat follows it.
        if (::stat((n + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            names.push_back(CUnicodeString::FromUtf8(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int64_t GetFileSize(const CUnicodeString& path) {
    struct stat st {};
    // -1 tells a failure from an empty file, whose size is 0.
    if (::stat(Native(path).c_str(), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

CTime GetModificationTime(const CUnicodeString& path) {
    struct stat st {};
    if (::stat(Native(path).c_str(), &st) != 0)
        return CTime::CreateZeroTime();
    return CTime::CreateFromUnixSeconds(static_cast<int64_t>(st.st_mtim.tv_sec));
}

int64_t GetDiskFree(const CUnicodeString& path) {
    struct statvfs st {};
    if (::statvfs(Native(path).c_str(), &st) != 0)
        return -1;
    // In units of 1024 bytes, counting the blocks open to ordinary users. Multiplying first keeps
    // small fragments right: 3 of 512 bytes give 1, where dividing first would give 0.
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize) / 1024;
}

std::string ReadFileBytes(const CUnicodeString& path) {
    std::string n = Native(path);
    int fd = ::open(n.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail(errno, path);
    std::string data;
    struct stat st {};
    // The size is just a hint for the allocation. The loop reads to the end, so a file that grows
    // meanwhile or reports size 0, as those in /proc do, is still read.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        data.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            int code = errno;
            ::close(fd);
            Fail(code, path);
        }
        if (got == 0)
            break;
        data.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return data;
}

void WriteFileAtomic(const CUnicodeString& path, std::string_view bytes, unsigned mode) {
    std::string target = Native(path);
    std::string folder = Native(GetDir(path));
    CUnicodeString tempPath;
    // The temporary file lies in the target's folder because rename works only within one file
    // system.
    int fd = CreateTemporaryFile(GetDir(path), {}, tempPath);
    std::string temp = Native(tempPath);
    int code = 0;
    // The file starts as 0600, so the wanted mode is set on the descriptor, where the umask does
    // not apply. The chain stops at the first failure, so errno belongs to that step.
    if (::fchmod(fd, mode) != 0 || !WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0)
        code = errno;
    // close can report a late write error, but an earlier code is kept as the real cause.
    if (::close(fd) != 0 && code == 0)
        code = errno;
    // Replaces the target in one step: others see the old contents or the new, and after a failure
    // the old ones remain.
    if (code == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        code = errno;
    // The temporary file has to go before Fail, which does not return.
    if (code != 0) {
        ::unlink(temp.c_str());
        Fail(code, path);
    }
    FsyncFolder(folder);
}

namespace {

// CreateTemporaryFile writes this pattern and IsTemporaryFileName reads it back, so the two must
// change together.
constexpr char TemporaryPrefix[] = ".pl-tmp-";
constexpr size_t TemporaryRandomLength = 6; // mkstemp's "XXXXXX"

bool IsRandomCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool IsProcessRunning(int64_t pid) {
    // kill takes 0 and negative numbers as process groups, so they are ruled out, and the upper
    // bound keeps the cast from changing the value. Signal 0 sends nothing and merely tests
    // whether the process exists.
    if (pid <= 0 || pid > INT32_MAX)
        return false;
    // EPERM: it runs, under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int RemoveTemporaryFilesIn(const std::string& folder, int depth) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    // Names are collected first and the folder closed before deleting or descending, so the
    // recursion holds one open folder at a time.
    std::vector<std::string> files, folders;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // Links are not followed and fall into neither list, so the descent cannot leave the tree
        // or run in a circle.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            folders.push_back(name);
        else if (S_ISREG(st.st_mode))
            files.push_back(name);
    }
    ::closedir(dir);
    const int64_t own = ::getpid();
    int removed = 0;
    for (const std::string& name : files) {
        int64_t pid = 0;
        // Files of this process may be in use by another thread, and those of a running process by
        // their owner. When an ended process's id has been given out again, its leftovers stay
        // until a later call.
        if (!IsTemporaryFileName(CUnicodeString::FromUtf8(name), pid) || pid == own ||
            IsProcessRunning(pid))
            continue;
        if (::unlink((folder + "/" + name).c_str()) == 0)
            ++removed;
    }
    // Depth 0 covers the folder alone, 1 its direct subfolders as well.
    if (depth > 0)
        for (const std::string& name : folders)
            removed += RemoveTemporaryFilesIn(folder + "/" + name, depth - 1);
    return removed;
}

} // namespace

int CreateTemporaryFile(const CUnicodeString& folder, const CUnicodeString& extension,
                        CUnicodeString& path) {
    // A slash in the extension would move the file into another folder.
    VOBJ_VERIFY(extension.Find(u'/') < 0);
    const std::string suffix = extension.IsEmpty() ? std::string() : "." + extension.ToUtf8();
    // For process 4321 and extension "txt" the name is ".pl-tmp-4321-XXXXXX.txt". mkostemps must
    // be told the suffix length, here 4, to find the X's it replaces.
    std::string name = Native(Merge(folder, CUnicodeString::FromUtf8(TemporaryPrefix))) +
                       std::to_string(::getpid()) + "-XXXXXX" + suffix;
    // 0600, as mkstemp makes it.
    const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        Fail(errno, folder.IsEmpty() ? CUnicodeString(u".") : folder);
    // The caller now owns the descriptor and the file: it closes the one and renames or removes
    // the other.
    path = CUnicodeString::FromUtf8(name);
    return fd;
}

bool IsTemporaryFileName(const CUnicodeString& name, int64_t& pid) {
    const CUnicodeString prefix = CUnicodeString::FromUtf8(TemporaryPrefix);
    if (!name.StartsWith(prefix))
        return false;
    int at = prefix.Length();
    const int digits = at;
    int64_t value = 0;
    // Ten digits hold any 32-bit process id and cannot overflow the value. An eleventh fails the
    // test for the dash below.
    while (at < name.Length() && name[at] >= u'0' && name[at] <= u'9' && at - digits < 10)
        value = value * 10 + (name[at++] - u'0');
    if (at == digits || at >= name.Length() || name[at] != u'-')
        return false;
    ++at;
    for (size_t i = 0; i < TemporaryRandomLength; ++i, ++at)
        if (at >= name.Length() || !IsRandomCharacter(name[at]))
            return false;
    // After the six random characters the name must end or an extension begin:
    // ".pl-tmp-4321-aB3xY9.txt" is accepted with pid 4321, a seventh letter is not.
    if (at < name.Length() && name[at] != u'.')
        return false;
    // Written on success only; a refused name leaves the caller's value alone.
    pid = value;
    return true;
}

int RemoveTemporaryFiles(const CUnicodeString& folder, int depth) {
    return RemoveTemporaryFilesIn(Native(folder), depth);
}

void SetRelativeApplicationDataPath(const CUnicodeString& relativePath) {
    CUnicodeString rel = relativePath;
    // Accepts a path written with backslashes; the other functions here split at '/' alone.
    rel.Replace(u'\\', u'/');
    std::lock_guard lock(g_pathLock);
    g_relativeDataPath = rel;
}

CUnicodeString GetRelativeApplicationDataPath() {
    std::lock_guard lock(g_pathLock);
    return g_relativeDataPath;
}

CUnicodeString GetApplicationDataPath() {
    return Merge(GetSpecialFolder(sfDataHome), GetRelativeApplicationDataPath());
}

CUnicodeString GetSpecialFolder(int folder, bool create) {
    CUnicodeString path;
    switch (folder) {
    case sfDataHome:
        path = EnvFolder("XDG_DATA_HOME", ".local/share");
        break;
    case sfConfigHome:
        path = EnvFolder("XDG_CONFIG_HOME", ".config");
        break;
    case sfStateHome:
        path = EnvFolder("XDG_STATE_HOME", ".local/state");
        break;
    case sfCacheHome:
        path = EnvFolder("XDG_CACHE_HOME", ".cache");
        break;
    case sfRuntimeDir: {
        const char* value = std::getenv("XDG_RUNTIME_DIR");
        // Without an absolute runtime folder the temporary one serves.
        path = value && *value == '/' ? CUnicodeString::FromUtf8(value) : GetTemporaryDir();
        break;
    }
    case sfConfigDirs: {
        const char* value = std::getenv("XDG_CONFIG_DIRS");
        std::string first = value && *value == '/' ? std::string(value) : std::string("/etc/xdg");
        // The variable is a list separated by colons, of which the first entry is taken: "/a:/b"
        // gives "/a".
        first = first.substr(0, first.find(':'));
        path = CUnicodeString::FromUtf8(first);
        break;
    }
    default:
        VOBJ_INTERNAL_ERROR();
    }
    // New folders are open to the user alone; the mode of an existing one is left unchanged.
    if (create)
        MakeDir(path, 0700);
    return path;
}

CUnicodeString GetTemporaryDir() {
    const char* value = std::getenv("TMPDIR");
    return CUnicodeString::FromUtf8(value && *value == '/' ? value : "/tmp");
}

CUnicodeString GetCurrentDir() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    // The current folder may have been removed; "/" still gives MakeFullPath an absolute base.
    return ec ? CUnicodeString(u"/") : FromFs(p);
}

CUnicodeString GetProgramPath() {
    std::error_code ec;
    // On Linux this link names the running program's file. When it cannot be read the answer is
    // empty.
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? CUnicodeString() : FromFs(p);
}

CUnicodeString GetUserName() {
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buffer[4096];
    // getpwuid_r also returns 0 when the user has no entry and then leaves result null, so both
    // are tested.
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &result) == 0 && result)
        return CUnicodeString::FromUtf8(result->pw_name);
    const char* user = std::getenv("USER");
    return CUnicodeString::FromUtf8(user ? user : "user");
}

CUnicodeString GetComputerName() {
    char name[256] = {};
    // The last byte is kept back and the array starts zeroed, so even a name cut short stays
    // terminated.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return u"localhost";
    return CUnicodeString::FromUtf8(name);
}

} // namespace VObj::FileSystem
