#pragma once

#include "platform/veltobj/File.h"
#include "platform/veltobj/UnicodeString.h"

// One station per user: an exclusive advisory lock on "instance.lock" in
// the data folder, held while the object lives (the application keeps it
// for the life of the process). The system drops the lock when the process
// ends however it ends, so a killed station leaves no stale lock; the file
// is never inherited by programs the station starts. Main thread.
class CInstanceLock {
public:
    // Takes the lock: false when another process holds it. A second start
    // opens the existing file only, so it changes nothing in the data
    // folder; the first start ever creates the folder (0700) and the file
    // (0600). Failures raise.
    bool TryAcquire();
    bool IsHeld() const { return m_held; }
    // Lets the lock go (the destructor does the same).
    void Release();

    static VObj::CUnicodeString GetLockFilePath();

private:
    VObj::CFile m_file;
    bool m_held = false;
};
