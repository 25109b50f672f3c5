/*
 * Checks how exceptions turn into an automation result code with a description. Each case goes
 * through Mapped, which wraps the exception in an exception pointer as a catch-all handler would,
 * and the tests compare the outcome with the expected pair. System error codes get a test of their
 * own, because zero, negative and large codes do not follow the plain rule.
 */
#include "foundation/AutomationError.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/veltobj.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

namespace {

// The exception is copied by its static type, so it must be passed as its own class and not
// through a base reference. Being a template, this also takes types that are no exception class,
// such as int.
template <class E>
CAutomationError Mapped(const E& error) {
    return ExceptionToAutomationError(std::make_exception_ptr(error));
}

TEST(AutomationErrorTest, Exception_ResultAndDescription) {
    using VObj::CUnicodeString;
    const VObj::CFileException fileError(ENOENT, "a.tif");
    const VObj::CLastErrorException systemError(EACCES);
    const VObj::CCheckException check(VObj::ERR_CANT_LOAD_DLL, "libx.so");
    const VObj::CInternalError internal(0, "shell/Automation", 12, 0);

    EXPECT_EQ(Mapped(VObj::CMemoryException()), (CAutomationError{AUTOMATION_E_OUTOFMEMORY, {}}));
    EXPECT_EQ(Mapped(std::bad_alloc()), (CAutomationError{AUTOMATION_E_OUTOFMEMORY, {}}));
    EXPECT_EQ(Mapped(VObj::CUserException()),
              (CAutomationError{AUTOMATION_E_ABORT, u"The operation was cancelled."}));
    EXPECT_EQ(Mapped(internal),
              (CAutomationError{AUTOMATION_E_UNEXPECTED, internal.GetErrorText()}));
    // System codes go into the low half of 0x80070000, so code 2 would give 0x80070002. The cast
    // is needed because the value is above the largest int32_t.
    EXPECT_EQ(Mapped(fileError), (CAutomationError{static_cast<int32_t>(0x80070000u | ENOENT),
                                                   fileError.GetErrorText()}));
    EXPECT_EQ(Mapped(systemError), (CAutomationError{static_cast<int32_t>(0x80070000u | EACCES),
                                                     systemError.GetErrorText()}));
    EXPECT_EQ(Mapped(check), (CAutomationError{AUTOMATION_E_FAIL, check.GetErrorText()}));
    EXPECT_EQ(Mapped(std::runtime_error("bad state")),
              (CAutomationError{AUTOMATION_E_UNEXPECTED, u"bad state"}));
    // A thrown int carries no text, so the description stays empty.
    EXPECT_EQ(Mapped(42), (CAutomationError{AUTOMATION_E_UNEXPECTED, {}}));
}

// Code 0 names no system error, so it gives the general failure and not a bare 0x80070000. For
// 0x12345 only 0x2345 is kept, which gives 0x80072345.
TEST(AutomationErrorTest, SystemErrorWithoutCode_Fails) {
    EXPECT_EQ(Mapped(VObj::CLastErrorException(0)).Result, AUTOMATION_E_FAIL);
    EXPECT_EQ(Mapped(VObj::CFileException(0, "a.tif")).Result, AUTOMATION_E_FAIL);
    // A negative code is passed on as it stands.
    EXPECT_EQ(Mapped(VObj::CLastErrorException(-5)).Result, -5);
    // Only the low 16 bits of a large code fit the system-error range.
    EXPECT_EQ(Mapped(VObj::CLastErrorException(0x12345)).Result, static_cast<int32_t>(0x80072345u));
}

} // namespace
