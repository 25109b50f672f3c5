#pragma once

#include "foundation/Array.h"
#include "foundation/EnumItem.h"
#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"
#include "platform/xml/Element.h"

#include <cstdint>

namespace Image {
class IImageFileFormat;
class IImageSaveParams;
} // namespace Image

// File format of exported images.
enum TImageFormat {
    ifBmp = 0,
    ifDcx = 1,
    ifJpg = 2,
    ifJ2k = 3,
    ifPcx = 4,
    ifPng = 5,
    ifTif = 6,
    ifPdf = 7, // written by the station's own image-only PDF writer
};

enum TImageColor {
    icBlackWhite = 0,
    icGray = 1,
    icColor = 2,
};

// Quality in percent.
enum TImageQuality {
    iqLow = 30,
    iqNormal = 60,
    iqHigh = 90,
    iqBest = 100,
};

// How the pages of a document are written.
enum TDocumentSavingType {
    dsAsMultipageFile = 0, // one file with all pages
    dsAsFolder = 1,        // a folder with one file per page
};

extern const VObj::CEnumItem ImageFormatNames[];
extern const VObj::CEnumItem ImageColorNames[];
extern const VObj::CEnumItem ImageQualityNames[];
extern const VObj::CEnumItem DocumentSavingTypeNames[];

// "bmp", "dcx", "jpg", "jp2", "pcx", "png", "tif", "pdf"; another value is
// an internal error.
VObj::CUnicodeString GetImageFormatExtension(TImageFormat format);

// The imaging layer's format code of a format other than Pdf; another
// value is an internal error.
int32_t GetImagingFormatCode(TImageFormat format);

// The imaging layer's save mode for a format and colour, and whether the
// quality is passed to it. False for the combinations the station cannot
// write: black-and-white JPEG and JPEG 2000, and black-and-white TIFF with
// a quality other than Best. Pdf has no save mode (false as well); a value
// outside its table is an internal error.
bool GetImageSaveMode(TImageFormat format, TImageColor color, TImageQuality quality, int32_t& mode,
                      bool& passQuality);

// Format, colour and quality of the images a folder or FTP export writes.
// Plain value type.
class CImageSavingOptions {
public:
    TImageFormat Format = ifTif;
    TImageColor Color = icBlackWhite;
    TImageQuality Quality = iqBest;
    TDocumentSavingType DocumentSavingType = dsAsMultipageFile;

    friend bool operator==(const CImageSavingOptions&, const CImageSavingOptions&) = default;

    // The child element "ImageSavingOptions" with the attributes "Format",
    // "Color", "Quality" and "DocumentSavingType" by name, all always
    // written. Loading without the element reads nothing.
    void Serialize(Xml::CElement parent, bool loading);

    // The imaging layer's format object and new save settings with the save
    // mode (and, for the JPEG kinds and lossy TIFF, the quality) of these
    // options, for the folder and FTP exporters. For Pdf, which the
    // station writes itself, the format comes back null and the settings
    // are left alone. A combination the station cannot write (see
    // GetImageSaveMode), or an imaging layer without the format, is an
    // internal error. Needs the imaging objects registered.
    void CreateImageSaver(VObj::CPtr<Image::IImageFileFormat>& format,
                          VObj::CPtr<Image::IImageSaveParams>& settings) const;

    // Whether an export can write these options (Pdf always can; the other
    // formats when GetImageSaveMode accepts them).
    bool CanBeSaved() const;

    // A file the station did not write may hold a combination that the
    // export would refuse as a broken invariant: black-and-white JPEG or
    // JPEG 2000 becomes grey, black-and-white TIFF gets the quality Best
    // (which it does not use). `destination` names the export in the note
    // appended to `notes`.
    void MendUnusableValues(const VObj::CUnicodeString& destination,
                            VObj::CArray<VObj::CUnicodeString>& notes);
};
