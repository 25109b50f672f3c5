#pragma once

#include "platform/veltobj/File.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// The file through which the station's processes share one server session
// per server, user and password, and count the client objects using it.
//
// It lies in the sub-folder named after the URL's scheme in the data
// folder; its name is the host (and port) followed, when a user or a
// password is given, by "-" and a keyed hash of both (HMAC-SHA256 under
// the per-user key file SessionCacheKey, 0600), so no password can be
// guessed from a name. Its content is one archive string "S;R." or
// "S;R;T.": session id, reference count, the task a process left open.
//
// Open takes an exclusive lock (on a lock file beside it, which is never
// removed, so a waiting process cannot end up holding a removed file) and
// holds it until Close; every read-modify-write of a client object happens
// under it. Rewrites replace the file atomically (0600).
class CSessionCacheFile {
public:
    struct CContent {
        int32_t SessionId = -1;
        int32_t Count = -1;
        int32_t OpenTaskId = -1;
    };

    CSessionCacheFile() = default;
    ~CSessionCacheFile();
    CSessionCacheFile(const CSessionCacheFile&) = delete;
    CSessionCacheFile& operator=(const CSessionCacheFile&) = delete;

    // Locks the file of the url ("scheme://host[:port]"), creating its folder
    // and lock file. A url without "://" and a host, or one whose rest is no
    // single file name, is an internal error. While another process holds
    // the lock it retries every 100 ms, 512 times; then the failure is
    // shown as a warning and the file stays closed, so Read raises.
    void Open(const VObj::CUnicodeString& url, const VObj::CUnicodeString& user,
              const VObj::CUnicodeString& password);
    bool IsOpen() const { return m_lock.IsOpen(); }
    // Raises CFileException when not open. A missing, empty or damaged file
    // reads as no content.
    CContent Read();
    void Rewrite(const CContent& content);
    // Removes the file (errors ignored) and releases the lock.
    void Delete();
    void Close();
    const VObj::CUnicodeString& GetPath() const { return m_path; }

    static VObj::CUnicodeString MakePath(const VObj::CUnicodeString& url,
                                         const VObj::CUnicodeString& user,
                                         const VObj::CUnicodeString& password);
    // Everything from the first "." on is dropped; without "." or ";"
    // nothing is taken; a session id that is no decimal number is not taken.
    static CContent ParseContent(const VObj::CUnicodeString& text);
    static VObj::CUnicodeString FormatContent(const CContent& content);
    // The attempts and the wait between them (tests shorten them).
    static void SetRetryPolicy(int attempts, int waitMilliseconds);

private:
    VObj::CFile m_lock;
    VObj::CUnicodeString m_path;
};
