#pragma once

#include "foundation/EnumItem.h"
#include "platform/xml/Element.h"

// The rotation applied to every new page.
enum TImageRotationType {
    irtClockwise = 0,        // 90 degrees
    irtUpsideDown = 1,       // 180 degrees
    irtCounterClockwise = 2, // -90 degrees
};

// "Clockwise", "UpsideDown", "CounterClockwise".
extern const VObj::CEnumItem ImageRotationTypeNames[];

// How the page adder processes every new page of a batch type. Plain value
// type.
class CImageProcessingOptions {
public:
    bool Despeckle = false;
    bool Deskew = false;
    bool DeskewBySeparators = false;
    bool DeskewBySquares = false;
    bool RotateImages = false;
    TImageRotationType ImageRotationType = irtClockwise;
    bool ConvertToBW = false;

    friend bool operator==(const CImageProcessingOptions&,
                           const CImageProcessingOptions&) = default;

    // The child element "ImageProcessingOptions": the bools as child
    // elements, the rotation as an attribute by name, all always written.
    // Loading without the element reads nothing.
    void Serialize(Xml::CElement parent, bool loading);
};
