/*
 * Both directions rely on a terminator after each number, the last included: the reader takes a
 * piece only once its ";" is found.
 */
#include "foundation/IndexSet.h"

VObj::CUnicodeString IndexSetToString(const VObj::CHashTable<int>& set) {
    VObj::CUnicodeString text;
    for (int p = set.GetFirstPosition(); p >= 0; p = set.GetNextPosition(p)) {
        text += VObj::UnicodeStr(set.GetAt(p));
        text += u';';
    }
    return text;
}

void StringToIndexSet(const VObj::CUnicodeString& text, VObj::CHashTable<int>& set) {
    set.DeleteAll();
    int start = 0;
    for (int end = text.Find(u';'); end >= 0; end = text.Find(u';', start)) {
        int32_t value = 0;
        if (text.Mid(start, end - start).Value(value) && value != -1)
            set.Set(value);
        // In "12;5;" the first piece has length 2 and the next search starts at 3.
        start = end + 1;
    }
}
