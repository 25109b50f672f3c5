// The imaging hot paths of every page, each beside the bare Leptonica and
// libtiff calls that do the same work, so the layer's overhead shows in one
// run: open a 300 dpi A4 Group 4 page and make its two thumbnails; load and
// save a 200 dpi A4 colour JPEG page; Group 4 encode a 300 dpi A4 page.
#include "export/CcittEncoderCreator.h"
#include "export/WriteImageStream.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/FileSystem.h"
#include "support/ImageBuilder.h"

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace Image;

namespace {

// Files live in memory-backed storage when there is one, so that the
// layer's fsync at each save does not measure the disk.
const std::string& Folder() {
    // The initialiser runs once, at the first call, and the process id in the name keeps runs at
    // the same time apart.
    static const std::string folder = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string path = base + "/paperlane-bench-" + std::to_string(getpid());
        VObj::FileSystem::MakeDir(VObj::CUnicodeString::FromUtf8(path));
        return path;
    }();
    return folder;
}

VObj::CUnicodeString Path(const char* name) {
    return VObj::CUnicodeString::FromUtf8(Folder() + "/" + name);
}

std::string ReadBytes(const VObj::CUnicodeString& path) {
    return VObj::FileSystem::ReadFileBytes(path);
}

// The output step of the bare runs: plain stdio without an fsync.
void WriteBytes(const char* name, const l_uint8* data, size_t size) {
    FILE* f = fopen((Folder() + "/" + name).c_str(), "wb");
    fwrite(data, 1, size, f);
    fclose(f);
}

// The save parameters and the writer come from the same format object, so the mode number is read
// in that format's terms. A quality of 0 means it is not set at all and the format's own value
// stays.
void Save(const VObj::CPtr<IImage>& image, int32_t code, int32_t mode,
          const VObj::CUnicodeString& path, int32_t quality = 0) {
    auto format = TestSupport::ImageServices()->GetFormats()->FindFormat(code);
    auto params = format->CreateSaveParams();
    params->SetSaveMode(mode);
    if (quality)
        params->SetQuality(quality);
    auto writer = format->CreateWriter(path);
    writer->Write(*image, *params);
    writer->Close();
}

const VObj::CUnicodeString& G4Page() {
    static const VObj::CUnicodeString path = [] {
        VObj::CUnicodeString p = Path("page-g4.tif");
        // 2480 x 3508 pixels at 300 dpi are 8.27 x 11.69 inches, which is A4.
        Save(TestSupport::MakePatternImage(ctBlackWhite, 2480, 3508, 300, 300), fcTiff, 4, p);
        return p;
    }();
    return path;
}

const VObj::CUnicodeString& JpegPage() {
    static const VObj::CUnicodeString path = [] {
        VObj::CUnicodeString p = Path("page.jpg");
        Save(TestSupport::MakePatternImage(ctColor, 1654, 2339, 200, 200), fcJpeg, 2, p, 75);
        return p;
    }();
    return path;
}

// The thumbnail factors of the page record: 777 x 1100, then 106 x 150.
void Layer_G4PageThumbnails(benchmark::State& state) {
    auto services = TestSupport::ImageServices();
    auto transform = TestSupport::TransformationServices();
    for (auto _ : state) {
        VObj::CPtr<IImage> page = services->Open(G4Page())->GetPage(0);
        VObj::CPtr<IImage> grey = transform->ToGray(*page);
        const CImageInfo info = grey->GetInfo();
        // Picks the factor that keeps the result within 777 x 1100, comparing by
        // cross-multiplication to avoid a division. For 2480 x 3508, 777 * 3508 = 2725716 is not
        // above 1100 * 2480 = 2728000, so the width decides and the factor is 777/2480, giving a
        // height of about 1099.
        const CRational small = 777 * info.Height <= 1100 * info.Width
                                    ? CRational{777, info.Width}
                                    : CRational{1100, info.Height};
        VObj::CPtr<IImage> smallImage = transform->Scale(*grey, small);
        Save(smallImage, fcPng, 8, Path("small.png"));
        // Scales from the small image and not from the full page, which leaves far fewer pixels to
        // read: 777 x 1099 becomes about 106 x 150.
        VObj::CPtr<IImage> tinyImage = transform->Scale(*smallImage, {106, 777});
        Save(tinyImage, fcPng, 8, Path("tiny.png"));
    }
}

void Bare_G4PageThumbnails(benchmark::State& state) {
    // Makes the page file ahead of the loop, so that writing it is not timed here.
    G4Page();
    for (auto _ : state) {
        const std::string bytes = ReadBytes(G4Page());
        PIX* page = pixReadMemTiff(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size(), 0);
        // In a 1-bit picture 0 is paper and 1 is ink, so 0 maps to 255 and 1 to 0.
        PIX* grey = pixConvert1To8(nullptr, page, 255, 0);
        const l_int32 w = pixGetWidth(grey), h = pixGetHeight(grey);
        const bool byWidth = 777 * h <= 1100 * w;
        // Adding half the divisor rounds to the nearest pixel: (3508 * 777 + 1240) / 2480 = 1099.
        // The side that decides is set to its limit directly.
        const l_int32 sw = byWidth ? 777 : (w * 1100 + h / 2) / h;
        const l_int32 sh = byWidth ? (h * 777 + w / 2) / w : 1100;
        PIX* small = pixScaleToSize(grey, sw, sh);
        l_uint8* data = nullptr;
        size_t size = 0;
        pixWriteMemPng(&data, &size, small, 0);
        WriteBytes("bare-small.png", data, size);
        // Leptonica allocates the encoded buffer and the caller owns it; it has to be freed before
        // the next write puts a new pointer in data.
        lept_free(data);
        // 388 is half of 777, for the same rounding: (1099 * 106 + 388) / 777 = 150.
        PIX* tiny = pixScaleToSize(small, (sw * 106 + 388) / 777, (sh * 106 + 388) / 777);
        pixWriteMemPng(&data, &size, tiny, 0);
        WriteBytes("bare-tiny.png", data, size);
        lept_free(data);
        // Each picture belongs to this loop, so all four are released in every pass; otherwise
        // memory would grow with the iteration count.
        pixDestroy(&tiny);
        pixDestroy(&small);
        pixDestroy(&grey);
        pixDestroy(&page);
    }
}

void Layer_JpegLoadSave(benchmark::State& state) {
    auto services = TestSupport::ImageServices();
    for (auto _ : state) {
        VObj::CPtr<IImage> page = services->Open(JpegPage())->GetPage(0);
        // Quality 60 matches the bare run; the source page was saved at 75, so this is a real
        // decode and a new encode.
        Save(page, fcJpeg, 2, Path("saved.jpg"), 60);
    }
}

void Bare_JpegLoadSave(benchmark::State& state) {
    JpegPage();
    for (auto _ : state) {
        const std::string bytes = ReadBytes(JpegPage());
        l_int32 warnings = 0;
        // Asks for no colour map and a reduction of 1, that is the full-size picture.
        PIX* page = pixReadMemJpeg(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size(), 0,
                                   1, &warnings, 0);
        l_uint8* data = nullptr;
        size_t size = 0;
        pixWriteMemJpeg(&data, &size, page, 60, 0);
        WriteBytes("bare-saved.jpg", data, size);
        lept_free(data);
        pixDestroy(&page);
    }
}

// Collects the encoded bytes in memory, so no file is involved. Write appends, as the data may
// come in several pieces, and Begin clears, so one target can serve all passes and Bytes never
// adds up over them.
class CMemoryTarget : public CWriteImageStream {
public:
    void Write(const void* data, std::ptrdiff_t size) override {
        Bytes.append(static_cast<const char*>(data), static_cast<size_t>(size));
    }
    void Begin() override { Bytes.clear(); }
    void End() override {}
    std::string Bytes;
};

class CQuietCallback : public IProcessingCallback {
public:
    void OnProgress(const VObj::CUnicodeString&) override {}
    void OnWarning(const VObj::CUnicodeString&) override {}
};

// Both encode runs share this one picture, so they compress the same pixels.
const VObj::CPtr<IImage>& A4BlackWhite() {
    static const VObj::CPtr<IImage> page = TestSupport::MakePatternImage(ctBlackWhite, 2480, 3508);
    return page;
}

void Layer_G4Encode(benchmark::State& state) {
    // Has to come before the loop, which creates the parameters object by its name.
    RegisterImagingObjects();
    VObj::CPtr<IImage> page = A4BlackWhite();
    auto target = VObj::MakeObject<CMemoryTarget>();
    size_t bytes = 0;
    for (auto _ : state) {
        // Parameters, creator and stream are new in every pass, so their set-up counts as part of
        // the layer's cost; only the target is reused.
        auto params = VObj::CreateObject<ICcittParams>(CcittParamsName);
        params->SetScheme(csGroup4);
        params->SetOptions(1, 0);
        // Rows and columns repeat the size of A4BlackWhite and must change together with it.
        params->SetRows(3508);
        params->SetColumns(2480);
        auto creator =
            VObj::MakeObject<CCcittEncoderCreator>(params, VObj::MakeObject<CQuietCallback>());
        auto stream = VObj::MakeObject<CWriteStreamWithSimpleCodec>(target, creator);
        WriteImageRows(*page, *stream, false);
        bytes = target->Bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void Bare_G4Encode(benchmark::State& state) {
    // The same page as a plain 1-bit picture, encoded by libtiff's codec.
    const CPixelData pixels = A4BlackWhite()->ReadPixels();
    // pixCreate returns a picture of zeros, so only the ink pixels need setting. This slow copy
    // stays outside the loop.
    PIX* pix = pixCreate(2480, 3508, 1);
    for (int32_t y = 0; y < 3508; ++y)
        for (int32_t x = 0; x < 2480; ++x)
            if (pixels.At(x, y))
                pixSetPixel(pix, x, y, 1);
    size_t bytes = 0;
    for (auto _ : state) {
        l_uint8* data = nullptr;
        size_t size = 0;
        // Writes a whole TIFF file to memory, so the byte count here includes the header and
        // directory besides the Group 4 data.
        pixWriteMemTiff(&data, &size, pix, IFF_TIFF_G4);
        bytes = size;
        lept_free(data);
    }
    pixDestroy(&pix);
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(Layer_G4PageThumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_G4PageThumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_JpegLoadSave)->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_JpegLoadSave)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_G4Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_G4Encode)->Unit(benchmark::kMillisecond);
