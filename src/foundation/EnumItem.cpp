/*
 * Translates between values and names by walking a table from its start to the entry with a null
 * name. Reading a name ignores letter case, while writing one returns the table's own pointer, so
 * the text lives as long as the table.
 */
#include "foundation/EnumItem.h"

#include "platform/veltobj/Exception.h"

namespace VObj {

namespace {

// Names are ASCII words: compare them without building strings; anything
// else goes through the string class's case folding.
bool EqualsNoCase(const CUnicodeString& text, const char16_t* name) {
    const std::u16string& s = text.Str();
    size_t i = 0;
    for (; i < s.size() && name[i]; ++i) {
        char16_t a = s[i], b = name[i];
        // The first character beyond ASCII on either side hands the whole comparison, not just the
        // rest, to the string class.
        if (a > 0x7f || b > 0x7f)
            return text.EqualsNoCase(CUnicodeString(name));
        // Capitals lie 32 below their small letters: 'A' is 65, 'a' is 97.
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char16_t>(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char16_t>(b + 32);
        if (a != b)
            return false;
    }
    // Both must end together, or "Inst" would equal "Install".
    return i == s.size() && !name[i];
}

} // namespace

const char16_t* GetEnumItemName(const CEnumItem* table, int value) {
    VOBJ_VERIFY(table);
    for (const CEnumItem* item = table; item->Name; ++item) {
        if (item->Value == value)
            return item->Name;
    }
    VOBJ_INTERNAL_ERROR();
}

bool FindEnumItemValue(const CEnumItem* table, const CUnicodeString& name, int& value) {
    VOBJ_VERIFY(table);
    for (const CEnumItem* item = table; item->Name; ++item) {
        if (EqualsNoCase(name, item->Name)) {
            value = item->Value;
            return true;
        }
    }
    return false;
}

} // namespace VObj
