/*
 * Raises one exception of each kind and checks the name and text that ExceptionToAutomationError
 * makes of it. ErrorOf does the catching, so the table can hold plain lambdas that throw.
 */
#include "platform/automation/AutomationError.h"

#include "platform/automation/AutomationNames.h"
#include "resources/messages/workspace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>

namespace {

using namespace Automation;

// Converts inside the handler, because std::current_exception returns null once the handler is
// left. A function that returns without throwing gives a default-constructed error.
CAutomationError ErrorOf(const std::function<void()>& raise) {
    try {
        raise();
    } catch (...) {
        return ExceptionToAutomationError(std::current_exception());
    }
    return {};
}

TEST(AutomationErrorTest, ExceptionToAutomationError_MapsEachKind) {
    struct CCase {
        const char* Name;
        std::function<void()> Raise;
        std::string ErrorName;
        bool HasText;
    };
    // A file exception takes its name from its errno value and falls back to ErrorFailed when that
    // is 0. The thrown int has no what() to take a text from, hence the empty text.
    const CCase cases[] = {
        {"memory", [] { VObj::ThrowMemoryException(); }, ErrorNoMemory, false},
        {"bad_alloc", [] { throw std::bad_alloc(); }, ErrorNoMemory, false},
        {"cancelled", [] { VObj::ThrowUserException(); }, ErrorAborted, true},
        {"internal", [] { VOBJ_INTERNAL_ERROR(); }, ErrorUnexpected, true},
        {"file with code", [] { VObj::ThrowFileException(ENOENT, u"/x"); },
         std::string(ErrorSystemPrefix) + ".ENOENT", true},
        {"file without code", [] { VObj::ThrowFileException(0, u"/x"); }, ErrorFailed, true},
        {"system", [] { VObj::GenerateCheckLastError(EACCES); },
         std::string(ErrorSystemPrefix) + ".EACCES", true},
        {"check", [] { VObj::GenerateCheck(ERR_FILE_NOT_FOUND, u"/x"); }, ErrorFailed, true},
        {"standard", [] { throw std::runtime_error("broken"); }, ErrorUnexpected, true},
        {"foreign", [] { throw 42; }, ErrorUnexpected, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const CAutomationError error = ErrorOf(c.Raise);
        EXPECT_EQ(error.Name, c.ErrorName);
        EXPECT_EQ(!error.Text.IsEmpty(), c.HasText) << error.Text.ToUtf8();
    }
    EXPECT_EQ(ErrorOf([] { throw std::runtime_error("broken"); }).Text, u"broken");
    // Compared with the text of an equal exception, so rewording the message does not break the
    // test.
    EXPECT_EQ(ErrorOf([] { VObj::GenerateCheck(ERR_FILE_NOT_FOUND, u"/x"); }).Text,
              VObj::CCheckException(ERR_FILE_NOT_FOUND, u"/x").GetErrorText());
}

// The names are spelled out in full here. The table above builds them from ErrorSystemPrefix and
// would follow a changed prefix without failing.
TEST(AutomationErrorTest, SystemErrorName_NamesUnknownCodesByNumber) {
    EXPECT_EQ(SystemErrorName(EPERM), "org.tovin.Paperlane.Error.System.EPERM");
    EXPECT_EQ(SystemErrorName(100000), "org.tovin.Paperlane.Error.System.E100000");
}

} // namespace
