#pragma once

#include "platform/recognition/GlyphworkServer.h"

// The recognition server as a hot folder. The server location is a folder;
// each workflow is a sub-folder of it, which must exist. A batch is written
// into a new folder of its own inside the workflow's folder, first under a
// temporary name that starts with a dot (".incoming-..."), which the server
// ignores, and renamed when it is complete: its files, and "batch.ini"
// naming the workflow, the option when set and each file with its text.
// The complete folder is named after the batch's first file without its
// extension; when that name is taken, " (2)", " (3)"... is added, so a
// batch exported twice, or two documents of one name, never collide, and a
// complete folder is never replaced. Within a batch, files of one name get
// the same kind of suffix.
namespace Recognition {

class CHotFolderServer : public IGlyphworkServer {
public:
    // Raises ERR_GW_SERVER_LOCATION_NOT_FOUND when the location is not an
    // existing folder.
    void Connect(const VObj::CUnicodeString& serverLocation) override;
    // Raises ERR_GW_BAD_WORKFLOW_NAME for a name that is not one path
    // component, ERR_GW_WORKFLOW_NOT_FOUND when its folder is missing, and
    // file errors when the temporary folder cannot be made.
    VObj::CPtr<IGlyphworkBatch> CreateBatch(const VObj::CUnicodeString& workflow) override;
    // Answers the complete folder's path. Raises ERR_GW_EMPTY_BATCH for a
    // batch without files (it stays unsubmitted) and file errors; a batch
    // of another server or workflow is an internal error.
    VObj::CUnicodeString SubmitBatch(IGlyphworkBatch* batch,
                                     const VObj::CUnicodeString& workflow) override;

private:
    VObj::CUnicodeString m_location; // empty until Connect
};

} // namespace Recognition
