/*
 * Holds the one installed context for the process, through which GetBatchTypes finds the station's
 * list afresh on each call, so a changed context or list takes effect at once.
 */
#include "workspace/BatchTypeContext.h"

#include "platform/veltobj/Exception.h"

namespace {

IBatchTypeContext* installedContext = nullptr;

} // namespace

IBatchTypeContext* SetBatchTypeContext(IBatchTypeContext* context) {
    IBatchTypeContext* previous = installedContext;
    installedContext = context;
    return previous;
}

IBatchTypeContext& GetBatchTypeContext() {
    VOBJ_VERIFY(installedContext);
    return *installedContext;
}

CBatchTypeCollection& GetBatchTypes() {
    CBatchTypeCollection* types = GetBatchTypeContext().GetStationBatchTypes();
    VOBJ_VERIFY(types);
    return *types;
}
