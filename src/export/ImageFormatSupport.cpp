/*
 * Works out which image formats can be opened and which ways of saving are on offer, by asking the
 * imaging library about each row of a fixed table. The constructor does this once for the shared
 * instance and fills m_saveKeys and m_openCodes in table order. A save key stands for one format
 * and one save mode; FindFormat leads from the key back to the library's format, and
 * IsSaveModeSupported puts the mode to the interface that belongs to the format's code.
 */
#include "export/ImageFormatSupport.h"

#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/image.h"

#include <algorithm>

using namespace Image;

namespace {

using CVariant = CImageFormatSupport::CSaveVariant;

// Each entry holds the save key, the format's own save mode and the message that describes it.
// Keys are unique across all the tables, while modes have a meaning only within their format: mode
// 1 occurs for BMP and for DCX alike.
constexpr CVariant BmpVariants[] = {{1, 1, MSG_IMG_BMP_BW_UNCOMPRESSED_SAVE_DESCRIPTION},
                                    {2, 3, MSG_IMG_BMP_GRAY_UNCOMPRESSED_SAVE_DESCRIPTION},
                                    {3, 6, MSG_IMG_BMP_COLOR_UNCOMPRESSED_SAVE_DESCRIPTION}};
constexpr CVariant DcxVariants[] = {{4, 1, MSG_IMG_DCX_BW_PACKBITS_SAVE_DESCRIPTION},
                                    {5, 4, MSG_IMG_DCX_GRAY_PACKBITS_SAVE_DESCRIPTION},
                                    {6, 5, MSG_IMG_DCX_COLOR_PACKBITS_SAVE_DESCRIPTION}};
constexpr CVariant DjVuVariants[] = {{40, 1, MSG_IMG_DJVU_BW_SAVE_DESCRIPTION},
                                     {41, 2, MSG_IMG_DJVU_GRAY_SAVE_DESCRIPTION},
                                     {42, 3, MSG_IMG_DJVU_COLOR_SAVE_DESCRIPTION}};
// Grey and colour share mode 8, so the mode alone does not tell these two entries apart, and the
// library's answer for one holds for the other.
constexpr CVariant GifVariants[] = {{37, 1, MSG_IMG_GIF_BW_LZW_SAVE_DESCRIPTION},
                                    {38, 8, MSG_IMG_GIF_GRAY_LZW_SAVE_DESCRIPTION},
                                    {39, 8, MSG_IMG_GIF_COLOR_LZW_SAVE_DESCRIPTION}};
// The mode -1 is never put to the library, as IsSaveModeSupported answers true for this format
// without looking at it.
constexpr CVariant Jbig2Variants[] = {{43, -1, MSG_IMG_JBIG2_SAVE_DESCRIPTION}};
constexpr CVariant Jpeg2kVariants[] = {{32, 1, MSG_IMG_JPEG2K_GRAY_SAVE_DESCRIPTION},
                                       {33, 2, MSG_IMG_JPEG2K_COLOR_SAVE_DESCRIPTION}};
constexpr CVariant JpegVariants[] = {{7, 1, MSG_IMG_JPEG_GRAY_JFIF_SAVE_DESCRIPTION},
                                     {8, 2, MSG_IMG_JPEG_COLOR_JFIF_SAVE_DESCRIPTION}};
constexpr CVariant PcxVariants[] = {{9, 1, MSG_IMG_PCX_BW_PACKBITS_SAVE_DESCRIPTION},
                                    {10, 4, MSG_IMG_PCX_GRAY_PACKBITS_SAVE_DESCRIPTION},
                                    {11, 5, MSG_IMG_PCX_COLOR_PACKBITS_SAVE_DESCRIPTION}};
// The constructor names key 31 as a literal, so the two must change together.
constexpr CVariant PdfVariants[] = {{31, 1, MSG_IMG_PDF_FORMAT}};
constexpr CVariant PngVariants[] = {{12, 5, MSG_IMG_PNG_BW_PNG_SAVE_DESCRIPTION},
                                    {13, 8, MSG_IMG_PNG_GRAY_PNG_SAVE_DESCRIPTION},
                                    {14, 12, MSG_IMG_PNG_COLOR_PNG_SAVE_DESCRIPTION}};
// The order of entries is the order in which the keys are listed, and it does not follow their
// numbers: 15, 19, 28, 34, 16, 18 for black-and-white.
constexpr CVariant TiffVariants[] = {{15, 1, MSG_IMG_TIFF_BW_UNPACKED_SAVE_DESCRIPTION},
                                     {19, 7, MSG_IMG_TIFF_BW_PACKBITS_SAVE_DESCRIPTION},
                                     {28, 6, MSG_IMG_TIFF_BW_ZIP_SAVE_DESCRIPTION},
                                     {34, 5, MSG_IMG_TIFF_BW_LZW_SAVE_DESCRIPTION},
                                     {16, 3, MSG_IMG_TIFF_BW_CCITT3_SAVE_DESCRIPTION},
                                     {18, 4, MSG_IMG_TIFF_BW_CCITT4_SAVE_DESCRIPTION},
                                     {20, 8, MSG_IMG_TIFF_GRAY_UNPACKED_SAVE_DESCRIPTION},
                                     {21, 13, MSG_IMG_TIFF_GRAY_PACKBITS_SAVE_DESCRIPTION},
                                     {22, 10, MSG_IMG_TIFF_GRAY_JPEG_SAVE_DESCRIPTION},
                                     {29, 12, MSG_IMG_TIFF_GRAY_ZIP_SAVE_DESCRIPTION},
                                     {35, 9, MSG_IMG_TIFF_GRAY_LZW_SAVE_DESCRIPTION},
                                     {23, 11, MSG_IMG_TIFF_GRAY_TOVINLOSSLESS_SAVE_DESCRIPTION},
                                     {24, 14, MSG_IMG_TIFF_COLOR_UNPACKED_SAVE_DESCRIPTION},
                                     {25, 18, MSG_IMG_TIFF_COLOR_PACKBITS_SAVE_DESCRIPTION},
                                     {26, 16, MSG_IMG_TIFF_COLOR_JPEG_SAVE_DESCRIPTION},
                                     {30, 17, MSG_IMG_TIFF_COLOR_ZIP_SAVE_DESCRIPTION},
                                     {36, 15, MSG_IMG_TIFF_COLOR_LZW_SAVE_DESCRIPTION},
                                     {27, 22, MSG_IMG_TIFF_COLOR_TOVINLOSSLESS_SAVE_DESCRIPTION}};

// A format with an empty variant list, as XPS here, can be opened but never yields a save key.
constexpr CImageFormatSupport::CFormatRow Table[] = {
    {fcBmp, MSG_IMG_BMP_OPEN_DESCRIPTION, BmpVariants},
    {fcDcx, MSG_IMG_DCX_OPEN_DESCRIPTION, DcxVariants},
    {fcDjVu, MSG_IMG_DJVU_OPEN_DESCRIPTION, DjVuVariants},
    {fcGif, MSG_IMG_GIF_OPEN_DESCRIPTION, GifVariants},
    {fcJbig2, MSG_IMG_JBIG2_OPEN_DESCRIPTION, Jbig2Variants},
    {fcJpeg2k, MSG_IMG_JPEG2K_OPEN_DESCRIPTION, Jpeg2kVariants},
    {fcJpeg, MSG_IMG_JPEG_OPEN_DESCRIPTION, JpegVariants},
    {fcPcx, MSG_IMG_PCX_OPEN_DESCRIPTION, PcxVariants},
    {fcPdf, MSG_IMG_PDF_OPEN_DESCRIPTION, PdfVariants},
    {fcPng, MSG_IMG_PNG_OPEN_DESCRIPTION, PngVariants},
    {fcTiff, MSG_IMG_TIFF_OPEN_DESCRIPTION, TiffVariants},
    {fcXps, MSG_IMG_XPS_OPEN_DESCRIPTION, {}},
};

// The format's own check through the interface its code names.
template <typename TInterface>
bool CheckThrough(const VObj::CPtr<IImageFileFormat>& format, int32_t mode) {
    // The cast holds only if the interface belongs to the format's code, which the switch in
    // IsSaveModeSupported sees to.
    return VObj::CheckedCast<TInterface>(format.Get())->IsSaveModeSupported(mode);
}

} // namespace

CImageFormatSupport& CImageFormatSupport::Instance() {
    // Built at the first call, and the language makes concurrent first calls wait for it. If the
    // constructor throws, the next call tries again.
    static CImageFormatSupport support;
    return support;
}

std::span<const CImageFormatSupport::CFormatRow> CImageFormatSupport::GetTable() {
    return Table;
}

CImageFormatSupport::CImageFormatSupport() {
    m_services = VObj::CreateObject<IImageServices>(ImageServicesName);
    VObj::CPtr<IImageFileFormats> formats = m_services->GetFormats();
    // A key is listed only if the library knows the format, can write it and accepts the mode. An
    // unknown format is passed over without an error.
    for (const CFormatRow& row : Table) {
        VObj::CPtr<IImageFileFormat> format = formats->FindFormat(row.Code);
        if (format && format->CanWrite())
            for (const CSaveVariant& variant : row.Variants)
                if (IsSaveModeSupported(format, variant.SaveMode))
                    m_saveKeys.push_back(variant.Key);
    }
    // Reading is judged apart from writing, so a format that can only be read still gets its open
    // code.
    for (const CFormatRow& row : Table) {
        VObj::CPtr<IImageFileFormat> format = formats->FindFormat(row.Code);
        if (format && format->CanRead())
            m_openCodes.push_back(row.Code);
    }
    // Key 31 is offered whenever the library knows the format, even if the loop above left it out
    // for lack of writing or of its mode. It then stands at the end of the list, and the search
    // keeps it from being listed twice. FindFormat uses m_services, which must be set by now.
    if (std::find(m_saveKeys.begin(), m_saveKeys.end(), 31) == m_saveKeys.end() && FindFormat(31))
        m_saveKeys.push_back(31);
}

VObj::CPtr<IImageFileFormat> CImageFormatSupport::FindFormat(int32_t saveKey) const {
    // Key 22, for example, is found in the TIFF row, so the TIFF format is looked up. Callers must
    // expect null both for an unknown key and for a format the library does not have.
    for (const CFormatRow& row : Table)
        for (const CSaveVariant& variant : row.Variants)
            if (variant.Key == saveKey)
                return m_services->GetFormats()->FindFormat(row.Code);
    return nullptr;
}

bool CImageFormatSupport::IsSaveModeSupported(const VObj::CPtr<IImageFileFormat>& format,
                                              int32_t saveMode) const {
    // The format must not be null here; the constructor tests it before asking.
    switch (format->GetCode()) {
    case fcBmp:
        return CheckThrough<IBmpImageFileFormat>(format, saveMode);
    case fcDcx:
        return CheckThrough<IDcxImageFileFormat>(format, saveMode);
    case fcDjVu:
        return CheckThrough<IDjVuImageFileFormat>(format, saveMode);
    case fcGif:
        return CheckThrough<IGifImageFileFormat>(format, saveMode);
    case fcJpeg:
        return CheckThrough<IJpegImageFileFormat>(format, saveMode);
    case fcJpeg2k:
        return CheckThrough<IJpeg2kImageFileFormat>(format, saveMode);
    case fcPcx:
        return CheckThrough<IPcxImageFileFormat>(format, saveMode);
    case fcPdf:
        return CheckThrough<IPdfImageFileFormat>(format, saveMode);
    case fcPng:
        return CheckThrough<IPngImageFileFormat>(format, saveMode);
    case fcTiff:
        return CheckThrough<ITiffImageFileFormat>(format, saveMode);
    // These two are accepted without a question to the library. The constructor does not get here
    // for XPS, which has no variants.
    case fcJbig2:
    case fcXps:
        return true;
    default:
        // A format added to the table with save variants needs a case above, or building the
        // instance ends here once the library can write it.
        VOBJ_INTERNAL_ERROR();
    }
}
