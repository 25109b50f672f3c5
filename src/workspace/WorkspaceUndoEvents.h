#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/BatchExportState.h"
#include "workspace/ItemEvent.h"
#include "workspace/ItemInsertInfo.h"
#include "workspace/ItemMoveRecord.h"
#include "workspace/Priority.h"
#include "workspace/RegistrationParam.h"

class CBatch;

// The undo events of adding, removing and moving batches and items.

// Made by a new batch: its position. Undo removes the batch again.
class CBatchRemoveEvent final : public CItemEvent {
public:
    explicit CBatchRemoveEvent(CBatch& batch);
    void Undo() override;

private:
    TItemPosition m_position;
};

// Made from a batch just before it is removed: where it stood, its type
// UID (even of a type that is gone), capture-server task, registration
// parameters, name, priority and documents. Undo makes the batch again at
// its place with the same document serials and selects it alone; its pages
// come back through the CPagesRestoreEvent pushed before it.
class CBatchRestoreEvent final : public CItemEvent {
public:
    explicit CBatchRestoreEvent(CBatch& batch);
    void Undo() override;

private:
    TItemPosition m_previousPosition;
    VObj::CUnicodeString m_typeUID;
    int32_t m_captureServerTaskId;
    CRegistrationParams m_params;
    VObj::CUnicodeString m_name;
    TPriority m_priority;
    VObj::CArray<CDocumentInsertInfo> m_documents;
};

// Made from a batch with an export state (stage, results, partly-export
// records, exported-by marks) just before the batch is removed, in front of
// the other events of the removal, so that its Undo runs after the batch and
// its pages are back: it pushes an event of its own class for the state
// then, and puts the recorded state back.
class CBatchExportStateEvent final : public CItemEvent {
public:
    explicit CBatchExportStateEvent(CBatch& batch);
    void Undo() override;

private:
    TItemPosition m_position;
    CBatchExportState m_state;
};

// Made by a move: the records that take the moved items back to where they
// came from.
class CWorkspaceItemMoveEvent final : public CItemEvent {
public:
    CWorkspaceItemMoveEvent(CWorkspace& workspace, VObj::CArray<TItemMoveRecord> records);
    void Undo() override;

private:
    VObj::CArray<TItemMoveRecord> m_records;
};
