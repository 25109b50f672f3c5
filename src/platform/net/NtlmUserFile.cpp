/*
 * Checks a file's type, permissions and owner before loading it, then scans its lines until one
 * splits into domain, user and password. The identity is written only when such a line is found.
 */
#include "platform/net/NtlmUserFile.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/net.h"

#include <sys/stat.h>
#include <unistd.h>

namespace Net {

bool ReadNtlmUserFile(const VObj::CUnicodeString& path, Ntlm::CIdentity& identity) {
    if (path.IsEmpty())
        return false;
    struct stat info {};
    std::string native = path.ToUtf8();
    if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // 077 covers the permission bits of group and others: mode 0600 passes, while 0640 fails
    // because 040 remains. Unlike the other failures this one also warns.
    if ((info.st_mode & 077) != 0 || info.st_uid != ::getuid()) {
        VObj::Warning(VObj::GetMessageText(ERR_PL_NET_NTLM_USER_FILE_UNSAFE, path));
        return false;
    }
    std::string bytes;
    try {
        bytes = VObj::FileSystem::ReadFileBytes(path);
    } catch (const VObj::CException&) {
        return false;
    }
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        // Only the first two colons split the line, so the password may hold more: "D:u:a:b" gives
        // the password "a:b". ":u:p" has an empty domain.
        size_t first = line.find(':');
        size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos || second == first + 1)
            continue; // no user name
        identity.Domain = VObj::CUnicodeString::FromUtf8(line.substr(0, first));
        identity.User = VObj::CUnicodeString::FromUtf8(line.substr(first + 1, second - first - 1));
        identity.Password = VObj::CUnicodeString::FromUtf8(line.substr(second + 1));
        return true;
    }
    return false;
}

} // namespace Net
