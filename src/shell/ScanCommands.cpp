// The commands that start and stop scanning (or the import of a batch
// type's folder), and the automation call that scans with a named scanner.
#include "shell/MainFrameCommands.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/shell.h"
#include "resources/messages/workspace.h"
#include "resources/windows/CommandIds.h"
#include "shell/CommandFrame.h"
#include "shell/ScanSupportLink.h"
#include "workspace/Batch.h"
#include "workspace/BatchType.h"
#include "workspace/Workspace.h"

#include <vector>

// Commands go through this instead of m_scanSupport, so a missing scan support becomes a check
// error rather than a null access.
IScanSupportLink& CMainFrameCommands::GetScanSupport() {
    if (!m_scanSupport)
        VObj::GenerateCheck(ERR_PL_SCAN_SUPPORT_MISSING);
    return *m_scanSupport;
}

// Answers whether scanning may go on. The options are a reference into the batch type, so a source
// chosen in the dialog is kept there for later scans.
bool CMainFrameCommands::AskForMissingSource(CBatchType& type) {
    CScanSourceOptions& options = type.ScanSourceOptions;
    // A virtual scan source without a name counts as no choice made; a source of another type, or
    // a named virtual one, passes without a question.
    if (options.SourceType != sstVirtualScan || !options.SourceName.IsEmpty())
        return true;
    return m_frame.SelectScanSource(options, {});
}

void CMainFrameCommands::CheckScanIntoExportingBatch() {
    const CBatch* batch = m_workspace.GetCurrentBatch();
    const CBatchType* type = GetCurrentBatchType();
    // Scanned pages go into the current batch only when the type never
    // starts a new one.
    if (m_workspace.GetSelectedCount() > 0 && batch && batch->GetExportStage() == esProcess &&
        type && type->SeparationOptions.BatchSeparationType == bstNever)
        VObj::GenerateCheck(ERR_PL_MODIFY_EXPORTING_BATCH);
}

// Common last step of the scan commands. The mode is 0 for a plain scan, 1 or 2 for the insert
// commands; the answer says whether the scan started, not whether it finished.
bool CMainFrameCommands::AcquirePages(int mode) {
    VOBJ_VERIFY(GetCurrentBatchType() != nullptr);
    return GetScanSupport().AcquirePages(m_workspace, m_frame.GetPageProcessCallback(), mode);
}

void CMainFrameCommands::OnScan(int command) {
    // Called for its check alone: without scan support the error comes before the operator is
    // asked for a source.
    GetScanSupport();
    CBatchType* type = GetCurrentBatchType();
    VOBJ_VERIFY(type != nullptr);
    if (command == Resources::ID_PL_SCAN_WITH_SOURCE_CHOICE) {
        if (!m_frame.SelectScanSource(type->ScanSourceOptions, {}))
            return;
    } else if (!AskForMissingSource(*type)) {
        return;
    }
    // Comes after the source choice and directly before the start, so an exporting batch stops the
    // scan even when a source has just been chosen.
    CheckScanIntoExportingBatch();
    AcquirePages(0);
}

void CMainFrameCommands::OnInsertScan(int command) {
    GetScanSupport();
    const CBatch* batch = m_workspace.GetCurrentBatch();
    // Stricter than CheckScanIntoExportingBatch: the type's separation setting and the selection
    // play no part, and the check comes before the source dialog.
    if (batch && batch->GetExportStage() == esProcess)
        VObj::GenerateCheck(ERR_PL_MODIFY_EXPORTING_BATCH);
    const int mode = command == Resources::ID_PL_INSERT_SCAN ? 1 : 2;
    CBatchType* type = GetCurrentBatchType();
    VOBJ_VERIFY(type != nullptr);
    if (!AskForMissingSource(*type))
        return;
    AcquirePages(mode);
}

void CMainFrameCommands::OnStopScanning(int) {
    IScanSupportLink& scanSupport = GetScanSupport();
    VOBJ_VERIFY(scanSupport.IsBusy());
    scanSupport.CancelScan();
}

// Runs a scan for an automation caller. An exception does not reach the caller: it becomes a
// warning and the answer false.
bool CMainFrameCommands::ScanWithScanner(const VObj::CUnicodeString& scannerName) {
    try {
        // An open modal window blocks the scan; it is brought forward so that the operator can see
        // what is in the way.
        if (m_frame.IsModalWindowOpen()) {
            m_frame.BringModalWindowForward();
            return false;
        }
        IScanSupportLink& scanSupport = GetScanSupport();
        // The scan command's own conditions: no scan runs, and locked batch
        // types only with a batch type chosen.
        if (scanSupport.IsBusy() || !PassesBatchTypesGate())
            return false;
        CBatchType* type = GetCurrentBatchType();
        VOBJ_VERIFY(type != nullptr);
        CScanSourceOptions& options = type->ScanSourceOptions;
        // Only a batch type without a chosen source is given the scanner silently. One that
        // already names another source is left alone here and goes to the dialog below.
        if (options.SourceType == sstVirtualScan && options.SourceName.IsEmpty()) {
            // The scanner of that name; of two, the later interface (WIA
            // over TWAIN over ISIS), and of equals the first listed.
            VObj::CArray<CScanSourceEntry> sources;
            scanSupport.GetScanSources(sources);
            const CScanSourceEntry* best = nullptr;
            // The strict comparison keeps the first of equals: for TWAIN, WIA and WIA entries of
            // the same name, the second entry is taken. The pointer leads into the sources array,
            // which must stay unchanged until the options are filled.
            for (const CScanSourceEntry& source : sources)
                if (source.Type != sstVirtualScan && source.Name == scannerName &&
                    (!best || source.Type > best->Type))
                    best = &source;
            if (best) {
                options.SourceType = best->Type;
                options.SourceName = best->Name;
                options.ScanID = m_workspace.AllocateBatchTypeFileId();
            }
        }
        // After a match above both conditions are false and no dialog opens. It opens when no
        // scanner matched or the type uses a different source, with the wanted name passed along;
        // refusing it ends the call with false.
        if ((options.SourceType == sstVirtualScan || options.SourceName != scannerName) &&
            !m_frame.SelectScanSource(options, scannerName))
            return false;
        CheckScanIntoExportingBatch();
        return AcquirePages(0);
    } catch (...) {
        VObj::WarningForCurrentException();
        return false;
    }
}
