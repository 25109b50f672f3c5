/*
 * Converts a CRect to and from its bracketed text, four numbers split by single blanks. Value
 * parses what UnicodeStr writes and changes the caller's rectangle only once four numbers have
 * been read.
 */
#include "platform/veltobj/Geometry.h"

namespace VObj {

CUnicodeString UnicodeStr(const CRect& rect) {
    return CUnicodeString(u"[") + UnicodeStr(rect.left) + u" " + UnicodeStr(rect.top) + u" " +
           UnicodeStr(rect.right) + u" " + UnicodeStr(rect.bottom) + u"]";
}

bool Value(const CUnicodeString& text, CRect& rect) {
    if (text.Length() < 2 || text[0] != u'[' || text[text.Length() - 1] != u']')
        return false;
    CUnicodeString inner = text.Mid(1, text.Length() - 2);
    int32_t numbers[4];
    int count = 0;
    int pos = 0;
    while (pos <= inner.Length()) {
        int blank = inner.Find(u' ', pos);
        CUnicodeString part = inner.Mid(pos, blank < 0 ? -1 : blank - pos);
        // The count is tested first, so a fifth part is refused before it could be written past
        // the array.
        if (count == 4 || !part.Value(numbers[count]))
            return false;
        ++count;
        if (blank < 0)
            break;
        pos = blank + 1;
    }
    if (count != 4)
        return false;
    rect = CRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

} // namespace VObj
