#pragma once

#include "platform/xml/Element.h"

#include <cstdint>

// The resolution and size limits every page of a batch type is checked
// against. The record takes any values; a minimum above its maximum simply
// gives a page both warnings of that group. Plain value type.
class CPageSizeCheckingOptions {
public:
    bool CheckResolution = false;
    int32_t MinResolution = 200; // dots per inch
    int32_t MaxResolution = 600;
    bool CheckWidth = false;
    int32_t MinWidth = 1600; // pixels
    int32_t MaxWidth = 6400;
    bool CheckHeight = false;
    int32_t MinHeight = 1600; // pixels
    int32_t MaxHeight = 6400;

    friend bool operator==(const CPageSizeCheckingOptions&,
                           const CPageSizeCheckingOptions&) = default;

    // The child element "PageSizeCheckingOptions": the three switches as
    // attributes, the limits as child elements, all always written.
    // Loading without the element reads nothing.
    void Serialize(Xml::CElement parent, bool loading);
};
