#pragma once

#include "platform/veltobj/UnicodeString.h"
#include "workspace/MarkableItem.h"
#include "workspace/Priority.h"
#include "workspace/RegistrationParam.h"

#include <cstdint>
#include <memory>

// An ordered group of pages inside a batch, with a name, a priority, the
// barcode that started it, its registration parameters and the export
// tasks that have already delivered it. Its serial, handed out by the
// workspace, names it in undo events and the batch's index. Renaming and
// reprioritising are undoable and refused while the batch is exported
// (ERR_PL_MODIFY_EXPORTING_BATCH). Main thread only.
class CDocument : public CMarkableItem {
public:
    // Copies the parameters and fills in their value macros (date, time,
    // computer, station and operator of the creation).
    CDocument(int32_t serial, VObj::CUnicodeString name, TPriority priority,
              VObj::CUnicodeString barcode, const CRegistrationParams& params);
    // A document read from a file: no parameters and no substitution.
    explicit CDocument(int32_t serial);
    ~CDocument() override;

    TItemKind GetKind() const override { return ikDocument; }
    VObj::CUnicodeString GetDisplayName() const override { return m_name; }
    // The parent, which must be a batch.
    CBatch* GetBatch() const override;
    // The document's element; a document read without a usable name gets a
    // generated one.
    bool Serialize(Xml::CElement element, bool loading, bool templateMode) override;
    // Only pages: other kinds raise ERR_PL_WORKSPACE_CORRUPTED.
    std::unique_ptr<CWorkspaceItem> CreateChild(TItemKind kind) override;
    bool IsSelected() const override { return m_selected; }
    void SetSelected(bool selected) override { m_selected = selected; }
    TItemPosition GetPosition() const override;

    const VObj::CUnicodeString& GetName() const { return m_name; }
    TPriority GetPriority() const { return m_priority; }
    int32_t GetSerial() const { return m_serial; }
    const VObj::CUnicodeString& GetBarcode() const { return m_barcode; }
    // 0-based among the documents of the batch; -1 until renumbered.
    int32_t GetIndex() const { return m_index; }
    // Editors push a CDocumentChangeRegParamsEvent first, then change the
    // list.
    CRegistrationParams& GetRegistrationParams() { return m_registrationParams; }
    const CRegistrationParams& GetRegistrationParams() const { return m_registrationParams; }
    // The pages of the document.
    int GetPageCount() const { return GetChildCount(); }

    void SetPriority(TPriority priority);
    // Texts compared exactly; the name rules are the caller's.
    void Rename(const VObj::CUnicodeString& name);
    // The index of the previous document plus 1 (0 for the first); answers
    // whether it changed.
    bool UpdateIndex();

private:
    VObj::CUnicodeString m_name;
    TPriority m_priority;
    int32_t m_serial;
    VObj::CUnicodeString m_barcode;
    int32_t m_index = -1;
    bool m_selected = false;
    CRegistrationParams m_registrationParams;
};
