/*
 * Finds, loads and scales the image behind one page of a batch, and reads and writes the page's
 * XML. Loading tries the page files in a fixed order, and the outcome is kept in three members
 * that belong together: the rectangle, whether it is known, and whether the image is missing.
 * Thumbnails build on that state, loading the full image first while the rectangle is unknown, and
 * are stored as page files for the next request. The size check also goes through the loader, so
 * it can change the same state. Batch lookups need the page to be attached to a parent.
 */
#include "workspace/Page.h"

#include "foundation/SharedDefs.h"
#include "foundation/XmlSerialization.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/pdf.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/BatchType.h"
#include "workspace/Document.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <utility>

using VObj::CPtr;
using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

namespace {

// The A4 size in millimetres: the rectangle of a page whose image is not
// known.
constexpr VObj::CRect PlaceholderRect{0, 0, 210, 297};
// The largest thumbnails, in pixels.
constexpr VObj::CSize SmallThumbnailSize{777, 1100};
// A resolution the file does not give counts as this.
constexpr int32_t AssumedResolution = 300;

// An id of -1 means the page has no such file, so it answers false before a path is built from it.
bool Exists(int32_t id, int kind) {
    return id != -1 && FileSystem::AccessFile(GetPageFilePath(id, kind));
}

// The factor that fits width x height into the box, as the smaller of the
// two ratios.
Image::CRational FitFactor(VObj::CSize box, int32_t width, int32_t height) {
    // Compares box.cx/width with box.cy/height by cross-multiplying in 64 bits, which avoids
    // rounding and 32-bit overflow. For a 1554 x 1100 image and the 777 x 1100 box, 777 * 1100 is
    // not above 1100 * 1554, so the width decides and the factor is 777/1554, one half. Nothing
    // caps the factor at 1: a 100 x 100 image gets 777/100.
    if (static_cast<int64_t>(box.cx) * height <= static_cast<int64_t>(box.cy) * width)
        return {box.cx, width};
    return {box.cy, height};
}

// Scales an image by the factor and writes it as PNG; answers the scaled
// image. Black-and-white pages become grey.
CPtr<Image::IImage> WriteThumbnail(Image::IImageServices& services,
                                   Image::IImageTransformationServices& transformations,
                                   CPtr<Image::IImage> image, Image::CRational factor,
                                   const CUnicodeString& path) {
    // Shrinking mixes neighbouring pixels into tones that a two-level image cannot hold, hence the
    // separate call for black-and-white.
    CPtr<Image::IImage> scaled = image->GetColorType() == Image::ctBlackWhite
                                     ? transformations.ScaleToGray(*image, factor)
                                     : transformations.Scale(*image, factor);
    CPtr<Image::IImageFileFormat> png = services.GetFormats()->FindFormat(Image::fcPng);
    VOBJ_VERIFY(png);
    CPtr<Image::IImageSaveParams> params = png->CreateSaveParams();
    params->SetSaveMode(scaled->GetColorType() == Image::ctColor ? 12 : 8);
    // Thumbnails are remade on demand: speed over size.
    params->SetQuality(1);
    CPtr<Image::IImageWriter> writer = png->CreateWriter(path);
    writer->Write(*scaled, *params);
    writer->Close();
    return scaled;
}

} // namespace

// No file is touched here. The placeholder rectangle stands in while the rectangle still counts as
// unknown, which makes the first thumbnail request load the real image.
CPage::CPage(int32_t rawId, int32_t rawIndex, int32_t imageId, int32_t imageVersion,
             CPageSourceInfo source)
    : m_id(imageId), m_rawId(rawId), m_rawIndex(rawIndex), m_imageRect(PlaceholderRect),
      m_imageVersion(imageVersion), m_source(std::move(source)) {}

CPage::~CPage() = default;

// The ordinal is 0-based and the shown number 1-based: ordinal 4 reads as 5, and a page not yet
// numbered (-1) reads as 0.
CUnicodeString CPage::GetDisplayName() const {
    return VObj::GetMessageText(MSG_PL_PAGE_NAME, VObj::UnicodeStr(m_ordinal + 1));
}

// A page sits at most one level below its batch, so a single step over a document is enough. Any
// other parent, or none, fails the verification; a detached page must not be asked.
CBatch* CPage::GetBatch() const {
    CWorkspaceItem* parent = Parent();
    VOBJ_VERIFY(parent);
    if (parent->GetKind() == ikDocument)
        parent = parent->Parent();
    VOBJ_VERIFY(parent && parent->GetKind() == ikBatch);
    return static_cast<CBatch*>(parent);
}

// Unlike GetBatch, this accepts a page without a parent and answers null for it.
CDocument* CPage::GetDocument() const {
    CWorkspaceItem* parent = Parent();
    return parent && parent->GetKind() == ikDocument ? static_cast<CDocument*>(parent) : nullptr;
}

std::unique_ptr<CWorkspaceItem> CPage::CreateChild(TItemKind) {
    VObj::GenerateCheck(ERR_PL_WORKSPACE_CORRUPTED);
}

TItemPosition CPage::GetPosition() const {
    if (m_id == -1)
        VObj::GenerateCheck(ERR_PL_PAGE_FILE_DELETED);
    return {GetBatch()->GetIndex(), -1, m_id};
}

// Builds on the previous page's stored ordinal, so pages have to be renumbered in batch order,
// starting at the first one whose place changed. If the previous page holds 6, this one becomes 7;
// had the previous page not been updated yet, its outdated number would be carried on.
bool CPage::UpdateOrdinal() {
    CPage* previous = GetBatch()->GetPreviousPage(*this);
    int32_t ordinal = previous ? previous->m_ordinal + 1 : 0;
    bool changed = ordinal != m_ordinal;
    m_ordinal = ordinal;
    return changed;
}

// The raw file is found by the raw id, the other two by the image id.
// CPageFileListing::HasAnyImageFile repeats this rule and has to change with it.
bool CPage::HasAnyImageFile() const {
    return Exists(m_id, pfkImage) || Exists(m_rawId, pfkRaw) || Exists(m_id, pfkOriginal);
}

// The page leaves the batch's index while it still has its old id and enters again under the new
// one; changing m_id first would have the old entry looked up under the wrong id. Clearing both
// flags makes the next thumbnail request look at the files again. The old rectangle stays readable
// until then, and the image version is not touched.
void CPage::AssignImageId(int32_t imageId) {
    CBatch* batch = GetBatch();
    batch->UnregisterItem(*this);
    m_id = imageId;
    m_imageRectKnown = false;
    m_imageMissing = false;
    batch->RegisterItem(*this);
}

// The rectangle counts as known although it is only the placeholder. The mark holds until
// LoadImage succeeds or AssignImageId gives another id, and meanwhile GetThumbnail answers null
// without looking at the disk.
void CPage::SetImageMissing() {
    m_imageMissing = true;
    m_imageRect = PlaceholderRect;
    m_imageRectKnown = true;
}

// The first usable file in the order processed, raw, original decides. A file that exists but
// cannot be read raises and is not skipped in favour of the next; only a raw file that is not an
// image is passed over. Null means that no file was left to try.
CPtr<Image::IImage> CPage::ReadImage(Image::IImageServices& services) {
    if (Exists(m_id, pfkImage))
        return services.Open(GetPageFilePath(m_id, pfkImage))->GetPage(0);
    if (Exists(m_rawId, pfkRaw)) {
        CUnicodeString raw = GetPageFilePath(m_rawId, pfkRaw);
        if (services.GetFileKind(raw) != Image::fkNotImage) {
            CPtr<Image::IImageFile> file = services.Open(raw);
            // A raw file with fewer pages than it had is damaged, not a
            // broken invariant.
            if (m_rawIndex < 0 || m_rawIndex >= file->GetPageCount())
                VObj::GenerateCheck(ERR_PL_PAGE_FILE_DELETED);
            return file->GetPage(m_rawIndex);
        }
    }
    if (Exists(m_id, pfkOriginal))
        return services.LoadImage(GetPageFilePath(m_id, pfkOriginal));
    return nullptr;
}

// Turns both kinds of failure, a raised CException and a null from ReadImage, into the missing
// state, so callers only test for null. It looks at the files on each call, even for a page
// already marked missing, which is how a page recovers once its file is back.
CPtr<Image::IImage> CPage::LoadImage() {
    CPtr<Image::IImage> image;
    try {
        image = ReadImage(*VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName));
    } catch (const VObj::CException& error) {
        // A page already known to be missing stays quiet, so repeated attempts do not repeat the
        // warning.
        if (!m_imageMissing)
            VObj::Warning(error);
        image = nullptr;
    }
    if (!image) {
        SetImageMissing();
        return nullptr;
    }
    Image::CImageInfo info = image->GetInfo();
    m_imageMissing = false;
    m_imageRect = VObj::CRect(0, 0, info.Width, info.Height);
    m_imageRectKnown = true;
    return image;
}

// Picks the cheapest existing file that can serve the request: the wanted thumbnail, for a tiny
// one also the small one, then the full images in ReadImage's order. If that file is the requested
// thumbnail it is read as it is, otherwise a new one is made from it and stored.
CPtr<Image::IImage> CPage::GetThumbnail(bool tiny) {
    if (m_imageMissing)
        return nullptr;
    int requested = tiny ? pfkTiny : pfkSmall;
    int chosen = -1;
    // Page files go by the image id, except the raw file, for which this is switched to the raw id
    // below.
    int32_t chosenId = m_id;
    if (tiny && Exists(m_id, pfkTiny)) {
        chosen = pfkTiny;
    } else if (Exists(m_id, pfkSmall)) {
        chosen = pfkSmall;
    } else if (Exists(m_id, pfkImage)) {
        chosen = pfkImage;
    } else if (Exists(m_rawId, pfkRaw)) {
        chosen = pfkRaw;
        chosenId = m_rawId;
    } else if (Exists(m_id, pfkOriginal)) {
        chosen = pfkOriginal;
    } else {
        SetImageMissing();
        return nullptr;
    }
    try {
        auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
        CUnicodeString chosenPath = GetPageFilePath(chosenId, chosen);
        if (chosen == pfkRaw && services->GetFileKind(chosenPath) == Image::fkNotImage) {
            SetImageMissing();
            return nullptr;
        }
        CPtr<Image::IImage> loaded;
        // A thumbnail file does not tell the size of the full image, so the full image is loaded
        // once even when the thumbnail already exists. LoadImage has then given its own warning if
        // it failed.
        if (!m_imageRectKnown) {
            loaded = LoadImage();
            if (m_imageMissing)
                return nullptr;
        }
        CUnicodeString requestedPath = GetPageFilePath(m_id, requested);
        if (chosen != requested) {
            CPtr<Image::IImage> source = loaded;
            // A tiny thumbnail is scaled from the small one even when the full image was just
            // loaded, since there are fewer pixels to work on. In the other cases the loaded image
            // is reused, and the file is opened only when nothing was loaded.
            if ((chosen == pfkSmall && tiny) || !source) {
                CPtr<Image::IImageFile> file = services->Open(chosenPath);
                source = file->GetPage(chosen == pfkRaw ? m_rawIndex : 0);
            }
            // PNG keeps the pixels and resolution: no need to read it back.
            return MakeThumbnail(*services, source, tiny);
        }
        return services->Open(requestedPath)->GetPage(0);
    } catch (const VObj::CException& error) {
        // Making and storing a thumbnail also happens inside the try block, so an exception while
        // writing marks the page missing just as one while reading does.
        VObj::Warning(error);
        SetImageMissing();
        return nullptr;
    }
}

CPtr<Image::IImage> CPage::MakeThumbnail(Image::IImageServices& services,
                                         CPtr<Image::IImage> source, bool tiny) {
    auto transformations = VObj::CreateObject<Image::IImageTransformationServices>(
        Image::ImageTransformationServicesName);
    Image::CImageInfo info = source->GetInfo();
    VObj::CSize box = tiny ? TinyThumbnailSize : SmallThumbnailSize;
    CPtr<Image::IImage> scaled =
        WriteThumbnail(services, *transformations, source, FitFactor(box, info.Width, info.Height),
                       GetPageFilePath(m_id, tiny ? pfkTiny : pfkSmall));
    // The tiny thumbnail is derived from the small result already in memory, which spares a second
    // pass over the full image. An existing tiny file is left alone.
    if (!tiny && !Exists(m_id, pfkTiny))
        WriteThumbnail(services, *transformations, scaled,
                       FitFactor(TinyThumbnailSize, SmallThumbnailSize.cx, SmallThumbnailSize.cy),
                       GetPageFilePath(m_id, pfkTiny));
    return scaled;
}

// Loads the image only if at least one check is switched on. With no checks, or no loadable image,
// the warning ends up empty, so an earlier one disappears.
void CPage::CheckPageSize() {
    // The old text is kept for the comparison at the end. A moved-from string has no guaranteed
    // content, hence the explicit emptying before lines are appended.
    CUnicodeString old = std::move(m_sizeWarning);
    m_sizeWarning.Empty();
    const CPageSizeCheckingOptions& limits =
        GetBatch()->GetEffectiveBatchType().PageSizeCheckingOptions;
    if (limits.CheckResolution || limits.CheckHeight || limits.CheckWidth) {
        if (CPtr<Image::IImage> image = LoadImage()) {
            Image::CImageInfo info = image->GetInfo();
            auto line = [this](VObj::CMessageId id, int32_t limit) {
                m_sizeWarning += VObj::GetMessageText(id, VObj::UnicodeStr(limit)) + u"\r\n";
            };
            if (limits.CheckResolution) {
                // Each direction is replaced by the assumed value separately, then the lower one
                // is held against the minimum and the higher one against the maximum. With 0 x 200
                // and a minimum of 250, x counts as 300 and y gives the warning. With 150 x 600
                // and limits of 200 to 400, both lines appear.
                int32_t x = info.XResolution > 0 ? info.XResolution : AssumedResolution;
                int32_t y = info.YResolution > 0 ? info.YResolution : AssumedResolution;
                if (std::min(x, y) < limits.MinResolution)
                    line(MSG_PL_PAGE_LESS_RESOLUTION, limits.MinResolution);
                if (std::max(x, y) > limits.MaxResolution)
                    line(MSG_PL_PAGE_MORE_RESOLUTION, limits.MaxResolution);
            }
            if (limits.CheckHeight) {
                if (info.Height < limits.MinHeight)
                    line(MSG_PL_PAGE_LESS_VSIZE, limits.MinHeight);
                if (info.Height > limits.MaxHeight)
                    line(MSG_PL_PAGE_MORE_VSIZE, limits.MaxHeight);
            }
            if (limits.CheckWidth) {
                if (info.Width < limits.MinWidth)
                    line(MSG_PL_PAGE_LESS_HSIZE, limits.MinWidth);
                if (info.Width > limits.MaxWidth)
                    line(MSG_PL_PAGE_MORE_HSIZE, limits.MaxWidth);
            }
        }
    }
    // Announcing only a real change keeps repeated checks from sending needless notifications.
    if (m_sizeWarning != old)
        GetWorkspaceRef().NotifyItemsChanged(*this);
}

bool CPage::Serialize(Xml::CElement element, bool loading, bool templateMode) {
    // Templates are written without the selection and the export marks, which belong to one
    // particular batch's pages; loading reads them in either mode.
    bool full = loading || !templateMode;
    SerializeAttributeValue(element, loading, m_id, u"Id");
    if (loading || m_rawId != -1)
        SerializeAttributeValue(element, loading, m_rawId, u"RawId");
    if (loading || m_rawIndex > 0)
        SerializeAttributeValue(element, loading, m_rawIndex, u"RawIndex");
    if (full && (loading || m_selected))
        SerializeAttributeValue(element, loading, m_selected, u"Selected");
    if (full)
        SerializeExportedBy(element, loading);
    if (loading || !m_source.SourceDetails.IsEmpty())
        SerializeChildValue(element, loading, m_source.SourceDetails, u"SourceDetails");
    if (loading || !m_source.SourcePath.IsEmpty())
        SerializeChildValue(element, loading, m_source.SourcePath, u"SourcePath");
    if (loading || !m_source.SourceFile.IsEmpty())
        SerializeChildValue(element, loading, m_source.SourceFile, u"SourceFile");
    if (loading || m_source.SourceFilePageIndex > 0)
        SerializeChildValue(element, loading, m_source.SourceFilePageIndex, u"SourceFilePageIndex");
    if (loading) {
        // A number outside the id space is no page file the station wrote;
        // taking it would drop the page or let the clean-up take its file.
        for (int32_t id : {m_id, m_rawId})
            if (id != -1 && (id < 0 || id > MaxPageImageId))
                VObj::GenerateCheck(ERR_PL_PAGE_ID_OUT_OF_RANGE, VObj::UnicodeStr(id));
        // Index 0 is not written, so an index still at -1 after reading stands for the first page.
        if (m_rawIndex == -1)
            m_rawIndex = 0;
        // The same holds here, but only if a source file is named; without one, -1 stays and means
        // that there is no page index.
        if (m_source.SourceFilePageIndex == -1 && !m_source.SourceFile.IsEmpty())
            m_source.SourceFilePageIndex = 0;
    }
    SerializeChildren(element, loading, templateMode);
    return true;
}
