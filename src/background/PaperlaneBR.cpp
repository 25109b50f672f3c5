/*
 * Builds the connection name from edition and user, and converts a task id to and from the bytes
 * of a message.
 */
#include "background/PaperlaneBR.h"

#include "foundation/SharedDefs.h"
#include "platform/veltobj/Archive.h"
#include "platform/veltobj/FileSystem.h"

namespace PaperlaneBR {

VObj::CUnicodeString GetBRConnectionName() {
    return u"Tovin.PaperlaneBR." + GetEditionTag() + u"." + VObj::FileSystem::GetUserName();
}

void WriteTaskId(VObj::CMemoryFile& file, int32_t taskId) {
    VObj::CArchive archive(file, VObj::CArchive::Store);
    archive << taskId;
    archive.Close();
}

int32_t ReadTaskId(VObj::CMemoryFile& file) {
    VObj::CArchive archive(file, VObj::CArchive::Load);
    int32_t taskId = 0;
    archive >> taskId;
    // Bytes left over after the id make the message malformed, so arguments that are too long are
    // refused too.
    if (!archive.IsEof())
        archive.RaiseBadArchive();
    return taskId;
}

} // namespace PaperlaneBR
