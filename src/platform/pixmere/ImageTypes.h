#pragma once

#include "platform/veltobj/Geometry.h"

#include <cstdint>
#include <vector>

// Value types of the imaging layer. Plain data, copied freely.
namespace Image {

// Colour type of an image: what its pixels hold.
enum TColorType : int32_t {
    ctBlackWhite = 0, // one bit, 1 is black
    ctGray = 1,       // eight bits, 0 is black
    ctColor = 2,      // red, green and blue, eight bits each
};

// Codes of the file formats. DjVu, PDF, JBIG2 and XPS are recognised only
// to be reported as unsupported; no format object exists for them.
enum TFormatCode : int32_t {
    fcBmp = 1,
    fcDcx = 2,
    fcDjVu = 3,
    fcGif = 4,
    fcJpeg = 5,
    fcJpeg2k = 6,
    fcPcx = 7,
    fcPdf = 8,
    fcPng = 9,
    fcTiff = 10,
    fcJbig2 = 11,
    fcXps = 13,
};

// What a file holds, as IImageServices::GetFileKind tells it.
enum TFileKind : int32_t {
    fkSingleImage = 1,
    fkMultiPage = 2, // a TIFF or DCX file of more than one page
    fkNotImage = 3,  // unreadable, or no format of ours
};

// An exact fraction; the denominator is positive.
struct CRational {
    int32_t Numerator = 1;
    int32_t Denominator = 1;

    friend bool operator==(const CRational&, const CRational&) = default;
};

// The description of an image or of a page of a file: size in pixels and
// resolution in dots per inch, 0 when the file holds none.
struct CImageInfo {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t XResolution = 0;
    int32_t YResolution = 0;
    TColorType ColorType = ctBlackWhite;

    friend bool operator==(const CImageInfo&, const CImageInfo&) = default;
};

// A fill colour. Colour images take Red, Green and Blue; grey images take
// 255 - Ink; black-and-white images take white when IsLight, else black.
struct CColor {
    uint8_t Blue = 0;
    uint8_t Green = 0;
    uint8_t Red = 0;
    uint8_t Ink = 255;
    bool IsLight = false;

    // The record for an RGB colour, with the ink and lightness of its
    // luminance (0.587 green, 0.299 red, 0.114 blue in 15-bit fixed point).
    static CColor FromRgb(uint8_t red, uint8_t green, uint8_t blue);
};

// Pixels in the clear, for building images and reading them back. One
// value a pixel, rows top to bottom: 1 black / 0 white for
// black-and-white, 0..255 for grey, 0xRRGGBB for colour.
struct CPixelData {
    CImageInfo Info;
    std::vector<uint32_t> Values;

    uint32_t At(int32_t x, int32_t y) const {
        return Values[static_cast<size_t>(y) * static_cast<size_t>(Info.Width) +
                      static_cast<size_t>(x)];
    }
};

// A picture for the screen: 0xFFRRGGBB a pixel, rows top to bottom, no
// padding. Owned by whoever holds it.
struct CDisplayBitmap {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels;

    bool IsEmpty() const { return Pixels.empty(); }
};

// Run-length rows of black-and-white images (IRLEImageReader): the lengths
// of alternating runs, white first (the first may be 0), closed by this.
inline constexpr int32_t RleRowEnd = -32769;

} // namespace Image
