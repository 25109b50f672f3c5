#include "shell/PaperlaneBRClient.h"

#include "foundation/MessagePoster.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/Archive.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/background.h"
#include "shell/PaperlaneBRImpl.h"

CPaperlaneBRClient::CPaperlaneBRClient() : CPaperlaneBRClient(CParams()) {}

CPaperlaneBRClient::CPaperlaneBRClient(CParams params) : m_params(std::move(params)) {}

CPaperlaneBRClient::~CPaperlaneBRClient() {
    Disconnect();
}

std::vector<VObj::CUnicodeString> CPaperlaneBRClient::GetBRCommandLine() const {
    VObj::CUnicodeString program = m_params.ProgramPath;
    if (program.IsEmpty()) {
        VObj::CUnicodeString running = VObj::FileSystem::GetProgramPath();
        if (running.IsEmpty())
            return {};
        program =
            VObj::FileSystem::Merge(VObj::FileSystem::GetDir(running), PaperlaneBR::ProgramName);
    }
    return {program, GetEditionTag()};
}

void CPaperlaneBRClient::Connect() {
    VObj::CCriticalSection::CGuard guard(m_lock);
    if (!m_remoteObject)
        ConnectTo(GetBRCommandLine(), PaperlaneBR::GetBRConnectionName(), m_params.Connect);
}

void CPaperlaneBRClient::ConnectIfNeeded() {
    if (m_remoteObject)
        return;
    VObj::CUnicodeString reason;
    try {
        ConnectTo(GetBRCommandLine(), PaperlaneBR::GetBRConnectionName(), m_params.Connect);
    } catch (const VObj::CInternalError&) {
        throw;
    } catch (const VObj::CException& e) {
        reason = e.GetErrorText();
    }
    if (!m_remoteObject)
        VObj::GenerateCheck(ERR_PL_PAPERLANE_BACKGROUND_NOT_FOUND, reason);
}

void CPaperlaneBRClient::AddTask(int32_t taskId) {
    VObj::CCriticalSection::CGuard guard(m_lock);
    ConnectIfNeeded();
    {
        // Held here: a lost connection drops the client's reference during the call.
        VObj::CPtr<PaperlaneBR::IPaperlaneBR> remote = m_remoteObject;
        try {
            remote->AddTask(taskId);
            return;
        } catch (const VObj::CException&) {
            if (m_remoteObject)
                throw;
        }
    }
    // The connection was lost during the call: one more connection, one more try.
    ConnectIfNeeded();
    VObj::CPtr<PaperlaneBR::IPaperlaneBR> remote = m_remoteObject;
    remote->AddTask(taskId);
}

void CPaperlaneBRClient::CancelTask(int32_t taskId) {
    VObj::CCriticalSection::CGuard guard(m_lock);
    ConnectIfNeeded();
    VObj::CPtr<PaperlaneBR::IPaperlaneBR> remote = m_remoteObject;
    remote->CancelTask(taskId);
}

void CPaperlaneBRClient::Disconnect() {
    VObj::CCriticalSection::CGuard guard(m_lock);
    CRemotingClient::Disconnect();
    // The proxy still holds the connection, so it can end the remote object.
    m_remoteObject.Reset();
}

void CPaperlaneBRClient::OnDisconnected() {
    // The main window returns the batches that wait for the background
    // process to the stage before export.
    PostRegisteredMessage(WM_TOVIN_PAPERLANE_EXPORT_BATCH_PROCESSED, 0, 0);
}

void CPaperlaneBRClient::CreateRemoteObject(VeltNet::IConnection* connection) {
    VObj::CCriticalSection::CGuard guard(m_lock);
    auto* caller = VObj::CheckedCast<VeltNet::IConnectionClientPrivate>(connection);
    VObj::CMemoryFile reply(1024);
    caller->Call(0, PaperlaneBR::RemoteClassName, PaperlaneBR::ConstructorMethod, reply);
    VObj::CArchive archive(reply, VObj::CArchive::Load);
    int64_t objectId = 0;
    archive >> objectId;
    // The server's ids are small; the low 32 bits name the object.
    m_remoteObject = VObj::MakeObject<PaperlaneBR::CPaperlaneBRImpl>(
        static_cast<int32_t>(objectId), VObj::CPtr<VeltNet::IConnection>(connection));
}

void CPaperlaneBRClient::ReleaseRemoteObject() {
    VObj::CCriticalSection::CGuard guard(m_lock);
    m_remoteObject.Reset();
}

bool CPaperlaneBRClient::OnNotice(VeltNet::IConnection*, const VObj::CUnicodeString& name,
                                  VObj::CMemoryFile& data) {
    if (name != PaperlaneBR::TaskProcessedNotice)
        return false;
    int32_t taskId = PaperlaneBR::ReadTaskId(data);
    // 0 stands for a lost connection; a task id is never 0.
    if (taskId > 0)
        PostRegisteredMessage(WM_TOVIN_PAPERLANE_EXPORT_BATCH_PROCESSED, taskId, 0);
    return true;
}
