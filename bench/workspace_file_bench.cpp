// The workspace file of a busy station: 100 batches of 10 documents of 10
// pages, each page with its image file and a source, saved and loaded; the
// load beside a bare parse of the same file by the XML layer (libxml2
// without anything of the workspace).
#include "ScratchStation.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/xml/Document.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/Page.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceBatchTypeContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Measures saving and loading a 10,000-page workspace against a plain XML parse. The first call of
// Station builds the tree, saves it and keeps the folders for the rest of the run; the benchmarks
// then work on that one file. They also share one context: each benchmark that needs a workspace
// sets its own there before loading, and sets null before that workspace is destroyed, so the
// context never points at a dead one.
constexpr int BatchCount = 100;
constexpr int DocumentsPerBatch = 10;
constexpr int PagesPerDocument = 10;
constexpr int PageCount = BatchCount * DocumentsPerBatch * PagesPerDocument;

// A scratch station (folders in a temporary folder) with the saved
// 10,000-page workspace and its page files. Made at the first use.
struct CScratchStation {
    CScratchStation() : folders("pl_workspace_file_bench") {
        auto workspace = std::make_unique<CWorkspace>(nullptr);
        context.SetWorkspace(workspace.get());
        Build(*workspace);
        workspace->Save();
        fileBytes = VObj::FileSystem::GetFileSize(CWorkspace::GetWorkspaceFilePath());
        // The workspace ends with this constructor, but the context lives on in the static
        // station.
        context.SetWorkspace(nullptr);
    }

    static void Build(CWorkspace& workspace) {
        CBatch* previous = nullptr;
        CRegistrationParams none;
        for (int b = 0; b < BatchCount; ++b) {
            CBatch* batch =
                workspace.NewBatch(previous, {}, -1, &none, u"Batch " + VObj::UnicodeStr(b),
                                   std::nullopt, nullptr, true);
            CWorkspaceItem* after = batch;
            for (int d = 0; d < DocumentsPerBatch; ++d) {
                // Each item goes in after the one before it, and the flag is true only for the
                // first child: document 0 follows the batch with true, document 1 follows document
                // 0 with false. Pages do the same below their document.
                CDocument& document =
                    batch->InsertDocument(*after, after == batch, true, {}, prNormal, none, {});
                CWorkspaceItem* place = &document;
                for (int p = 0; p < PagesPerDocument; ++p) {
                    // The same id names the image file and goes to the page, so each page finds a
                    // file at its own path.
                    int32_t id = workspace.AllocateImageId();
                    std::ofstream(GetPageFilePath(id, pfkImage).ToUtf8()) << "image";
                    CPageSourceInfo source;
                    source.SourcePath = u"/home/operator/scans/2026-12-19";
                    source.SourceFile = u"scan " + VObj::UnicodeStr(id) + u".tif";
                    place = &batch->InsertPage(*place, place == &document, -1, 0, id, source);
                }
                after = &document;
            }
            previous = batch;
        }
        workspace.GetUndoStack().Clear();
    }

    // Declared first, so the folders exist before the context is made and go only after it.
    CBenchScratchStation folders;
    CWorkspaceBatchTypeContext context;
    int64_t fileBytes = 0;
};

// The benchmarks call this before their timed loops, so the building is not measured, whichever of
// them runs first.
CScratchStation& Station() {
    static CScratchStation station;
    return station;
}

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void WorkspaceFile_Save(benchmark::State& state) {
    CScratchStation& station = Station();
    CWorkspace workspace(nullptr);
    station.context.SetWorkspace(&workspace);
    // Loaded before the loop, so that only the saves are timed.
    workspace.Load(CWorkspace::GetWorkspaceFilePath());
    for (auto _ : state)
        workspace.Save();
    station.context.SetWorkspace(nullptr);
    state.counters["file_MB"] = static_cast<double>(station.fileBytes) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * PageCount);
}

void WorkspaceFile_BareParse(benchmark::State& state) {
    // Called only to make sure that the file exists.
    Station();
    VObj::CUnicodeString path = CWorkspace::GetWorkspaceFilePath();
    for (auto _ : state) {
        Xml::CDocument document;
        benchmark::DoNotOptimize(document.LoadFile(path));
    }
    state.SetItemsProcessed(state.iterations() * PageCount);
}

void WorkspaceFile_Load(benchmark::State& state) {
    CScratchStation& station = Station();
    VObj::CUnicodeString path = CWorkspace::GetWorkspaceFilePath();
    for (auto _ : state) {
        CWorkspace workspace(nullptr);
        station.context.SetWorkspace(&workspace);
        workspace.Load(path);
        benchmark::DoNotOptimize(workspace.GetFirstBatch());
        // Only the reset of the context is left out of the time. The workspace is destroyed at the
        // closing brace, after timing resumes, so freeing the tree counts here.
        state.PauseTiming();
        station.context.SetWorkspace(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * PageCount);
}

// Both in one run, alternating, with the ratio the target is about.
void WorkspaceFile_LoadBesideBareParse(benchmark::State& state) {
    CScratchStation& station = Station();
    VObj::CUnicodeString path = CWorkspace::GetWorkspaceFilePath();
    double loadMs = 0;
    double parseMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            Xml::CDocument document;
            benchmark::DoNotOptimize(document.LoadFile(path));
        }
        // Taken after the block has closed, so the parse time includes freeing the document.
        auto parsed = std::chrono::steady_clock::now();
        {
            CWorkspace workspace(nullptr);
            station.context.SetWorkspace(&workspace);
            workspace.Load(path);
            // Taken before the workspace is destroyed, so load_ms leaves out freeing the tree,
            // unlike the time of WorkspaceFile_Load.
            auto loaded = std::chrono::steady_clock::now();
            loadMs += Milliseconds(loaded - parsed);
            station.context.SetWorkspace(nullptr);
        }
        parseMs += Milliseconds(parsed - start);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["bare_parse_ms"] = parseMs / n;
    state.counters["load_ms"] = loadMs / n;
    // A ratio of the sums, which needs no division by n: 150 ms of loads over 60 ms of parses give
    // 2.5.
    state.counters["load_per_parse"] = loadMs / parseMs;
    state.counters["file_MB"] = static_cast<double>(station.fileBytes) / (1024.0 * 1024.0);
}

} // namespace

// With no fixed iteration count the library may call a function several times to find one; the
// static station is not built again for that.
BENCHMARK(WorkspaceFile_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(WorkspaceFile_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(WorkspaceFile_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(WorkspaceFile_LoadBesideBareParse)->Unit(benchmark::kMillisecond);
