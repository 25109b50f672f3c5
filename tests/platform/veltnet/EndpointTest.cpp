/*
 * Checks where sockets and lock files are placed, which names are accepted, and how the user at
 * the other end of a socket is identified. The path tests run in an isolated environment because
 * they depend on XDG_RUNTIME_DIR and TMPDIR and change them or their permissions.
 */
#include "platform/veltnet/Endpoint.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/veltnet.h"
#include "support/CheckError.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::CheckErrorOf;

namespace {

class EndpointTest : public TestSupport::CIsolatedEnvironment {};

} // namespace

TEST_F(EndpointTest, SocketPath_LiesInTheRuntimeFolder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(VeltNet::GetSocketPath(u"Tovin.PaperlaneBR.HL.anna"),
              VObj::CUnicodeString(runtime) + u"/Tovin.PaperlaneBR.HL.anna");
    EXPECT_EQ(VeltNet::GetServerLockPath(u"a"), VObj::CUnicodeString(runtime) + u"/a.lock");
}

TEST_F(EndpointTest, NameThatIsNotOneShortComponent_IsRefused) {
    // Empty names, parent steps and slashes would lead to the folder itself or out of it.
    for (const char16_t* name : {u"", u"..", u"a/b", u"../x"}) {
        SCOPED_TRACE(VObj::CUnicodeString(name).ToUtf8());
        EXPECT_EQ(CheckErrorOf([&] { VeltNet::GetSocketPath(name); }).Id,
                  VeltNet::ERR_VELTNET_BAD_NAME);
    }
    // On Linux a socket address holds a path of 108 bytes at most, so 120 letters can't fit.
    EXPECT_EQ(CheckErrorOf([] { VeltNet::GetSocketPath(VObj::CUnicodeString(120, u'n')); }).Id,
              VeltNet::ERR_VELTNET_BAD_NAME);
}

TEST_F(EndpointTest, RuntimeFolderOthersMayWriteTo_IsRefused) {
    std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    // Whoever may write to the folder could replace the sockets in it, so the folder is refused as
    // a whole.
    ASSERT_EQ(::chmod(runtime.c_str(), 0777), 0);
    EXPECT_EQ(CheckErrorOf([] { VeltNet::GetSocketFolder(); }).Id,
              VeltNet::ERR_VELTNET_UNSAFE_FOLDER);
}

TEST_F(EndpointTest, WithoutRuntimeFolder_APrivateFolderOfTheUserIsMade) {
    TestSupport::CTempFolder tmp;
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", tmp.PathUtf8().c_str(), 1);
    VObj::CUnicodeString folder = VeltNet::GetSocketFolder();
    ::unsetenv("TMPDIR");
    // The user id in the name keeps users of a common temporary folder apart, such as veltnet-1000
    // for user 1000.
    EXPECT_EQ(folder, tmp.File(u"veltnet-" + VObj::UnicodeStr(int64_t{::geteuid()})));
    struct stat info {};
    ASSERT_EQ(::stat(folder.ToUtf8().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(PeerCheck, OnlyOurOwnUserIsAccepted) {
    int64_t own = ::geteuid();
    EXPECT_TRUE(VeltNet::IsSameUserPeer(own));
    EXPECT_FALSE(VeltNet::IsSameUserPeer(own + 1));
    // Picks an id that surely differs from ours: root is refused as well unless we are root
    // ourselves.
    EXPECT_FALSE(VeltNet::IsSameUserPeer(own == 0 ? 65534 : 0));
    // GetPeerUserId gives -1 when it fails, and that must not pass as a match.
    EXPECT_FALSE(VeltNet::IsSameUserPeer(-1));
}

TEST(PeerCheck, PeerUserId_ComesFromTheSocket) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends were made by this process, so the peer is our own user.
    EXPECT_EQ(VeltNet::GetPeerUserId(pair[0]), static_cast<int64_t>(::geteuid()));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(VeltNet::GetPeerUserId(-1), -1);
}
