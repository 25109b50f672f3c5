// paperlane-br as the station meets it: the station's client starts the
// built program, hands it tasks whose files the test wrote as the station
// would, and receives its notices.
#include "background/BackgroundSettings.h"
#include "export/ExportFixture.h"
#include "export/ExportTaskFile.h"
#include "foundation/SharedDefs.h"
#include "foundation/StationLog.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/background.h"
#include "resources/messages/pdf.h"
#include "shell/PaperlaneBRClient.h"
#include "support/MessagePosterRecorder.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using TestSupport::CMessagePosterRecorder;
using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

constexpr int Processed = WM_TOVIN_PAPERLANE_EXPORT_BATCH_PROCESSED;

// An FTP server that takes connections and never says a word: an export
// to it runs until it is cancelled.
class CSilentServer {
public:
    CSilentServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_socket, 8) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no listening socket";
        m_port = ntohs(address.sin_port);
    }
    ~CSilentServer() { ::close(m_socket); }
    CUnicodeString Url() const {
        return CUnicodeString::FromUtf8("ftp://127.0.0.1:" + std::to_string(m_port) + "/in");
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

class PaperlaneBR : public CExportFixture {
protected:
    void SetUp() override {
        CExportFixture::SetUp();
        // The processes of these tests end soon after their station.
        BackgroundSettings::SetIdleExitDelay(300);
        BuildStandardBatch();
        CPaperlaneBRClient::CParams params;
        params.ProgramPath = PAPERLANE_BR_PROGRAM;
        params.Connect.StartTimeoutMs = 10000;
        params.Connect.CallTimeoutMs = 5000;
        Client = VObj::MakeObject<CPaperlaneBRClient>(params);
    }
    void TearDown() override {
        Client.Reset();
        CExportFixture::TearDown();
    }
    CExportOptions Options() const { return WithFolder(FolderOptions(ifTif, icGray)); }

    // The task file as the station writes it before AddTask.
    void WriteTask(int32_t taskId, TExportType type, const CExportOptions& options) {
        WriteExportTaskFile(true, taskId, type, Batch, &options, {}, {}, {},
                            VObj::CHashTable<int32_t>(), {}, -1, false);
    }
    // Hands on the client's input until that many messages were posted.
    bool WaitForPosted(size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Poster.GetPosted().size() < count && std::chrono::steady_clock::now() < deadline)
            Client->WaitForInput(100);
        return Poster.GetPosted().size() >= count;
    }
    static CMessagePosterRecorder::CMessage Message(intptr_t taskId) {
        return {Processed, taskId, 0};
    }
    // The result file of the task; none when there is none.
    static std::optional<CExportTaskFileContent> ReadResult(int32_t taskId) {
        CExportTaskFileContent result;
        if (!ReadExportTaskFile(false, taskId, nullptr, result))
            return std::nullopt;
        return result;
    }
    static std::string LogText() {
        const std::string log = FS::ReadFileBytes(GetLogFolderFilePath(LogFileName));
        return CUnicodeString(
                   std::u16string(reinterpret_cast<const char16_t*>(log.data()), log.size() / 2))
            .ToUtf8();
    }
    // The background process this test's client started: the program
    // running with this test's home folder.
    static pid_t BackgroundProcessId() {
        const std::string program = std::filesystem::canonical(PAPERLANE_BR_PROGRAM).string();
        const std::string home = std::string("HOME=") + std::getenv("HOME");
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::error_code error;
            if (std::filesystem::read_symlink(entry.path() / "exe", error).string() != program)
                continue;
            std::ifstream environ(entry.path() / "environ", std::ios::binary);
            for (std::string variable; std::getline(environ, variable, '\0');) {
                if (variable == home)
                    return std::stoi(name);
            }
        }
        return 0;
    }

    CMessagePosterRecorder Poster;
    VObj::CPtr<CPaperlaneBRClient> Client;
};

TEST_F(PaperlaneBR, FolderTask_IsExportedAndItsResultAnnounced) {
    WriteTask(7, etFolder, Options());
    Client->AddTask(7);
    ASSERT_TRUE(WaitForPosted(1));
    EXPECT_EQ(Poster.GetPosted(), std::vector{Message(7)});
    EXPECT_FALSE(FS::AccessFile(GetBatchXmlFilePath(7, true))) << "the task file is consumed";

    // The same files as the station's own export of the batch.
    const auto background = Names(ReadTree(Root.PathUtf8()));
    FS::DelTree(Root.File(u"Invoices"));
    FS::Remove(Root.File(u"Invoices.xml"));
    ASSERT_TRUE(Export(etFolder, Options()));
    EXPECT_EQ(background, Names(ReadTree(Root.PathUtf8())));
    EXPECT_NE(std::find(background.begin(), background.end(), "Invoices/Contract.tif"),
              background.end());
    const auto result = ReadResult(7);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Success);
    EXPECT_EQ(result->ResultPath, Root.File(u"Invoices"));
    EXPECT_FALSE(result->Time.IsEmpty());
    EXPECT_TRUE(result->Notes.IsEmpty());

    const std::string log = LogText();
    EXPECT_NE(
        log.find(
            VObj::GetMessageText(MSG_PL_LOG_BACKGROUND_EXPORT_START, u"7", u"Invoices").ToUtf8()),
        std::string::npos);
    EXPECT_NE(
        log.find(
            VObj::GetMessageText(MSG_PL_LOG_BACKGROUND_EXPORT_DONE, u"7", u"Invoices").ToUtf8()),
        std::string::npos);
    // The station's own workspace file is none of its business.
    EXPECT_FALSE(FS::AccessFile(FS::Merge(GetDataFolder(), u"workspace.xml")));
}

// The recognition server's hot folder, as a destination that needs its
// server objects registered in the program.
TEST_F(PaperlaneBR, RecognitionServerTask_ArrivesInTheHotFolder) {
    FS::MakeDir(Root.File(u"OCR"));
    CExportOptions options;
    options.GWOptions.ServerLocation = Root.Path();
    options.GWOptions.Workflow = u"OCR";
    WriteTask(12, etGW, options);
    Client->AddTask(12);
    ASSERT_TRUE(WaitForPosted(1));
    const auto result = ReadResult(12);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Success) << result->Notes.ToUtf8();
    const auto tree = Names(ReadTree(Root.PathUtf8() + "/OCR"));
    EXPECT_NE(std::find(tree.begin(), tree.end(), "Invoices - Contract/Invoices - Contract.tif"),
              tree.end());
}

// Nobody answers in the background: the first failure aborts, its text
// becomes the notes, and the resume values reached travel in the result->
TEST_F(PaperlaneBR, FailingTask_EndsWithTheFailureAsNotesAndTheResumeValues) {
    CWorkspaceItem* third = Batch->First()->Next()->Next(); // loose page 3
    FS::WriteFileAtomic(GetPageFilePath(static_cast<CPage*>(third)->GetId(), pfkImage), "no image");
    WriteTask(8, etFolder, Options());
    Client->AddTask(8);
    ASSERT_TRUE(WaitForPosted(1));
    EXPECT_EQ(Poster.GetPosted(), std::vector{Message(8)});
    const auto result = ReadResult(8);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Success);
    EXPECT_FALSE(result->Notes.IsEmpty());
    EXPECT_EQ(result->ResultPath, Root.File(u"Invoices"));
    EXPECT_EQ(result->ExportType, etFolder);
    EXPECT_EQ(result->ExportOptions.FolderOptions, Options().FolderOptions);
    EXPECT_EQ(result->ExportedItemIndices.GetCount(), 2);
    EXPECT_TRUE(result->ExportedItemIndices.Has(0) && result->ExportedItemIndices.Has(1));
    EXPECT_NE(LogText().find(VObj::GetMessageText(MSG_PL_LOG_BACKGROUND_EXPORT_FAILED, u"8",
                                                  u"Invoices", result->Notes)
                                 .ToUtf8()),
              std::string::npos);
}

// A page whose files went away since the task file was written would be
// dropped on reading, exporting the batch without it and shifting the
// exported indices: the task fails instead and stays resumable.
TEST_F(PaperlaneBR, TaskWithAPageWithoutFiles_FailsBeforeExporting) {
    CWorkspaceItem* third = Batch->First()->Next()->Next(); // loose page 3
    for (int kind = pfkRaw; kind < PageFileKindCount; ++kind)
        FS::RemoveIgnoreErrors(GetPageFilePath(static_cast<CPage*>(third)->GetId(), kind));
    VObj::CHashTable<int32_t> exported;
    exported.Set(0);
    const CExportOptions options = Options();
    WriteExportTaskFile(true, 11, etFolder, Batch, &options, Root.File(u"Invoices"), {}, {},
                        exported, {}, -1, false);
    Client->AddTask(11);
    ASSERT_TRUE(WaitForPosted(1));
    const auto result = ReadResult(11);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Success);
    EXPECT_EQ(result->Notes, VObj::GetMessageText(ERR_PL_PAGE_FILE_DELETED));
    EXPECT_EQ(result->ResultPath, Root.File(u"Invoices"));
    EXPECT_EQ(result->ExportedItemIndices, exported);
    EXPECT_TRUE(ReadTree(Root.PathUtf8()).empty());
}

TEST_F(PaperlaneBR, CancelTask_StopsTheRunningExport) {
    CSilentServer server;
    CExportOptions options;
    options.FTPOptions.URL = server.Url();
    WriteTask(9, etFTP, options);
    Client->AddTask(9);
    // The runner took the task once its file is gone; it now waits for
    // the server's greeting.
    ASSERT_TRUE(TestSupport::WaitUntil([] { return !FS::AccessFile(GetBatchXmlFilePath(9, true)); },
                                       10000));
    Client->CancelTask(9);
    ASSERT_TRUE(WaitForPosted(1));
    EXPECT_EQ(Poster.GetPosted(), std::vector{Message(9)});
    const auto result = ReadResult(9);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Success);
    EXPECT_EQ(result->Notes, VObj::GetMessageText(MSG_PL_BACKGROUND_EXPORT_CANCELLED));
    EXPECT_EQ(result->ExportType, etFTP);
    EXPECT_EQ(result->ExportOptions.FTPOptions.URL, server.Url());
}

TEST_F(PaperlaneBR, TaskWithoutTaskFile_GetsAFailureResult) {
    Client->AddTask(10);
    ASSERT_TRUE(WaitForPosted(1));
    const auto result = ReadResult(10);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Success);
    EXPECT_EQ(result->Notes, VObj::GetMessageText(ERR_PL_BACKGROUND_NO_TASK_FILE, u"10"));
    EXPECT_TRUE(result->ResultPath.IsEmpty());
}

TEST_F(PaperlaneBR, KilledBackgroundProcess_IsALostConnection) {
    Client->Connect();
    pid_t pid = 0;
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return (pid = BackgroundProcessId()) > 0; }));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(WaitForPosted(1));
    EXPECT_EQ(Poster.GetPosted(), std::vector{Message(0)});
}

} // namespace
