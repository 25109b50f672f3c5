#pragma once

#include "foundation/HashTable.h"
#include "platform/xml/Element.h"
#include "workspace/WorkspaceItem.h"

#include <cstdint>

// What documents and pages carry besides their own values: the export
// tasks that delivered them and the mark of the workspace clipboard.
class CMarkableItem : public CWorkspaceItem {
public:
    bool IsExportedBy(int32_t taskId) const override { return m_exportedBy.Has(taskId); }
    // Adds the task, or removes it when present.
    void SetExportedBy(int32_t taskId, bool exported) override;
    void ClearExportedBy() override { m_exportedBy.DeleteAll(); }
    const VObj::CHashTable<int32_t>& GetExportedBy() const { return m_exportedBy; }
    TClipboardState GetClipboardState() const override { return m_clipboardState; }
    void SetClipboardState(TClipboardState state) override { m_clipboardState = state; }

protected:
    // The attribute "ExportedByTasks" (every task id followed by ";"),
    // written only when there is one; reading empties the set first.
    void SerializeExportedBy(Xml::CElement element, bool loading);

private:
    TClipboardState m_clipboardState = csNone;
    VObj::CHashTable<int32_t> m_exportedBy;
};
