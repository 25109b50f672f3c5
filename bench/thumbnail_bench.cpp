// Page thumbnails: the small (fits 777 x 1100) and tiny thumbnails of one
// black-and-white page stored as a Group 4 TIFF, made from nothing as an
// import does (opening the page, scaling, writing both PNG files, reading
// the small one back), for an A4 300 dpi text page.
#include "ScratchStation.h"
#include "foundation/SharedDefs.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/FileSystem.h"
#include "workspace/Page.h"

#include "TestPages.h"

#include <benchmark/benchmark.h>

namespace {

using KerfTest::CTestPage;

enum TPageKind { pkA4Text = 1 };

// Made at the first use, after the libraries' own statics; the pages are
// written once.
void UseScratchStation() {
    static CBenchScratchStation station("pl_thumbnail_bench");
    static bool written = [] {
        Image::RegisterImagingObjects();
        CTestPage page = CTestPage::A4(300);
        for (int line = 0; line < 44; ++line)
            page.AddTextLine(1, 1 + line * 0.22, 11, line + 1);
        page.AddSpecks(200, 3);
        page.Write(GetPageFilePath(pkA4Text, pfkImage).ToUtf8());
        return true;
    }();
    benchmark::DoNotOptimize(written);
}

void BM_SmallAndTinyThumbnails(benchmark::State& state) {
    UseScratchStation();
    const auto id = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        VObj::FileSystem::RemoveIgnoreErrors(GetPageFilePath(id, pfkSmall));
        VObj::FileSystem::RemoveIgnoreErrors(GetPageFilePath(id, pfkTiny));
        CPage page(-1, 0, id, 0, {});
        benchmark::DoNotOptimize(page.GetThumbnail(false));
    }
}
BENCHMARK(BM_SmallAndTinyThumbnails)->ArgName("page")->Arg(pkA4Text)->Unit(benchmark::kMillisecond);

} // namespace
