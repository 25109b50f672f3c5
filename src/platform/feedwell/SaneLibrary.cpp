#include "platform/feedwell/SaneLibrary.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/feedwell.h"

#include <sane/sane.h>

#include <cstdlib>
#include <pthread.h>

namespace Feedwell {

namespace {

bool g_initialized = false;

void* ExitAtOnce(void*) {
    ::pthread_exit(nullptr);
}

// The C library loads its unwinder the first time a thread ends through
// pthread_exit or pthread_cancel. Backends stop their reader threads with
// an asynchronous pthread_cancel; one that lands while a reader is still
// loading the unwinder leaves the loader's and the allocator's locks taken,
// and every later thread that needs them hangs. So a thread of our own
// makes the library load it before any backend runs.
void LoadThreadUnwinder() {
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, ExitAtOnce, nullptr) == 0)
        ::pthread_join(thread, nullptr);
}

} // namespace

const char* ApplySaneConfigDir() {
    // Without overwrite: an administrator's or a test's choice stays.
    ::setenv("SANE_CONFIG_DIR", SystemSaneConfigDir, 0);
    return ::getenv("SANE_CONFIG_DIR");
}

void InitializeSane() {
    std::lock_guard lock(SaneCallLock());
    if (g_initialized)
        return;
    ApplySaneConfigDir();
    LoadThreadUnwinder();
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    if (status != SANE_STATUS_GOOD)
        VObj::GenerateCheck(ERR_FEEDWELL_INIT_FAILED,
                            VObj::CUnicodeString::FromUtf8(sane_strstatus(status)));
    g_initialized = true;
}

bool IsSaneInitialized() {
    std::lock_guard lock(SaneCallLock());
    return g_initialized;
}

std::mutex& SaneCallLock() {
    static std::mutex lock;
    return lock;
}

void RaiseSaneStatus(int status, const VObj::CUnicodeString& sourceName) {
    switch (status) {
    case SANE_STATUS_NO_DOCS:
        VObj::GenerateCheck(ERR_FEEDWELL_NO_DOCS, sourceName);
    case SANE_STATUS_JAMMED:
        VObj::GenerateCheck(ERR_FEEDWELL_JAMMED, sourceName);
    case SANE_STATUS_COVER_OPEN:
        VObj::GenerateCheck(ERR_FEEDWELL_COVER_OPEN, sourceName);
    case SANE_STATUS_DEVICE_BUSY:
        VObj::GenerateCheck(ERR_FEEDWELL_DEVICE_BUSY, sourceName);
    case SANE_STATUS_IO_ERROR:
        VObj::GenerateCheck(ERR_FEEDWELL_IO_ERROR, sourceName);
    case SANE_STATUS_NO_MEM:
        VObj::GenerateCheck(ERR_FEEDWELL_NO_MEM, sourceName);
    case SANE_STATUS_ACCESS_DENIED:
        VObj::GenerateCheck(ERR_FEEDWELL_ACCESS_DENIED, sourceName);
    case SANE_STATUS_UNSUPPORTED:
        VObj::GenerateCheck(ERR_FEEDWELL_UNSUPPORTED, sourceName);
    case SANE_STATUS_INVAL:
        VObj::GenerateCheck(ERR_FEEDWELL_INVALID, sourceName);
    default:
        VObj::GenerateCheck(
            ERR_FEEDWELL_FAILED, sourceName,
            VObj::CUnicodeString::FromUtf8(sane_strstatus(static_cast<SANE_Status>(status))));
    }
}

} // namespace Feedwell
