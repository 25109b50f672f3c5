#include "foundation/EnumItem.h"

#include "platform/veltobj/Exception.h"

namespace VObj {

CUnicodeString EnumValueToName(const CEnumItem* table, int value) {
    VOBJ_VERIFY(table != nullptr);
    for (const CEnumItem* item = table; item->Name; ++item)
        if (item->Value == value)
            return item->Name;
    VOBJ_INTERNAL_ERROR();
}

bool EnumNameToValue(const CEnumItem* table, const CUnicodeString& name, int& value) {
    VOBJ_VERIFY(table != nullptr);
    for (const CEnumItem* item = table; item->Name; ++item) {
        if (name.CompareNoCase(item->Name) == 0) {
            value = item->Value;
            return true;
        }
    }
    return false;
}

} // namespace VObj
