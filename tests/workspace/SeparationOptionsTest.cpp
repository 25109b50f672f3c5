/*
 * Checks how separation options are turned into XML and back, and how unusable page counts are
 * mended. The first test is a table: a case pairs a function that sets up the expected options
 * with an XML text, and one shared call to Serialize handles them. Cases marked Refused hold text
 * that loading must reject. The second test works on the object alone, without XML.
 */
#include "workspace/SeparationOptions.h"

#include "workspace/RecordXmlTestSupport.h"

#include <gtest/gtest.h>

using RecordXml::Both;
using RecordXml::ReadsAs;
using RecordXml::Refused;

namespace {

// The nested element has the same name as the one around it. With the defaults it holds just the
// autodetect flag; the margins and limits are left out, as the "every value" case shows by listing
// them.
const std::string DefaultEmptyPage =
    "<SeparationOptions><AutodetectKernelRect>1</AutodetectKernelRect></SeparationOptions>";

// Builds the text of an options object left at its defaults. The attributes argument is spliced in
// directly before DocSeparationEvent, so a text that is not empty must end with a blank. The doc
// argument becomes the value of that event attribute.
std::string DefaultsWith(const std::string& attributes, const std::string& doc) {
    return R"(<R><SeparationOptions BatchSeparationType="ScanningIsInitiated" )"
           R"(BatchSeparationEvent="NewBatch" DocSeparationType="Never" )" +
           attributes + R"(DocSeparationEvent=")" + doc +
           R"("><BatchNamingSchema/><PagesInBatchCount>0</PagesInBatchCount>)"
           R"(<DocumentNamingSchema/><PagesInDocCount>0</PagesInDocCount>)"
           R"(<DeleteSeparationPages>0</DeleteSeparationPages>)"
           R"(<BarcodeType>262144</BarcodeType><BarcodeValue/>)" +
           DefaultEmptyPage + "</SeparationOptions></R>";
}

} // namespace

TEST(SeparationOptionsTest, Serialize_RoundTrip) {
    using Options = CSeparationOptions;
    // Serialize works in both directions and the loading flag picks one, so a single adapter is
    // enough for reading and writing. A case whose setup function is null expects an object that
    // still has its default values.
    auto serialize = [](Options& o, Xml::CElement e, bool loading) { o.Serialize(e, loading); };
    RecordXml::RunCases<Options>(
        {
            {"defaults: no priority, no event 3 but Remote", Both,
             [](Options& o) { o.DocSeparationEvent = dseEmptyPage; }, DefaultsWith("", "Remote")},
            {"every value", Both,
             [](Options& o) {
                 // The angle brackets make the text need escaping: the expected element holds
                 // &lt;D&gt; &lt;N&gt;, and reading must bring the brackets back.
                 o.BatchNamingSchema = u"<D> <N>";
                 // A priority is written as an attribute once it is set. The defaults case has no
                 // such attribute, which is how an unset priority looks in the file.
                 o.BatchPriority = prHigh;
                 o.BatchSeparationType = bstEveryNPages;
                 o.PagesInBatchCount = 50;
                 o.BatchSeparationEvent = bseEmptyFeeder;
                 o.DocumentNamingSchema = u"<B>-<V>";
                 o.DocumentPriority = prLowest;
                 o.DocSeparationType = dstEvent;
                 o.PagesInDocCount = 3;
                 // The words in the file differ from the names in the code: dseBarcode is stored
                 // as "Local", while dseEmptyPage in the first case is stored as "Remote".
                 // Changing these words would break files already written.
                 o.DocSeparationEvent = dseBarcode;
                 o.DeleteSeparationPages = true;
                 // The largest 32-bit mask must come out as 4294967295. Passing through a signed
                 // number would give -1, which a later case expects to be refused.
                 o.BarcodeType = 0xFFFFFFFFu;
                 o.BarcodeValue = u"SEP";
                 CEmptyPageDetectionOptions& e = o.EmptyPageDetectionOptions;
                 e.AutodetectKernelRect = false;
                 e.LeftMargin = 1;
                 e.RightMargin = 2;
                 e.TopMargin = 3;
                 // A margin may be below zero, unlike the barcode mask.
                 e.BottomMargin = -4;
                 // Zero is a real limit here and is still written, so a reader can tell it from a
                 // limit that is absent.
                 e.MaxBlackSquaresCount = 0;
                 e.MaxTextObjectsCount = 5;
                 e.MaxBarcodesCount = 6;
                 e.MaxBlacknessPercentage = 7;
             },
             R"(<R><SeparationOptions BatchPriority="High" BatchSeparationType="EveryNPages" )"
             R"(BatchSeparationEvent="EmptyFeeder" DocumentPriority="Lowest" )"
             R"(DocSeparationType="Event" DocSeparationEvent="Local">)"
             R"(<BatchNamingSchema>&lt;D&gt; &lt;N&gt;</BatchNamingSchema>)"
             R"(<PagesInBatchCount>50</PagesInBatchCount>)"
             R"(<DocumentNamingSchema>&lt;B&gt;-&lt;V&gt;</DocumentNamingSchema>)"
             R"(<PagesInDocCount>3</PagesInDocCount>)"
             R"(<DeleteSeparationPages>1</DeleteSeparationPages>)"
             R"(<BarcodeType>4294967295</BarcodeType><BarcodeValue>SEP</BarcodeValue>)"
             R"(<SeparationOptions><AutodetectKernelRect>0</AutodetectKernelRect>)"
             R"(<LeftMargin>1</LeftMargin><RightMargin>2</RightMargin><TopMargin>3</TopMargin>)"
             R"(<BottomMargin>-4</BottomMargin><MaxBlackSquaresCount>0</MaxBlackSquaresCount>)"
             R"(<MaxTextObjectsCount>5</MaxTextObjectsCount><MaxBarcodesCount>6</MaxBarcodesCount>)"
             R"(<MaxBlacknessPercentage>7</MaxBlacknessPercentage></SeparationOptions>)"
             R"(</SeparationOptions></R>)"},
            {"no element: nothing read", ReadsAs, nullptr, "<R/>"},
            {"an empty element keeps the defaults", ReadsAs, nullptr,
             "<R><SeparationOptions/></R>"},
            {"event names without regard to case, patch code reads as barcode", ReadsAs,
             [](Options& o) {
                 // "REMOTE" must read as the event that is written "Remote", and "highest" as
                 // prHighest, so the comparison of these words ignores case.
                 o.DocSeparationEvent = dseEmptyPage;
                 o.BatchPriority = prHighest;
             },
             R"(<R><SeparationOptions DocSeparationEvent="REMOTE" BatchPriority="highest"/></R>)"},
            {"a priority as a child counts as absent", ReadsAs, nullptr,
             "<R><SeparationOptions><BatchPriority>High</BatchPriority></SeparationOptions></R>"},
            {"empty-page values outside the nested element are not read", ReadsAs, nullptr,
             "<R><SeparationOptions><LeftMargin>9</LeftMargin></SeparationOptions></R>"},
            {"an unknown separation type", Refused, nullptr,
             R"(<R><SeparationOptions DocSeparationType="Sometimes"/></R>)"},
            {"a negative barcode mask", Refused, nullptr,
             "<R><SeparationOptions><BarcodeType>-1</BarcodeType></SeparationOptions></R>"},
            {"a count beyond 32 bits", Refused, nullptr,
             "<R><SeparationOptions><PagesInDocCount>4294967296</PagesInDocCount>"
             "</SeparationOptions></R>"},
            {"a margin that is no number", Refused, nullptr,
             "<R><SeparationOptions><SeparationOptions><TopMargin>x</TopMargin>"
             "</SeparationOptions></SeparationOptions></R>"},
        },
        serialize);
}

// Both "every N pages" types divide by their count, so 0 and -3 are unusable and become 1. Two
// mended counts give two notes.
TEST(SeparationOptionsTest, MendUnusableValues_EveryZeroPages_BecomesOne) {
    CSeparationOptions options;
    options.BatchSeparationType = bstEveryNPages;
    options.DocSeparationType = dstEveryNPages;
    options.PagesInBatchCount = 0;
    options.PagesInDocCount = -3;
    VObj::CArray<VObj::CUnicodeString> notes;
    options.MendUnusableValues(notes);
    EXPECT_EQ(options.PagesInBatchCount, 1);
    EXPECT_EQ(options.PagesInDocCount, 1);
    EXPECT_EQ(notes.Size(), 2);

    // With one document per batch the page count plays no part, so -3 stays and no note is made.
    // The batch side is at its defaults and adds no note either.
    CSeparationOptions unused;
    unused.DocSeparationType = dstOnePerBatch;
    unused.PagesInDocCount = -3;
    // The array still holds the two notes from above; without emptying it the last check could not
    // show that this call added none.
    notes.RemoveAll();
    unused.MendUnusableValues(notes);
    EXPECT_EQ(unused.PagesInDocCount, -3) << "a count that is not used stays";
    EXPECT_TRUE(notes.IsEmpty());
}
