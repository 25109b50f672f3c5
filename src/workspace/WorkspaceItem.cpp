/*
 * Holds what the workspace, batches, documents and pages share as nodes of one tree: finding the
 * root, locking, and reading and writing children as nested XML elements. Serialize and
 * SerializeChildren call each other down the tree, one level of "Items" per generation. On
 * loading, a child joins the tree before its own data is read, so it can already reach its batch
 * and the workspace through its parents.
 */
#include "workspace/WorkspaceItem.h"

#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/Workspace.h"

// These names are written to the workspace file, so changing one makes existing files unreadable.
// The null name ends the table.
const VObj::CEnumItem ItemKindNames[] = {
    {ikWorkspace, u"Workspace"}, {ikBatch, u"Batch"}, {ikDocument, u"Document"},
    {ikPage, u"Page"},           {0, nullptr},
};

// Tests the most specific field first: a position with batch index 2, document serial 5 and page
// id 7 is a page.
TItemKind TItemPosition::GetKind() const {
    if (BatchIndex == -1)
        return ikWorkspace;
    if (PageId != -1)
        return ikPage;
    if (DocumentSerial != -1)
        return ikDocument;
    return ikBatch;
}

CWorkspaceItem::~CWorkspaceItem() = default;

bool CWorkspaceItem::Serialize(Xml::CElement element, bool loading, bool templateMode) {
    return SerializeChildren(element, loading, templateMode);
}

bool CWorkspaceItem::IsExportedBy(int32_t) const {
    return false;
}

// Kinds that keep no export or clipboard state inherit these defaults: asking gives a neutral
// answer, changing is an internal error.
void CWorkspaceItem::SetExportedBy(int32_t, bool) {
    VOBJ_INTERNAL_ERROR();
}

void CWorkspaceItem::ClearExportedBy() {
    VOBJ_INTERNAL_ERROR();
}

TClipboardState CWorkspaceItem::GetClipboardState() const {
    return csNone;
}

void CWorkspaceItem::SetClipboardState(TClipboardState) {
    VOBJ_INTERNAL_ERROR();
}

TItemPosition CWorkspaceItem::GetPosition() const {
    return {};
}

void CWorkspaceItem::Unlock() {
    VOBJ_VERIFY(m_lockCount > 0);
    --m_lockCount;
}

// Null for an item whose topmost parent is not a workspace, such as a detached batch.
CWorkspace* CWorkspaceItem::GetWorkspace() const {
    const CWorkspaceItem* root = this;
    while (root->Parent())
        root = root->Parent();
    return root->GetKind() == ikWorkspace
               ? static_cast<CWorkspace*>(const_cast<CWorkspaceItem*>(root))
               : nullptr;
}

CWorkspace& CWorkspaceItem::GetWorkspaceRef() const {
    CWorkspace* workspace = GetWorkspace();
    VOBJ_VERIFY(workspace);
    return *workspace;
}

bool CWorkspaceItem::SerializeChildren(Xml::CElement element, bool loading, bool templateMode) {
    if (!loading) {
        if (!HasChildren())
            return true;
        Xml::CElement items = CreateChildElement(element, u"Items");
        for (CWorkspaceItem* child = First(); child; child = child->Next()) {
            Xml::CElement item = CreateChildElement(items, u"Item");
            TItemKind kind = child->GetKind();
            SerializeAttributeValue(item, false, kind, u"Type", ItemKindNames);
            child->Serialize(item, false, templateMode);
        }
        return true;
    }
    // Loading replaces the children rather than adding to them; without an "Items" element the
    // item ends up empty.
    DeleteChildren();
    Xml::CElement items = FindChildElement(element, u"Items");
    if (!items)
        return true;
    for (Xml::CElement item : items.ChildElements(u"Item")) {
        TItemKind kind = ikWorkspace;
        if (!SerializeAttributeValue(item, true, kind, u"Type", ItemKindNames))
            VObj::GenerateCheck(ERR_PL_WORKSPACE_CORRUPTED);
        CWorkspaceItem& child = AddLast(CreateChild(kind));
        // A document is registered before its pages are read, a page only after its own data is.
        if (kind == ikDocument)
            child.GetBatch()->RegisterItem(child);
        // A false answer drops only a batch; for other kinds it is ignored.
        if (!child.Serialize(item, true, templateMode) && kind == ikBatch) {
            child.Detach();
            continue;
        }
        if (kind == ikPage)
            child.GetBatch()->RegisterItem(child);
    }
    return true;
}

// A lock counts for every item above it: one locked page makes its document and its batch locked
// too.
bool IsItemLocked(const CWorkspaceItem& item) {
    if (item.GetLockCount() > 0)
        return true;
    for (const CWorkspaceItem* child = item.First(); child; child = child->Next())
        if (IsItemLocked(*child))
            return true;
    return false;
}
