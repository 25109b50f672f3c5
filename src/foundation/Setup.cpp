#include "foundation/Setup.h"

namespace VObj {

// Constant-initialised, so that settings used by other static initialisers
// find it ready.
constinit CCriticalSection cacheSetupSection;

CUnicodeString JoinSetupList(const CArray<CUnicodeString>& items) {
    CUnicodeString text;
    for (int i = 0; i < items.Size(); ++i) {
        CUnicodeString item = items[i].Trimmed();
        // From the last character to the first, so each one is escaped once.
        for (int pos = item.Length() - 1; pos >= 0; --pos)
            if (item[pos] == u',' || item[pos] == u'\\')
                item.Insert(pos, u"\\");
        if (i > 0)
            text += u',';
        text += item;
    }
    return text;
}

bool SplitSetupList(const CUnicodeString& text, CArray<CUnicodeString>& items) {
    items.RemoveAll();
    if (text.IsEmpty())
        return true;
    CUnicodeString current;
    bool escaped = false;
    for (int i = 0; i < text.Length(); ++i) {
        char16_t c = text[i];
        if (escaped) {
            current += c;
            escaped = false;
        } else if (c == u'\\') {
            escaped = true;
        } else if (c == u',') {
            items.Add(current);
            current.Empty();
        } else {
            current += c;
        }
    }
    if (escaped) {
        items.RemoveAll();
        return false;
    }
    items.Add(current);
    return true;
}

} // namespace VObj
