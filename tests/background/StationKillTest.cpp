#include "background/ExportTaskRunner.h"

#include "export/ExportFixture.h"
#include "export/ExportTaskFile.h"
#include "export/ExportTaskJournal.h"
#include "foundation/SharedDefs.h"
#include "support/ChildProcess.h"
#include "workspace/WorkspaceBatchTypeContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

// A station saving its workspace while the background process exports a
// batch as PDF is killed at random moments. Every time, the next start of
// the background process and of the station leaves no temporary file of
// the station in the data folder, and the batch folder, once the export
// is finished (resumed when the kill cut it short), holds exactly the
// delivered files: no leftovers, no second folder.
class KilledStation : public CExportFixture {
protected:
    void SetUp() override {
        CExportFixture::SetUp();
        for (int i = 0; i < 2; ++i)
            AddImagePage(*Batch, Pattern(Image::ctGray, uint32_t(i + 1)));
        CDocument& document = AddDocumentWith(u"Contract", 0);
        for (int i = 0; i < 2; ++i)
            AddImagePage(document, Pattern(Image::ctColor, uint32_t(i + 7)));
        Options = WithFolder(FolderOptions(ifPdf, icGray, dsAsFolder));
        Context.SetWorkspace(Workspace.get());
    }

    // Every temporary file of the station under the folder.
    static std::vector<std::string> Temporaries(const std::string& folder) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            int64_t pid = 0;
            if (FS::IsTemporaryFileName(CUnicodeString::FromUtf8(entry.path().filename().string()),
                                        pid))
                found.push_back(entry.path().lexically_relative(folder).string());
        }
        return found;
    }
    void WriteTask(int32_t taskId, const CExportTaskFileContent& resume) {
        WriteExportTaskFile(true, taskId, resume.ExportType, Batch, &Options, resume.ResultPath, {},
                            {}, resume.ExportedItemIndices, resume.ItemToRemove, resume.DestID,
                            false);
    }
    // One task through the runner, as the background process runs it.
    static bool Run(int32_t taskId) {
        CExportTaskRunner runner;
        const std::atomic<bool> cancel{false};
        return runner.RunTask(taskId, cancel);
    }

    // The child: saves the workspace now and then, runs the export task,
    // and goes on saving until it is killed.
    [[noreturn]] void SaveAndExportUntilKilled(int32_t taskId) {
        Ws().GetIdleSave().SetDelays(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
        for (int i = 0; i < 3; ++i)
            Ws().Save();
        Run(taskId);
        for (;;)
            Ws().Save();
    }

    CExportOptions Options;
    CWorkspaceBatchTypeContext Context;
};

TEST_F(KilledStation, NextStartLeavesNoTemporaryFileAndTheBatchFolderOnlyWhatWasDelivered) {
    // What the export delivers when nothing interrupts it, and how long it
    // takes; the kills fall within that time.
    const auto started = std::chrono::steady_clock::now();
    WriteTask(1, {});
    ASSERT_TRUE(Run(1));
    const auto took = std::chrono::steady_clock::now() - started;
    const std::vector<std::string> delivered = Names(ReadTree(Root.PathUtf8()));
    CExportTaskFileContent first;
    ASSERT_TRUE(ReadExportTaskFile(false, 1, nullptr, first));

    std::mt19937 random(2024);
    const int64_t span =
        std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    std::uniform_int_distribution<int64_t> delay(0, span * 6 / 5);
    for (int32_t taskId = 2; taskId < 12; ++taskId) {
        SCOPED_TRACE(taskId);
        std::filesystem::remove_all(Root.PathUtf8());
        FS::MakeDir(Root.Path());
        WriteTask(taskId, {});
        const pid_t child =
            TestSupport::StartChildProcess([&] { SaveAndExportUntilKilled(taskId); });
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        TestSupport::WaitForChildProcess(child);

        // The background process starts again first, then the station.
        CExportTaskRunner runner;
        for (int32_t interrupted : runner.FindInterruptedTasks())
            runner.WriteFailureResult(interrupted, u"killed");
        {
            CWorkspace station(&Owner, &Owner);
            Context.SetWorkspace(&station);
            station.Start();
            EXPECT_EQ(Temporaries(GetDataFolder().ToUtf8()), std::vector<std::string>{});
            EXPECT_FALSE(FS::Exists(GetRunningTaskFilePath(taskId)));
            EXPECT_FALSE(FS::Exists(CExportTaskJournal::GetPath(taskId)));
            Context.SetWorkspace(Workspace.get());
        }

        // The task as the station finds it: still waiting (the background
        // process then takes it), done, or failed with where it stopped,
        // which a resume takes up.
        if (FS::AccessFile(GetBatchXmlFilePath(taskId, true)))
            Run(taskId);
        CExportTaskFileContent result;
        ASSERT_TRUE(ReadExportTaskFile(false, taskId, nullptr, result));
        if (!result.Success) {
            WriteTask(taskId + 100, result);
            ASSERT_TRUE(Run(taskId + 100));
            ASSERT_TRUE(ReadExportTaskFile(false, taskId + 100, nullptr, result));
            EXPECT_TRUE(result.Success);
        }
        EXPECT_EQ(result.ResultPath, Root.File(u"Invoices"));
        EXPECT_EQ(Names(ReadTree(Root.PathUtf8())), delivered);
        EXPECT_EQ(Temporaries(Root.PathUtf8()), std::vector<std::string>{});
    }
}

} // namespace
