#pragma once

#include "foundation/Array.h"
#include "workspace/ItemEvent.h"
#include "workspace/ItemInsertInfo.h"
#include "workspace/WorkspaceItem.h"

// The undo events of inserting and removing documents and pages in a batch.

// Made by an insertion: the positions of the new documents or pages, and
// the insertion's quiet flag. Undo removes them again. Takes over a newer
// event of its class with the same quiet flag in the same batch that
// continues with items of the kind it ended with.
class CBatchItemsRemoveEvent final : public CItemEvent {
public:
    CBatchItemsRemoveEvent(CWorkspace& workspace, bool quiet,
                           VObj::CArray<TItemPosition> positions);
    void Undo() override;
    bool TryMerge(CUndoEvent& newer) override;

private:
    bool m_quiet;
    VObj::CArray<TItemPosition> m_positions;
};

// Made by a removal of documents: one record per document. Undo inserts
// them again (their pages come back through the CPagesRestoreEvent of the
// same step) and selects them where the selection rules allow.
class CDocumentsRestoreEvent final : public CItemEvent {
public:
    CDocumentsRestoreEvent(CWorkspace& workspace, bool quiet);
    void AddRecord(CDocumentInsertInfo record) { m_records.Add(std::move(record)); }
    bool IsEmpty() const { return m_records.IsEmpty(); }
    void Undo() override;

private:
    bool m_quiet;
    VObj::CArray<CDocumentInsertInfo> m_records;
};

// Made by a removal of pages (also of the pages of removed documents and
// batches): one record per page. The event holds the pages' image ids and
// raw references while it can restore them: deleting it without an undo
// releases them, which deletes the page files no page needs any more. Undo
// inserts the pages again and hands their ids back to them.
class CPagesRestoreEvent final : public CItemEvent {
public:
    CPagesRestoreEvent(CWorkspace& workspace, bool quiet);
    ~CPagesRestoreEvent() override;
    void AddRecord(CPageInsertInfo record) { m_records.Add(std::move(record)); }
    bool IsEmpty() const { return m_records.IsEmpty(); }
    const VObj::CArray<CPageInsertInfo>& GetRecords() const { return m_records; }
    void Undo() override;

private:
    bool m_quiet;
    VObj::CArray<CPageInsertInfo> m_records;
};
