/*
 * Stores the state of an export task as XML and reads it back, for both the task file and the
 * result file. WriteExportTaskFile and ReadValues are counterparts: they must agree on element
 * names and on which parts a successful result leaves out. Reading goes through ReadTaskFileAt,
 * which either consumes the file or, for a running task, leaves it in place so that the journal
 * can be replayed over its values. The overloads with a content record and the CExportTaskFiles
 * class only pass their values on to these routines.
 */
#include "export/ExportTaskFile.h"

#include "export/ExportTaskJournal.h"
#include "foundation/IndexSet.h"
#include "foundation/SharedDefs.h"
#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Warning.h"
#include "workspace/Batch.h"

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

namespace {

constexpr const char16_t* TaskRootName = u"ExportTask";
constexpr const char16_t* ResultRootName = u"ExportTaskProcessed";
constexpr const char16_t* IndicesName = u"ExportedItemIndices";

// Empty text writes no element, and a reader then keeps the value it came with. A caller that
// wants the empty text back must therefore start from an empty string.
void WriteTextIfAny(Xml::CElement root, const char16_t* name, const CUnicodeString& text) {
    if (!text.IsEmpty())
        AppendTextElement(root, name, text);
}

// Fills the caller's variables one after another, so a failure part way leaves the earlier ones
// already changed.
void ReadValues(Xml::CElement root, bool taskFile, TExportType& type, CBatch* batch,
                CExportOptions* options, CUnicodeString& resultPath, CUnicodeString& time,
                CUnicodeString& notes, VObj::CHashTable<int32_t>& exportedItemIndices,
                CUnicodeString& itemToRemove, int32_t& destinationId, bool& success) {
    if (taskFile) {
        VOBJ_VERIFY(batch != nullptr);
        batch->Serialize(root, true, true);
    } else {
        // Must be read before the early return below, which depends on it.
        SerializeAttributeValue(root, true, success, u"Success");
    }
    SerializeChildValue(root, true, itemToRemove, u"ItemToRemove");
    SerializeChildValue(root, true, destinationId, u"DestID");
    SerializeChildValue(root, true, resultPath, u"ResultPath");
    SerializeChildValue(root, true, time, u"Time");
    SerializeChildValue(root, true, notes, u"Notes");
    // A successful result carries neither options nor indices, so the caller's type, options and
    // index set stay untouched here.
    if (!taskFile && success)
        return;
    // The caller's type is replaced only when the attribute is present. The options are read after
    // it because the type selects which options element to load.
    TExportType stored = type;
    if (SerializeExportTypeAttribute(root, true, stored)) {
        type = stored;
        if (options)
            options->SerializeOfType(root, true, type);
    }
    // StringToIndexSet clears the set, so an absent element clears it too.
    CUnicodeString indices;
    if (Xml::CElement element = FindChildElement(root, IndicesName))
        indices = ReadElementText(element);
    StringToIndexSet(indices, exportedItemIndices);
}

} // namespace

void WriteExportTaskFile(bool taskFile, int32_t taskId, TExportType type, CBatch* batch,
                         const CExportOptions* options, const CUnicodeString& resultPath,
                         const CUnicodeString& time, const CUnicodeString& notes,
                         const VObj::CHashTable<int32_t>& exportedItemIndices,
                         const CUnicodeString& itemToRemove, int32_t destinationId, bool success) {
    Xml::CDocument document = CreateXmlDocument();
    Xml::CElement root =
        GetOrCreateRootElement(document, false, taskFile ? TaskRootName : ResultRootName);
    if (taskFile) {
        VOBJ_VERIFY(batch != nullptr);
        batch->Serialize(root, false, true);
    } else {
        SerializeAttributeValue(root, false, success, u"Success");
    }
    WriteTextIfAny(root, u"ItemToRemove", itemToRemove);
    // The value -1 stands for no destination id and is left out. A reader keeps its own value for
    // an absent element, so it has to start at -1 to get the same answer.
    if (destinationId != -1)
        SerializeChildValue(root, false, destinationId, u"DestID");
    WriteTextIfAny(root, u"ResultPath", resultPath);
    WriteTextIfAny(root, u"Time", time);
    WriteTextIfAny(root, u"Notes", notes);
    // Mirrors the early return in ReadValues; a part written under another condition would not be
    // read back.
    if (taskFile || !success) {
        if (options) {
            // Both raise an internal error for a type outside Folder..GW.
            TExportType stored = type;
            SerializeExportTypeAttribute(root, false, stored);
            // The same routine serves reading and writing and so needs an object it may change,
            // while the caller's options are const.
            CExportOptions copy = *options;
            copy.SerializeOfType(root, false, type);
        }
        // An empty set needs no element, because reading clears the set when the element is
        // absent.
        if (exportedItemIndices.GetCount() > 0)
            AppendTextElement(root, IndicesName, IndexSetToString(exportedItemIndices));
    }
    SaveXmlDocument(document, GetBatchXmlFilePath(taskId, taskFile), 0600);
}

namespace {

// Reads the file at the path; a consuming read deletes it whatever comes
// of it.
bool ReadTaskFileAt(const CUnicodeString& path, bool consume, bool taskFile, TExportType& type,
                    CBatch* batch, CExportOptions* options, CUnicodeString& resultPath,
                    CUnicodeString& time, CUnicodeString& notes,
                    VObj::CHashTable<int32_t>& exportedItemIndices, CUnicodeString& itemToRemove,
                    int32_t& destinationId, bool& success) {
    if (!FS::AccessFile(path))
        return false;
    // Called on the paths without a root, with a failed conversion and with success, so that a
    // consuming read behaves alike on all three.
    auto consumed = [&] {
        if (consume)
            FS::RemoveIgnoreErrors(path);
    };
    Xml::CDocument document;
    Xml::CElement root;
    if (LoadXmlDocument(document, path))
        root = GetOrCreateRootElement(document, true, {});
    if (!root) {
        consumed();
        return false;
    }
    // The file is removed before the failure passes on to the caller unchanged.
    try {
        ReadValues(root, taskFile, type, batch, options, resultPath, time, notes,
                   exportedItemIndices, itemToRemove, destinationId, success);
    } catch (...) {
        consumed();
        throw;
    }
    consumed();
    return true;
}

} // namespace

bool ReadExportTaskFile(bool taskFile, int32_t taskId, TExportType& type, CBatch* batch,
                        CExportOptions* options, CUnicodeString& resultPath, CUnicodeString& time,
                        CUnicodeString& notes, VObj::CHashTable<int32_t>& exportedItemIndices,
                        CUnicodeString& itemToRemove, int32_t& destinationId, bool& success) {
    return ReadTaskFileAt(GetBatchXmlFilePath(taskId, taskFile), true, taskFile, type, batch,
                          options, resultPath, time, notes, exportedItemIndices, itemToRemove,
                          destinationId, success);
}

// Reads without consuming, so the file is still there if the task has to be picked up again.
bool ReadRunningTaskFile(int32_t taskId, CBatch* batch, CExportTaskFileContent& content) {
    // Only fills the parameter: a task file has no "Success" attribute, and the value is not
    // passed on to the content.
    bool success = false;
    if (!ReadTaskFileAt(GetRunningTaskFilePath(taskId), false, true, content.ExportType, batch,
                        &content.ExportOptions, content.ResultPath, content.Time, content.Notes,
                        content.ExportedItemIndices, content.ItemToRemove, content.DestID, success))
        return false;
    // Comes after the file has been read, since the recorded values must win over the older ones
    // in the file. Without a readable task file the journal is not replayed at all.
    CExportTaskJournal::Replay(taskId, content);
    return true;
}

// The journal goes first, so a stop between the two calls leaves the task file rather than a
// journal on its own.
void RemoveRunningTaskFiles(int32_t taskId) {
    FS::RemoveIgnoreErrors(CExportTaskJournal::GetPath(taskId));
    FS::RemoveIgnoreErrors(GetRunningTaskFilePath(taskId));
}

// For a task file the record's Success is ignored and the batch must be given; for a result file
// the batch may be null.
void WriteExportTaskFile(bool taskFile, int32_t taskId, CBatch* batch,
                         const CExportTaskFileContent& content) {
    WriteExportTaskFile(taskFile, taskId, content.ExportType, batch, &content.ExportOptions,
                        content.ResultPath, content.Time, content.Notes,
                        content.ExportedItemIndices, content.ItemToRemove, content.DestID,
                        content.Success);
}

bool ReadExportTaskFile(bool taskFile, int32_t taskId, CBatch* batch,
                        CExportTaskFileContent& content) {
    return ReadExportTaskFile(taskFile, taskId, content.ExportType, batch, &content.ExportOptions,
                              content.ResultPath, content.Time, content.Notes,
                              content.ExportedItemIndices, content.ItemToRemove, content.DestID,
                              content.Success);
}

void CExportTaskFiles::WritePendingTaskFile(int32_t taskId, CBatch& batch,
                                            const CExportTaskFileContent& content) {
    WriteExportTaskFile(true, taskId, &batch, content);
}

// A null batch is enough because a result file holds none. When false comes from a failed
// conversion, the content may already hold some values from the file, so the caller should not use
// it. The file is gone by then, and a second call finds nothing.
bool CExportTaskFiles::ReadTaskResultFile(int32_t taskId, CExportTaskFileContent& content) {
    try {
        return ReadExportTaskFile(false, taskId, nullptr, content);
    } catch (const VObj::CException& error) {
        VObj::Warning(error);
        return false;
    }
}
