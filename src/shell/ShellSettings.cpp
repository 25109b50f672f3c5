/*
 * Ties the fields of the shell's settings record to named entries of the settings store. The
 * static objects each hold a section, a name and mostly a default; Load copies them into the
 * fields and Save copies the fields back. In between, the shell works on the one record that
 * g_settings points to. A few switches stay outside the record and are asked for through functions
 * of their own.
 */
#include "shell/ShellSettings.h"

#include "foundation/Setup.h"
#include "platform/veltobj/Exception.h"

using VObj::CArray;
using VObj::CCacheSetup;
using VObj::CCacheSetupArray;
using VObj::CUnicodeString;

namespace {

constexpr const char16_t* Frames = u"Shell\\Frames";
constexpr const char16_t* PageView = u"Shell\\PageView";
constexpr const char16_t* Batch = u"Shell\\Batch";

// The defaults here apply when Load finds nothing stored; the field initialisers in the class
// apply only before Load. The two are separate, so a changed default usually has to be changed in
// both places.
CCacheSetup<VObj::CRect> mainFrameRect(Frames, u"MainFrameRect", CShellSettings::UseDefaultRect);
CCacheSetup<int32_t> mainFrameCmdShow(Frames, u"MainFrameCmdShow", 1);
CCacheSetup<int32_t> batchListWidth(Frames, u"BatchListWidth", -1);
CCacheSetup<int32_t> prevBatchListWidth(Frames, u"PrevBatchListWidth", 0);
// Built with a table of names for its values. Get does not return the enum type itself, hence the
// cast in Load.
VObj::CCacheSetupEnum thumbnailScale(PageView, u"ThumbnailScale", tsSmall, ThumbnailScaleNames);
CCacheSetup<uint32_t> eraserColor(PageView, u"EraserColor", 0);
CCacheSetup<uint32_t> cropLineColor(PageView, u"CropLineColor", 0);
CCacheSetup<CUnicodeString> automationProfileName(Batch, u"AutomationProfileName", u"");
CCacheSetup<bool> requestScanningPageNumber(Batch, u"RequestScanningPageNumber", false);
CCacheSetup<int32_t> scanningPageNumber(Batch, u"ScanningPageNumber", 10);
CCacheSetup<bool> deleteBatchAfterExport(Batch, u"DeleteBatchAfterExport", false);
CCacheSetup<bool> showScanExportToolBar(Frames, u"ShowScanExportToolBar", true);
// Array settings take no default here and fill the caller's array through a Get parameter instead
// of returning a value.
CCacheSetupArray<CArray<CReBarBandPosition>> toolbarPositions(Frames, u"ToolbarPositions");
CCacheSetup<bool> showStatusBar(Frames, u"ShowStatusBar", true);
CCacheSetup<bool> updateBatchTypes(Frames, u"UpdateBatchTypes", false);
CCacheSetup<CUnicodeString> batchTypesSource(Frames, u"BatchTypesSource", u"BatchTypes.xml");
CCacheSetup<CUnicodeString> rescanTaskServer(Frames, u"RescanTaskServer", u"");
CCacheSetupArray<CArray<CUnicodeString>> rescanTaskBatchParams(Frames, u"RescanTaskBatchParams");

VObj::CSetup<bool> runBackgroundTasks(Frames, u"RunBackgroundTasks", true);
VObj::CSetup<bool> splitA3Page(Batch, u"SplitA3Page", false);
VObj::CCacheSetup<bool> enableRescanTasks(Frames, u"EnableRescanTasks", true);

// Null until SetShellSettings installs a record. It does not own the record, so whoever deletes
// the record must clear this pointer first.
CShellSettings* g_settings = nullptr;

} // namespace

// A new field needs a line both here and in Save. Missing here, the next Save would overwrite the
// stored value with the field's initial one; missing there, the operator's change would be lost at
// shut-down.
void CShellSettings::Load() {
    MainFrameRect = mainFrameRect.Get();
    MainFrameCmdShow = mainFrameCmdShow.Get();
    BatchListWidth = batchListWidth.Get();
    PrevBatchListWidth = prevBatchListWidth.Get();
    ThumbnailScale = static_cast<TThumbnailScale>(thumbnailScale.Get());
    EraserColor = eraserColor.Get();
    CropLineColor = cropLineColor.Get();
    AutomationProfileName = automationProfileName.Get();
    RequestScanningPageNumber = requestScanningPageNumber.Get();
    ScanningPageNumber = scanningPageNumber.Get();
    DeleteBatchAfterExport = deleteBatchAfterExport.Get();
    ShowScanExportToolBar = showScanExportToolBar.Get();
    toolbarPositions.Get(ToolbarPositions);
    ShowStatusBar = showStatusBar.Get();
    UpdateBatchTypes = updateBatchTypes.Get();
    BatchTypesSource = batchTypesSource.Get();
    RescanTaskServer = rescanTaskServer.Get();
    rescanTaskBatchParams.Get(RescanTaskBatchParams);
}

// Writes each field whether it changed or not, so the record must have been loaded before;
// otherwise the initial field values replace what is stored.
void CShellSettings::Save() const {
    mainFrameRect.Set(MainFrameRect);
    mainFrameCmdShow.Set(MainFrameCmdShow);
    batchListWidth.Set(BatchListWidth);
    prevBatchListWidth.Set(PrevBatchListWidth);
    thumbnailScale.Set(ThumbnailScale);
    eraserColor.Set(EraserColor);
    cropLineColor.Set(CropLineColor);
    automationProfileName.Set(AutomationProfileName);
    requestScanningPageNumber.Set(RequestScanningPageNumber);
    scanningPageNumber.Set(ScanningPageNumber);
    deleteBatchAfterExport.Set(DeleteBatchAfterExport);
    showScanExportToolBar.Set(ShowScanExportToolBar);
    toolbarPositions.Set(ToolbarPositions);
    showStatusBar.Set(ShowStatusBar);
    updateBatchTypes.Set(UpdateBatchTypes);
    batchTypesSource.Set(BatchTypesSource);
    rescanTaskServer.Set(RescanTaskServer);
    rescanTaskBatchParams.Set(RescanTaskBatchParams);
}

bool IsRunBackgroundTasksOn() {
    return runBackgroundTasks.Get();
}

bool IsSplitA3PageOn() {
    return splitA3Page.Get();
}

bool AreRescanTasksEnabled() {
    return enableRescanTasks.Get();
}

CShellSettings& GetShellSettings() {
    VOBJ_VERIFY(g_settings != nullptr);
    return *g_settings;
}

// Replaces whatever was installed without deleting it. References obtained from GetShellSettings
// earlier still point to the former record.
void SetShellSettings(CShellSettings* settings) {
    g_settings = settings;
}
