// Page image operations, the processed page file, and the id changes of a
// page with their undo events.
#include "workspace/PageImageOperations.h"

#include "foundation/SharedDefs.h"
#include "platform/pixmere/A3Split.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/pdf.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/Page.h"
#include "workspace/PageUndoEvents.h"
#include "workspace/Workspace.h"

#include <memory>
#include <utility>

using VObj::CPtr;

namespace {

// The document flags the page operations clear before they set theirs.
constexpr uint32_t DocumentFlagsCleared = 0x8083F;
// Both bounds are inclusive: 50 and 3200 dpi pass, 49 and 3201 are refused.
constexpr int32_t DespeckleMinResolution = 50;
constexpr int32_t DespeckleMaxResolution = 3200;
constexpr int32_t BlackWhiteThreshold = 127;

// TIFF save modes: Deflate colour, Deflate grey, CCITT Group 4.
int32_t ProcessedSaveMode(Image::TColorType color) {
    switch (color) {
    case Image::ctColor:
        return 17;
    case Image::ctGray:
        return 12;
    default:
        return 4;
    }
}

CPtr<Image::IImage> Despeckle(const CPtr<Image::IImage>& image,
                              const Image::IImageTransformationServices& transformations) {
    // Grey and colour images come back as the same object, and ApplyImageOperation still commits
    // that as a new file with an undo event.
    if (image->GetColorType() != Image::ctBlackWhite)
        return image;
    Image::CImageInfo info = image->GetInfo();
    // One axis out of range is enough, and the test sees the resolutions as they came, before they
    // are made equal: 200 by 40 dpi is refused.
    if (info.XResolution < DespeckleMinResolution || info.YResolution < DespeckleMinResolution ||
        info.XResolution > DespeckleMaxResolution || info.YResolution > DespeckleMaxResolution)
        VObj::GenerateCheck(ERR_PL_CANT_DESPECKLE_SUCH_IMAGE_RESOLUTION);
    CPtr<Image::IImage> source = image;
    // A 204 by 98 dpi image passes the range test and takes the document step first; 200 by 200
    // goes straight to the filter.
    if (info.XResolution != info.YResolution)
        source = ProcessAsDocument(image, Image::dfProcess);
    return transformations.Despeckle(*source, nullptr, -1);
}

} // namespace

CPtr<Image::IImage> ProcessAsDocument(const CPtr<Image::IImage>& image, uint32_t flags,
                                      int32_t dpi) {
    auto mode = VObj::CreateObject<Image::ICreateDocumentMode>(Image::CreateDocumentModeName);
    mode->SetFlags(DocumentFlagsCleared, flags);
    // The default of 0 leaves the resolution of the mode alone; a positive value is used for both
    // axes.
    if (dpi > 0)
        mode->SetResolution(dpi, dpi);
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    return services->CreateDocument(image, *mode)->GetImage();
}

CPtr<Image::IImage> ApplyPageOperation(TPageOperation kind, const CPtr<Image::IImage>& image,
                                       const VObj::CRect& rect, uint32_t eraserColor) {
    VOBJ_VERIFY(image);
    auto transformations = VObj::CreateObject<Image::IImageTransformationServices>(
        Image::ImageTransformationServicesName);
    // There is no default case: each case returns, so an unlisted number such as 11 runs past the
    // switch into the internal error at the end.
    switch (kind) {
    case poRotate90:
        return transformations->Rotate(*image, 90);
    case poRotateMinus90:
        return transformations->Rotate(*image, -90);
    case poRotate180:
        return transformations->Rotate(*image, 180);
    case poMirror:
        return transformations->Mirror(*image, false);
    case poFlip:
        return transformations->Mirror(*image, true);
    case poInvert:
        return transformations->Invert(*image);
    case poBlackWhite:
        return transformations->ToBlackWhite(*image, BlackWhiteThreshold);
    // ApplyImageOperation runs the document step on this result afterwards; a caller using this
    // function alone gets an image that is not deskewed.
    case poDeskew:
        return image;
    case poDespeckle:
        return Despeckle(image, *transformations);
    case poErase: {
        VOBJ_VERIFY(!rect.IsNull());
        auto region = VObj::CreateObject<Image::IRegion>(Image::RegionName);
        region->SetRect(rect);
        // 0x00BBGGRR
        Image::CColor color = Image::CColor::FromRgb(static_cast<uint8_t>(eraserColor),
                                                     static_cast<uint8_t>(eraserColor >> 8),
                                                     static_cast<uint8_t>(eraserColor >> 16));
        // An eraser colour of 0x00FF8000 arrives here as red 0x00, green 0x80 and blue 0xFF,
        // because each cast keeps only the low byte of the shifted value.
        return transformations->FillRegion(*image, *region, color);
    }
    case poCrop: {
        VOBJ_VERIFY(!rect.IsNull());
        auto modification =
            VObj::CreateObject<Image::IImageModification>(Image::ImageModificationName);
        modification->SetRectangle(rect);
        return VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName)
            ->Modify(image, *modification);
    }
    }
    VOBJ_INTERNAL_ERROR();
}

// An exception from any step goes on to the caller; CommitProcessedImage depends on that to give
// the new id back.
void WriteProcessedImage(const Image::IImage& image, const VObj::CUnicodeString& path) {
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    CPtr<Image::IImageFileFormat> tiff = services->GetFormats()->FindFormat(Image::fcTiff);
    VOBJ_VERIFY(tiff);
    CPtr<Image::IImageSaveParams> params = tiff->CreateSaveParams();
    params->SetSaveMode(ProcessedSaveMode(image.GetColorType()));
    CPtr<Image::IImageWriter> writer = tiff->CreateWriter(path);
    writer->Write(image, *params);
    writer->Close();
}

// Storing a whole sheet takes two calls with different ids and firstHalf values. The id is neither
// allocated nor released here, so it stays the caller's concern when the write throws.
void SaveHalfPage(Image::IImageServices& services, const CPtr<Image::IImage>& sheet,
                  int32_t imageId, bool landscape, bool firstHalf) {
    Image::CImageInfo info = sheet->GetInfo();
    auto modification = VObj::CreateObject<Image::IImageModification>(Image::ImageModificationName);
    modification->SetRectangle(Image::GetA3Half(info.Width, info.Height, landscape, firstHalf));
    WriteProcessedImage(*services.Modify(sheet, *modification), GetPageFilePath(imageId, pfkImage));
}

CPtr<Image::IImage> CPage::LoadImageForChange() {
    // Tested before any image work starts. ChangeImageIds tests it again, because undo gets there
    // without passing through here.
    if (GetBatch()->GetExportStage() == esProcess)
        VObj::GenerateCheck(ERR_PL_MODIFY_EXPORTING_BATCH);
    // A page already known to lack its file skips the load and ends in the same error as a load
    // that gives null.
    CPtr<Image::IImage> image = m_imageMissing ? nullptr : LoadImage();
    if (!image)
        VObj::GenerateCheck(ERR_PL_PAGE_FILE_DELETED);
    return image;
}

// The page keeps its ids until CommitProcessedImage, so an exception from loading or transforming
// leaves them as they were.
void CPage::ApplyImageOperation(TPageOperation kind, const VObj::CRect& rect) {
    CPtr<Image::IImage> image = LoadImageForChange();
    IWorkspaceHost* host = GetWorkspaceRef().GetHost();
    // Without a host the eraser colour is 0, which is split into black.
    CPtr<Image::IImage> result =
        ApplyPageOperation(kind, image, rect, host ? host->GetEraserColor() : 0);
    VOBJ_VERIFY(result);
    if (kind == poDeskew)
        result = ProcessAsDocument(result, Image::dfProcess | Image::dfDeskew);
    CommitProcessedImage(result);
}

// The document step does the whole change here, and the shared commit gives it the same new id,
// file and undo event as the other operations.
void CPage::ChangeResolution(int32_t dpi) {
    CPtr<Image::IImage> image = LoadImageForChange();
    CommitProcessedImage(ProcessAsDocument(image, Image::dfChangeResolution, dpi));
}

// The result is written under a new id instead of over the current file, because the undo event
// needs the old file to go back to.
void CPage::CommitProcessedImage(const CPtr<Image::IImage>& image) {
    CWorkspace& workspace = GetWorkspaceRef();
    int32_t id = workspace.AllocateImageId();
    // If the write fails the new id is returned and the page still has its old one. SetImageId
    // stays outside the try: by then the page may hold the id, and releasing it here would take it
    // from under the page.
    try {
        WriteProcessedImage(*image, GetPageFilePath(id, pfkImage));
    } catch (...) {
        workspace.ReleaseImageId(id);
        throw;
    }
    SetImageId(id, -1);
}

// The shared core of every id change, including those made by undo. The caller's record brings the
// fields special to its event, this method fills in the image id, version and position, and the
// change callback assigns the new ids.
template <typename TEvent, typename TRecord, typename TChange>
void CPage::ChangeImageIds(TRecord record, int32_t version, TChange change) {
    CBatch* batch = GetBatch();
    if (batch->GetExportStage() == esProcess)
        VObj::GenerateCheck(ERR_PL_MODIFY_EXPORTING_BATCH);
    m_imageRectKnown = false;
    // -1 asks for the next version, so 3 becomes 4. Undo passes the recorded 3 instead, and the
    // event it pushes records 4 for the way back.
    if (version == -1)
        version = m_imageVersion + 1;
    // The old values have to be copied before change() overwrites them.
    record.ImageId = m_id;
    record.ImageVersion = m_imageVersion;
    // The page is out of the batch's register while its ids change and goes back in with the new
    // ones.
    batch->UnregisterItem(*this);
    change();
    m_imageVersion = version;
    m_imageMissing = false;
    batch->RegisterItem(*this);
    // Taken after the change, since undo has to find the page by its new id: going from image 12
    // to 15, the record holds ImageId 12 and a position for 15.
    record.Position = GetPosition();
    CWorkspace& workspace = GetWorkspaceRef();
    // From here the event is responsible for the old ids and releases them if it is deleted
    // without being undone.
    workspace.GetUndoStack().Push(std::make_unique<TEvent>(workspace, std::move(record)));
    GetThumbnail(false);
    workspace.NotifyItemsChanged(*this);
    workspace.NotifyItemsChanged(*batch);
    // A crop or a new resolution can move the page across the limits.
    CheckPageSize();
}

// An empty record is enough, as ChangeImageIds fills every field of it. The raw id and the source
// stay as they are.
void CPage::SetImageId(int32_t imageId, int32_t version) {
    ChangeImageIds<CPagesIDRestoreEvent>(TPageIdRecord{}, version, [&] { m_id = imageId; });
}

// The raw fields are saved here because ChangeImageIds knows only those both record types share.
// The page's reference to the old raw image passes to the record with its id.
void CPage::ReplaceRawImage(int32_t rawId, int32_t rawIndex, int32_t imageId,
                            const CPageSourceInfo& source, int32_t version) {
    TPageRawIdRecord record;
    record.RawId = m_rawId;
    record.RawIndex = m_rawIndex;
    record.Source = m_source;
    ChangeImageIds<CPagesRawIDRestoreEvent>(std::move(record), version, [&] {
        m_rawId = rawId;
        m_rawIndex = rawIndex;
        m_id = imageId;
        m_source = source;
    });
}

namespace {

// The pages at the records' positions, each handed its old ids back.
template <typename TRecord, typename TRestore>
void RestorePages(CWorkspace& workspace, VObj::CArray<TRecord>& records, TRestore restore) {
    VOBJ_VERIFY(!records.IsEmpty());
    CWorkspaceItemList pages;
    // A record is dropped only once restore has returned, because the event's destructor releases
    // the ids of whatever is left. A record kept after its page was restored would release ids in
    // use.
    while (!records.IsEmpty()) {
        CPage* page = dynamic_cast<CPage*>(workspace.GetItemAt(records[0].Position));
        VOBJ_VERIFY(page);
        // This goes through the normal page change, so each page pushes its own inverse event.
        restore(*page, records[0]);
        // The page holds those ids again.
        records.DeleteAt(0);
        pages.Add(page);
    }
    workspace.ToggleSelection(pages);
}

// Appends the newer event's records behind the existing ones: A, B and C, D become A, B, C, D. The
// newer event ends up empty, so deleting it releases nothing. An event of another class is left
// untouched and the answer is false.
template <typename TEvent, typename TRecord>
bool MergeRecords(VObj::CArray<TRecord>& records, CUndoEvent& newer) {
    auto* other = dynamic_cast<TEvent*>(&newer);
    if (!other)
        return false;
    for (TRecord& record : other->TakeRecords())
        records.Add(std::move(record));
    return true;
}

} // namespace

CPagesIDRestoreEvent::CPagesIDRestoreEvent(CWorkspace& workspace, TPageIdRecord record)
    : CItemEvent(workspace) {
    m_records.Add(std::move(record));
}

// Restored and merged records have already left the array, so these are old images no page went
// back to. -1 stands for no image and is skipped.
CPagesIDRestoreEvent::~CPagesIDRestoreEvent() {
    for (const TPageIdRecord& record : m_records)
        if (record.ImageId != -1)
            m_workspace.ReleaseImageId(record.ImageId);
}

void CPagesIDRestoreEvent::Undo() {
    // Passing the recorded version, not -1, gives the page its old number back.
    RestorePages(m_workspace, m_records, [](CPage& page, const TPageIdRecord& record) {
        page.SetImageId(record.ImageId, record.ImageVersion);
    });
}

bool CPagesIDRestoreEvent::TryMerge(CUndoEvent& newer) {
    return MergeRecords<CPagesIDRestoreEvent>(m_records, newer);
}

VObj::CArray<TPageIdRecord> CPagesIDRestoreEvent::TakeRecords() {
    return std::exchange(m_records, {});
}

CPagesRawIDRestoreEvent::CPagesRawIDRestoreEvent(CWorkspace& workspace, TPageRawIdRecord record)
    : CItemEvent(workspace) {
    m_records.Add(std::move(record));
}

// The two ids are tested apart: a record with RawId 7 and ImageId -1 gives back only its reference
// to raw image 7.
CPagesRawIDRestoreEvent::~CPagesRawIDRestoreEvent() {
    for (const TPageRawIdRecord& record : m_records) {
        if (record.ImageId != -1)
            m_workspace.ReleaseImageId(record.ImageId);
        if (record.RawId != -1)
            m_workspace.ReleaseRawImageReference(record.RawId);
    }
}

// Raw id, index, source and image id return in one call, so a single inverse event covers them
// all.
void CPagesRawIDRestoreEvent::Undo() {
    RestorePages(m_workspace, m_records, [](CPage& page, const TPageRawIdRecord& record) {
        page.ReplaceRawImage(record.RawId, record.RawIndex, record.ImageId, record.Source,
                             record.ImageVersion);
    });
}

bool CPagesRawIDRestoreEvent::TryMerge(CUndoEvent& newer) {
    return MergeRecords<CPagesRawIDRestoreEvent>(m_records, newer);
}

VObj::CArray<TPageRawIdRecord> CPagesRawIDRestoreEvent::TakeRecords() {
    return std::exchange(m_records, {});
}
