// The root element of the workspace file and the remembered batch-types
// password.
#include "workspace/Workspace.h"

#include "foundation/PasswordScrambling.h"
#include "foundation/SharedDefs.h"
#include "foundation/XmlSerialization.h"
#include "platform/veltobj/FileSystem.h"
#include "workspace/Batch.h"
#include "workspace/BatchTypeContext.h"
#include "workspace/PageFileListing.h"

#include <optional>
#include <utility>

using VObj::CUnicodeString;

namespace {

// The batch-types file in use is the data folder's own (not one named on
// the command line).
bool IsStandardBatchTypesFile() {
    return GetBatchTypeContext().GetBatchTypesFilePath().Compare(
               VObj::FileSystem::Merge(GetDataFolder(), BatchTypesFileName)) == 0;
}

// Sets a member for the scope and restores it even when reading fails.
template <typename T>
class CValueScope {
public:
    CValueScope(T& member, T value) : m_member(member), m_old(std::exchange(member, value)) {}
    ~CValueScope() { m_member = m_old; }
    CValueScope(const CValueScope&) = delete;
    CValueScope& operator=(const CValueScope&) = delete;

private:
    T& m_member;
    T m_old;
};
template <typename T>
using CPointerScope = CValueScope<T*>;

} // namespace

bool CWorkspace::Serialize(Xml::CElement element, bool loading, bool templateMode) {
    SerializeAttributeValue(element, loading, m_nextTaskId, u"CurrentTaskID");
    if (loading || !m_currentBatchTypeUID.IsEmpty())
        SerializeChildValue(element, loading, m_currentBatchTypeUID, u"CurrentBatchTypeUID");
    if (loading)
        EnsureDefaultBatchTypeInFront();
    CBatchType& defaultType = *m_batchTypes.GetAt(0);
    if (Xml::CElement typeElement =
            GetOrCreateChildElement(element, loading, u"DefaultBatchType")) {
        defaultType.Serialize(typeElement, loading);
        // Element 0 stays the default batch type whatever the file says.
        defaultType.UID = CUnicodeString();
    }
    if (!loading) {
        SerializeChildren(element, false, templateMode);
    } else {
        {
            CValueScope<bool> reading(m_readingBatches, true);
            SerializeChildren(element, true, templateMode);
        }
        // Listing the page folders once beats asking for every page's
        // files. An import copies files in during the steps themselves.
        std::optional<CPageFileListing> listing;
        if (!m_importingPreviousInstallation)
            listing.emplace();
        CPointerScope<const CPageFileListing> listed(m_pageFileListing,
                                                     listing ? &*listing : nullptr);
        for (CBatch* batch = GetFirstBatch(); batch; batch = GetNextBatch(*batch))
            batch->AfterLoad();
        // Only a file that read whole takes task and result files: one that
        // fails is kept aside with every file it waits for.
        for (CBatch* batch = GetFirstBatch(); batch;) {
            CBatch* next = GetNextBatch(*batch);
            if (!batch->TakeExportFiles())
                batch->Detach();
            batch = next;
        }
    }
    SerializePassword(element, loading);
    return true;
}

void CWorkspace::SerializePassword(Xml::CElement root, bool loading) {
    bool standard = IsStandardBatchTypesFile();
    if (!loading) {
        if (standard)
            m_filePassword = m_enteredPassword;
        if (m_filePassword != NotProtectedPassword)
            AppendTextElement(root, u"Tag", ScramblePassword(m_filePassword, true));
        return;
    }
    if (Xml::CElement tag = FindChildElement(root, u"Tag")) {
        CUnicodeString text = ReadElementText(tag);
        if (!text.IsEmpty())
            m_filePassword = ScramblePassword(text, false);
    }
    if (standard)
        m_enteredPassword = m_filePassword;
}

void CWorkspace::SetBatchTypesPassword(const CUnicodeString& password) {
    m_enteredPassword = password;
    MarkModified();
}

bool CWorkspace::AreBatchTypesLocked() const {
    CUnicodeString password = m_batchTypes.GetPassword();
    return password != NotProtectedPassword && password.Compare(m_enteredPassword) != 0;
}

void CWorkspace::EnsureDefaultBatchTypeInFront() {
    if (m_batchTypes.IsEmpty() || !m_batchTypes.GetAt(0)->UID.IsEmpty())
        m_batchTypes.InsertDefaultBatchType(std::make_unique<CBatchType>());
}

void CWorkspace::MarkModified() {
    m_idleSave.MarkModified(m_idleSave.Now());
}
