#pragma once

#include "background/PaperlaneBR.h"
#include "platform/veltnet/VeltNetClient.h"
#include "platform/veltobj/Object.h"

#include <cstdint>

namespace PaperlaneBR {

// The station's proxy of the background process's object: the object's id
// on the server and the connection it lives on. It registers itself with
// the connection under its id; destroying it calls the remote destructor
// while the connection is open (a failure of that call is ignored), then
// unregisters and lets go of the connection. Main thread only.
class CPaperlaneBRImpl : public IPaperlaneBR {
public:
    CPaperlaneBRImpl(int32_t objectId, VObj::CPtr<VeltNet::IConnection> connection);
    ~CPaperlaneBRImpl() override;

    // The messaging layer's failures pass through (VeltNetClient.h).
    void AddTask(int32_t taskId) override;
    void CancelTask(int32_t taskId) override;

    int32_t GetObjectId() const { return m_objectId; }

private:
    void Call(const VObj::CUnicodeString& method, VObj::CMemoryFile& arguments);

    int32_t m_objectId;
    VObj::CPtr<VeltNet::IConnection> m_connection;
};

} // namespace PaperlaneBR
