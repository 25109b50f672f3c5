#pragma once

#include "platform/pixmere/ImageInterfaces.h"
#include "platform/veltobj/Geometry.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// What the operator can do to a page image. The numbers are the ones the
// main window's commands map to.
enum TPageOperation : int {
    poRotate90 = 0,
    poRotateMinus90 = 1,
    poRotate180 = 2,
    poMirror = 3,
    poFlip = 4,
    poInvert = 5,
    poBlackWhite = 6,
    poDeskew = 7, // the document step of CPage::ApplyImageOperation
    poDespeckle = 8,
    poErase = 9,
    poCrop = 10,
};

// The image an operation makes of a page image; deskew answers the image
// itself (the page does that step). Despeckle leaves grey and colour
// images alone, refuses black-and-white images outside 50..3200 dpi with
// ERR_PL_CANT_DESPECKLE_SUCH_IMAGE_RESOLUTION and makes unequal
// resolutions equal first. Erase fills the rectangle with the eraser
// colour (a 0x00BBGGRR value) and crop keeps the rectangle; a null
// rectangle for either, or an unknown kind, is an internal error.
VObj::CPtr<Image::IImage> ApplyPageOperation(TPageOperation kind,
                                             const VObj::CPtr<Image::IImage>& image,
                                             const VObj::CRect& rect, uint32_t eraserColor);

// The image of a document the imaging services make of the image with the
// given document flags (and, when dpi is above 0, that resolution).
VObj::CPtr<Image::IImage> ProcessAsDocument(const VObj::CPtr<Image::IImage>& image, uint32_t flags,
                                            int32_t dpi = 0);

// Writes an image as a processed page file: TIFF, Deflate for colour and
// grey, CCITT Group 4 for black and white; the file appears complete or
// not at all.
void WriteProcessedImage(const Image::IImage& image, const VObj::CUnicodeString& path);

// Writes the left or right (landscape) or the top or bottom (portrait) half
// of an A3 sheet as the processed page file of the id; shared by the
// workspace's file adding and the image adder.
void SaveHalfPage(Image::IImageServices& services, const VObj::CPtr<Image::IImage>& sheet,
                  int32_t imageId, bool landscape, bool firstHalf);
