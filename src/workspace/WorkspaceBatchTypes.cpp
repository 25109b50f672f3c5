// The start-up refresh of the batch types and the page-size re-check.
#include "workspace/Workspace.h"

#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/BatchTypesDownload.h"
#include "workspace/BatchTypesFile.h"
#include "workspace/ExportAddress.h"

using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

namespace {

// Not owned, and null until SetBatchTypesDownloader is called; LoadFromServer verifies it before
// use.
IBatchTypesDownloader* installedDownloader = nullptr;

constexpr const char16_t* DefaultBatchTypesSource = u"BatchTypes.xml";

void ShowRefreshFailure(const CUnicodeString& reason) {
    VObj::MessageBox(VObj::GetMessageText(MSG_PL_UPDATE_BATCH_TYPES_FAILED, reason));
}

// Where on the capture server the batch types lie; empty when neither
// the source nor the log server names a server.
CUnicodeString GetRemoteBatchTypesAddress(const CUnicodeString& source) {
    CUnicodeString sourceServer = ExtractServerAddress(source);
    CUnicodeString logServer = ExtractServerAddress(
        VObj::CSetup<CUnicodeString>(SettingSectionShell, SettingLogServer, {}).Get());
    if (sourceServer.IsEmpty() && logServer.IsEmpty())
        return {};
    // Only the log server is known, so the source counts as a path on it: with "srv" as the log
    // server, "Types/A.xml" becomes "srv/Types/A.xml" and an empty source becomes
    // "srv/BatchTypes.xml".
    if (sourceServer.IsEmpty())
        return logServer + u"/" +
               (source.IsEmpty() ? CUnicodeString(DefaultBatchTypesSource) : source);
    // The extra one leaves room for a separator after the server. With a server of 5 characters, a
    // source of 5 or 6 names no file and gets the default name below, while one of 7 or more is
    // returned unchanged.
    if (source.Length() > sourceServer.Length() + 1)
        return source;
    return sourceServer + u"/" + DefaultBatchTypesSource;
}

// Downloads into the temporary batch-types file and reads it; the file
// and its profiles folder go afterwards, whatever happened.
void LoadFromServer(const CUnicodeString& remote, CBatchTypeCollection& types) {
    CUnicodeString temporary = GetTemporaryBatchTypesFilePath();
    // Runs on success and on failure; the error-ignoring calls keep a failed clean-up from
    // replacing the exception being rethrown.
    auto removeTemporary = [&temporary] {
        FileSystem::RemoveIgnoreErrors(temporary);
        FileSystem::DelTreeIgnoreErrors(GetDefaultProfilesFolder(temporary));
    };
    try {
        IBatchTypesDownloader* downloader = GetBatchTypesDownloader();
        VOBJ_VERIFY(downloader);
        downloader->DownloadBatchTypesFromServer(remote, temporary);
        types.Load(temporary);
    } catch (...) {
        removeTemporary();
        throw;
    }
    removeTemporary();
}

} // namespace

// Returns the downloader installed before, so that the caller can put it back.
IBatchTypesDownloader* SetBatchTypesDownloader(IBatchTypesDownloader* downloader) {
    IBatchTypesDownloader* previous = installedDownloader;
    installedDownloader = downloader;
    return previous;
}

IBatchTypesDownloader* GetBatchTypesDownloader() {
    return installedDownloader;
}

// Answers true only when the set was replaced; false means either that no refresh is configured or
// that it failed and the operator was told.
bool CWorkspace::RefreshBatchTypes() {
    CUnicodeString autoImport =
        VObj::CSetup<CUnicodeString>(SettingSectionShell, u"BatchTypesAutoImportPath", {}).Get();
    const bool fromServer = m_host && m_host->IsUpdateBatchTypesOn();
    if (autoImport.IsEmpty() && !fromServer)
        return false;
    CWaitCursorScope wait(m_host);
    try {
        // Loaded apart from m_batchTypes, so a download or a file that fails leaves the set in use
        // untouched.
        CBatchTypeCollection fresh;
        // The capture server wins over the file.
        if (fromServer) {
            CUnicodeString remote = GetRemoteBatchTypesAddress(m_host->GetBatchTypesSource());
            if (remote.IsEmpty()) {
                ShowRefreshFailure(VObj::GetMessageText(MSG_PL_INVALID_SOURCE));
                return false;
            }
            LoadFromServer(remote, fresh);
        } else {
            if (!FileSystem::AccessFile(autoImport))
                VObj::GenerateCheck(ERR_FILE_NOT_FOUND, autoImport);
            fresh.Load(autoImport);
        }
        m_batchTypes.ReplaceWith(fresh);
        // The result is dropped: the call is made for the lookup itself, which has to run against
        // the replaced set.
        for (CBatch* batch = GetFirstBatch(); batch; batch = GetNextBatch(*batch))
            batch->GetBatchType();
        // The type of the current batch decides the current UID. Without a current batch the
        // remembered UID stays, unless the new set no longer holds it.
        if (m_currentBatch)
            SetCurrentBatchTypeUID(m_currentBatch->GetTypeUID(false));
        else if (!m_currentBatchTypeUID.IsEmpty() && !m_batchTypes.FindByUID(m_currentBatchTypeUID))
            SetCurrentBatchTypeUID(CUnicodeString());
        // The operator is asked again for a protected set.
        m_enteredPassword = NotProtectedPassword;
        MarkModified();
        if (m_host)
            m_host->OnCurrentBatchTypeChanged();
    } catch (const VObj::CException& error) {
        // Catches the failures raised by GenerateCheck above as well as those LoadFromServer
        // passes on after its clean-up.
        ShowRefreshFailure(error.GetErrorText());
        return false;
    }
    return true;
}

void CWorkspace::CheckAllPagesSize() {
    CWaitCursorScope wait(m_host);
    for (CBatch* batch = GetFirstBatch(); batch; batch = GetNextBatch(*batch))
        batch->CheckPagesSize();
}
