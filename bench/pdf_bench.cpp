// The image-only PDF writer beside img2pdf and tiff2pdf on the same pages:
// 50 A4 pages at 300 dpi in CCITT Group 4 and 50 A4 pages at 200 dpi in
// JPEG (quality 60). Ours loads each page file and adds it, as an export
// does; img2pdf takes the 50 single-page files, tiff2pdf one 50-page TIFF
// (Group 4, or JPEG inside TIFF). Counters: pages per second and bytes per
// page; the runs without thumbnails give the size to set beside the
// others. Files live in memory-backed storage when there is one, so that
// the fsync of every save does not measure the disk.
#include "export/PdfImageOnlyExporter.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/FileSystem.h"
#include "support/ImageBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Image;

namespace {

// Builds two sets of synthetic pages, one bilevel and one in colour, and turns each into a PDF in
// four ways: with this program's writer, with and without thumbnails, and with two command-line
// tools. A page set is made once, at its first use, while the arguments of a run are evaluated and
// so before timing starts. Every run leaves its PDF in the shared folder, where SetCounters reads
// the size after the loop.
constexpr int PageCount = 50;
// Used for the page files, for the multi-page TIFF and for the writer's parameters, so no side
// gains from a lower quality.
constexpr int32_t JpegQuality = 60;

const std::string& Folder() {
    static const std::string folder = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string path = base + "/paperlane-pdf-bench-" + std::to_string(getpid());
        VObj::FileSystem::MakeDir(VObj::CUnicodeString::FromUtf8(path));
        // The writer's scratch and picture files go there too.
        setenv("TMPDIR", path.c_str(), 1);
        std::atexit([] {
            VObj::FileSystem::DelTreeIgnoreErrors(VObj::CUnicodeString::FromUtf8(Folder()));
        });
        return path;
    }();
    return folder;
}

std::string PathOf(const std::string& name) {
    return Folder() + "/" + name;
}

// A page that looks like print: lines of dot-matrix "glyphs" on white,
// in a text colour, with a picture block of smooth tones on colour pages.
VObj::CPtr<IImage> MakeDocumentPage(TColorType type, int32_t width, int32_t height, int32_t dpi,
                                    uint32_t seed) {
    // The values follow the colour type: a bit with 1 as ink, a grey level, or red, green and blue
    // packed from the high byte down.
    const uint32_t white = type == ctBlackWhite ? 0 : type == ctGray ? 255 : 0xFFFFFF;
    const uint32_t ink = type == ctBlackWhite ? 1 : type == ctGray ? 30 : 0x1A2A6C;
    std::vector<uint32_t> values(size_t(width) * size_t(height), white);
    // A small congruential generator with unsigned wrap-around. It depends on the seed alone, so a
    // page is the same in every run and the sizes stay comparable. The upper 16 bits are returned
    // because the low bits of such a generator repeat quickly.
    uint32_t random = seed * 2654435761u + 7;
    auto next = [&random] { return (random = random * 1103515245u + 12345u) >> 16; };
    const int32_t dot = std::max(1, dpi / 75), lineHeight = 14 * dot, margin = dpi * 2 / 3;
    // Without colour the picture starts at the page's end, so no text line is skipped and the
    // picture loop does nothing. A colour page 2339 high has it from row 779 up to 1246.
    int32_t pictureTop = type == ctColor ? height / 3 : height,
            pictureBottom = pictureTop + height / 5;
    for (int32_t top = margin; top + lineHeight < height - margin; top += lineHeight) {
        // Leaves out each line that overlaps the picture block, even in part.
        if (top + lineHeight > pictureTop && top < pictureBottom)
            continue;
        for (int32_t x = margin; x + 6 * dot < width - margin;) {
            if (next() % 7 == 0) { // a blank between words
                x += 5 * dot;
                continue;
            }
            // Two 16-bit draws make the 32 dots of a glyph.
            const uint32_t glyph = next() | (next() << 16);
            for (int32_t gy = 0; gy < 7; ++gy)
                for (int32_t gx = 0; gx < 5; ++gx)
                    if (glyph >> ((gy * 5 + gx) % 32) & 1)
                        for (int32_t py = 0; py < dot; ++py)
                            for (int32_t px = 0; px < dot; ++px)
                                values[size_t(top + gy * dot + py) * size_t(width) +
                                       size_t(x + gx * dot + px)] = ink;
            // Five dots of glyph and one of space.
            x += 6 * dot;
        }
    }
    for (int32_t y = pictureTop; y < std::min(height, pictureBottom); ++y)
        for (int32_t x = margin; x < width - margin; ++x) {
            const uint32_t r = uint32_t(x * 255 / width), g = uint32_t(y * 255 / height);
            // The noise of 0 to 15 breaks up the smooth tones, and the mask keeps the sum within
            // one byte.
            const uint32_t b = (r + g + (next() & 15)) & 0xFF;
            values[size_t(y) * size_t(width) + size_t(x)] = (r << 16) | (g << 8) | b;
        }
    return TestSupport::MakeImage(type, width, height, std::move(values), dpi, dpi);
}

VObj::CPtr<IImageWriter> CreateWriter(int32_t code, const std::string& path) {
    auto format = TestSupport::ImageServices()->GetFormats()->FindFormat(code);
    return format->CreateWriter(VObj::CUnicodeString::FromUtf8(path));
}

VObj::CPtr<IImageSaveParams> SaveParams(int32_t code, int32_t mode, int32_t quality = 0) {
    auto params = TestSupport::ImageServices()->GetFormats()->FindFormat(code)->CreateSaveParams();
    params->SetSaveMode(mode);
    if (quality)
        params->SetQuality(quality);
    return params;
}

// One file per page, and one TIFF file with every page.
struct CPageSet {
    std::vector<std::string> Files;
    std::string MultiPageTiff;
};

CPageSet MakePageSet(const std::string& stem, bool g4) {
    CPageSet set;
    set.MultiPageTiff = PathOf(stem + "-all.tif");
    // Stays open over the whole loop, each Write adding a page, and is closed only after the last
    // one.
    auto all = CreateWriter(fcTiff, set.MultiPageTiff);
    // For colour pages the two outputs differ: JPEG inside the TIFF file, but plain JPEG for the
    // single files.
    auto tiffParams = g4 ? SaveParams(fcTiff, 4) : SaveParams(fcTiff, 16, JpegQuality);
    auto fileParams = g4 ? SaveParams(fcTiff, 4) : SaveParams(fcJpeg, 2, JpegQuality);
    for (int i = 0; i < PageCount; ++i) {
        // Seeds from 1 to 50 make every page different. The same picture then goes to both the
        // single file and the multi-page one.
        auto page = g4 ? MakeDocumentPage(ctBlackWhite, 2480, 3508, 300, uint32_t(i + 1))
                       : MakeDocumentPage(ctColor, 1654, 2339, 200, uint32_t(i + 1));
        const std::string file = PathOf(stem + "-" + std::to_string(i) + (g4 ? ".tif" : ".jpg"));
        auto writer = CreateWriter(g4 ? fcTiff : fcJpeg, file);
        writer->Write(*page, *fileParams);
        writer->Close();
        all->Write(*page, *tiffParams);
        set.Files.push_back(file);
    }
    all->Close();
    return set;
}

const CPageSet& G4Pages() {
    static const CPageSet set = MakePageSet("g4", true);
    return set;
}

const CPageSet& JpegPages() {
    static const CPageSet set = MakePageSet("jpeg", false);
    return set;
}

void SetCounters(benchmark::State& state, const std::string& output) {
    const double bytes =
        double(VObj::FileSystem::GetFileSize(VObj::CUnicodeString::FromUtf8(output)));
    // The library multiplies the page count by the iterations and divides by the time: 10 passes
    // in 2 seconds give 50 * 10 / 2 = 250.
    state.counters["pages/s"] =
        benchmark::Counter(PageCount, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/page"] = bytes / PageCount;
}

void Paperlane(benchmark::State& state, const CPageSet& pages, int32_t colorKind, bool thumbnails) {
    const std::string output = PathOf("paperlane.pdf");
    PDFExport::CPDFImageOnlyParams params;
    params.ColorKind = colorKind;
    params.Quality = JpegQuality;
    params.Resolution = 0;
    params.AddThumbnails = thumbnails;
    auto services = TestSupport::ImageServices();
    for (auto _ : state) {
        // A new writer for each pass, on the same path, so the file measured at the end is that of
        // the last pass.
        PDFExport::CPDFImageOnlyExporter writer(VObj::CUnicodeString::FromUtf8(output), params);
        for (const std::string& file : pages.Files)
            writer.AddPage(services->LoadImage(VObj::CUnicodeString::FromUtf8(file)));
        // Inside the timed loop, so completing the document counts as well as adding pages.
        writer.Finish();
    }
    SetCounters(state, output);
}

void Run(benchmark::State& state, const std::string& command, const std::string& output) {
    // The time includes starting a shell and the tool, and a nonzero status marks the run as
    // failed.
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError(("failed: " + command).c_str());
    SetCounters(state, output);
}

// Paths go into the command unquoted, so folder and file names must stay free of spaces and shell
// characters. The files are listed in page order.
std::string Img2pdfCommand(const CPageSet& pages, const std::string& output) {
    std::string command = "img2pdf -o " + output;
    for (const std::string& file : pages.Files)
        command += " " + file;
    return command;
}

void Paperlane_G4(benchmark::State& state) {
    Paperlane(state, G4Pages(), ctBlackWhite, true);
}
void Paperlane_G4_NoThumbnails(benchmark::State& state) {
    Paperlane(state, G4Pages(), ctBlackWhite, false);
}
void Img2pdf_G4(benchmark::State& state) {
    // The path is given twice, once for the tool to write and once for the size to be read, and
    // both must agree.
    Run(state, Img2pdfCommand(G4Pages(), PathOf("img2pdf-g4.pdf")), PathOf("img2pdf-g4.pdf"));
}
void Tiff2pdf_G4(benchmark::State& state) {
    Run(state, "tiff2pdf -o " + PathOf("tiff2pdf-g4.pdf") + " " + G4Pages().MultiPageTiff,
        PathOf("tiff2pdf-g4.pdf"));
}
void Paperlane_Jpeg(benchmark::State& state) {
    Paperlane(state, JpegPages(), ctColor, true);
}
void Paperlane_Jpeg_NoThumbnails(benchmark::State& state) {
    Paperlane(state, JpegPages(), ctColor, false);
}
void Img2pdf_Jpeg(benchmark::State& state) {
    Run(state, Img2pdfCommand(JpegPages(), PathOf("img2pdf-jpeg.pdf")), PathOf("img2pdf-jpeg.pdf"));
}
void Tiff2pdf_Jpeg(benchmark::State& state) {
    Run(state, "tiff2pdf -o " + PathOf("tiff2pdf-jpeg.pdf") + " " + JpegPages().MultiPageTiff,
        PathOf("tiff2pdf-jpeg.pdf"));
}

} // namespace

// Wall-clock time is needed for a fair comparison: the tools work in child processes, whose
// processor time is not counted as this process's own.
BENCHMARK(Paperlane_G4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Paperlane_G4_NoThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Img2pdf_G4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Tiff2pdf_G4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Paperlane_Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Paperlane_Jpeg_NoThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Img2pdf_Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Tiff2pdf_Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
