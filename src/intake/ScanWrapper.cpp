/*
 * Drives real scans and previews from one source on behalf of a scan dialog. Both first have the
 * dialog save its controls, then pass settings, target folder and a callback to the source, which
 * reports back through that callback. The callbacks' flags are raised before the source starts and
 * are what IsScanning reads. Whether the end of a scan reaches the owner or ends only the current
 * pass depends on ForwardFinish, so it must be set before the end notice can arrive. The free
 * functions work out page size and limits from the settings alone.
 */
#include "intake/ScanWrapper.h"

#include "intake/PaperSizes.h"
#include "intake/ScanValueRules.h"
#include "intake/ScanWakeUp.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/scan.h"
#include "workspace/BatchTypesFile.h"

void CScanDialogCallback::OnImageAcquired(const VObj::CPtr<Feedwell::IScanImage>& image) {
    if (m_owner)
        m_owner->OnImageAcquired(image);
    PostScanWakeUp();
}

void CScanDialogCallback::OnScanFinished() {
    // A forwarded end leaves Scanning set; only an end kept within the dialog clears it.
    if (ForwardFinish) {
        if (m_owner)
            m_owner->OnScanFinished();
    } else {
        Scanning = false;
    }
    PostScanWakeUp();
}

void CPreviewScanCallback::OnImageAcquired(const VObj::CPtr<Feedwell::IScanImage>& image) {
    try {
        const VObj::CUnicodeString path = GetScanPreviewPath(m_scanId, {});
        VObj::FileSystem::MakeDir(VObj::FileSystem::GetDir(path), 0700);
        // The acquired file is moved, not copied, so it no longer exists under the image's own
        // path afterwards.
        VObj::FileSystem::Move(image->GetPath(), path);
        m_dialog->LoadPreviewImage(path);
    } catch (const VObj::CException& e) {
        VObj::Warning(e);
    }
    // The first image already ends the preview, without waiting for OnScanFinished. A failure
    // caught above gets here too, so it cannot leave the preview marked as running.
    Running = false;
    PostScanWakeUp();
}

void CPreviewScanCallback::OnScanFinished() {
    Running = false;
    PostScanWakeUp();
}

CScanWrapper::CScanWrapper(const VObj::CPtr<Feedwell::IScanSource>& source,
                           const Feedwell::IScanSettings& settings,
                           const VObj::CUnicodeString& targetFolder, IScanWrapperDialog* dialog,
                           Feedwell::IScanCallback* owner, int32_t scanId)
    : m_source(source), m_dialog(dialog), m_targetFolder(targetFolder) {
    VOBJ_VERIFY(m_source && m_dialog);
    m_dialogCallback = std::make_unique<CScanDialogCallback>(owner);
    m_previewCallback = std::make_unique<CPreviewScanCallback>(dialog, scanId);
    // Changes made in the dialog stay in this duplicate and do not reach the caller's settings.
    m_settings = settings.Duplicate();
    m_capabilities = m_source->GetOwnUISupport();
}

CScanWrapper::~CScanWrapper() {
    try {
        // An exception leaving a destructor would terminate the program. The callbacks are
        // members, so they still exist while the source closes.
        m_source->Close();
    } catch (const VObj::CException&) {
        // Closing the device is all that is left to do.
    }
}

bool CScanWrapper::IsScanning() const {
    VOBJ_VERIFY(m_dialogCallback && m_previewCallback);
    return m_dialogCallback->Scanning || m_previewCallback->Running;
}

bool CScanWrapper::StartScan() {
    // Saving comes first because the limit checks and the scan below read the settings it fills.
    if (!m_dialog->SaveData())
        return false;
    const VObj::CPtr<Feedwell::IScanSourceSettings> source = m_settings->GetSourceSettings();
    const VObj::CSize maxPage = m_capabilities ? m_capabilities->GetMaxPageSize() : VObj::CSize{};
    const VObj::CUnicodeString refusal =
        CheckScanLimits(*source, maxPage, VObj::FileSystem::GetDiskFree(m_targetFolder),
                        m_targetFolder, IsMetricLocale() ? muMillimetres : muInches);
    if (!refusal.IsEmpty()) {
        VObj::MessageBox(refusal);
        return false;
    }
    // Set before the source starts, so that an end arriving meanwhile counts.
    m_dialogCallback->Scanning = true;
    // The other pause modes leave ForwardFinish as it was.
    if (source->GetMultiPageOptions().PauseMode == 1)
        m_dialogCallback->ForwardFinish = true;
    m_settings->SetFlag(ComputeMultiPageFlag(*source));
    try {
        m_source->Scan(*m_settings, m_targetFolder, m_dialogCallback.get());
    } catch (...) {
        // Without this reset, a scan that failed to start would keep IsScanning true.
        m_dialogCallback->Scanning = false;
        throw;
    }
    return true;
}

void CScanWrapper::StopScan() {
    // When the dialog refuses its data, no stop is requested and the acquisition goes on.
    if (m_dialog->SaveData())
        m_source->Cancel();
}

void CScanWrapper::Cancel() {
    // Set before the source is told, since the end notice may arrive during the call. Unlike
    // StopScan, this does not depend on valid dialog data.
    m_dialogCallback->ForwardFinish = true;
    m_source->Cancel();
}

void CScanWrapper::Finish() {
    m_dialogCallback->ForwardFinish = true;
    // The end notice is raised here directly, without involving the source.
    m_dialogCallback->OnScanFinished();
}

bool CScanWrapper::StartPreview() {
    if (!m_dialog->SaveData())
        return false;
    // Checked before Running is set, so a failure here leaves the flag untouched.
    VOBJ_VERIFY(m_capabilities);
    m_previewCallback->Running = true;
    try {
        m_source->Scan(*CreatePreviewSettings(*m_settings, *m_capabilities), m_targetFolder,
                       m_previewCallback.get());
    } catch (...) {
        m_previewCallback->Running = false;
        throw;
    }
    return true;
}

void CScanWrapper::ResetToDefaults() {
    VObj::CPtr<Feedwell::IScanSourceSettings> defaults = m_source->GetDefaultSettings();
    // A device with a feeder but no flatbed can only take pages from the feeder, whatever its
    // defaults say.
    if (m_capabilities && m_capabilities->HasFeeder() && !m_capabilities->HasFlatbed())
        defaults->SetUseFeeder(true);
    // Copying into the existing object keeps references handed out by GetSettings valid; the
    // controls are reloaded only after that.
    m_settings->GetSourceSettings()->CopyFrom(*defaults);
    m_dialog->LoadData();
}

VObj::CPtr<Feedwell::IScanSettings>
CScanWrapper::CreatePreviewSettings(const Feedwell::IScanSettings& settings,
                                    const Feedwell::IScanSourceCapabilities& capabilities) {
    VObj::CPtr<Feedwell::IScanSettings> preview = settings.Duplicate();
    preview->SetFlag(false);
    preview->SetUIMode(Feedwell::uiOwnDialog);
    const VObj::CPtr<Feedwell::IScanSourceSettings> source = preview->GetSourceSettings();
    // This is a local copy, so the changes count only once it is written back.
    Feedwell::CMultiPageOptions multiPage = source->GetMultiPageOptions();
    multiPage.PauseMode = 0;
    multiPage.Duplex = false;
    source->SetMultiPageOptions(multiPage);
    source->SetRotation(0);
    const VObj::CSize maxPage = capabilities.GetMaxPageSize();
    if (maxPage.cx > 1 && maxPage.cy > 1) {
        source->SetPaperType(Feedwell::PaperTypeCustom);
        source->SetPageRect(VObj::CRect(0, 0, maxPage.cx, maxPage.cy));
    } else {
        source->SetPaperType(Feedwell::PaperTypeNone);
    }
    const std::vector<int32_t> resolutions = capabilities.GetResolutions();
    if (!resolutions.empty()) {
        VOBJ_VERIFY(IsAscending(resolutions));
        // The accepted window is 38..112: a list of 100, 200 gives 100, while 150, 300 gives -1
        // and falls back to 150, the lowest because the list ascends.
        const int32_t nearest = FindNearestValue(resolutions, 75, 0.5);
        source->SetResolution(nearest >= 0 ? nearest : resolutions.front());
    }
    return preview;
}

int32_t GetBitsPerPixel(int32_t colorMode) {
    switch (colorMode) {
    case Feedwell::cmBlackWhite:
        return 1;
    case Feedwell::cmGray:
        return 8;
    case Feedwell::cmColor:
    case Feedwell::cmDefault:
        return 24;
    default:
        VOBJ_INTERNAL_ERROR();
    }
}

int64_t EstimateImageSize(const Feedwell::IScanSourceSettings& settings) {
    const int32_t bpp = GetBitsPerPixel(settings.GetColorMode());
    VObj::CSize size;
    const int32_t type = settings.GetPaperType();
    if (type == Feedwell::PaperTypeCustom)
        size = settings.GetPageRect().Size();
    else if (type != Feedwell::PaperTypeNone)
        size = GetPaperSize(type);
    const double d = settings.GetResolution();
    // The factor equals 1 / (8 · 1024 · 1000 · 1000). A page of 8500 by 11000 at 24 bits and
    // resolution 300 gives 24653. Converting the width to double first keeps the product from
    // overflowing integer arithmetic.
    return static_cast<int64_t>(static_cast<double>(size.cx) * size.cy * bpp * d * d *
                                1.220703125e-10);
}

bool ComputeMultiPageFlag(const Feedwell::IScanSourceSettings& settings) {
    const Feedwell::CMultiPageOptions multiPage = settings.GetMultiPageOptions();
    // A feeder, a non-zero pause mode or duplex is each enough to give true.
    return !(settings.GetPaperSource() != Feedwell::psFeeder && multiPage.PauseMode == 0 &&
             !multiPage.Duplex);
}

VObj::CUnicodeString CheckScanLimits(const Feedwell::IScanSourceSettings& settings,
                                     VObj::CSize maxPage, int64_t freeKilobytes,
                                     const VObj::CUnicodeString& targetFolder, int32_t unit) {
    const int64_t estimate = EstimateImageSize(settings);
    // An unknown free space (-1) does not stop a scan.
    if (freeKilobytes >= 0 && 2 * estimate > freeKilobytes)
        return VObj::GetMessageText(MSG_PL_NO_AVAILABLE_DISK_SPACE_FOR_IMAGE, targetFolder);
    const VObj::CRect rect = settings.GetPageRect();
    auto widthMessage = [&] {
        return VObj::GetMessageText(MSG_PL_SCAN_DIALOG_WIDTH_RESTRICTIONS,
                                    FormatSizeLimit(maxPage.cx, unit), GetUnitText(unit));
    };
    auto heightMessage = [&] {
        return VObj::GetMessageText(MSG_PL_SCAN_DIALOG_HEIGHT_RESTRICTIONS,
                                    FormatSizeLimit(maxPage.cy, unit), GetUnitText(unit));
    };
    if (settings.GetPaperType() == Feedwell::PaperTypeCustom) {
        // A width equal to the maximum passes.
        if (rect.Width() <= 0 || rect.Width() > maxPage.cx)
            return widthMessage();
        if (rect.Height() <= 0)
            return heightMessage();
    }
    // Placed outside the custom branch so that the upper height limit covers the other paper types
    // too.
    if (rect.Height() > maxPage.cy)
        return heightMessage();
    return {};
}
