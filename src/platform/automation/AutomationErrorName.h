#pragma once

#include <cstdint>
#include <string>

namespace Automation {

// The error name a failure leaves the bus with, from the result code the
// foundation's mapping gives it (foundation/AutomationError.h): out of
// memory ErrorNoMemory, the operator's cancel ErrorAborted, an internal
// error ErrorUnexpected, a system error code ErrorSystemPrefix "." and the
// errno name ("ENOENT"; "E" and the number for one the system has no name
// for), any other code ErrorFailed.
std::string AutomationErrorName(int32_t result);

} // namespace Automation
