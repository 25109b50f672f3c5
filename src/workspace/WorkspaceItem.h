#pragma once

#include "foundation/EnumItem.h"
#include "platform/veltobj/Tree.h"
#include "platform/veltobj/UnicodeString.h"
#include "platform/xml/Element.h"

#include <cstdint>
#include <memory>

class CBatch;
class CWorkspace;

// Kinds of workspace items; stored by name ("Workspace", "Batch",
// "Document", "Page").
enum TItemKind : int32_t {
    ikWorkspace = 0,
    ikBatch = 1,
    ikDocument = 2,
    ikPage = 3,
};

extern const VObj::CEnumItem ItemKindNames[];

// The mark of the workspace clipboard; only documents and pages carry one.
enum TClipboardState : int32_t {
    csNone = 0,
    csCopied = 1,
    csCut = 2,
};

// Names an item independently of object addresses, so that undo events
// find their items again after the tree changed: the batch's index among
// the workspace's children, the document's serial and the page's image id,
// -1 where a field does not apply. The workspace is (-1, -1, -1), a batch
// (index, -1, -1), a document (batch index, serial, -1), a page (batch
// index, -1, image id) wherever it lies in its batch.
struct TItemPosition {
    int32_t BatchIndex = -1;
    int32_t DocumentSerial = -1;
    int32_t PageId = -1;

    friend bool operator==(const TItemPosition&, const TItemPosition&) = default;
    // The kind of item the position names.
    TItemKind GetKind() const;
};

// A node of the workspace tree: the workspace at the root, batches under
// it, documents and loose pages under a batch, pages under a document. A
// node owns its subtree. Besides the operations every kind answers, an item
// counts the page adders that are filling it (Lock, Unlock): a locked item,
// or one that holds a locked item, cannot be removed, moved or exported.
// Main thread only.
class CWorkspaceItem : public VObj::CTree<CWorkspaceItem> {
public:
    CWorkspaceItem() = default;
    ~CWorkspaceItem() override;

    virtual TItemKind GetKind() const = 0;
    virtual VObj::CUnicodeString GetDisplayName() const = 0;
    // The batch that holds the item (the batch itself for a batch); asking
    // the workspace, or an item outside a batch, is an internal error.
    virtual CBatch* GetBatch() const = 0;
    // Reads or writes the item's element: by default only its children
    // (SerializeChildren). False from a batch that was read means the batch
    // is to be dropped.
    virtual bool Serialize(Xml::CElement element, bool loading, bool templateMode);
    // A new empty child of that kind, for reading a file; a kind that may
    // not stand here raises ERR_PL_WORKSPACE_CORRUPTED.
    virtual std::unique_ptr<CWorkspaceItem> CreateChild(TItemKind kind) = 0;
    virtual bool IsSelected() const = 0;
    // Only the workspace's selection logic sets the flag.
    virtual void SetSelected(bool selected) = 0;
    // The export tasks that delivered a document or page; the other kinds
    // have none (false; setting or clearing is an internal error).
    virtual bool IsExportedBy(int32_t taskId) const;
    virtual void SetExportedBy(int32_t taskId, bool exported);
    virtual void ClearExportedBy();
    bool IsExportedByTask(int32_t taskId) const { return IsExportedBy(taskId); }
    // The workspace-clipboard mark of a document or page; the other kinds
    // have none (csNone; setting one is an internal error).
    virtual TClipboardState GetClipboardState() const;
    virtual void SetClipboardState(TClipboardState state);
    virtual TItemPosition GetPosition() const;

    void Lock() { ++m_lockCount; }
    // Lowering a counter that is 0 or less is an internal error.
    void Unlock();
    int32_t GetLockCount() const { return m_lockCount; }

    // The workspace at the root of the item's tree; null while the item is
    // not part of one.
    CWorkspace* GetWorkspace() const;
    // The workspace, which must exist (internal error otherwise).
    CWorkspace& GetWorkspaceRef() const;

    // The element "Items" with one "Item" (attribute "Type" the child's kind
    // by name) per child in order, written only when there are children.
    // Reading deletes the current children first, creates each child with
    // CreateChild, appends it, enters documents and pages in their batch's
    // index and drops a batch whose reading answered false. A wrong kind
    // raises ERR_PL_WORKSPACE_CORRUPTED, which ends the whole read.
    bool SerializeChildren(Xml::CElement element, bool loading, bool templateMode);

private:
    int32_t m_lockCount = 0;
};

// Whether the item or any item below it is being filled by a page adder.
bool IsItemLocked(const CWorkspaceItem& item);
