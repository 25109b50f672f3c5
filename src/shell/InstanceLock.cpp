/*
 * Takes and drops the station's lock by opening, locking and closing one file, with m_held
 * recording whether the lock was won.
 */
#include "shell/InstanceLock.h"

#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"

#include <cerrno>

namespace FS = VObj::FileSystem;

VObj::CUnicodeString CInstanceLock::GetLockFilePath() {
    return FS::Merge(GetDataFolder(), u"instance.lock");
}

bool CInstanceLock::TryAcquire() {
    if (m_held)
        return true;
    const VObj::CUnicodeString path = GetLockFilePath();
    if (!FS::AccessDir(GetDataFolder()))
        MakeStationFolder(GetDataFolder());
    // modeNoTruncate keeps modeCreate from emptying a file that is already there.
    if (!m_file.TryOpen(
            path, VObj::CFile::modeRead | VObj::CFile::modeCreate | VObj::CFile::modeNoTruncate,
            0600))
        VObj::ThrowFileException(errno, path);
    m_held = m_file.TryLock(true);
    // A refused lock closes the file again, so the next attempt starts from a closed m_file.
    if (!m_held)
        m_file.Close();
    return m_held;
}

void CInstanceLock::Release() {
    if (m_file.IsOpen())
        m_file.Close();
    m_held = false;
}
