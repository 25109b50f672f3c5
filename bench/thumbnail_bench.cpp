// Page thumbnails: the small (fits 777 x 1100) and tiny thumbnails of one
// black-and-white page stored as a Group 4 TIFF, made from nothing as an
// import does (opening the page, scaling, writing both PNG files, reading
// the small one back), for an A4 300 dpi text page; and the two steps
// apart, each beside the way it was done before (full-size grey then scale;
// the default deflate effort).
#include "ScratchStation.h"
#include "foundation/SharedDefs.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/FileSystem.h"
#include "workspace/Page.h"

#include "TestPages.h"

#include <benchmark/benchmark.h>

namespace {

using KerfTest::CTestPage;
using VObj::CPtr;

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

// The page in memory and its small thumbnail as the station makes it.
CPtr<Image::IImage> A4Page() {
    UseScratchStation();
    static CPtr<Image::IImage> page =
        VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName)
            ->LoadImage(GetPageFilePath(pkA4Text, pfkImage));
    return page;
}
const Image::CRational A4ToSmall{777, 2480};

// 0: ToGray then Scale; 1: ScaleToGray.
void BM_ScaleA4ToSmall(benchmark::State& state) {
    CPtr<Image::IImage> page = A4Page();
    auto transformations = VObj::CreateObject<Image::IImageTransformationServices>(
        Image::ImageTransformationServicesName);
    for (auto _ : state) {
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(
                transformations->Scale(*transformations->ToGray(*page), A4ToSmall));
        else
            benchmark::DoNotOptimize(transformations->ScaleToGray(*page, A4ToSmall));
    }
}
BENCHMARK(BM_ScaleA4ToSmall)->ArgName("direct")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The small thumbnail written as PNG at a quality (0: the default effort).
void BM_WriteSmallPng(benchmark::State& state) {
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    auto transformations = VObj::CreateObject<Image::IImageTransformationServices>(
        Image::ImageTransformationServicesName);
    CPtr<Image::IImage> small = transformations->ScaleToGray(*A4Page(), A4ToSmall);
    CPtr<Image::IImageFileFormat> png = services->GetFormats()->FindFormat(Image::fcPng);
    CPtr<Image::IImageSaveParams> params = png->CreateSaveParams();
    params->SetSaveMode(8);
    if (state.range(0) > 0)
        params->SetQuality(static_cast<int32_t>(state.range(0)));
    const VObj::CUnicodeString path = GetPageFilePath(pkA4Text, pfkSmall);
    for (auto _ : state) {
        CPtr<Image::IImageWriter> writer = png->CreateWriter(path);
        writer->Write(*small, *params);
        writer->Close();
    }
    state.counters["bytes"] = static_cast<double>(VObj::FileSystem::GetFileSize(path));
}
BENCHMARK(BM_WriteSmallPng)->ArgName("quality")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
