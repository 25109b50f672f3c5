#include "server/ServerLogSender.h"

#include "platform/veltobj/Exception.h"
#include "server/HollinderServicesProxy.h"
#include "server/ServerProxies.h"

void CServerLogSender::WriteToLog(const CServerLogRecord& record) {
    std::lock_guard<std::recursive_mutex> lock(GetLogServerProxyLock());
    CHollinderServicesProxy* proxy = GetLogServerProxy();
    VOBJ_VERIFY(proxy != nullptr);
    proxy->WriteToLog(record.Text, record.IsError, record.Time, record.TaskId, record.ProjectId,
                      record.BatchId);
}

CServerLogSender& GetServerLogSender() {
    static CServerLogSender sender;
    return sender;
}
