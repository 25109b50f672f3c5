#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <exception>

// What a failure becomes at the automation boundary: a result code in the
// automation interface's HRESULT numbering and, where the failure has a
// text, the error description handed to the caller.
struct CAutomationError {
    int32_t Result = 0;
    // Empty: no description is set (out of memory, a failure without text).
    VObj::CUnicodeString Description;

    friend bool operator==(const CAutomationError&, const CAutomationError&) = default;
};

inline constexpr int32_t AUTOMATION_E_OUTOFMEMORY = static_cast<int32_t>(0x8007000E);
inline constexpr int32_t AUTOMATION_E_ABORT = static_cast<int32_t>(0x80004004);
inline constexpr int32_t AUTOMATION_E_UNEXPECTED = static_cast<int32_t>(0x8000FFFF);
inline constexpr int32_t AUTOMATION_E_FAIL = static_cast<int32_t>(0x80004005);

// The mapping, first match wins: out of memory (std::bad_alloc too) E_OUTOFMEMORY
// without description; the operator's cancel E_ABORT; an internal error
// E_UNEXPECTED; a file or system-error exception with a non-zero code that
// code in the system-error range (0x8007xxxx; a negative code unchanged);
// any other station failure E_FAIL; a standard exception E_UNEXPECTED with
// its message; anything else E_UNEXPECTED without description. A pure
// function: the automation layer passes the result on.
CAutomationError ExceptionToAutomationError(const std::exception_ptr& error) noexcept;
