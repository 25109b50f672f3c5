#pragma once

#include "foundation/HashTable.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/ExportOptions.h"
#include "workspace/ExportTaskFiles.h"
#include "workspace/ExportType.h"

#include <cstdint>

class CBatch;

// The files an export handed to the background process travels in, in the
// data folder (GetBatchXmlFilePath): the task file "<id>i.xml" (root
// "ExportTask"), written by the station, and the result file "<id>r.xml"
// (root "ExportTaskProcessed"), written by the background process. One
// format for both: the batch (task file only, in its template form), the
// attribute "Success" (result file only), then the elements "ItemToRemove",
// "DestID", "ResultPath", "Time" and "Notes" when they hold something, and
// for a task file or a failed result the attribute "Type" with the options
// element of that type and "ExportedItemIndices" when the set is not empty.
// The files are written atomically and 0600 (options may hold stored
// passwords).

// Writes the file of that kind, replacing an existing one. The batch is used
// only for a task file, success only for a result file; options may be null.
// A type outside Folder..GW with options is an internal error; failures of
// the XML layer raise.
void WriteExportTaskFile(bool taskFile, int32_t taskId, TExportType type, CBatch* batch,
                         const CExportOptions* options, const VObj::CUnicodeString& resultPath,
                         const VObj::CUnicodeString& time, const VObj::CUnicodeString& notes,
                         const VObj::CHashTable<int32_t>& exportedItemIndices,
                         const VObj::CUnicodeString& itemToRemove, int32_t destinationId,
                         bool success);

// Reads the file of that kind and deletes it. False when there is none, and
// (the file deleted) when it is no XML or has no root element. Values whose
// element is absent stay as the caller set them, except the index set,
// which a task file or failed result without "ExportedItemIndices" clears.
// The batch, which must stand in a workspace, is loaded only from a task
// file and may be null otherwise; options may be null. A value that does
// not convert raises ERR_XML_UNCONVERTABLE_VALUE; the file is deleted then
// too, so that a damaged file does not come back at every start.
bool ReadExportTaskFile(bool taskFile, int32_t taskId, TExportType& type, CBatch* batch,
                        CExportOptions* options, VObj::CUnicodeString& resultPath,
                        VObj::CUnicodeString& time, VObj::CUnicodeString& notes,
                        VObj::CHashTable<int32_t>& exportedItemIndices,
                        VObj::CUnicodeString& itemToRemove, int32_t& destinationId, bool& success);

// The task file of a task that the background process runs (or ran when it
// was killed), renamed to GetRunningTaskFilePath, with the resume values its
// journal (CExportTaskJournal) recorded laid over the file's own; the file
// is not deleted. False when there is none or it is no XML; a value that
// does not convert raises.
bool ReadRunningTaskFile(int32_t taskId, CBatch* batch, CExportTaskFileContent& content);
// Removes the running task file and its journal; errors are ignored.
void RemoveRunningTaskFiles(int32_t taskId);

// The same with the values in one record, the options always given.
void WriteExportTaskFile(bool taskFile, int32_t taskId, CBatch* batch,
                         const CExportTaskFileContent& content);
bool ReadExportTaskFile(bool taskFile, int32_t taskId, CBatch* batch,
                        CExportTaskFileContent& content);

// The workspace's task files over the routines above; the station
// installs one with SetExportTaskFiles at start-up. A result file that
// cannot be read is deleted and reported as a warning, and answers false.
class CExportTaskFiles : public IExportTaskFiles {
public:
    void WritePendingTaskFile(int32_t taskId, CBatch& batch,
                              const CExportTaskFileContent& content) override;
    bool ReadTaskResultFile(int32_t taskId, CExportTaskFileContent& content) override;
};
