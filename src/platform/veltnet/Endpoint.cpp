#include "platform/veltnet/Endpoint.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/veltnet.h"

#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace VeltNet {

namespace {

void CheckPrivateFolder(const VObj::CUnicodeString& folder) {
    struct stat info {};
    // lstat: a symbolic link planted in a shared folder must not redirect us.
    if (::lstat(folder.ToUtf8().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        VObj::GenerateCheck(ERR_VELTNET_UNSAFE_FOLDER, folder);
}

} // namespace

VObj::CUnicodeString GetSocketFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    VObj::CUnicodeString folder;
    if (runtime && *runtime == '/') {
        folder = VObj::FileSystem::NormalizePath(VObj::CUnicodeString::FromUtf8(runtime));
    } else {
        folder = VObj::FileSystem::Merge(VObj::FileSystem::GetTemporaryDir(),
                                         u"veltnet-" + VObj::UnicodeStr(int64_t{::geteuid()}));
        if (::mkdir(folder.ToUtf8().c_str(), 0700) != 0 && errno != EEXIST)
            VObj::ThrowFileException(errno, folder);
    }
    CheckPrivateFolder(folder);
    return folder;
}

VObj::CUnicodeString GetSocketPath(const VObj::CUnicodeString& name) {
    if (!VObj::FileSystem::CheckName(name))
        VObj::GenerateCheck(ERR_VELTNET_BAD_NAME, name);
    VObj::CUnicodeString path = VObj::FileSystem::Merge(GetSocketFolder(), name);
    // Room for the lock's suffix as well, and the terminating zero.
    if (path.ToUtf8().size() + 5 >= sizeof(sockaddr_un::sun_path))
        VObj::GenerateCheck(ERR_VELTNET_BAD_NAME, name);
    return path;
}

VObj::CUnicodeString GetServerLockPath(const VObj::CUnicodeString& name) {
    return GetSocketPath(name) + u".lock";
}

int64_t GetPeerUserId(int socketDescriptor) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (socketDescriptor < 0 ||
        ::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return -1;
    return credentials.uid;
}

bool IsSameUserPeer(int64_t peerUserId) {
    return peerUserId >= 0 && peerUserId == static_cast<int64_t>(::geteuid());
}

} // namespace VeltNet
