#pragma once

#include "platform/veltobj/UnicodeString.h"
#include "platform/xml/Element.h"
#include "workspace/ExportOptions.h"
#include "workspace/ExportType.h"

#include <cstdint>

// The record of one export task that ended with its batch only partly
// exported: what the task's result reported, kept so that the export can
// be resumed with the items already sent skipped. Plain value type.
class CPartlyExportTask {
public:
    int32_t TaskID = -1;
    VObj::CUnicodeString ResultPath;
    VObj::CUnicodeString ItemToRemove;
    int32_t DestID = -1;
    VObj::CUnicodeString Time;
    VObj::CUnicodeString Reason;
    TExportType LastExportType = etFolder;
    CExportOptions ExportOptions;

    bool operator==(const CPartlyExportTask&) const = default;

    // One "PartlyExportTask" element: attributes "TaskID" and
    // "LastExportType", children "ResultPath", "ItemToRemove" (when not
    // empty), "DestID" (when not -1), "Time", "Reason" and "ExportOptions"
    // holding only the destination of the record's export type. Reading
    // reads only that destination; absent values keep their defaults. An
    // export type outside Folder..GW is an internal error.
    void Serialize(Xml::CElement element, bool loading);
};
