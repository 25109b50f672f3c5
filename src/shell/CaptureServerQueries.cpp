/*
 * Works in a fixed order: the project path is split and checked, the shared export client fetched,
 * the project opened, and only then the batch type read, so a path without a server or project
 * folder fails before the client is asked for.
 */
#include "shell/CaptureServerQueries.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/export.h"
#include "server/HollinderServicesProxy.h"
#include "server/ServerProxies.h"
#include "workspace/ExportAddress.h"
#include "workspace/ExportOptions.h"

VObj::CArray<CServerPropertyDef>
CServerCaptureQueries::GetBatchTypeProperties(const CHLExportOptions& options) {
    VObj::CUnicodeString projectFolder, user, password;
    const VObj::CUnicodeString projectAddress =
        SplitServerProjectAddress(options.LocalProjectPath, projectFolder, user, password);
    const VObj::CUnicodeString server = ExtractServerAddress(projectAddress);
    if (server.IsEmpty() || projectFolder.IsEmpty())
        VObj::GenerateCheck(MSG_PL_BAD_PROJECT_PATH);
    CHollinderServicesProxy* client = GetExportServerProxy(server, user, password);
    VOBJ_VERIFY(client != nullptr);
    // Stands before OpenProject so that its destructor covers every way out below: both empty
    // results, the normal return and an exception.
    struct CCloseOpenItems {
        CHollinderServicesProxy& Client;
        ~CCloseOpenItems() { Client.CloseOpenItems(); }
    } close{*client};
    client->OpenProject(projectFolder);
    if (options.BatchTypeID == 0)
        return {};
    CServerBatchType type = client->GetBatchType(options.BatchTypeID);
    if (type.Id == 0)
        return {};
    return type.PropertyDefs;
}
