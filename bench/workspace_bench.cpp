// The workspace model at the size of a busy station: 100 batches of 10
// documents of 10 pages, built through the workspace's operations, selected,
// moved and undone; and the memory a 10,000-page tree takes without images.
#include "ScratchStation.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/FileSystem.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/Page.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int BatchCount = 100;
constexpr int DocumentsPerBatch = 10;
constexpr int PagesPerDocument = 10;
constexpr int PageCount = BatchCount * DocumentsPerBatch * PagesPerDocument;

// Made at the first use, after the libraries' own statics.
void UseScratchStation() {
    static CBenchScratchStation station("pl_workspace_bench");
}

// Counts the notices as a main window would receive them.
class CCountingOwner : public IWorkspaceCallback {
public:
    void OnItemsRemoving(const CWorkspaceItemList& items) override { Items += items.Size(); }
    void OnItemsInserted(const CWorkspaceItemList& items) override { Items += items.Size(); }
    void OnItemsChanged(const CWorkspaceItemList& items) override { Items += items.Size(); }
    void OnSelectionChanged(const CWorkspaceItemList& items) override { Items += items.Size(); }
    void ShowPage(CPage&) override {}
    void OnCurrentBatchChanged() override { ++Items; }
    bool IsItemExpanded(CWorkspaceItem&) override { return true; }
    bool IsBatchTypeFilterOn() override { return false; }
    void SetProgress(int, int, bool) override {}
    void SetProgressText(const VObj::CUnicodeString&) override {}
    void EndProgress() override {}
    int AskUser(const VObj::CUnicodeString&) override { return auAbort; }
    void UpdateViews() override {}
    bool IsBusy() override { return false; }
    void StopScanning() override {}
    long long Items = 0;
};

// Every page comes from one multi-page source file, so that the pages
// count as present without an image file each.
void Build(CWorkspace& workspace) {
    UseScratchStation();
    int32_t raw = workspace.AllocateRawImageId(PageCount);
    std::ofstream(GetPageFilePath(raw, pfkRaw).ToUtf8()) << "raw";
    CBatch* previous = nullptr;
    CRegistrationParams none;
    for (int b = 0; b < BatchCount; ++b) {
        CBatch* batch = workspace.NewBatch(previous, {}, -1, &none, u"Batch " + VObj::UnicodeStr(b),
                                           std::nullopt, nullptr, true);
        CUndoGroupScope group(workspace.GetUndoStack());
        CWorkspaceItem* after = batch;
        for (int d = 0; d < DocumentsPerBatch; ++d) {
            CDocument& document =
                batch->InsertDocument(*after, after == batch, true, {}, prNormal, none, {});
            CWorkspaceItem* place = &document;
            for (int p = 0; p < PagesPerDocument; ++p)
                place =
                    &batch->InsertPage(*place, place == &document, raw, d * PagesPerDocument + p,
                                       workspace.AllocateImageId(), {});
            after = &document;
        }
        previous = batch;
    }
}

// Resident and peak memory of the process, in bytes.
long long StatusValue(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::string(key).size())) * 1024;
    return 0;
}

void Workspace_TreeMemory(benchmark::State& state) {
    UseScratchStation();
    for (auto _ : state) {
        long long before = StatusValue("VmRSS:");
        size_t heapBefore = mallinfo2().uordblks;
        auto workspace = std::make_unique<CWorkspace>(nullptr);
        Build(*workspace);
        long long after = StatusValue("VmRSS:");
        // The heap the tree holds (with its 32 undo steps), and how far the
        // process's resident memory grew for it.
        state.counters["tree_heap_MB"] =
            static_cast<double>(mallinfo2().uordblks - heapBefore) / (1024.0 * 1024.0);
        state.counters["rss_growth_MB"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
        state.counters["peak_process_MB"] =
            static_cast<double>(StatusValue("VmHWM:")) / (1024.0 * 1024.0);
        state.counters["pages"] = PageCount;
    }
}

void Workspace_BuildSelectMoveUndo(benchmark::State& state) {
    for (auto _ : state) {
        CCountingOwner owner;
        CWorkspace workspace(&owner);
        Build(workspace);
        // Select every batch's pages as a range, one batch after the other.
        for (CBatch* batch = workspace.GetFirstBatch(); batch;
             batch = workspace.GetNextBatch(*batch)) {
            workspace.SelectItem(batch->GetFirstPage(), false, false);
            workspace.SelectItem(batch->GetLastPage(), false, true);
        }
        // Move each batch's first document to the end of the next batch.
        for (CBatch* batch = workspace.GetFirstBatch(); batch && workspace.GetNextBatch(*batch);
             batch = workspace.GetNextBatch(*batch)) {
            CBatch* next = workspace.GetNextBatch(*batch);
            CUndoGroupScope group(workspace.GetUndoStack());
            workspace.MoveItems({batch->GetFirstDocument()}, next->Last(), false, false);
        }
        // Take back as much as the history holds.
        int undone = 0;
        for (; workspace.GetUndoStack().CanUndo(); ++undone)
            workspace.GetUndoStack().Undo();
        state.counters["undone_steps"] = undone;
        state.counters["notified_items"] = static_cast<double>(owner.Items);
        benchmark::DoNotOptimize(owner.Items);
    }
    state.SetItemsProcessed(state.iterations() * PageCount);
}

} // namespace

BENCHMARK(Workspace_TreeMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Workspace_BuildSelectMoveUndo)->Unit(benchmark::kMillisecond);
