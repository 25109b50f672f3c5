/*
 * Translates between command ids and the enumerations behind them, and tests lists of workspace
 * items for the commands that work on them. The switches have no default: a value outside their
 * cases drops to the internal error that follows instead of being taken for a neighbour.
 */
#include "shell/CommandHelpers.h"

#include "platform/veltobj/Exception.h"
#include "resources/windows/CommandIds.h"
#include "workspace/WorkspaceItem.h"

int ExportTypeToCommand(TExportType type) {
    switch (type) {
    case etFolder:
        return Resources::ID_PL_EXPORT_TO_FOLDER;
    case etFTP:
        return Resources::ID_PL_EXPORT_TO_FTP;
    case etHL:
        return Resources::ID_PL_EXPORT_TO_HOLLINDER;
    case etGW:
        return Resources::ID_PL_EXPORT_TO_GLYPHWORK;
    }
    VOBJ_INTERNAL_ERROR();
}

TExportType CommandToExportType(int command) {
    switch (command) {
    case Resources::ID_PL_EXPORT_TO_FOLDER:
        return etFolder;
    case Resources::ID_PL_EXPORT_TO_FTP:
        return etFTP;
    case Resources::ID_PL_EXPORT_TO_HOLLINDER:
        return etHL;
    case Resources::ID_PL_EXPORT_TO_GLYPHWORK:
        return etGW;
    }
    VOBJ_INTERNAL_ERROR();
}

TThumbnailScale ZoomCommandToScale(int command) {
    switch (command) {
    case Resources::ID_PL_SCALE_TINY:
        return tsTiny;
    case Resources::ID_PL_SCALE_SMALL:
        return tsSmall;
    case Resources::ID_PL_SCALE_MEDIUM:
        return tsMedium;
    case Resources::ID_PL_SCALE_LARGE:
        return tsLarge;
    case Resources::ID_PL_SCALE_SINGLE:
        return tsSingle;
    case Resources::ID_PL_SCALE_ZOOM:
        return tsZoom;
    }
    VOBJ_INTERNAL_ERROR();
}

// Computes the operation from the id, so TPageOperation must keep the order of the ids. Ids 40044
// to 40048 give 0 to 4; the crop tool at 40049 is no operation and leaves a gap, so 40050 gives
// 40050 - 40044 - 1 = 5 and 40053 gives 8.
TPageOperation PageCommandToOperation(int command) {
    if (command >= Resources::ID_PL_ROTATE_CLOCKWISE && command < Resources::ID_PL_CROP_TOOL)
        return static_cast<TPageOperation>(command - Resources::ID_PL_ROTATE_CLOCKWISE);
    if (command > Resources::ID_PL_CROP_TOOL && command <= Resources::ID_PL_DESPECKLE)
        return static_cast<TPageOperation>(command - Resources::ID_PL_ROTATE_CLOCKWISE - 1);
    VOBJ_INTERNAL_ERROR();
}

bool AnyItemLocked(const CWorkspaceItemList& items) {
    for (const CWorkspaceItem* item : items)
        if (IsItemLocked(*item))
            return true;
    return false;
}

// Compares each item's next sibling with the item listed after it, so pages 1 and 3, or 2 before
// 1, fail. A single item passes without a look at its kind.
bool ArePagesConsecutive(const CWorkspaceItemList& items) {
    VOBJ_VERIFY(!items.IsEmpty());
    for (int i = 0; i + 1 < items.GetCount(); ++i) {
        VOBJ_VERIFY(items[i]->GetKind() == ikPage);
        if (items[i]->Next() != items[i + 1])
            return false;
    }
    return true;
}
