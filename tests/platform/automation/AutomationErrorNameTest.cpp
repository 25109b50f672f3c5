/*
 * Checks that AutomationErrorName turns a 32-bit result code into a fixed error name or into the
 * system prefix with an errno name.
 */
#include "platform/automation/AutomationErrorName.h"

#include "foundation/AutomationError.h"
#include "platform/automation/AutomationNames.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace Automation;

TEST(AutomationErrorNameTest, AutomationErrorName_NamesEachResult) {
    struct CCase {
        int32_t Result;
        std::string Name;
    };
    // 0x8007 in the upper half marks a system error held in the lower half: 0xFFFF is 65535, which
    // has no errno name, so its number follows the E.
    const CCase cases[] = {
        {AUTOMATION_E_OUTOFMEMORY, ErrorNoMemory},
        {AUTOMATION_E_ABORT, ErrorAborted},
        {AUTOMATION_E_UNEXPECTED, ErrorUnexpected},
        {AUTOMATION_E_FAIL, ErrorFailed},
        {static_cast<int32_t>(0x80070000u | ENOENT), std::string(ErrorSystemPrefix) + ".ENOENT"},
        {static_cast<int32_t>(0x8007FFFFu), std::string(ErrorSystemPrefix) + ".E65535"},
        {-5, ErrorFailed},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(AutomationErrorName(c.Result), c.Name) << c.Result;
}

} // namespace
