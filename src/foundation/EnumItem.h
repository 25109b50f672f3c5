#pragma once

#include "platform/veltobj/UnicodeString.h"

namespace VObj {

// One entry of an enumeration's name table; a table ends with an entry
// whose name is null.
struct CEnumItem {
    int Value;
    const char16_t* Name;
};

// The name of the first entry with the value. A null table or a value that
// is not in the table is an internal error.
CUnicodeString EnumValueToName(const CEnumItem* table, int value);
// The value of the first entry whose name equals the text without regard to
// case; false (value unchanged) when no entry has that name. A null table is
// an internal error.
bool EnumNameToValue(const CEnumItem* table, const CUnicodeString& name, int& value);

} // namespace VObj
