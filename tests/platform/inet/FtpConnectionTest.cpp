/*
 * Runs the FTP client against a real server on the loopback address and checks both sides: what
 * the client returns or throws, and what lands on disk. One server and its root folder are static
 * and shared by the suite, while each test gets a subfolder named after itself, so leftovers of
 * one test don't reach another. A test usually opens its connection into that subfolder, sends
 * requests with relative names and then looks at the same folder through the file system. Two
 * tests start a server of their own, one that refuses passive mode and one that is stopped again.
 */
#include "platform/inet/FtpConnection.h"

#include "platform/inet/InternetException.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/inet.h"
#include "support/FtpServerFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

using namespace Internet;
using VObj::CUnicodeString;

namespace {

// One server for the suite, over a folder the tests look into directly.
class FtpConnectionTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The root folder has to exist before the
    // server starts, because its path is what the server is given to serve. A failed start is only
    // remembered here as text in s_skip; SetUp turns it into a skip of each test.
    static void SetUpTestSuite() {
        s_root = std::make_unique<TestSupport::CTempFolder>();
        s_server = std::make_unique<TestSupport::CFtpServerFixture>();
        TestSupport::CFtpServerFixture::COptions options;
        options.Anonymous = true;
        if (!s_server->Start(s_root->PathUtf8(), options))
            s_skip = s_server->GetError();
    }
    static void TearDownTestSuite() {
        // The server goes first, so that it no longer serves the folder when the folder is
        // released.
        s_server.reset();
        s_root.reset();
    }
    void SetUp() override {
        if (!s_skip.empty())
            GTEST_SKIP() << s_skip;
        // Every test in a folder of its own.
        m_folder = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Connect opens straight into this folder, so it must exist before a test connects. The
        // skip above leaves SetUp early, and gtest then doesn't run the test body.
        std::filesystem::create_directory(Local(m_folder));
    }

    static std::string Local(const std::string& name) { return s_root->PathUtf8() + "/" + name; }
    // Gives the path on disk of something the client knows by a name relative to its starting
    // folder: "doc" in the client is root/test name/doc here.
    std::string Mine(const std::string& name) const { return Local(m_folder + "/" + name); }
    void Connect(CFtpConnection& connection, unsigned flags = CFtpConnection::flagPassive) {
        connection.Open(u"127.0.0.1", s_server->Port(), CUnicodeString::FromUtf8(m_folder), u"user",
                        u"secret", flags);
    }

    static inline std::unique_ptr<TestSupport::CTempFolder> s_root;
    static inline std::unique_ptr<TestSupport::CFtpServerFixture> s_server;
    static inline std::string s_skip;
    std::string m_folder;
};

// The server's reply reaches the operator; the password never does.
TEST_F(FtpConnectionTest, RefusedLogin_ShowsTheServersReplyWithoutThePassword) {
    CFtpConnection connection;
    try {
        connection.Connect(u"127.0.0.1", s_server->Port(), u"user", u"wrong-Pa55", 0);
        FAIL() << "logged in";
    } catch (const CInternetException& e) {
        EXPECT_EQ(e.GetMessageId(), ERR_PL_INTERNET_LOGIN_REFUSED);
        EXPECT_EQ(e.GetReplyCode(), 530);
        const std::string text = e.GetErrorText().ToUtf8();
        EXPECT_NE(text.find("530 "), std::string::npos) << text;
        EXPECT_NE(text.find("\"user\""), std::string::npos) << text;
        EXPECT_EQ(text.find("wrong-Pa55"), std::string::npos) << text;
    }
    EXPECT_FALSE(connection.IsOpen());
}

TEST_F(FtpConnectionTest, Transfers_ArriveByteForByteInPassiveAndActiveMode) {
    TestSupport::CTempFolder local;
    std::string bytes;
    // The values run through 0 to 250 and repeat after 251 bytes, since 7 and 251 share no factor.
    // Zero, line feed and carriage return are therefore among them, for instance 109 * 7 % 251 =
    // 10, and a transfer that converted line ends or stopped at a zero byte would fail the
    // comparison.
    for (int i = 0; i < 300000; ++i)
        bytes += char(i * 7 % 251);
    const CUnicodeString file = local.Write(u"page.tif", bytes);
    for (unsigned flags : {CFtpConnection::flagPassive, 0u}) {
        SCOPED_TRACE(flags ? "passive" : "active");
        CFtpConnection connection;
        Connect(connection, flags);
        EXPECT_EQ(connection.GetCurrentDirectory(), u"/" + CUnicodeString::FromUtf8(m_folder));
        // Both passes work in the same test folder, so each needs a folder name of its own;
        // creating the same one twice would be refused.
        const CUnicodeString folder = flags ? u"Stapel 1" : u"Stapel 2";
        connection.CreateDirectory(folder);
        connection.SetCurrentDirectory(folder);
        connection.PutFile(file, u"Seite ä 1.tif");
        // The path climbs out of the current folder, so the file lands beside it as "Stapel
        // 1.xml". That is why the listing below must hold the page alone.
        connection.PutData("<Batch/>", u"../" + folder + u".xml");
        const std::string sub = Mine(folder.ToUtf8());
        EXPECT_EQ(VObj::FileSystem::ReadFileBytes(CUnicodeString::FromUtf8(sub + "/Seite ä 1.tif")),
                  bytes);
        EXPECT_EQ(VObj::FileSystem::ReadFileBytes(CUnicodeString::FromUtf8(sub + ".xml")),
                  "<Batch/>");
        EXPECT_EQ(connection.ListNames(), (std::vector<CUnicodeString>{u"Seite ä 1.tif"}));
    }
}

TEST_F(FtpConnectionTest, ServerRefusingPassiveMode_IsServedInActiveMode) {
    TestSupport::CTempFolder root;
    TestSupport::CFtpServerFixture activeOnly;
    TestSupport::CFtpServerFixture::COptions options;
    options.RefusePassive = true;
    ASSERT_TRUE(activeOnly.Start(root.PathUtf8(), options)) << activeOnly.GetError();
    CFtpConnection connection;
    // Passive mode is asked for although this server refuses it, so the client has to change over
    // by itself. Two uploads and a listing follow, which shows that the change also works for
    // later transfers and in both directions of data.
    connection.Open(u"127.0.0.1", activeOnly.Port(), {}, u"user", u"secret",
                    CFtpConnection::flagPassive);
    connection.PutData("first", u"a.tif");
    connection.PutData("second", u"b.tif");
    std::vector<CUnicodeString> names = connection.ListNames();
    // The order of a listing is the server's affair, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<CUnicodeString>{u"a.tif", u"b.tif"}));
    EXPECT_EQ(VObj::FileSystem::ReadFileBytes(root.File(u"a.tif")), "first");
    EXPECT_EQ(VObj::FileSystem::ReadFileBytes(root.File(u"b.tif")), "second");
}

TEST_F(FtpConnectionTest, FilesAndFolders_AreRenamedDeletedAndRemoved) {
    CFtpConnection connection;
    Connect(connection);
    connection.CreateDirectory(u"doc");
    connection.PutData("one", u"doc/a.tif");
    connection.PutData("two", u"doc/b.tif");
    connection.RenameFile(u"doc/b.tif", u"doc/c.tif");
    std::vector<CUnicodeString> names = connection.ListNames(u"doc");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<CUnicodeString>{u"a.tif", u"c.tif"}));
    connection.DeleteFile(u"doc/a.tif");
    connection.DeleteFile(u"doc/c.tif");
    // An empty folder gives an empty list and no exception. Both files have to be gone before the
    // folder itself is removed.
    EXPECT_TRUE(connection.ListNames(u"doc").empty());
    connection.RemoveDirectory(u"doc");
    EXPECT_FALSE(std::filesystem::exists(Mine("doc")));
}

TEST_F(FtpConnectionTest, RefusedRequests_CarryTheServersReply) {
    CFtpConnection connection;
    Connect(connection);
    const CUnicodeString before = connection.GetCurrentDirectory();
    // Each request fails on something that doesn't exist, and all of them run over the same
    // connection. A refusal that left a reply unread would give the next request the wrong answer,
    // so the loop also checks that commands and replies stay in step.
    const std::function<void()> requests[] = {
        [&] { connection.SetCurrentDirectory(u"missing"); },
        [&] { connection.DeleteFile(u"missing.tif"); },
        [&] { connection.RemoveDirectory(u"missing"); },
        [&] { connection.PutData("x", u"missing/a.tif"); },
        [&] { connection.ListNames(u"missing"); },
    };
    for (size_t i = 0; i < std::size(requests); ++i) {
        try {
            requests[i]();
            ADD_FAILURE() << "request " << i << " succeeded";
        } catch (const CInternetException& e) {
            EXPECT_EQ(e.GetReplyCode(), 550) << i;
            EXPECT_EQ(e.GetMessageId(), ERR_PL_INTERNET_SERVER_REFUSED) << i;
            EXPECT_NE(e.GetErrorText().Find(u"550 "), -1) << e.GetErrorText().ToUtf8();
        }
    }
    // A refused change of folder must leave the old one current, and a refusal must not close the
    // connection.
    EXPECT_EQ(connection.GetCurrentDirectory(), before);
    EXPECT_TRUE(connection.IsOpen());
}

TEST_F(FtpConnectionTest, AnonymousLogin_NeedsNoUser) {
    CFtpConnection connection;
    // An empty user name asks for the anonymous login, which works here because the suite's server
    // was started with Anonymous set.
    connection.Open(u"127.0.0.1", s_server->Port(), CUnicodeString::FromUtf8(m_folder), u"", u"",
                    CFtpConnection::flagPassive);
    connection.PutData("x", u"anonymous.txt");
    EXPECT_TRUE(std::filesystem::exists(Mine("anonymous.txt")));
}

TEST_F(FtpConnectionTest, NamesWithControlCharacters_AreRefusedBeforeAnythingIsSent) {
    CFtpConnection connection;
    Connect(connection);
    // The first name below carries a line break followed by "RMD keep". FTP commands end at a line
    // break, so if the name were sent as it stands, the server would see a second command and
    // remove this empty folder. Its survival shows that the name never went out.
    std::filesystem::create_directory(Mine("keep"));
    for (const CUnicodeString& name :
         {CUnicodeString(u"a.tif\r\nRMD keep"), CUnicodeString(u"a\nb"), CUnicodeString(u"")}) {
        try {
            connection.PutData("x", name);
            ADD_FAILURE() << "sent";
        } catch (const VObj::CCheckException& e) {
            EXPECT_EQ(e.GetErrorId(), ERR_PL_INTERNET_BAD_NAME);
        }
        EXPECT_THROW(connection.DeleteFile(name), VObj::CCheckException);
    }
    EXPECT_TRUE(std::filesystem::exists(Mine("keep")));
    CFtpConnection other;
    // A host must be a bare name or address: a path, a user part, a space and an empty string are
    // each refused with the check exception, not with a connection error.
    for (const char16_t* host : {u"127.0.0.1/x", u"user@127.0.0.1", u"a b", u""})
        EXPECT_THROW(other.Connect(host, s_server->Port(), u"user", u"secret", 0),
                     VObj::CCheckException)
            << CUnicodeString(host).ToUtf8();
}

TEST_F(FtpConnectionTest, DisplayUrl_NamesHostPortAndPathOnly) {
    CFtpConnection connection;
    Connect(connection);
    // The space stays as it is, since this text is for display, and neither the user nor the
    // password given to Open may appear in it.
    const std::string url = connection.GetDisplayUrl(u"a b.tif").ToUtf8();
    EXPECT_EQ(url,
              "ftp://127.0.0.1:" + std::to_string(s_server->Port()) + "/" + m_folder + "/a b.tif");
}

TEST_F(FtpConnectionTest, Cancel_StopsTheTransferAndWhatFollows) {
    CFtpConnection connection;
    Connect(connection);
    int asked = 0;
    // The check returns true to go on and false to stop. The first call gives 1 < 2, the second 2
    // < 2, and each later one stays false, so the cancellation lasts. The upload is 8 MiB so that
    // the client asks at least twice before it is done.
    connection.SetCancelCheck([&] { return ++asked < 2; });
    const std::string big(8 << 20, 'x');
    EXPECT_THROW(connection.PutData(big, u"big.bin"), VObj::CUserException);
    EXPECT_THROW(connection.PutData("x", u"small.bin"), VObj::CUserException);
    EXPECT_FALSE(std::filesystem::exists(Mine("small.bin")));
    // A new connection starts afresh.
    connection.Close();
    // The old check would still answer false, so it has to be removed before the connection is
    // opened again.
    connection.SetCancelCheck({});
    Connect(connection);
    connection.PutData("x", u"small.bin");
    EXPECT_TRUE(std::filesystem::exists(Mine("small.bin")));
}

TEST_F(FtpConnectionTest, NoServerOnThePort_IsAConnectionFailure) {
    // A port that was free a moment ago.
    TestSupport::CFtpServerFixture gone;
    ASSERT_TRUE(gone.Start(s_root->PathUtf8()));
    const int port = gone.Port();
    gone.Stop();
    CFtpConnection connection;
    try {
        connection.Connect(u"127.0.0.1", port, u"user", u"secret", 0);
        FAIL() << "connected";
    } catch (const CInternetException& e) {
        EXPECT_EQ(e.GetMessageId(), ERR_PL_INTERNET_CONNECTION_FAILED);
        // No server answered, so there is no reply to report and the code is 0. This tells the
        // case apart from a refusal, which carries the server's number.
        EXPECT_EQ(e.GetReplyCode(), 0);
    }
    EXPECT_FALSE(connection.IsOpen());
}

// Calls in the wrong state count as programming errors and throw CInternalError, not
// CInternetException: a request before the connection is open, and a second Open without a Close
// between.
TEST_F(FtpConnectionTest, Misuse_IsAnInternalError) {
    CFtpConnection connection;
    EXPECT_THROW(connection.PutData("x", u"a"), VObj::CInternalError);
    EXPECT_THROW(connection.GetCurrentDirectory(), VObj::CInternalError);
    Connect(connection);
    EXPECT_THROW(Connect(connection), VObj::CInternalError);
}

} // namespace
