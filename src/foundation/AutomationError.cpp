/*
 * Turns an exception into a result code and description by rethrowing it and letting the handlers
 * sort it by type. They run from special to general, because a handler for CException or
 * std::exception placed earlier would also take the types derived from it.
 */
#include "foundation/AutomationError.h"

#include "platform/veltobj/Exception.h"

#include <new>

namespace {

int32_t SystemErrorResult(int code) {
    if (code < 0)
        return code;
    // Only the low 16 bits of the code survive, so 5 becomes 0x80070005.
    return static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(code) & 0xFFFFu));
}

CAutomationError WithText(int32_t result, const VObj::CException& error) {
    return {result, error.GetErrorText()};
}

CAutomationError Map(const std::exception_ptr& error) {
    try {
        // The pointer must hold an exception; rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const VObj::CMemoryException&) {
        return {AUTOMATION_E_OUTOFMEMORY, {}};
    } catch (const std::bad_alloc&) {
        return {AUTOMATION_E_OUTOFMEMORY, {}};
    } catch (const VObj::CUserException& e) {
        return WithText(AUTOMATION_E_ABORT, e);
    } catch (const VObj::CInternalError& e) {
        return WithText(AUTOMATION_E_UNEXPECTED, e);
    } catch (const VObj::CFileException& e) {
        // Code 0 would give 0x80070000, which names no error, so it becomes the general failure.
        return WithText(e.GetCode() != 0 ? SystemErrorResult(e.GetCode()) : AUTOMATION_E_FAIL, e);
    } catch (const VObj::CLastErrorException& e) {
        return WithText(e.GetCode() != 0 ? SystemErrorResult(e.GetCode()) : AUTOMATION_E_FAIL, e);
    } catch (const VObj::CException& e) {
        return WithText(AUTOMATION_E_FAIL, e);
    } catch (const std::exception& e) {
        return {AUTOMATION_E_UNEXPECTED, VObj::CUnicodeString::FromUtf8(e.what())};
    } catch (...) {
        return {AUTOMATION_E_UNEXPECTED, {}};
    }
}

} // namespace

CAutomationError ExceptionToAutomationError(const std::exception_ptr& error) noexcept {
    // Copying or converting the text can itself throw, and an exception leaving a noexcept
    // function would end the process.
    try {
        return Map(error);
    } catch (...) {
        return {AUTOMATION_E_UNEXPECTED, {}};
    }
}
