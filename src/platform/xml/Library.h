#pragma once

#include <string_view>

struct _xmlError;

// Internal to the XML layer: set-up of the XML library, and the one place
// where its status becomes a station exception.
namespace Xml::Detail {

// Initialises the library once per process, before its first use.
void EnsureLibrary();

// Running out of memory raises the memory exception; any other failure the
// check exception ERR_XML_MALFORMED with a short reason (the library's
// message and line). A null error uses the fallback reason.
[[noreturn]] void RaiseLibraryError(const _xmlError* error, std::string_view fallbackReason);
[[noreturn]] void RaiseOutOfMemory();

// The library answers null when it cannot allocate.
template <typename T>
T* CheckAllocated(T* pointer) {
    if (!pointer)
        RaiseOutOfMemory();
    return pointer;
}

} // namespace Xml::Detail
