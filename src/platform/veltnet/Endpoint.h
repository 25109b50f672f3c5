#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// Where named connections live and who may use them. A connection name is
// one path component; its socket and the lock of its server lie in a folder
// private to the user: $XDG_RUNTIME_DIR, or, when that is not set, a folder
// "veltnet-<uid>" of the user's own in the temporary folder. Both ends of a
// connection check that the other end runs as the same user.
namespace VeltNet {

// The folder of the user's sockets, created 0700 when it is missing. A
// folder that is not ours, not a folder or writable by others raises
// ERR_VELTNET_UNSAFE_FOLDER.
VObj::CUnicodeString GetSocketFolder();
// "<socket folder>/<name>". A name that is not one safe path component, or
// a path too long for a local socket, raises ERR_VELTNET_BAD_NAME.
VObj::CUnicodeString GetSocketPath(const VObj::CUnicodeString& name);
// "<socket folder>/<name>.lock": held by the process that serves the name.
VObj::CUnicodeString GetServerLockPath(const VObj::CUnicodeString& name);

// The user id of the process at the other end of a connected local socket,
// -1 when the system cannot tell.
int64_t GetPeerUserId(int socketDescriptor);
// Whether a peer of that user id may talk to this process: only a process
// of our own effective user may (an unknown peer, -1, may not).
bool IsSameUserPeer(int64_t peerUserId);

} // namespace VeltNet
