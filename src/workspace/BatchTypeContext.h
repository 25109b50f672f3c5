#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

class CBatchTypeCollection;

// What the batch types need of the station around them: its own
// collection, the side-file ids (the workspace hands them out) and the
// batch-types file the application uses. The application installs one
// implementation at start-up and removes it after the workspace went (the
// workspace's destruction saves the batch types); tests install their own. Main thread only.
class IBatchTypeContext {
public:
    virtual ~IBatchTypeContext() = default;

    // The station's collection (the workspace's); null while there is none.
    virtual CBatchTypeCollection* GetStationBatchTypes() = 0;
    // A free side-file id (0..65535), now in use; raises
    // ERR_PL_MAX_PAGE_COUNT_REACHED when none is free.
    virtual int32_t AllocateBatchTypeFileId() = 0;
    // Frees the id and deletes its three side files in the station's
    // profiles folder; errors are ignored.
    virtual void ReleaseBatchTypeFileId(int32_t id) = 0;
    // The application's batch-types file, normally the data folder's
    // "BatchTypes.xml"; empty when none is set.
    virtual VObj::CUnicodeString GetBatchTypesFilePath() = 0;
    // The batch types are password-protected and were read from another
    // file than the data folder's: they are never written back.
    virtual bool IsBatchTypesFileWriteProtected() = 0;
};

// Installs the context (null removes it) and answers the previous one. The
// caller keeps the context alive while it is installed.
IBatchTypeContext* SetBatchTypeContext(IBatchTypeContext* context);
// The installed context; none is an internal error.
IBatchTypeContext& GetBatchTypeContext();
// The station's collection; none (no context, or a context without
// workspace) is an internal error.
CBatchTypeCollection& GetBatchTypes();
