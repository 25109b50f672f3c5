/*
 * Forwards task requests to an object in the background process: AddTask and CancelTask pack the
 * task id into a buffer, and Call sends it over the connection together with the object id and the
 * method name.
 */
#include "shell/PaperlaneBRImpl.h"

#include "platform/veltobj/Exception.h"

namespace PaperlaneBR {

CPaperlaneBRImpl::CPaperlaneBRImpl(int32_t objectId, VObj::CPtr<VeltNet::IConnection> connection)
    : m_objectId(objectId), m_connection(std::move(connection)) {
    // Goes through the member because the parameter has already been moved from.
    m_connection->RegisterObject(m_objectId, this);
}

CPaperlaneBRImpl::~CPaperlaneBRImpl() {
    if (!m_connection->IsClosed()) {
        try {
            VObj::CMemoryFile none;
            Call(DestructorMethod, none);
        } catch (const VObj::CException&) {
            // The server drops the object with the connection anyway.
        }
    }
    // Needed on a closed connection too: it was handed a bare pointer to this object, which is
    // about to become invalid.
    m_connection->UnregisterObject(m_objectId);
}

void CPaperlaneBRImpl::AddTask(int32_t taskId) {
    VObj::CMemoryFile arguments(1024);
    WriteTaskId(arguments, taskId);
    Call(AddTaskMethod, arguments);
}

void CPaperlaneBRImpl::CancelTask(int32_t taskId) {
    VObj::CMemoryFile arguments(1024);
    WriteTaskId(arguments, taskId);
    Call(CancelTaskMethod, arguments);
}

void CPaperlaneBRImpl::Call(const VObj::CUnicodeString& method, VObj::CMemoryFile& arguments) {
    VObj::CheckedCast<VeltNet::IConnectionClientPrivate>(m_connection.Get())
        ->Call(m_objectId, RemoteClassName, method, arguments);
}

} // namespace PaperlaneBR
