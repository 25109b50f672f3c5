/*
 * Saves and loads the resolution, width and height limits through one method, whose loading flag
 * sets the direction of each value.
 */
#include "workspace/PageSizeCheckingOptions.h"

#include "foundation/XmlSerialization.h"

void CPageSizeCheckingOptions::Serialize(Xml::CElement parent, bool loading) {
    Xml::CElement element = GetOrCreateChildElement(parent, loading, u"PageSizeCheckingOptions");
    // When loading finds no element the members keep what they hold; they are not reset to their
    // defaults.
    if (!element)
        return;
    SerializeAttributeValue(element, loading, CheckResolution, u"CheckResolution");
    SerializeAttributeValue(element, loading, CheckWidth, u"CheckWidth");
    SerializeAttributeValue(element, loading, CheckHeight, u"CheckHeight");
    SerializeChildValue(element, loading, MinResolution, u"MinResolution");
    SerializeChildValue(element, loading, MaxResolution, u"MaxResolution");
    SerializeChildValue(element, loading, MinWidth, u"MinWidth");
    SerializeChildValue(element, loading, MaxWidth, u"MaxWidth");
    SerializeChildValue(element, loading, MinHeight, u"MinHeight");
    SerializeChildValue(element, loading, MaxHeight, u"MaxHeight");
}
