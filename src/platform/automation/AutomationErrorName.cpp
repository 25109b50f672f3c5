/*
 * Maps a numeric result code to the error name sent over the bus, trying the fixed codes first,
 * then errno values, then ErrorFailed.
 */
#include "platform/automation/AutomationErrorName.h"

#include "foundation/AutomationError.h"
#include "platform/automation/AutomationNames.h"

#include <cstring>

namespace Automation {

std::string AutomationErrorName(int32_t result) {
    switch (result) {
    case AUTOMATION_E_OUTOFMEMORY:
        return ErrorNoMemory;
    case AUTOMATION_E_ABORT:
        return ErrorAborted;
    case AUTOMATION_E_UNEXPECTED:
        return ErrorUnexpected;
    }
    const uint32_t code = static_cast<uint32_t>(result);
    // The low 16 bits hold the errno: 0x80070002 gives 2, hence the suffix "ENOENT".
    if ((code & 0xFFFF0000u) == 0x80070000u) {
        const int error = static_cast<int>(code & 0xFFFFu);
        const char* name = ::strerrorname_np(error);
        return std::string(ErrorSystemPrefix) + "." + (name ? name : "E" + std::to_string(error));
    }
    return ErrorFailed;
}

} // namespace Automation
