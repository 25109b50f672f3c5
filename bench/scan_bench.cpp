// Scanning at a station's pace: runs of SANE's test device (its largest
// page, 200 by 200 mm, at 300 dpi, from the feeder, ten pages a run, the
// grid picture) through the scan support into a fresh workspace, with
// separation by empty page and the small thumbnail of every page made as
// the page view would. Reports pages per second of the whole scan, and the
// station's own time per page outside the device: the worker's making of
// the files plus the main thread's adding and thumbnails, as wall time and
// as processor time (the wall time grows on a busy machine). At 100 pages a
// minute a page has 600 ms; the station should take at most a tenth.
#include "ScratchStation.h"
#include "foundation/SharedDefs.h"
#include "intake/ImageAdder.h"
#include "intake/PageAnalysis.h"
#include "intake/ScanSupport.h"
#include "platform/feedwell/ScanWorker.h"
#include "support/RecordingWorkspaceOwner.h"
#include "support/SaneTestBackend.h"
#include "workspace/Batch.h"
#include "workspace/BatchType.h"
#include "workspace/BatchTypesFile.h"
#include "workspace/Page.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceBatchTypeContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

class CBenchSink : public IPageProcessCallback {
public:
    void OnProgress(int, int) override {}
    void SetStatusText(const VObj::CUnicodeString&) override {}
    void OnFinish() override {}
    int AskOnError(const VObj::CUnicodeString&) override { return auAbort; }
};

int64_t ThreadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void ScanTenPages(benchmark::State& state, const char* mode, const char* depth) {
    CBenchScratchStation station("pl_scan_bench");
    TestSupport::StartSaneTestBackend();
    LoadKerfFormsModule();
    TestSupport::CRecordingWorkspaceOwner owner;
    auto workspace = std::make_unique<CWorkspace>(&owner, &owner);
    CWorkspaceBatchTypeContext context(workspace.get());
    MakeStationFolder(GetDefaultProfilesFolder({}));
    auto type = std::make_unique<CBatchType>();
    type->Name = u"Scans";
    CBatchType* scans = workspace->GetBatchTypes().Add(std::move(type), false);
    workspace->SetCurrentBatchTypeUID(scans->UID);
    CScanSourceOptions& o = scans->ScanSourceOptions;
    o.ScanID = 1;
    o.SourceType = sstTwain;
    o.SourceName = TestSupport::TestSourceName;
    o.ScanUIType = suiNative;
    scans->SeparationOptions.BatchSeparationType = bstScanningIsInitiated;
    scans->SeparationOptions.DocSeparationType = dstEvent;
    scans->SeparationOptions.DocSeparationEvent = dseEmptyPage;
    {
        auto source = TestSupport::FindTestSource();
        TestSupport::WriteTestProfile(*source, GetScanProfilePath(1, true, {}),
                                      {{"source", "Automatic Document Feeder"},
                                       {"mode", mode},
                                       {"depth", depth},
                                       {"resolution", "300"},
                                       {"test-picture", "Grid"},
                                       {"br-x", "200"},
                                       {"br-y", "200"}});
        source->Close();
    }
    CBenchSink sink;
    CScanSupport support;
    const Feedwell::CScanTimes before = Feedwell::GetScanTimes();
    Clock::duration mainThread{};
    int64_t mainCpu = 0;
    int64_t pages = 0;
    for (auto _ : state) {
        support.AcquirePages(workspace.get(), &sink, adNewBatch);
        while (support.IsBusy()) {
            support.GetFeedwell()->WaitForEvents(5);
            const auto t = Clock::now();
            const int64_t c = ThreadCpuNanoseconds();
            support.ProcessScannedImages();
            mainCpu += ThreadCpuNanoseconds() - c;
            mainThread += Clock::now() - t;
        }
        const auto t = Clock::now();
        const int64_t c = ThreadCpuNanoseconds();
        CBatch* batch = workspace->GetLastBatch();
        for (CPage* page = batch->GetFirstPage(); page; page = batch->GetNextPage(*page))
            benchmark::DoNotOptimize(page->GetThumbnail(false));
        mainCpu += ThreadCpuNanoseconds() - c;
        mainThread += Clock::now() - t;
        pages += batch->GetPageCount();
    }
    const Feedwell::CScanTimes after = Feedwell::GetScanTimes();
    const double files = (after.FileNanoseconds - before.FileNanoseconds) * 1e-9;
    const double device = (after.DeviceNanoseconds - before.DeviceNanoseconds) * 1e-9;
    state.SetItemsProcessed(pages);
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["device_ms_per_page"] = 1000 * device / static_cast<double>(pages);
    state.counters["files_ms_per_page"] = 1000 * files / static_cast<double>(pages);
    state.counters["main_ms_per_page"] = 1000 * Seconds(mainThread) / static_cast<double>(pages);
    state.counters["station_ms_per_page"] =
        1000 * (files + Seconds(mainThread)) / static_cast<double>(pages);
    // Processor time: what the station itself needs, whatever else runs.
    const double filesCpu = (after.FileCpuNanoseconds - before.FileCpuNanoseconds) * 1e-9;
    state.counters["station_cpu_ms_per_page"] =
        1000 * (filesCpu + mainCpu * 1e-9) / static_cast<double>(pages);
    workspace.reset();
}

void BM_ScanBlackWhite300(benchmark::State& state) {
    ScanTenPages(state, "Gray", "1");
}
BENCHMARK(BM_ScanBlackWhite300)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ScanColour300(benchmark::State& state) {
    ScanTenPages(state, "Color", "8");
}
BENCHMARK(BM_ScanColour300)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
