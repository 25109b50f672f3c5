/*
 * Starts libxml2 and turns its failures into station exceptions. Every path through the two
 * raising functions ends in a throw, so callers need no code after them.
 */
#include "platform/xml/Library.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/xml.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <mutex>

#include <string>

namespace Xml::Detail {

void EnsureLibrary() {
    // Threads that arrive during the first call wait until the initialisation is complete.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

void RaiseLibraryError(const _xmlError* error, std::string_view fallbackReason) {
    if (error && error->code == XML_ERR_NO_MEMORY)
        VObj::ThrowMemoryException();
    std::string reason;
    if (error && error->message) {
        reason = error->message;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
            reason.pop_back();
        if (error->line > 0)
            reason += " (line " + std::to_string(error->line) + ")";
    } else {
        reason = fallbackReason;
    }
    VObj::GenerateCheck(ERR_XML_MALFORMED, VObj::CUnicodeString::FromUtf8(reason));
}

void RaiseOutOfMemory() {
    VObj::ThrowMemoryException();
}

} // namespace Xml::Detail
