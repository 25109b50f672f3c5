#pragma once

#include "platform/pixmere/ImageInterfaces.h"
#include "platform/veltobj/Object.h"

#include <cstdint>

class CImageProcessingOptions;

// The page images the image adder writes itself: the halves of A3 sheets
// and processed pages, each as the processed page file (kind 2, TIFF) of
// an image id. A file appears complete or not at all.

// Whether the options ask for any processing of new pages.
bool NeedsPageProcessing(const CImageProcessingOptions& options);

// Deskews, binarises, despeckles and rotates the image as the options say
// and writes the result as the processed page file of the id. A rotation
// type outside the three known ones is an internal error.
void ProcessAndSavePage(Image::IImageServices& services, const VObj::CPtr<Image::IImage>& image,
                        int32_t imageId, const CImageProcessingOptions& options);
