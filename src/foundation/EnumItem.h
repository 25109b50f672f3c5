#pragma once

#include "platform/veltobj/UnicodeString.h"

namespace VObj {

// One entry of an enumeration's name table: a value and its name. A table
// is an array that ends with an entry whose name is null. When two values
// share a name, the first entry wins when reading.
struct CEnumItem {
    int Value;
    const char16_t* Name;
};

// The name of the first entry with the value; a value missing from the
// table, or a null table, is an internal error.
const char16_t* GetEnumItemName(const CEnumItem* table, int value);
// The value of the first entry whose name equals the text without regard
// to letter case; false (value unchanged) when no entry has that name. A
// null table is an internal error.
bool FindEnumItemValue(const CEnumItem* table, const CUnicodeString& name, int& value);

} // namespace VObj
