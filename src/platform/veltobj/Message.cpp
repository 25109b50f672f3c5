/*
 * Looks a message up in the catalogue and fills in its parameters, or assembles a fallback line by
 * hand.
 */
#include "platform/veltobj/Message.h"

namespace VObj {

CUnicodeString GetMessageText(CMessageId id, const CUnicodeString& p1, const CUnicodeString& p2,
                              const CUnicodeString& p3) {
    if (const char* text = Resources::FindMessageText(id.View()))
        return SubstParams(CUnicodeString::FromUtf8(text), p1, p2, p3);
    CUnicodeString out = CUnicodeString::FromUtf8(id.IsEmpty() ? "(no message)" : id.View());
    bool first = true;
    for (const CUnicodeString* p : {&p1, &p2, &p3}) {
        if (p->IsEmpty())
            continue;
        out += first ? u" (" : u", ";
        out += *p;
        first = false;
    }
    // Still true when no bracket was opened. Identifier X with "a", "" and "b" ends as "X (a, b)".
    if (!first)
        out += u')';
    return out;
}

} // namespace VObj
