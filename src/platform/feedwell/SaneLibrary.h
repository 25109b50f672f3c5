#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <mutex>

// The one place that starts SANE and turns its statuses into the station's
// errors. Only the layer's .cpp files include sane.h.
namespace Feedwell {

// The system's SANE configuration folder.
inline constexpr const char* SystemSaneConfigDir = "/etc/sane.d";

// Sets SANE_CONFIG_DIR to the system's configuration folder unless it is
// set already: SANE would otherwise read a dll.conf in the current folder
// first, so a file there could redirect scans. Answers the value in force.
const char* ApplySaneConfigDir();

// sane_init once per process (the configuration folder applied first);
// raises ERR_FEEDWELL_INIT_FAILED when SANE cannot start.
void InitializeSane();
bool IsSaneInitialized();

// Held around every SANE call except sane_read on a scan's worker and
// sane_cancel, which may be called at any time.
std::mutex& SaneCallLock();

// Raises the catalogue message of a SANE status (not SANE_STATUS_GOOD) for
// the named source.
[[noreturn]] void RaiseSaneStatus(int status, const VObj::CUnicodeString& sourceName);

} // namespace Feedwell
