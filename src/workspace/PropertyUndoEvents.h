#pragma once

#include "platform/veltobj/UnicodeString.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/ItemEvent.h"
#include "workspace/Priority.h"
#include "workspace/RegistrationParam.h"

#include <memory>
#include <utility>

// The undo events of property edits of batches and documents. Each records
// the item's position and old value; its Undo calls the same edit with the
// old value (which pushes the inverse event) and selects the item.

template <typename TItem, typename TValue, auto Apply>
class CItemPropertyEvent : public CItemEvent {
public:
    CItemPropertyEvent(TItem& item, TValue oldValue)
        : CItemEvent(item.GetWorkspaceRef()), m_position(item.GetPosition()),
          m_oldValue(std::move(oldValue)) {}

    void Undo() override {
        TItem& item = FindItem<TItem>(m_position);
        (item.*Apply)(m_oldValue);
        m_workspace.SelectItem(&item, false, false);
    }

private:
    TItemPosition m_position;
    TValue m_oldValue;
};

class CBatchChangePriorityEvent final
    : public CItemPropertyEvent<CBatch, TPriority, &CBatch::SetPriority> {
    using CItemPropertyEvent::CItemPropertyEvent;
};

class CBatchRenameEvent final
    : public CItemPropertyEvent<CBatch, VObj::CUnicodeString, &CBatch::Rename> {
    using CItemPropertyEvent::CItemPropertyEvent;
};

class CDocumentChangePriorityEvent final
    : public CItemPropertyEvent<CDocument, TPriority, &CDocument::SetPriority> {
    using CItemPropertyEvent::CItemPropertyEvent;
};

class CDocumentRenameEvent final
    : public CItemPropertyEvent<CDocument, VObj::CUnicodeString, &CDocument::Rename> {
    using CItemPropertyEvent::CItemPropertyEvent;
};

// Made by CBatch::ChangeType: the old type UID (whether or not that type
// still exists) and the old registration parameters.
class CBatchChangeTypeEvent final : public CItemEvent {
public:
    explicit CBatchChangeTypeEvent(CBatch& batch);
    void Undo() override;

private:
    TItemPosition m_position;
    VObj::CUnicodeString m_typeUID;
    CRegistrationParams m_params;
};

// Pushed by an editor of an item's registration parameters before it
// changes them. Undo pushes an event of its own class for the current list,
// puts the recorded list back and selects the item.
template <typename TItem>
class CItemRegParamsEvent : public CItemEvent {
public:
    explicit CItemRegParamsEvent(TItem& item)
        : CItemEvent(item.GetWorkspaceRef()), m_position(item.GetPosition()),
          m_params(item.GetRegistrationParams()) {}

    void Undo() override {
        TItem& item = FindItem<TItem>(m_position);
        m_workspace.GetUndoStack().Push(std::make_unique<CItemRegParamsEvent>(item));
        item.GetRegistrationParams() = m_params;
        m_workspace.SelectItem(&item, false, false);
    }

private:
    TItemPosition m_position;
    CRegistrationParams m_params;
};

using CBatchChangeRegParamsEvent = CItemRegParamsEvent<CBatch>;
using CDocumentChangeRegParamsEvent = CItemRegParamsEvent<CDocument>;
