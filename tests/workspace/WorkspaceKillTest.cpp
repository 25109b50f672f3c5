#include "WorkspaceFileFixture.h"

#include "support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace FileSystem = VObj::FileSystem;

namespace {

// A station that is changing its workspace and saving it at idle is killed
// at random points; every time, the next start loads the workspace and has
// at least what the last finished save held.
class WorkspaceKill : public CWorkspaceFileFixture {
protected:
    static VObj::CUnicodeString ProgressFile() {
        return FileSystem::Merge(GetDataFolder(), u"saved-pages.txt");
    }
    static int CountPages(CWorkspace& workspace) {
        int count = 0;
        for (CBatch* batch = workspace.GetFirstBatch(); batch;
             batch = workspace.GetNextBatch(*batch))
            count += batch->GetPageCount();
        return count;
    }
    static int SavedPages() {
        if (!FileSystem::AccessFile(ProgressFile()))
            return 0;
        return std::stoi(FileSystem::ReadFileBytes(ProgressFile()));
    }

    // The child: adds a page every millisecond (a new batch every 25 pages,
    // with a rename now and then) and saves whenever the idle save is due;
    // after each save it notes how many pages that save held.
    void ChangeAndSaveUntilKilled() {
        CWorkspace workspace(&Owner, &Owner);
        Context.SetWorkspace(&workspace);
        workspace.Start();
        workspace.GetIdleSave().SetDelays(std::chrono::milliseconds(5),
                                          std::chrono::milliseconds(20));
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int step = 0; std::chrono::steady_clock::now() < end; ++step) {
            CBatch* batch = workspace.GetLastBatch();
            if (!batch || batch->GetPageCount() >= 25) {
                CRegistrationParams none;
                batch = workspace.NewBatch(batch, {}, -1, &none, {}, std::nullopt, nullptr, true);
            }
            if (step % 7 == 0)
                batch->Rename(VObj::UnicodeStr(static_cast<int32_t>(step)) + u"  renamed");
            int32_t id = workspace.AllocateImageId();
            WritePageFile(id, pfkOriginal);
            CWorkspaceItem* last = batch->Last();
            batch->InsertPage(last ? *last : *batch, last == nullptr, -1, 0, id, {});
            if (workspace.SaveWhenIdle())
                FileSystem::WriteFileAtomic(ProgressFile(), std::to_string(CountPages(workspace)));
            usleep(1000);
        }
        _exit(0);
    }
};

TEST_F(WorkspaceKill, EveryStartAfterAKillLoadsTheLastSave) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(20, 180);
    Workspace.reset();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        pid_t child = TestSupport::StartChildProcess([this] { ChangeAndSaveUntilKilled(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        TestSupport::WaitForChildProcess(child);

        int saved = SavedPages();
        Restart();
        EXPECT_EQ(Warnings.Warnings, std::vector<std::string>{});
        EXPECT_FALSE(CWorkspace::HasKeptAsideWorkspaceFile());
        int loaded = CountPages(Ws());
        EXPECT_GE(loaded, saved);
        // This start's own save is the next round's starting point.
        Workspace.reset();
        Context.SetWorkspace(nullptr);
        FileSystem::WriteFileAtomic(ProgressFile(), std::to_string(loaded));
    }
}

} // namespace
