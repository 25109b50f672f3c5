#pragma once

#include "foundation/EnumItem.h"
#include "platform/xml/Element.h"

// Priority of a batch or a document. The capture server counts -2 to 2;
// the station adds 2.
enum TPriority {
    prLowest = 0,
    prLow = 1,
    prNormal = 2,
    prHigh = 3,
    prHighest = 4,
};

// "Lowest" .. "Highest".
extern const VObj::CEnumItem PriorityNames[];

// The attribute "Priority" of a batch or document element, by name. Normal
// is not written; loading answers false and leaves the value when the
// attribute is absent, and raises ERR_XML_UNCONVERTABLE_VALUE for a name
// the table lacks.
bool SerializePriorityAttribute(Xml::CElement element, bool loading, TPriority& priority);
