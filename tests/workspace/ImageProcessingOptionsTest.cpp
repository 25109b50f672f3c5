/*
 * Checks that the image processing switches and the rotation type are written to XML and read back
 * unchanged. A table pairs a function that sets up the expected record with the matching XML, and
 * one shared runner goes through it. Reading is lenient about letter case and about the spelling
 * of a bool, but it refuses values it does not know.
 */
#include "workspace/ImageProcessingOptions.h"

#include "workspace/RecordXmlTestSupport.h"

#include <gtest/gtest.h>

using RecordXml::Both;
using RecordXml::ReadsAs;
using RecordXml::Refused;

TEST(ImageProcessingOptionsTest, Serialize_RoundTrip) {
    using Options = CImageProcessingOptions;
    // One function both writes and reads, and the flag picks the direction.
    auto serialize = [](Options& o, Xml::CElement e, bool loading) { o.Serialize(e, loading); };
    // Where no setup function is given, the record is expected to keep its defaults. A missing
    // element or a missing value is therefore no error, while the bool "2" and the rotation
    // "Sideways" are.
    RecordXml::RunCases<Options>(
        {
            {"defaults: all seven values", Both, nullptr,
             R"(<R><ImageProcessingOptions ImageRotationType="Clockwise"><Despeckle>0</Despeckle>)"
             R"(<Deskew>0</Deskew><DeskewBySeparators>0</DeskewBySeparators>)"
             R"(<DeskewBySquares>0</DeskewBySquares><RotateImages>0</RotateImages>)"
             R"(<ConvertToBW>0</ConvertToBW></ImageProcessingOptions></R>)"},
            {"every value", Both,
             [](Options& o) {
                 // All six switches differ from their default of false, so one that is skipped in
                 // either direction shows up.
                 o.Despeckle = o.Deskew = o.DeskewBySeparators = o.DeskewBySquares = true;
                 o.RotateImages = o.ConvertToBW = true;
                 o.ImageRotationType = irtCounterClockwise;
             },
             R"(<R><ImageProcessingOptions ImageRotationType="CounterClockwise">)"
             R"(<Despeckle>1</Despeckle><Deskew>1</Deskew><DeskewBySeparators>1)"
             R"(</DeskewBySeparators><DeskewBySquares>1</DeskewBySquares><RotateImages>1)"
             R"(</RotateImages><ConvertToBW>1</ConvertToBW></ImageProcessingOptions></R>)"},
            {"no element: nothing read", ReadsAs, nullptr, "<R/>"},
            {"rotation name in other letter case", ReadsAs,
             [](Options& o) { o.ImageRotationType = irtUpsideDown; },
             R"(<R><ImageProcessingOptions ImageRotationType="upsidedown"/></R>)"},
            {"the word forms of bool", ReadsAs, [](Options& o) { o.Deskew = true; },
             "<R><ImageProcessingOptions><Deskew>true</Deskew></ImageProcessingOptions></R>"},
            {"an unknown rotation", Refused, nullptr,
             R"(<R><ImageProcessingOptions ImageRotationType="Sideways"/></R>)"},
            {"a bool that is none", Refused, nullptr,
             "<R><ImageProcessingOptions><Despeckle>2</Despeckle></ImageProcessingOptions></R>"},
        },
        serialize);
}
