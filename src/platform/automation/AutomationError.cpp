/*
 * Turns a caught failure into an error name and text. The exception_ptr overload recovers the type
 * by rethrowing and hands station exceptions to the other overload, which uses SystemErrorName for
 * errno codes.
 */
#include "platform/automation/AutomationError.h"

#include "platform/automation/AutomationNames.h"

#include <cstring>
#include <new>

namespace Automation {

std::string SystemErrorName(int code) {
    // Codes of 0 or below skip the lookup and take the numeric form, so -5 becomes "E-5".
    const char* name = code > 0 ? ::strerrorname_np(code) : nullptr;
    return std::string(ErrorSystemPrefix) + "." + (name ? name : "E" + std::to_string(code));
}

CAutomationError ExceptionToAutomationError(const VObj::CException& error) {
    if (dynamic_cast<const VObj::CMemoryException*>(&error))
        return {ErrorNoMemory, {}};
    // ErrorFailed is the fallback; a file or system exception whose code is 0 keeps it.
    CAutomationError result{ErrorFailed, error.GetErrorText()};
    if (dynamic_cast<const VObj::CUserException*>(&error))
        result.Name = ErrorAborted;
    else if (dynamic_cast<const VObj::CInternalError*>(&error))
        result.Name = ErrorUnexpected;
    else if (auto* file = dynamic_cast<const VObj::CFileException*>(&error);
             file && file->GetCode())
        result.Name = SystemErrorName(file->GetCode());
    else if (auto* system = dynamic_cast<const VObj::CLastErrorException*>(&error);
             system && system->GetCode())
        result.Name = SystemErrorName(system->GetCode());
    return result;
}

CAutomationError ExceptionToAutomationError(const std::exception_ptr& error) {
    try {
        // The pointer must not be null, as rethrowing a null exception_ptr is undefined.
        std::rethrow_exception(error);
    } catch (const VObj::CException& e) {
        return ExceptionToAutomationError(e);
    } catch (const std::bad_alloc&) {
        return {ErrorNoMemory, {}};
    } catch (const std::exception& e) {
        return {ErrorUnexpected, VObj::CUnicodeString::FromUtf8(e.what())};
    } catch (...) {
        return {ErrorUnexpected, {}};
    }
}

} // namespace Automation
