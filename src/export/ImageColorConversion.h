#pragma once

#include "platform/pixmere/ImageInterfaces.h"

// The image in a colour type: itself when it has it already, else a new
// image from the imaging layer's transformation (black-and-white with
// threshold 127, grey or colour). A type outside the three is an internal
// error.
VObj::CPtr<Image::IImage> ConvertImageToColorType(const VObj::CPtr<Image::IImage>& image,
                                                  Image::TColorType type);
