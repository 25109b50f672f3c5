#include "shell/CommandHelpers.h"

#include "platform/veltobj/Exception.h"
#include "shell/CommandIds.h"
#include "workspace/WorkspaceItem.h"

int ExportTypeToCommand(TExportType type) {
    switch (type) {
    case etFolder:
        return Command::ExportToFolder;
    case etFTP:
        return Command::ExportToFtp;
    case etHL:
        return Command::ExportToHollinder;
    case etGW:
        return Command::ExportToGlyphwork;
    }
    VOBJ_INTERNAL_ERROR();
}

TExportType CommandToExportType(int command) {
    switch (command) {
    case Command::ExportToFolder:
        return etFolder;
    case Command::ExportToFtp:
        return etFTP;
    case Command::ExportToHollinder:
        return etHL;
    case Command::ExportToGlyphwork:
        return etGW;
    }
    VOBJ_INTERNAL_ERROR();
}

TThumbnailScale ZoomCommandToScale(int command) {
    switch (command) {
    case Command::ScaleTiny:
        return tsTiny;
    case Command::ScaleSmall:
        return tsSmall;
    case Command::ScaleMedium:
        return tsMedium;
    case Command::ScaleLarge:
        return tsLarge;
    case Command::ScaleSingle:
        return tsSingle;
    case Command::ScaleZoom:
        return tsZoom;
    }
    VOBJ_INTERNAL_ERROR();
}

TPageOperation PageCommandToOperation(int command) {
    if (command >= Command::PageOperationFirst && command < Command::CropTool)
        return static_cast<TPageOperation>(command - Command::PageOperationFirst);
    if (command > Command::CropTool && command <= Command::PageOperationLast)
        return static_cast<TPageOperation>(command - Command::PageOperationFirst - 1);
    VOBJ_INTERNAL_ERROR();
}

bool AnyItemLocked(const CWorkspaceItemList& items) {
    for (const CWorkspaceItem* item : items)
        if (IsItemLocked(*item))
            return true;
    return false;
}

bool ArePagesConsecutive(const CWorkspaceItemList& items) {
    VOBJ_VERIFY(!items.IsEmpty());
    for (int i = 0; i + 1 < items.GetCount(); ++i) {
        VOBJ_VERIFY(items[i]->GetKind() == ikPage);
        if (items[i]->Next() != items[i + 1])
            return false;
    }
    return true;
}
