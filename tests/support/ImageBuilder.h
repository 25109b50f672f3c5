#pragma once

#include "platform/pixmere/ImageInterfaces.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Builders of small test images from literal pixels, and of image files
// around encoded data, through the imaging layer's public interfaces.
namespace TestSupport {

// Registers the imaging objects (idempotent) and answers the services.
VObj::CPtr<Image::IImageServices> ImageServices();
VObj::CPtr<Image::IImageTransformationServices> TransformationServices();

// A black-and-white image from rows of '#' (black) and '.' (white).
VObj::CPtr<Image::IImage> MakeBlackWhiteImage(std::initializer_list<std::string_view> rows,
                                              int32_t xres = 300, int32_t yres = 300);
// Grey (0..255) or colour (0xRRGGBB) values, row by row.
VObj::CPtr<Image::IImage> MakeImage(Image::TColorType type, int32_t width, int32_t height,
                                    std::vector<uint32_t> values, int32_t xres = 300,
                                    int32_t yres = 300);
// An image of any size with a deterministic pattern of every value range
// (stripes, gradients, noise): round trips and benchmarks.
VObj::CPtr<Image::IImage> MakePatternImage(Image::TColorType type, int32_t width, int32_t height,
                                           int32_t xres = 300, int32_t yres = 300,
                                           uint32_t seed = 1);

// A one-strip TIFF file around data compressed with TIFF compression code
// (4 CCITT Group 4 with 1 bit, 8 Deflate with 8-bit grey), so that the
// layer's TIFF reader (libtiff) decodes it.
std::string MakeStripTiff(int32_t width, int32_t height, int compression, int bitsPerSample,
                          std::string_view data);
// A GIF file of a grey image (the layer only reads GIF).
std::string MakeGreyGif(const Image::CPixelData& grey);

// The runs of a black-and-white pixel row (1 black), RleRowEnd last.
std::vector<int32_t> RowRuns(const std::vector<uint32_t>& row);

} // namespace TestSupport
