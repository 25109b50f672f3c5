#pragma once

#include "foundation/SharedDefs.h"
#include "platform/veltobj/FileSystem.h"
#include "workspace/BatchTypeContext.h"
#include "workspace/Workspace.h"

#include <utility>

// The batch-type context of a station over its workspace: the workspace's
// collection and side-file ids, and the batch-types file at the given path
// (the data folder's "BatchTypes.xml" when none is given). Installs itself
// for its lifetime; it must outlive the workspace's destruction, which
// saves the batch types. Main thread only.
class CWorkspaceBatchTypeContext : public IBatchTypeContext {
public:
    explicit CWorkspaceBatchTypeContext(CWorkspace* workspace = nullptr,
                                        VObj::CUnicodeString batchTypesFilePath = {})
        : m_workspace(workspace), m_path(std::move(batchTypesFilePath)),
          m_previous(SetBatchTypeContext(this)) {}
    ~CWorkspaceBatchTypeContext() override { SetBatchTypeContext(m_previous); }
    CWorkspaceBatchTypeContext(const CWorkspaceBatchTypeContext&) = delete;
    CWorkspaceBatchTypeContext& operator=(const CWorkspaceBatchTypeContext&) = delete;

    void SetWorkspace(CWorkspace* workspace) { m_workspace = workspace; }
    void SetWriteProtected(bool writeProtected) { m_writeProtected = writeProtected; }

    CBatchTypeCollection* GetStationBatchTypes() override {
        return m_workspace ? &m_workspace->GetBatchTypes() : nullptr;
    }
    int32_t AllocateBatchTypeFileId() override { return Workspace().AllocateBatchTypeFileId(); }
    void ReleaseBatchTypeFileId(int32_t id) override { Workspace().ReleaseBatchTypeFileId(id); }
    VObj::CUnicodeString GetBatchTypesFilePath() override {
        return m_path.IsEmpty() ? VObj::FileSystem::Merge(GetDataFolder(), BatchTypesFileName)
                                : m_path;
    }
    bool IsBatchTypesFileWriteProtected() override { return m_writeProtected; }

private:
    CWorkspace& Workspace() const {
        VOBJ_VERIFY(m_workspace);
        return *m_workspace;
    }

    CWorkspace* m_workspace;
    VObj::CUnicodeString m_path;
    bool m_writeProtected = false;
    IBatchTypeContext* m_previous;
};
