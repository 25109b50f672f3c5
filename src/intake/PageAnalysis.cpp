/*
 * Decides whether a page is a separator, either because it is empty or because it carries a
 * suitable barcode. Both checks register the recognition objects first, then open the page from
 * whichever stored file exists, and hand the image to an analyzer. A page without a usable image,
 * or an analysis that throws, counts as no separator. The registration flag is the only state
 * shared between calls.
 */
#include "intake/PageAnalysis.h"

#include "foundation/SharedDefs.h"
#include "platform/kerfforms/KerfFormsInterfaces.h"
#include "platform/kerfforms/KerfFormsObjects.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/FileSystem.h"
#include "workspace/EmptyPageDetectionOptions.h"
#include "workspace/ItemNames.h"

#include <vector>

namespace {

// Mode flags of the analysis image: processed (equal resolutions) and
// black and white.
constexpr uint32_t AnalysisModeClear = 0x8083F;
constexpr uint32_t AnalysisModeSet = Image::dfProcess | Image::dfConvertToBlackWhite;
constexpr int32_t AssumedResolution = 300;
// Margins come in twips.
constexpr int32_t TwipsPerInch = 1440;

// A zero mask is replaced by this default below, so the shared constant must keep the library's
// autodetect value.
static_assert(DefaultSeparatorBarcodeMask == KerfBarcodes::btAutodetect);

bool g_kerfFormsLoaded = false;

VObj::CPtr<Image::IImage> PrepareForAnalysis(const Image::IImageServices& services,
                                             const VObj::CPtr<Image::IImageFile>& file,
                                             int32_t page) {
    auto mode = VObj::CreateObject<Image::ICreateDocumentMode>(Image::CreateDocumentModeName);
    mode->SetFlags(AnalysisModeClear, AnalysisModeSet);
    const Image::CImageInfo info = file->GetPageInfo(page);
    // One missing resolution is enough to replace both: 0 by 200 becomes 300 by 300.
    if (info.XResolution == 0 || info.YResolution == 0) {
        // Clears nothing this time, so the flags set above stay and the resolution change is added
        // to them.
        mode->SetFlags(0, Image::dfChangeResolution);
        mode->SetResolution(AssumedResolution, AssumedResolution);
    }
    return services.CreateDocument(file->GetPage(page), *mode)->GetImage();
}

} // namespace

// Tries the processed image, then the raw file, then the original, and returns null when none is
// there. The first file found decides, with no fallback to a later one if it fails to open.
VObj::CPtr<Image::IImage> OpenImagePage(int32_t imageId, int32_t rawId, int32_t rawPageIndex) {
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    const VObj::CUnicodeString processed = GetPageFilePath(imageId, pfkImage);
    // The processed file is kept per image, so its page index is 0; rawPageIndex applies only to
    // the raw file, which may hold several pages.
    if (VObj::FileSystem::AccessFile(processed))
        return PrepareForAnalysis(*services, services->Open(processed), 0);
    // An id of -1 means the page has no raw file.
    if (rawId != -1) {
        const VObj::CUnicodeString raw = GetPageFilePath(rawId, pfkRaw);
        if (VObj::FileSystem::AccessFile(raw)) {
            // A raw file that is not an image ends the search here; the original is not tried.
            if (services->GetFileKind(raw) == Image::fkNotImage)
                return nullptr;
            return PrepareForAnalysis(*services, services->Open(raw), rawPageIndex);
        }
    }
    const VObj::CUnicodeString original = GetPageFilePath(imageId, pfkOriginal);
    // Loaded as it is, without the black-and-white and resolution preparation the other two get.
    if (VObj::FileSystem::AccessFile(original))
        return services->LoadImage(original);
    return nullptr;
}

void LoadKerfFormsModule() {
    if (g_kerfFormsLoaded)
        return;
    KerfForms::RegisterKerfFormsObjects();
    // Set after the registration, so a call that throws is repeated next time.
    g_kerfFormsLoaded = true;
}

// False means "not shown to be empty", which includes a missing image. Exceptions from opening the
// page or creating the analyzer lie outside the try block and reach the caller.
bool DetectEmptyPage(int32_t rawId, int32_t rawPageIndex, int32_t imageId,
                     const CEmptyPageDetectionOptions& options) {
    LoadKerfFormsModule();
    VObj::CPtr<Image::IImage> image = OpenImagePage(imageId, rawId, rawPageIndex);
    if (!image)
        return false;
    auto analyzer = VObj::CreateObject<FormAnalyzer::IFormAnalyzer>(KerfForms::FormAnalyzerName);
    try {
        auto params = VObj::CreateObject<FormAnalyzer::IEmptyPageDetectionParams>(
            KerfForms::EmptyPageDetectionParamsName);
        params->SetMaxBarcodesCount(options.MaxBarcodesCount);
        params->SetMaxBlacknessPercentage(options.MaxBlacknessPercentage);
        params->SetMaxBlackSquaresCount(options.MaxBlackSquaresCount);
        params->SetMaxTextObjectsCount(options.MaxTextObjectsCount);
        if (options.AutodetectKernelRect) {
            // With autodetection on, the four margins in the options are ignored.
            params->SetRestrictionRect(nullptr);
        } else {
            auto rect =
                VObj::CreateObject<FormAnalyzer::IRestrictionRect>(KerfForms::RestrictionRectName);
            // Each margin is passed as a fraction of an inch: 720 twips give 720/1440, half an
            // inch.
            rect->SetMargin(FormAnalyzer::rsLeft, {options.LeftMargin, TwipsPerInch});
            rect->SetMargin(FormAnalyzer::rsRight, {options.RightMargin, TwipsPerInch});
            rect->SetMargin(FormAnalyzer::rsTop, {options.TopMargin, TwipsPerInch});
            rect->SetMargin(FormAnalyzer::rsBottom, {options.BottomMargin, TwipsPerInch});
            params->SetRestrictionRect(rect);
        }
        return analyzer->IsEmptyPage(image, *params);
    } catch (...) {
        // A failed analysis is no separator.
        return false;
    }
}

// On entry a non-empty text is the barcode to look for, compared without regard to case; an empty
// one accepts the first result. On success text receives the barcode found, and on false it keeps
// its value.
bool ReadSeparatorBarcode(int32_t rawId, int32_t rawPageIndex, int32_t imageId, uint32_t mask,
                          VObj::CUnicodeString& text) {
    LoadKerfFormsModule();
    VObj::CPtr<Image::IImage> image = OpenImagePage(imageId, rawId, rawPageIndex);
    if (!image)
        return false;
    auto analyzer =
        VObj::CreateObject<KerfBarcodes::IBarcodeAnalyzer>(KerfForms::BarcodePageAnalyzerName);
    auto params = VObj::CreateObject<KerfBarcodes::IKerfBarcodeParameters>(
        KerfForms::KerfBarcodeParametersName);
    params->SetBarcodeTypes(mask != 0 ? mask : DefaultSeparatorBarcodeMask);
    std::vector<VObj::CPtr<KerfBarcodes::IBarcodeResult>> results;
    try {
        analyzer->Analyze(image, nullptr, *params, results, 0);
    } catch (...) {
        // Drops results gathered before the failure, so the loop below finds nothing and the page
        // is no separator.
        results.clear();
    }
    for (const auto& result : results) {
        VObj::CUnicodeString found = result->GetText();
        if (!text.IsEmpty() && found.CompareNoCase(text) != 0)
            continue;
        VObj::CUnicodeString message;
        // A barcode that cannot serve as an item name still marks a separator: the function
        // returns true with an empty text, so callers must not take an empty text for "not found".
        if (!found.IsEmpty() && !CheckItemName(found, message))
            found = VObj::CUnicodeString();
        text = found;
        return true;
    }
    return false;
}
