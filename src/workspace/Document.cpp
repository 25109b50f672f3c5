/*
 * Implements the document level of the workspace tree, between a batch and its pages. Changes of
 * name and priority follow one path: ignore an equal value, refuse during export, push an undo
 * event with the old value, assign, then notify the workspace. Reading and writing share one
 * Serialize, which also handles the pages through CreateChild.
 */
#include "workspace/Document.h"

#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/ItemNames.h"
#include "workspace/Page.h"
#include "workspace/PropertyUndoEvents.h"
#include "workspace/Workspace.h"

#include <utility>

using VObj::CUnicodeString;

CDocument::CDocument(int32_t serial, CUnicodeString name, TPriority priority,
                     CUnicodeString barcode, const CRegistrationParams& params)
    : m_name(std::move(name)), m_priority(priority), m_serial(serial),
      m_barcode(std::move(barcode)), m_registrationParams(params) {
    // Works on the member copy, so the caller's parameters keep their macros.
    ApplyRegParamMacros(m_registrationParams);
}

CDocument::CDocument(int32_t serial) : m_priority(prNormal), m_serial(serial) {}

CDocument::~CDocument() = default;

CBatch* CDocument::GetBatch() const {
    CWorkspaceItem* parent = Parent();
    // Guards the cast below: a document outside a batch fails here, and so do the methods that
    // need the batch.
    VOBJ_VERIFY(parent && parent->GetKind() == ikBatch);
    return static_cast<CBatch*>(parent);
}

std::unique_ptr<CWorkspaceItem> CDocument::CreateChild(TItemKind kind) {
    if (kind != ikPage)
        VObj::GenerateCheck(ERR_PL_WORKSPACE_CORRUPTED);
    return std::make_unique<CPage>(-1, 0, -1, 0, CPageSourceInfo());
}

TItemPosition CDocument::GetPosition() const {
    return {GetBatch()->GetIndex(), m_serial, -1};
}

void CDocument::SetPriority(TPriority priority) {
    // Tested before the export stage, so setting the current priority again is no error during
    // export and adds no undo step.
    if (priority == m_priority)
        return;
    CBatch* batch = GetBatch();
    if (batch->GetExportStage() == esProcess)
        VObj::GenerateCheck(ERR_PL_MODIFY_EXPORTING_BATCH);
    CWorkspace& workspace = GetWorkspaceRef();
    // The event must be built before the assignment, while m_priority still holds the old value.
    workspace.GetUndoStack().Push(
        std::make_unique<CDocumentChangePriorityEvent>(*this, m_priority));
    m_priority = priority;
    workspace.NotifyItemsChanged(*this);
}

void CDocument::Rename(const CUnicodeString& name) {
    if (name == m_name)
        return;
    if (GetBatch()->GetExportStage() == esProcess)
        VObj::GenerateCheck(ERR_PL_MODIFY_EXPORTING_BATCH);
    CWorkspace& workspace = GetWorkspaceRef();
    workspace.GetUndoStack().Push(std::make_unique<CDocumentRenameEvent>(*this, m_name));
    m_name = name;
    workspace.NotifyItemsChanged(*this);
}

bool CDocument::UpdateIndex() {
    // Builds on the index stored in the previous document, so renumbering must run from front to
    // back. After a document with index 4 this one gets 5.
    CDocument* previous = GetBatch()->GetPreviousDocument(*this);
    int32_t index = previous ? previous->GetIndex() + 1 : 0;
    bool changed = index != m_index;
    m_index = index;
    return changed;
}

bool CDocument::Serialize(Xml::CElement element, bool loading, bool templateMode) {
    // Template mode restricts writing only; a load reads every value whatever the flag says.
    bool full = loading || !templateMode;
    SerializeChildValue(element, loading, m_name, u"Name");
    SerializePriorityAttribute(element, loading, m_priority);
    if (loading || !m_barcode.IsEmpty())
        SerializeChildValue(element, loading, m_barcode, u"Barcode");
    if (full && (loading || m_selected))
        SerializeAttributeValue(element, loading, m_selected, u"Selected");
    m_registrationParams.Serialize(element, loading, templateMode && !loading, false);
    if (full)
        SerializeExportedBy(element, loading);
    SerializeChildren(element, loading, templateMode);
    CUnicodeString message;
    // Comes after the barcode was read, since the generated name may use it. The document must
    // already hang in its batch, because GetBatch and Prev are needed here. The message is not
    // used.
    if (loading && !CheckItemName(m_name, message))
        m_name = GetBatch()->MakeDocumentName(Prev(), m_barcode, {}, nullptr);
    return true;
}
