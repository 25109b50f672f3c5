/*
 * Answers the workspace's questions by reading the shell settings afresh on each call, and shows a
 * yes-or-no question in a message box.
 */
#include "shell/StationWorkspaceHost.h"

#include "platform/trellis/MessageBoxStyle.h"
#include "platform/veltobj/Warning.h"
#include "shell/ShellSettings.h"

bool CStationWorkspaceHost::AskYesNo(const VObj::CUnicodeString& question) {
    return VObj::MessageBox(question, Trellis::mbYesNo | Trellis::mbIconQuestion) == Trellis::idYes;
}

bool CStationWorkspaceHost::IsDeleteBatchAfterExportOn() {
    return GetShellSettings().DeleteBatchAfterExport;
}

uint32_t CStationWorkspaceHost::GetEraserColor() {
    return GetShellSettings().EraserColor;
}

bool CStationWorkspaceHost::IsSplitA3PageOn() {
    // The leading :: picks the free function of the same name; without it the method would call
    // itself without end.
    return ::IsSplitA3PageOn();
}

bool CStationWorkspaceHost::IsUpdateBatchTypesOn() {
    return GetShellSettings().UpdateBatchTypes;
}

VObj::CUnicodeString CStationWorkspaceHost::GetBatchTypesSource() {
    return GetShellSettings().BatchTypesSource;
}
