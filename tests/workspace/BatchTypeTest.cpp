/*
 * Exercises a single batch type: writing it to XML and reading it back, which input is refused,
 * what a default type writes, and how unusable values are mended. The RecordXml cases each pair an
 * XML text with a function that sets the expected values, or with null for the defaults.
 * SetEveryValue fills the object that is written and also builds the expectation for reading, so a
 * field set there is checked in both directions.
 */
#include "workspace/BatchType.h"

#include "workspace/RecordXmlTestSupport.h"

#include <gtest/gtest.h>

using RecordXml::Both;
using RecordXml::ReadsAs;
using RecordXml::Refused;

namespace {

// A field left at its default could get lost in writing and still compare equal after reading, so
// give a new field a value other than its default here.
void SetEveryValue(CBatchType& t) {
    t.UID = u"0b1e7c2e-1111-4222-8333-944455556666";
    t.Name = u"Invoices";
    t.Description = u"Incoming invoices";
    t.ScanSourceOptions.ScanID = 3;
    t.ScanSourceOptions.SourceType = sstTwain;
    t.ScanSourceOptions.SourceName = u"Scanner";
    t.SeparationOptions.BatchPriority = prHigh;
    t.SeparationOptions.DocSeparationEvent = dseBarcode; // the default 3 reads back as 1
    t.SeparationOptions.EmptyPageDetectionOptions.TopMargin = 5;
    t.ImageProcessingOptions.Deskew = true;
    t.ExportType = etGW;
    t.ExportOptions.GWOptions.Workflow = u"Flow";
    t.ExportOptions.FTPOptions.Password = u"secret";
    t.UseTypeExportOptions = true;
    CRegistrationParam param;
    param.Name = u"Customer";
    param.Type = rptDropdownList;
    param.PossibleValues = {u"A", u"B"};
    param.IsRequired = true;
    t.RegistrationParameters.Add(param);
    // The object is reused, so type, possible values and the required flag carry over; name and
    // comment are what differ in the second list.
    param.Name = u"Page count";
    param.Comment = u"c";
    t.DocumentRegistrationParameters.Add(param);
    t.PageSizeCheckingOptions.MaxHeight = 7000;
}

// Written content of a default "Type" element (the part Serialize writes
// itself, without the option elements).
std::string DefaultTypeXml() {
    CBatchType type;
    return RecordXml::WriteXml([&](Xml::CElement e) { type.Serialize(e, false); });
}

} // namespace

TEST(BatchTypeTest, Serialize_RoundTrip) {
    auto serialize = [](CBatchType& t, Xml::CElement e, bool loading) { t.Serialize(e, loading); };
    // Compares the comment besides operator==, so the check does not depend on that operator
    // covering it. Needs a document parameter in both objects, so the cases with defaults further
    // down do not use it.
    auto same = [](const CBatchType& a, const CBatchType& b) {
        return a == b && a.DocumentRegistrationParameters[0].Comment ==
                             b.DocumentRegistrationParameters[0].Comment;
    };
    CBatchType every;
    SetEveryValue(every);
    std::string everyXml = RecordXml::WriteXml([&](Xml::CElement e) { every.Serialize(e, false); });
    RecordXml::RunCases<CBatchType>({{"every value read back", ReadsAs, SetEveryValue, everyXml}},
                                    serialize, same);
    EXPECT_NE(everyXml.find(R"(UID="0b1e7c2e-1111-4222-8333-944455556666")"), std::string::npos);
    EXPECT_NE(everyXml.find(R"(UseTypeExportOptions="1")"), std::string::npos);
    EXPECT_NE(everyXml.find("<DocumentRegistrationParameters><RegParam Type=\"DropdownList\""),
              std::string::npos)
        << "both lists in the full form";
    // The FTP password set above must not appear as readable text.
    EXPECT_EQ(everyXml.find("secret"), std::string::npos);

    // Where a value stands matters: Name is read from a child element and UseTypeExportOptions
    // from an attribute. In the wrong place they are passed over, while a value that cannot be
    // converted refuses the whole type, however deep it lies.
    RecordXml::RunCases<CBatchType>(
        {
            {"nothing present keeps the defaults", ReadsAs, nullptr, "<R/>"},
            {"export type in other letter case", ReadsAs,
             [](CBatchType& t) { t.ExportType = etFTP; }, R"(<R ExportType="ftp"/>)"},
            {"UseTypeExportOptions as a child counts as absent", ReadsAs, nullptr,
             "<R><UseTypeExportOptions>1</UseTypeExportOptions></R>"},
            {"Name as an attribute counts as absent", ReadsAs, nullptr, R"(<R Name="X"/>)"},
            {"an unknown export type", Refused, nullptr, R"(<R ExportType="Mail"/>)"},
            {"a refused value deep inside", Refused, nullptr,
             R"(<R><ExportOptions><ToFolder><ImageSavingOptions Color="Sepia"/></ToFolder>)"
             R"(</ExportOptions></R>)"},
        },
        serialize);
}

TEST(BatchTypeTest, Serialize_Default_WritesOptionsButNoEmptyValues) {
    std::string xml = DefaultTypeXml();
    // Searching backwards from position 0 can match only at the very start, so this pins the root
    // element with its two attributes, written even at their defaults.
    EXPECT_EQ(xml.rfind(R"(<R SourceType="VirtualScan" ExportType="Folder">)", 0), 0u) << xml;
    // These are left out when empty or at their default, so reading them back relies on the values
    // of a new CBatchType.
    for (const char* absent :
         {"UID=", "<Name", "<Description", "ScanID", "UseTypeExportOptions",
          "<RegistrationParameters", "<DocumentRegistrationParameters", "ScanUIType"})
        EXPECT_EQ(xml.find(absent), std::string::npos) << absent;
    // Options in the order the file has them.
    size_t last = 0;
    for (const char* element :
         {"<SourceName", "<RemoveLoadedFiles", "<SeparationOptions", "<ImageProcessingOptions",
          "<ExportOptions", "<PageSizeCheckingOptions"}) {
        size_t at = xml.find(element);
        // Has to stop the test here: npos is the largest size_t, so a missing element would pass
        // the order check below.
        ASSERT_NE(at, std::string::npos) << element;
        EXPECT_GT(at, last) << element;
        last = at;
    }
}

TEST(BatchTypeTest, MendUnusableValues_NamesTheType) {
    CBatchType type;
    type.Name = u"Mail";
    // 70000 is above 65535, the highest id a side-file name can have. The other two values are
    // unusable only in combination: splitting by pages with the default page count, and Jpg with
    // the default colour. Each gives one note.
    type.ScanSourceOptions.ScanID = 70000;
    type.SeparationOptions.DocSeparationType = dstEveryNPages;
    type.ExportOptions.FTPOptions.ImageSavingOptions.Format = ifJpg;
    VObj::CArray<VObj::CUnicodeString> notes;
    type.MendUnusableValues(notes);
    ASSERT_EQ(notes.Size(), 3);
    for (const VObj::CUnicodeString& note : notes)
        EXPECT_NE(note.Find(u"\"Mail\""), -1) << note.ToUtf8();
    EXPECT_EQ(type.ScanSourceOptions.ScanID, -1);
    EXPECT_EQ(type.SeparationOptions.PagesInDocCount, 1);
    EXPECT_EQ(type.ExportOptions.FTPOptions.ImageSavingOptions.Color, icGray);
}
