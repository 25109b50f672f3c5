#pragma once

#include "platform/xml/Element.h"

#include <cstdint>

// Parameters of the test that finds empty separator pages; the
// document-analysis layer interprets them. Plain value type.
class CEmptyPageDetectionOptions {
public:
    bool AutodetectKernelRect = true; // the detector finds the page area; margins unused
    int32_t LeftMargin = 0;           // excluded margins, 1/1440 inch
    int32_t RightMargin = 0;
    int32_t TopMargin = 0;
    int32_t BottomMargin = 0;
    int32_t MaxBlackSquaresCount = 1;
    int32_t MaxTextObjectsCount = 0;
    int32_t MaxBarcodesCount = 0;
    int32_t MaxBlacknessPercentage = -1; // passed to the detector unchanged

    friend bool operator==(const CEmptyPageDetectionOptions&,
                           const CEmptyPageDetectionOptions&) = default;

    // A second "SeparationOptions" element inside the parent (which is the
    // separation options' own element) holding every value as a child
    // element; values at their defaults are left out, except
    // "AutodetectKernelRect". Loading without the element reads nothing.
    void Serialize(Xml::CElement parent, bool loading);
};
