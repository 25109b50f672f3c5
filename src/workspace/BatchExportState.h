#pragma once

#include "foundation/Array.h"
#include "foundation/EnumItem.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/PartlyExportTask.h"

#include <cstdint>

// How far a batch's export went; stored by name ("Before", "Process",
// "PartlyExported", "Complete").
enum TExportStage : int32_t {
    esBefore = 0,
    esProcess = 1,        // export tasks are running for it
    esPartlyExported = 2, // a task ended with part of the batch sent; it can be resumed
    esComplete = 3,
};

extern const VObj::CEnumItem ExportStageNames[];

// The export tasks that delivered one document (IsDocument, Key its serial)
// or page (Key its image id) of a batch.
struct CExportMark {
    bool IsDocument = false;
    int32_t Key = -1;
    VObj::CArray<int32_t> TaskIds;
};

// A batch's export state as a value: what the undo of a batch removal puts
// back.
class CBatchExportState {
public:
    TExportStage Stage = esBefore;
    VObj::CArray<int32_t> PendingTaskIds;
    VObj::CUnicodeString ExportResult;
    VObj::CUnicodeString ExportTime;
    VObj::CArray<CPartlyExportTask> PartlyExportTasks;
    VObj::CArray<CExportMark> Marks;
};
