/*
 * Checks how the page size limits are written to XML and read back, by running a table of cases
 * through one serialize function. The switches are attributes and the limits child elements, and
 * whatever is absent on reading keeps its default.
 */
#include "workspace/PageSizeCheckingOptions.h"

#include "workspace/RecordXmlTestSupport.h"

#include <gtest/gtest.h>

using RecordXml::Both;
using RecordXml::ReadsAs;
using RecordXml::Refused;

TEST(PageSizeCheckingOptionsTest, Serialize_RoundTrip) {
    using Options = CPageSizeCheckingOptions;
    // Serialize handles both directions and the flag picks one, so this adapter is all the case
    // runner needs.
    auto serialize = [](Options& o, Xml::CElement e, bool loading) { o.Serialize(e, loading); };
    RecordXml::RunCases<Options>(
        {
            {"defaults", Both, nullptr,
             R"(<R><PageSizeCheckingOptions CheckResolution="0" CheckWidth="0" CheckHeight="0">)"
             R"(<MinResolution>200</MinResolution><MaxResolution>600</MaxResolution>)"
             R"(<MinWidth>1600</MinWidth><MaxWidth>6400</MaxWidth><MinHeight>1600</MinHeight>)"
             R"(<MaxHeight>6400</MaxHeight></PageSizeCheckingOptions></R>)"},
            {"every value, a minimum above its maximum accepted", Both,
             [](Options& o) {
                 // The limits all differ, so two swapped elements would show. Minimum 300 above
                 // maximum 299 and a width of -1 pass through unchanged: reading does not check
                 // limits against each other or for sign.
                 o.CheckResolution = o.CheckWidth = o.CheckHeight = true;
                 o.MinResolution = 300;
                 o.MaxResolution = 299;
                 o.MinWidth = -1;
                 o.MaxWidth = 2;
                 o.MinHeight = 3;
                 o.MaxHeight = 4;
             },
             R"(<R><PageSizeCheckingOptions CheckResolution="1" CheckWidth="1" CheckHeight="1">)"
             R"(<MinResolution>300</MinResolution><MaxResolution>299</MaxResolution>)"
             R"(<MinWidth>-1</MinWidth><MaxWidth>2</MaxWidth><MinHeight>3</MinHeight>)"
             R"(<MaxHeight>4</MaxHeight></PageSizeCheckingOptions></R>)"},
            {"absent MaxWidth keeps 6400", ReadsAs,
             [](Options& o) {
                 // Only what differs from a default object is set. The expected MaxWidth is
                 // therefore still 6400 and the other switches stay off.
                 o.CheckWidth = true;
                 o.MinWidth = 100;
             },
             R"(<R><PageSizeCheckingOptions CheckWidth="1"><MinWidth>100</MinWidth>)"
             R"(</PageSizeCheckingOptions></R>)"},
            {"a switch as a child counts as absent", ReadsAs, nullptr,
             "<R><PageSizeCheckingOptions><CheckWidth>1</CheckWidth>"
             "</PageSizeCheckingOptions></R>"},
            {"a limit with blanks", Refused, nullptr,
             "<R><PageSizeCheckingOptions><MaxWidth> 10</MaxWidth></PageSizeCheckingOptions></R>"},
        },
        serialize);
}
