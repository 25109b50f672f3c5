/*
 * Saves and loads the page processing options in a child element of the given parent, using one
 * routine for both directions so that the names written and read stay the same.
 */
#include "workspace/ImageProcessingOptions.h"

#include "foundation/XmlSerialization.h"

const VObj::CEnumItem ImageRotationTypeNames[] = {
    {irtClockwise, u"Clockwise"},
    {irtUpsideDown, u"UpsideDown"},
    {irtCounterClockwise, u"CounterClockwise"},
    {0, nullptr},
};

void CImageProcessingOptions::Serialize(Xml::CElement parent, bool loading) {
    Xml::CElement element = GetOrCreateChildElement(parent, loading, u"ImageProcessingOptions");
    if (!element)
        return;
    SerializeChildValue(element, loading, Despeckle, u"Despeckle");
    SerializeChildValue(element, loading, Deskew, u"Deskew");
    SerializeChildValue(element, loading, DeskewBySeparators, u"DeskewBySeparators");
    SerializeChildValue(element, loading, DeskewBySquares, u"DeskewBySquares");
    SerializeChildValue(element, loading, RotateImages, u"RotateImages");
    // Written whatever RotateImages says, so the chosen rotation is kept while rotating is
    // switched off.
    SerializeAttributeValue(element, loading, ImageRotationType, u"ImageRotationType",
                            ImageRotationTypeNames);
    SerializeChildValue(element, loading, ConvertToBW, u"ConvertToBW");
}
