// Page analysis of the image adder: per-page times of DetectEmptyPage and
// ReadSeparatorBarcode on A4 300 dpi black-and-white pages stored as Group 4
// TIFF files in the page-file store (opening the page included), for the
// kinds of page a separated import meets, and of opening alone.
#include "foundation/SharedDefs.h"
#include "intake/PageAnalysis.h"
#include "platform/kerfforms/KerfFormsInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/FileSystem.h"
#include "workspace/EmptyPageDetectionOptions.h"

#include "TestPages.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using KerfTest::CTestPage;

// Times page opening, the empty-page test and the separator test on five synthetic pages. The
// numbers of this enum tie everything together: the station's constructor writes each page into
// the store under its number as page id, and the benchmarks get the same number as their first
// argument. Every benchmark calls UseScratchStation before its loop, so the pages exist and their
// drawing is not timed. The verdicts go out as counters beside the times.
enum TPageKind { pkText = 1, pkBlank, pkCode39, pkPatch, pkSignature };

// The station's folders go to a temporary folder for the run. The pages are
// written once, at the first use.
struct CScratchStation {
    CScratchStation() {
        char pattern[] = "/tmp/pl_analysis_bench_XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // string literal.
        root = mkdtemp(pattern);
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS"})
            setenv(name, root.c_str(), 1);
        Image::RegisterImagingObjects();
        // Comes after the environment is redirected and before the first GetDataFolder, so that
        // the folders made below lie under the temporary root.
        SetStationRoots();
        MakeStationFolder(GetDataFolder());
        for (int kind = pfkRaw; kind < PageFileKindCount; ++kind)
            MakeStationFolder(VObj::FileSystem::Merge(GetDataFolder(), GetPageFileFolder(kind)));
        // Relies on the page kinds being consecutive from pkText to pkSignature; a kind added
        // after pkSignature would get no file.
        for (int id = pkText; id <= pkSignature; ++id)
            MakePage(static_cast<TPageKind>(id)).Write(GetPageFilePath(id, pfkOriginal).ToUtf8());
    }
    ~CScratchStation() {
        VObj::FileSystem::DelTreeIgnoreErrors(VObj::CUnicodeString(root.c_str()));
    }

    static CTestPage MakePage(TPageKind kind) {
        CTestPage page = CTestPage::A4(300);
        switch (kind) {
        case pkText:
            // Line tops run from 1 to 1 + 43 * 0.22 = 10.46.
            for (int line = 0; line < 44; ++line)
                page.AddTextLine(1, 1 + line * 0.22, 11, line + 1);
            page.AddSpecks(200, 3);
            break;
        case pkBlank:
            // The blank page still carries marks, so the test has to judge specks, a shadow and
            // two discs instead of meeting pure white.
            page.AddSpecks(400, 3);
            page.AddEdgeShadow(0, 0.15);
            page.AddDisc(0.47, 3.9, 0.24);
            page.AddDisc(0.47, 7.8, 0.24);
            break;
        case pkCode39:
            page.AddBarcode(KerfTest::zsCode39, "SEPARATOR", 2, 2, 0.013);
            page.AddTextLine(2, 3, 4);
            break;
        case pkPatch:
            page.AddPatchCode('T', 3.5, 4, 3);
            break;
        case pkSignature:
            page.AddStroke({{4.5, 9.2}, {4.7, 8.9}, {4.8, 9.3}, {5.0, 9.0}, {5.5, 9.1}}, 1, 0.4);
            page.AddSpecks(300, 3);
            break;
        }
        return page;
    }

    std::string root;
};

void UseScratchStation() {
    // Built at the first call only and destroyed at normal program exit, which removes the folder.
    static CScratchStation station;
}

void BM_OpenImagePage(benchmark::State& state) {
    UseScratchStation();
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenImagePage(static_cast<int32_t>(state.range(0)), -1, 0));
}
BENCHMARK(BM_OpenImagePage)->Arg(pkText)->Arg(pkBlank)->Unit(benchmark::kMillisecond);

void BM_DetectEmptyPage(benchmark::State& state) {
    UseScratchStation();
    const CEmptyPageDetectionOptions defaults;
    bool empty = false;
    for (auto _ : state)
        empty = DetectEmptyPage(-1, 0, static_cast<int32_t>(state.range(0)), defaults);
    state.counters["empty"] = empty;
}
BENCHMARK(BM_DetectEmptyPage)
    ->ArgName("page")
    ->Arg(pkText)
    ->Arg(pkBlank)
    ->Arg(pkSignature)
    ->Arg(pkCode39)
    ->Unit(benchmark::kMillisecond);

// Mask 0x40000 (patch code, the station's default), Code 39, and every type.
void BM_ReadSeparatorBarcode(benchmark::State& state) {
    UseScratchStation();
    const uint32_t mask = static_cast<uint32_t>(state.range(1));
    bool separator = false;
    for (auto _ : state) {
        // A new string for each pass, so no text is carried over from the one before.
        VObj::CUnicodeString text;
        separator = ReadSeparatorBarcode(-1, 0, static_cast<int32_t>(state.range(0)), mask, text);
    }
    state.counters["separator"] = separator;
}
// Four pages by three masks give twelve runs.
BENCHMARK(BM_ReadSeparatorBarcode)
    ->ArgNames({"page", "mask"})
    ->ArgsProduct({{pkText, pkBlank, pkPatch, pkCode39},
                   {KerfBarcodes::btPatch, KerfBarcodes::btCode39, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace
