#pragma once

#include "shell/ThumbnailScale.h"
#include "workspace/ExportType.h"
#include "workspace/PageImageOperations.h"
#include "workspace/WorkspaceCallback.h"

// Small mappings and tests the main window's commands share with the
// windows (Ctrl+E, the scale control).

// Folder -> 40012, FTP -> 40013, capture server -> 40010, recognition
// server -> 40011; another type is an internal error.
int ExportTypeToCommand(TExportType type);
// The export type a command 40010 to 40013 exports to; another command is
// an internal error.
TExportType CommandToExportType(int command);
// 40043 Tiny, 40042 Small, 40041 Medium, 40040 Large, 40039 Single, 40076
// Zoom; another command is an internal error.
TThumbnailScale ZoomCommandToScale(int command);
// 40044 to 40048 and 40050 to 40053 -> the operations Rotate90 to
// Despeckle; another command is an internal error.
TPageOperation PageCommandToOperation(int command);
// Whether an item of the list, or one below it, is being filled by a scan.
bool AnyItemLocked(const CWorkspaceItemList& items);
// Whether the pages follow one another in their parent, in list order. An
// empty list, or an item before the last that is no page, is an internal
// error.
bool ArePagesConsecutive(const CWorkspaceItemList& items);
