// A folder import at a station's pace: 200 A4 pages at 300 dpi, black and
// white in Group 4 TIFF files, through the image adder into a fresh
// workspace, with the small thumbnail of every page made as the page view
// would, and documents separated by a barcode sheet or an empty page every
// tenth page. Reports pages per second of the whole import and the share of
// it that the separator test takes (the test run again, alone, over the same
// pages afterwards).
#include "TestPages.h"
#include "foundation/SharedDefs.h"
#include "intake/ImageAdder.h"
#include "intake/PageAnalysis.h"
#include "platform/kerfforms/KerfFormsInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/FileSystem.h"
#include "support/RecordingWorkspaceOwner.h"
#include "workspace/Batch.h"
#include "workspace/BatchType.h"
#include "workspace/Page.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace FileSystem = VObj::FileSystem;
using VObj::CUnicodeString;

constexpr int PageCount = 200;
constexpr int SeparatorEvery = 10;
constexpr int Dpi = 300;

// The station's folders and the operator's files in a temporary folder for
// the run; the pages are written once.
struct CScratchStation {
    CScratchStation() {
        char pattern[] = "/tmp/pl_intake_bench_XXXXXX";
        root = mkdtemp(pattern);
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS"})
            setenv(name, root.c_str(), 1);
        SetStationRoots();
        Image::RegisterImagingObjects();
        LoadKerfFormsModule();
        MakePages(u"barcode", true);
        MakePages(u"empty", false);
    }
    ~CScratchStation() { FileSystem::DelTreeIgnoreErrors(CUnicodeString(root.c_str())); }

    // Text pages of a few kinds, and a separator sheet every tenth page.
    void MakePages(const CUnicodeString& name, bool barcode) {
        CUnicodeString folder = FileSystem::Merge(CUnicodeString(root.c_str()), name);
        FileSystem::MakeDir(folder);
        std::vector<CUnicodeString>& list = barcode ? barcodeFiles : emptyFiles;
        for (int i = 0; i < PageCount; ++i) {
            KerfTest::CTestPage page = KerfTest::CTestPage::A4(Dpi);
            if (i % SeparatorEvery == SeparatorEvery - 1) {
                if (barcode)
                    page.AddBarcode(KerfTest::zsCode128, "SEPARATOR", 1, 1, 0.01);
                else
                    page.AddSpecks(200, 3, i);
            } else {
                for (int line = 0; line < 40; ++line)
                    page.AddTextLine(1, 1 + line * 0.22, 9, i * 64 + line);
            }
            char file[32];
            std::snprintf(file, sizeof file, "page%03d.tif", i);
            CUnicodeString path = FileSystem::Merge(folder, CUnicodeString(file));
            page.Write(path.ToUtf8());
            list.push_back(path);
        }
    }

    std::string root;
    std::vector<CUnicodeString> barcodeFiles;
    std::vector<CUnicodeString> emptyFiles;
};

CScratchStation& Station() {
    static CScratchStation station;
    return station;
}

// A fresh data folder with its page folders.
void ResetDataFolder() {
    FileSystem::DelTreeIgnoreErrors(GetDataFolder());
    MakeStationFolder(GetDataFolder());
    for (int kind = pfkRaw; kind < PageFileKindCount; ++kind)
        MakeStationFolder(FileSystem::Merge(GetDataFolder(), GetPageFileFolder(kind)));
}

// The page view's part of a run: the small thumbnail of each new page.
class CThumbnailPump : public IPageProcessPump {
public:
    CThumbnailPump(CWorkspace& workspace, bool thumbnails)
        : m_workspace(workspace), m_thumbnails(thumbnails) {}
    void PumpMessagesAndIdle() override {
        CWorkspaceItem* item = m_workspace.GetCurrentItem();
        if (m_thumbnails && item && item->GetKind() == ikPage)
            benchmark::DoNotOptimize(static_cast<CPage*>(item)->GetThumbnail(false));
    }

private:
    CWorkspace& m_workspace;
    bool m_thumbnails;
};

class CNullSink : public IPageProcessCallback {
public:
    void OnProgress(int, int) override {}
    void SetStatusText(const CUnicodeString&) override {}
    void OnFinish() override {}
    int AskOnError(const CUnicodeString&) override { return auAbort; }
};

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Imports the pages; with `separation` off the same run without a
// separator test, with `thumbnails` off without the page view's part.
void ImportPages(benchmark::State& state, TDocSeparationEvent event, bool separation,
                 bool thumbnails = true) {
    CScratchStation& station = Station();
    const std::vector<CUnicodeString>& files =
        event == dseBarcode ? station.barcodeFiles : station.emptyFiles;
    VObj::CArray<CUnicodeString> list;
    for (const CUnicodeString& file : files)
        list.Add(file);
    double importSeconds = 0, testSeconds = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetDataFolder();
        TestSupport::CRecordingWorkspaceOwner owner;
        auto workspace = std::make_unique<CWorkspace>(&owner, &owner);
        auto type = std::make_unique<CBatchType>();
        type->Name = u"Scans";
        CSeparationOptions& options = type->SeparationOptions;
        options.DocSeparationType = separation ? dstEvent : dstNever;
        options.DocSeparationEvent = event;
        options.BarcodeType = KerfBarcodes::btCode128 | KerfBarcodes::btPatch;
        options.DeleteSeparationPages = true;
        CBatchType* added = workspace->GetBatchTypes().Add(std::move(type), false);
        workspace->SetCurrentBatchTypeUID(added->UID);
        CThumbnailPump pump(*workspace, thumbnails);
        CNullSink sink;
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        {
            CImageAdder adder(workspace.get(), &added->SeparationOptions,
                              &added->ImageProcessingOptions, &sink, adNewBatch, {}, &pump);
            adder.AddFiles(list, false);
        }
        importSeconds += Seconds(std::chrono::steady_clock::now() - start);

        state.PauseTiming();
        // The separator test alone over the pages as they lie in the store.
        CBatch* batch = workspace->GetFirstBatch();
        start = std::chrono::steady_clock::now();
        for (CPage* page = batch->GetFirstPage(); separation && page;
             page = batch->GetNextPage(*page)) {
            CUnicodeString text;
            if (event == dseBarcode)
                benchmark::DoNotOptimize(ReadSeparatorBarcode(page->GetRawId(), page->GetRawIndex(),
                                                              page->GetId(), options.BarcodeType,
                                                              text));
            else
                benchmark::DoNotOptimize(DetectEmptyPage(page->GetRawId(), page->GetRawIndex(),
                                                         page->GetId(),
                                                         options.EmptyPageDetectionOptions));
        }
        // Each separator sheet was tested too, then dropped.
        const int added_pages = batch->GetPageCount();
        testSeconds += Seconds(std::chrono::steady_clock::now() - start) * PageCount / added_pages;
        pages += PageCount;
        workspace.reset();
        state.ResumeTiming();
    }
    state.counters["pages_per_s"] = pages / importSeconds;
    if (separation)
        state.counters["test_share"] = testSeconds / importSeconds;
}

// Arguments: the separator (0 barcode, 1 empty page, 2 none) and whether the
// page view makes thumbnails (1) or not (0), to tell the parts apart.
void BM_Import(benchmark::State& state) {
    const int separator = static_cast<int>(state.range(0));
    ImportPages(state, separator == 1 ? dseEmptyPage : dseBarcode, separator != 2,
                state.range(1) != 0);
}

} // namespace

BENCHMARK(BM_Import)
    ->ArgNames({"separator", "thumbnails"})
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
