#pragma once

#include "platform/pixmere/ImageInterfaces.h"

// The layer's format objects; internal.
namespace Image {

// The one list of formats (made at first use, shared by every services
// object).
VObj::CPtr<IImageFileFormats> GetFileFormats();

} // namespace Image
