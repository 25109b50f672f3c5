#pragma once

#include "platform/pixmere/ImageInterfaces.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

class CEmptyPageDetectionOptions;

// Analysis of one page of the workspace's page-file store: is it an empty
// separator page, does it carry a separator barcode. Pages are named by
// their ids (raw id -1: the page has no raw file). Main thread only.
//
// Failures: a page without any page file answers false; a failure inside
// the analysis counts as "not empty" / "no barcode"; failures to open the
// page's file or to make the analysis objects propagate (the image adder
// turns them into its file-error question).

// The page's image prepared for analysis: the processed Image file of the
// image id, else page `rawPageIndex` of the Raw file, both as black and
// white (300 dpi assumed where the file holds no resolution), else the
// page file as it came in; null when none of them exists or the Raw file
// is no image.
VObj::CPtr<Image::IImage> OpenImagePage(int32_t imageId, int32_t rawId, int32_t rawPageIndex);

// Whether the page is empty by the limits of the options.
bool DetectEmptyPage(int32_t rawId, int32_t rawPageIndex, int32_t imageId,
                     const CEmptyPageDetectionOptions& options);

// Whether the page carries a barcode of the mask's types (0: every type)
// whose text equals `text` without regard to case, or any barcode when
// `text` is empty. On a match `text` becomes the barcode's text, or the
// empty text when that is no usable item name (the page still separates);
// otherwise it stays unchanged.
bool ReadSeparatorBarcode(int32_t rawId, int32_t rawPageIndex, int32_t imageId, uint32_t mask,
                          VObj::CUnicodeString& text);

// Makes the analysis objects known to the object factory, once per process.
void LoadKerfFormsModule();

// The mask that 0 stands for: every barcode type.
inline constexpr uint32_t DefaultSeparatorBarcodeMask = 0xDFF7F9F5;
