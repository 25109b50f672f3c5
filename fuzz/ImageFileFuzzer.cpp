// libFuzzer target over the image open path: format sniffing, the PCX and
// DCX readers, the header checks and every decoder behind them. Each input
// must end in success or in one of the layer's check errors.
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        const char* folder = getenv("TMPDIR");
        return std::string(folder && *folder ? folder : "/tmp") + "/paperlane-fuzz-" +
               std::to_string(getpid()) + ".img";
    }();
    return path;
}

void Exercise(const VObj::CUnicodeString& path) {
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    services->GetFileKind(path);
    VObj::CPtr<Image::IImageFile> file = services->Open(path);
    for (int32_t i = 0; i < file->GetPageCount() && i < 8; ++i) {
        file->GetPageInfo(i);
        VObj::CPtr<Image::IImage> page = file->GetPage(i);
        const Image::CImageInfo info = page->GetInfo();
        if (page->GetColorType() == Image::ctBlackWhite)
            if (auto* rows = dynamic_cast<Image::IRLEImageReader*>(page.Get()))
                for (int32_t y = 0; y < info.Height; ++y)
                    rows->GetRow(y);
        if (int64_t(info.Width) * info.Height <= 1 << 20)
            services->GetBitmap(*page);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image::RegisterImagingObjects();
    FILE* f = fopen(InputPath().c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    try {
        Exercise(VObj::CUnicodeString::FromUtf8(InputPath()));
    } catch (const VObj::CCheckException&) {
        // The layer refused the file: what it must do with bad input.
    } catch (const VObj::CFileException&) {
    }
    return 0;
}
