/*
 * Maps priorities to names and keeps them as an XML attribute.
 */
#include "workspace/Priority.h"

#include "foundation/XmlSerialization.h"

const VObj::CEnumItem PriorityNames[] = {
    {prLowest, u"Lowest"}, {prLow, u"Low"},         {prNormal, u"Normal"},
    {prHigh, u"High"},     {prHighest, u"Highest"}, {0, nullptr},
};

bool SerializePriorityAttribute(Xml::CElement element, bool loading, TPriority& priority) {
    // Because normal leaves no trace, a reader should start from prNormal to get it back.
    if (!loading && priority == prNormal)
        return false;
    return SerializeAttributeValue(element, loading, priority, u"Priority", PriorityNames);
}
