#pragma once

#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/Pix.h"

#include <vector>

namespace Image {

// The layer's image: a normalised Leptonica picture that nobody changes
// after construction (every operation makes a new one).
class CImage : public IImage, public IRLEImageReader {
public:
    explicit CImage(CPixOwner pix);

    CImageInfo GetInfo() const override;
    TColorType GetColorType() const override;
    CPixelData ReadPixels() const override;
    const int32_t* GetRow(int32_t row) override;
    void ReleaseRow(int32_t row) override {}

    PIX* Pix() const { return m_pix.get(); }

private:
    CPixOwner m_pix;
    std::vector<int32_t> m_row;
};

// The layer's picture behind an image; an image of another origin is an
// internal error.
PIX* PixOf(const IImage& image);
VObj::CPtr<IImage> MakeImage(CPixOwner pix);
// A copy with the resolution of another picture (Leptonica forgets or
// mixes it up in some operations).
VObj::CPtr<IImage> MakeImageWithResolution(CPixOwner pix, int32_t xres, int32_t yres);

// Appends the runs of a 1-bit row (white first, RleRowEnd last).
void AppendRuns(const uint32_t* words, int32_t width, std::vector<int32_t>& runs);

} // namespace Image
