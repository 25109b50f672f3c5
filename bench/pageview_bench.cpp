// The page view over a batch of many pages (each an A4 page at 100 dpi
// with its tiny and small thumbnail files): the time to the first paint
// after the batch is shown, and the paint time of each frame while the view
// scrolls from the top to the bottom at scale Small, one row a frame, with
// two loading steps of the thumbnail timer between frames (not timed). The
// counters give the largest and mean frame, the bitmaps the storage held at
// most and the growth of the resident memory, which stay bounded by the
// visible and cached thumbnails whatever the batch's size.
#include "ScratchStation.h"
#include "foundation/SharedDefs.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/trellis/ui/WinApp.h"
#include "platform/veltobj/FileSystem.h"
#include "shell/ShellSettings.h"
#include "shell/ui/PageView.h"
#include "support/ImageBuilder.h"
#include "workspace/Batch.h"
#include "workspace/Page.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The application object on the offscreen platform, made at the first use.
void UseApplication() {
    static int argc = 1;
    static char name[] = "pl_pageview_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<Trellis::CWinApp> app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return std::make_unique<Trellis::CWinApp>(argc, argv);
    }();
    benchmark::DoNotOptimize(app.get());
}

// The resident memory now, in megabytes.
double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// A batch of that many pages whose files are links to one page's files.
class CBenchBatch {
public:
    explicit CBenchBatch(int pages) : m_station("pl_pageview_bench") {
        Image::RegisterImagingObjects();
        m_workspace = std::make_unique<CWorkspace>(nullptr);
        CRegistrationParams none;
        Batch =
            m_workspace->NewBatch(nullptr, {}, -1, &none, u"bench", std::nullopt, nullptr, true);
        int32_t first = m_workspace->AllocateImageId();
        WriteTemplatePage(first);
        for (int i = 0; i < pages; ++i) {
            int32_t id = i == 0 ? first : m_workspace->AllocateImageId();
            if (i > 0)
                for (int kind : {pfkImage, pfkTiny, pfkSmall})
                    std::filesystem::create_hard_link(GetPageFilePath(first, kind).ToUtf8(),
                                                      GetPageFilePath(id, kind).ToUtf8());
            CWorkspaceItem* last = Batch->Last();
            Batch->InsertPage(last ? *last : *Batch, last == nullptr, -1, 0, id, {});
        }
        m_workspace->GetUndoStack().Clear();
    }

    CBatch* Batch = nullptr;

private:
    // A black-and-white A4 page at 100 dpi with its two thumbnails.
    static void WriteTemplatePage(int32_t id) {
        auto image = TestSupport::MakePatternImage(Image::ctBlackWhite, 827, 1169, 100, 100);
        auto services = TestSupport::ImageServices();
        auto format = services->GetFormats()->FindFormat(Image::fcTiff);
        auto writer = format->CreateWriter(GetPageFilePath(id, pfkImage));
        auto params = format->CreateSaveParams();
        params->SetSaveMode(4);
        writer->Write(*image, *params);
        writer->Close();
        CPage page(-1, 0, id, 0, {});
        benchmark::DoNotOptimize(page.GetThumbnail(false));
    }

    CBenchScratchStation m_station;
    std::unique_ptr<CWorkspace> m_workspace;
};

void BM_ScrollTopToBottomAtSmall(benchmark::State& state) {
    UseApplication();
    const int pages = static_cast<int>(state.range(0));
    double residentBefore = ResidentMegabytes();
    CBenchBatch batch(pages);
    CShellSettings settings;
    settings.ThumbnailScale = tsSmall;
    SetShellSettings(&settings);
    {
        CPageView view;
        view.resize(1000, 750);
        view.show();
        while (!view.windowHandle() || !view.windowHandle()->isExposed())
            QCoreApplication::processEvents();
        CPageViewModel& model = view.GetModel();

        Clock::time_point start = Clock::now();
        view.SetShownBatch(batch.Batch);
        view.repaint();
        double firstPaint = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

        double longest = 0;
        double total = 0;
        long frames = 0;
        int64_t peakPixels = 0;
        double peakResident = 0;
        for (auto _ : state) {
            model.ScrollTo({0, 0});
            int row = model.GetCellSize().cy;
            for (int y = 0;; y += row) {
                model.ScrollTo({0, y});
                Clock::time_point begin = Clock::now();
                view.repaint();
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                longest = std::max(longest, ms);
                total += ms;
                ++frames;
                state.PauseTiming();
                for (int tick = 0; tick < 2; ++tick)
                    model.OnLoadingTimer();
                peakPixels = std::max(peakPixels, model.GetStorage().GetBitmapPixels());
                if (frames % 64 == 0)
                    peakResident = std::max(peakResident, ResidentMegabytes());
                state.ResumeTiming();
                if (model.GetScrollPosition().y < y)
                    break;
            }
        }
        state.counters["first_paint_ms"] = firstPaint;
        state.counters["frame_max_ms"] = longest;
        state.counters["frame_mean_ms"] = frames ? total / static_cast<double>(frames) : 0;
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["bitmaps_peak_MB"] = static_cast<double>(peakPixels) * 4 / 1e6;
        state.counters["resident_growth_MB"] =
            std::max(peakResident, ResidentMegabytes()) - residentBefore;
    }
    SetShellSettings(nullptr);
}
BENCHMARK(BM_ScrollTopToBottomAtSmall)
    ->ArgName("pages")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
