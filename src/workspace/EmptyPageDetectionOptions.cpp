/*
 * Reads and writes the empty-page test's parameters as XML, leaving most default values out of the
 * file.
 */
#include "workspace/EmptyPageDetectionOptions.h"

#include "foundation/XmlSerialization.h"

namespace {

// Written when it differs from the default.
void SerializeUnlessDefault(Xml::CElement element, bool loading, int32_t& value,
                            int32_t defaultValue, const char16_t* name) {
    // A load asks for every value, as it can't know which ones were left out.
    if (loading || value != defaultValue)
        SerializeChildValue(element, loading, value, name);
}

} // namespace

void CEmptyPageDetectionOptions::Serialize(Xml::CElement parent, bool loading) {
    Xml::CElement element = GetOrCreateChildElement(parent, loading, u"SeparationOptions");
    if (!element)
        return;
    SerializeChildValue(element, loading, AutodetectKernelRect, u"AutodetectKernelRect");
    // The defaults given from here on must match the initialisers in the class. A
    // MaxBlackSquaresCount of 1 is left out of the file, and a new object already holds 1; if the
    // two differed, the value would change between writing and reading.
    SerializeUnlessDefault(element, loading, LeftMargin, 0, u"LeftMargin");
    SerializeUnlessDefault(element, loading, RightMargin, 0, u"RightMargin");
    SerializeUnlessDefault(element, loading, TopMargin, 0, u"TopMargin");
    SerializeUnlessDefault(element, loading, BottomMargin, 0, u"BottomMargin");
    SerializeUnlessDefault(element, loading, MaxBlackSquaresCount, 1, u"MaxBlackSquaresCount");
    SerializeUnlessDefault(element, loading, MaxTextObjectsCount, 0, u"MaxTextObjectsCount");
    SerializeUnlessDefault(element, loading, MaxBarcodesCount, 0, u"MaxBarcodesCount");
    SerializeUnlessDefault(element, loading, MaxBlacknessPercentage, -1, u"MaxBlacknessPercentage");
}
