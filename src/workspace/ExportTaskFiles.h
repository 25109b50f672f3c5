#pragma once

#include "foundation/HashTable.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/ExportOptions.h"
#include "workspace/ExportType.h"

#include <cstdint>

class CBatch;

// The content of an export task file (pending) or result file (processed)
// as the workspace reads and writes it. A reader sets only what the file
// holds, so the defaults stand for absent values.
struct CExportTaskFileContent {
    TExportType ExportType = etFolder;
    CExportOptions ExportOptions;
    VObj::CUnicodeString ResultPath;
    VObj::CUnicodeString Time;
    VObj::CUnicodeString Notes;
    VObj::CHashTable<int32_t> ExportedItemIndices; // direct children of the batch, from 0
    VObj::CUnicodeString ItemToRemove;
    int32_t DestID = -1;
    bool Success = false;
};

// The export task files the batches read after loading and write when
// they are saved. The batch exporter owns the file format and installs the
// implementation at start-up, before the workspace is built; it is called
// on the main thread.
class IExportTaskFiles {
public:
    virtual ~IExportTaskFiles() = default;
    // Writes the pending task file of the id with the batch in its template
    // form; failures raise.
    virtual void WritePendingTaskFile(int32_t taskId, CBatch& batch,
                                      const CExportTaskFileContent& content) = 0;
    // Reads the result file of the id and deletes it whenever one exists;
    // false when there is none or it cannot be read.
    virtual bool ReadTaskResultFile(int32_t taskId, CExportTaskFileContent& content) = 0;
};

// Installs the implementation (null removes it) and answers the previous
// one; the caller keeps it alive while it is installed. Without one, no
// result is read (pending tasks stay pending) and no task file is written.
IExportTaskFiles* SetExportTaskFiles(IExportTaskFiles* files);
IExportTaskFiles* GetExportTaskFiles();
