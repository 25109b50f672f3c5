#pragma once

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/UnicodeString.h"

#include <exception>
#include <string>

namespace Automation {

// A failure as it leaves the station through the automation boundary: an
// error name and the text for the caller.
struct CAutomationError {
    std::string Name;
    VObj::CUnicodeString Text;

    friend bool operator==(const CAutomationError&, const CAutomationError&) = default;
};

// The automation error of a failure, first match wins: memory (also
// std::bad_alloc) -> ErrorNoMemory without text; the operator cancelled ->
// ErrorAborted; a broken invariant -> ErrorUnexpected; a file or system
// failure with an errno code -> ErrorSystemPrefix "." and the code's name;
// every other station failure (also one without code) -> ErrorFailed; a
// standard exception -> ErrorUnexpected with its message; anything else ->
// ErrorUnexpected without text. The text is the failure's operator text.
// Pure: shows, logs and raises nothing.
CAutomationError ExceptionToAutomationError(const std::exception_ptr& error);
CAutomationError ExceptionToAutomationError(const VObj::CException& error);

// "org.tovin.Paperlane.Error.System.ENOENT" for errno 2; "...System.E<n>"
// for a code the system has no name for.
std::string SystemErrorName(int code);

} // namespace Automation
