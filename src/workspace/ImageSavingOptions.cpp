/*
 * Turns the image options of an export into XML attributes, a file extension and a configured
 * saver of the imaging layer. GetImageSaveMode decides which format, colour and quality go
 * together: CanBeSaved asks it, MendUnusableValues changes options it refuses, and
 * CreateImageSaver treats a refusal as an internal error. Options from a foreign file therefore
 * need mending before a saver is made. PDF goes round the mode tables, since it gets no imaging
 * format object.
 */
#include "workspace/ImageSavingOptions.h"

#include "foundation/XmlSerialization.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/ImageTypes.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/batchtypes.h"

// The null name ends the table; the value 0 could not, since ifBmp is 0 as well.
const VObj::CEnumItem ImageFormatNames[] = {
    {ifBmp, u"Bmp"}, {ifDcx, u"Dcx"}, {ifJpg, u"Jpg"}, {ifJ2k, u"J2k"}, {ifPcx, u"Pcx"},
    {ifPng, u"Png"}, {ifTif, u"Tif"}, {ifPdf, u"Pdf"}, {0, nullptr},
};

const VObj::CEnumItem ImageColorNames[] = {
    {icBlackWhite, u"BlackWhite"},
    {icGray, u"Gray"},
    {icColor, u"Color"},
    {0, nullptr},
};

const VObj::CEnumItem ImageQualityNames[] = {
    {iqLow, u"Low"}, {iqNormal, u"Normal"}, {iqHigh, u"High"}, {iqBest, u"Best"}, {0, nullptr},
};

const VObj::CEnumItem DocumentSavingTypeNames[] = {
    {dsAsMultipageFile, u"AsMultipageFile"},
    {dsAsFolder, u"AsFolder"},
    {0, nullptr},
};

VObj::CUnicodeString GetImageFormatExtension(TImageFormat format) {
    switch (format) {
    case ifBmp:
        return u"bmp";
    case ifDcx:
        return u"dcx";
    case ifJpg:
        return u"jpg";
    // The one extension that differs from the format's name in ImageFormatNames by more than
    // letter case.
    case ifJ2k:
        return u"jp2";
    case ifPcx:
        return u"pcx";
    case ifPng:
        return u"png";
    case ifTif:
        return u"tif";
    case ifPdf:
        return u"pdf";
    }
    VOBJ_INTERNAL_ERROR();
}

int32_t GetImagingFormatCode(TImageFormat format) {
    switch (format) {
    case ifBmp:
        return Image::fcBmp;
    case ifDcx:
        return Image::fcDcx;
    case ifJpg:
        return Image::fcJpeg;
    case ifJ2k:
        return Image::fcJpeg2k;
    case ifPcx:
        return Image::fcPcx;
    case ifPng:
        return Image::fcPng;
    case ifTif:
        return Image::fcTiff;
    case ifPdf:
        return Image::fcPdf;
    }
    VOBJ_INTERNAL_ERROR();
}

bool GetImageSaveMode(TImageFormat format, TImageColor color, TImageQuality quality, int32_t& mode,
                      bool& passQuality) {
    // Checked before anything else because the colour later serves as an index into tables of
    // three entries.
    if (color != icBlackWhite && color != icGray && color != icColor)
        VOBJ_INTERNAL_ERROR();
    // Save modes by colour: black-and-white, grey, colour; 0 where the
    // format cannot be written in that colour.
    static constexpr int32_t Bmp[] = {1, 3, 6};
    static constexpr int32_t Dcx[] = {1, 4, 5};
    // The 0 for black-and-white is what makes both JPEG kinds refuse that colour.
    static constexpr int32_t Jpeg[] = {0, 1, 2};
    static constexpr int32_t Pcx[] = {1, 4, 5};
    static constexpr int32_t Png[] = {5, 8, 12};
    passQuality = false;
    const int32_t* modes = nullptr;
    switch (format) {
    case ifBmp:
        modes = Bmp;
        break;
    case ifDcx:
        modes = Dcx;
        break;
    case ifJpg:
    case ifJ2k:
        modes = Jpeg;
        passQuality = true;
        break;
    case ifPcx:
        modes = Pcx;
        break;
    case ifPng:
        modes = Png;
        break;
    case ifTif: {
        // Best quality is lossless (G4 or ZIP), any other a JPEG-compressed TIFF.
        bool lossless = quality == iqBest;
        // The mode is set to 4 even when the quality is refused, so callers must go by the result
        // and not by the mode.
        if (color == icBlackWhite) {
            mode = 4;
            return lossless;
        }
        // Grey gives 12 lossless or 10 lossy, colour 17 or 16. Grey at iqHigh, for example, gives
        // mode 10 and asks for the quality to be passed.
        mode = color == icGray ? (lossless ? 12 : 10) : (lossless ? 17 : 16);
        passQuality = !lossless;
        return true;
    }
    case ifPdf:
        return false;
    default:
        VOBJ_INTERNAL_ERROR();
    }
    // Grey PNG reads entry 1 of its table and gets mode 8; black-and-white JPEG reads entry 0,
    // gets 0 and is refused.
    mode = modes[color];
    return mode != 0;
}

void CImageSavingOptions::Serialize(Xml::CElement parent, bool loading) {
    Xml::CElement element = GetOrCreateChildElement(parent, loading, u"ImageSavingOptions");
    if (!element)
        return;
    SerializeAttributeValue(element, loading, Format, u"Format", ImageFormatNames);
    SerializeAttributeValue(element, loading, Color, u"Color", ImageColorNames);
    SerializeAttributeValue(element, loading, Quality, u"Quality", ImageQualityNames);
    SerializeAttributeValue(element, loading, DocumentSavingType, u"DocumentSavingType",
                            DocumentSavingTypeNames);
}

namespace {

// The format object as its own interface; a format object of another kind
// is an internal error.
void CheckFormatInterface(TImageFormat format, const VObj::CPtr<Image::IImageFileFormat>& object) {
    // The casts are made for their check alone and their results are dropped. PDF ends in the
    // internal error, as CreateImageSaver returns before it gets here.
    switch (format) {
    case ifBmp:
        VObj::CheckedPtrCast<Image::IBmpImageFileFormat>(object);
        return;
    case ifDcx:
        VObj::CheckedPtrCast<Image::IDcxImageFileFormat>(object);
        return;
    case ifJpg:
        VObj::CheckedPtrCast<Image::IJpegImageFileFormat>(object);
        return;
    case ifJ2k:
        VObj::CheckedPtrCast<Image::IJpeg2kImageFileFormat>(object);
        return;
    case ifPcx:
        VObj::CheckedPtrCast<Image::IPcxImageFileFormat>(object);
        return;
    case ifPng:
        VObj::CheckedPtrCast<Image::IPngImageFileFormat>(object);
        return;
    case ifTif:
        VObj::CheckedPtrCast<Image::ITiffImageFileFormat>(object);
        return;
    case ifPdf:
        break;
    }
    VOBJ_INTERNAL_ERROR();
}

} // namespace

void CImageSavingOptions::CreateImageSaver(VObj::CPtr<Image::IImageFileFormat>& format,
                                           VObj::CPtr<Image::IImageSaveParams>& settings) const {
    // Has to come first: GetImageSaveMode refuses PDF, so the check below would fail for it.
    if (Format == ifPdf) {
        format = nullptr;
        return;
    }
    int32_t mode = 0;
    bool passQuality = false;
    VOBJ_VERIFY(GetImageSaveMode(Format, Color, Quality, mode, passQuality));
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    VObj::CPtr<Image::IImageFileFormat> object =
        services->GetFormats()->FindFormat(GetImagingFormatCode(Format));
    VOBJ_VERIFY(object);
    CheckFormatInterface(Format, object);
    VObj::CPtr<Image::IImageSaveParams> created = object->CreateSaveParams();
    VOBJ_VERIFY(created);
    created->SetSaveMode(mode);
    // The enumeration values are the percentages themselves, so iqHigh passes 90.
    if (passQuality)
        created->SetQuality(Quality);
    // Handed out only after every step has succeeded, so a failure above leaves both of the
    // caller's pointers as they were.
    format = object;
    settings = created;
}

bool CImageSavingOptions::CanBeSaved() const {
    int32_t mode = 0;
    bool passQuality = false;
    return Format == ifPdf || GetImageSaveMode(Format, Color, Quality, mode, passQuality);
}

void CImageSavingOptions::MendUnusableValues(const VObj::CUnicodeString& destination,
                                             VObj::CArray<VObj::CUnicodeString>& notes) {
    if (CanBeSaved())
        return;
    const char16_t* format = VObj::GetEnumItemName(ImageFormatNames, Format);
    // TIFF is refused only for black-and-white below iqBest, so raising the quality is enough and
    // the colour stays.
    if (Format == ifTif) {
        notes.Add(VObj::GetMessageText(MSG_PL_MENDED_TIFF_QUALITY, destination));
        Quality = iqBest;
    } else {
        // Only black-and-white JPEG and JPEG 2000 get here; grey has mode 1 in their table, so the
        // options can be saved afterwards.
        notes.Add(VObj::GetMessageText(MSG_PL_MENDED_BLACK_WHITE_FORMAT, destination, format));
        Color = icGray;
    }
}
