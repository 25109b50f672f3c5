/*
 * Checks how scan source options are written to and read from XML, and how an id outside the
 * permitted range is repaired. The source type decides which elements belong to the record: a
 * folder import has RemoveLoadedFiles, a scanner has ScanUIType and ShowOptionsBeforeScanning. An
 * older form of the record, chosen by the last argument of Serialize, keeps the id in another
 * attribute.
 */
#include "workspace/ScanSourceOptions.h"

#include "workspace/RecordXmlTestSupport.h"

#include <gtest/gtest.h>

using RecordXml::Both;
using RecordXml::ReadsAs;
using RecordXml::Refused;

TEST(ScanSourceOptionsTest, Serialize_RoundTrip) {
    using Options = CScanSourceOptions;
    // False selects the current form, with the id in ScanID.
    auto serialize = [](Options& o, Xml::CElement e, bool loading) {
        o.Serialize(e, loading, false);
    };
    // ScanID is left out at its default but written when it is 0, so 0 is a real id. When reading,
    // the type is settled first and the other branch's values are passed over: without SourceType
    // the record is a folder import, and a ScanUIType present in the text has no effect.
    RecordXml::RunCases<Options>(
        {
            {"defaults: a folder import without side files", Both, nullptr,
             R"(<R SourceType="VirtualScan"><SourceName/><RemoveLoadedFiles>0</RemoveLoadedFiles></R>)"},
            {"folder import with every value", Both,
             [](Options& o) {
                 o.ScanID = 12;
                 o.SourceName = u"/srv/in";
                 o.RemoveLoadedFiles = true;
             },
             R"(<R ScanID="12" SourceType="VirtualScan"><SourceName>/srv/in</SourceName>)"
             R"(<RemoveLoadedFiles>1</RemoveLoadedFiles></R>)"},
            {"scanner with every value, no RemoveLoadedFiles", Both,
             [](Options& o) {
                 o.ScanID = 0;
                 o.SourceType = sstTwain;
                 o.SourceName = u"Scanner A";
                 o.ScanUIType = suiNative;
                 o.ShowOptionsBeforeScanning = true;
             },
             R"(<R ScanID="0" SourceType="Twain" ScanUIType="Native"><SourceName>Scanner A)"
             R"(</SourceName><ShowOptionsBeforeScanning>1</ShowOptionsBeforeScanning></R>)"},
            {"nothing present keeps the defaults", ReadsAs, nullptr, "<R/>"},
            {"the branch follows the type read: a scanner ignores RemoveLoadedFiles", ReadsAs,
             [](Options& o) { o.SourceType = sstWia; },
             R"(<R SourceType="wia"><RemoveLoadedFiles>1</RemoveLoadedFiles></R>)"},
            {"absent SourceType reads as VirtualScan and looks for RemoveLoadedFiles", ReadsAs,
             [](Options& o) { o.RemoveLoadedFiles = true; },
             R"(<R ScanUIType="Native"><RemoveLoadedFiles>1</RemoveLoadedFiles></R>)"},
            {"names in other letter case", ReadsAs,
             [](Options& o) {
                 o.SourceType = sstIsis;
                 o.ScanUIType = suiNative;
             },
             R"(<R SourceType="ISIS" ScanUIType="native"/>)"},
            {"the old id attribute is not read by the current form", ReadsAs, nullptr,
             R"(<R ID="5"/>)"},
            {"an unknown source type", Refused, nullptr, R"(<R SourceType="Usb"/>)"},
            {"a ScanID that is no number", Refused, nullptr, R"(<R ScanID="5a"/>)"},
            {"ScanID as a child counts as absent", ReadsAs, nullptr, "<R><ScanID>5</ScanID></R>"},
        },
        serialize);

    // The old form takes the id from ID and writes it back there. What the text did not give, such
    // as ShowOptionsBeforeScanning, is written with its default.
    CScanSourceOptions legacy;
    RecordXml::ReadXml(R"(<R ID="7" SourceType="Twain"/>)",
                       [&](Xml::CElement e) { legacy.Serialize(e, true, true); });
    EXPECT_EQ(legacy.ScanID, 7);
    EXPECT_EQ(RecordXml::WriteXml([&](Xml::CElement e) { legacy.Serialize(e, false, true); }),
              R"(<R ID="7" SourceType="Twain" ScanUIType="Hollinder"><SourceName/>)"
              R"(<ShowOptionsBeforeScanning>0</ShowOptionsBeforeScanning></R>)");
}

// Usable ids run from 0 to 65535, and -1 stands for no id. Anything else becomes -1: 65535 stays,
// 65536 does not, and neither does -2.
TEST(ScanSourceOptionsTest, MendUnusableValues_IdOutOfRange_NoSideFiles) {
    struct {
        int32_t Id;
        int32_t Expected;
    } cases[] = {{-1, -1}, {0, 0}, {65535, 65535}, {65536, -1}, {-2, -1}, {INT32_MIN, -1}};
    for (const auto& c : cases) {
        CScanSourceOptions options;
        options.ScanID = c.Id;
        // A new list for each case, so that its size counts the notes of this case alone.
        VObj::CArray<VObj::CUnicodeString> notes;
        options.MendUnusableValues(notes);
        EXPECT_EQ(options.ScanID, c.Expected) << c.Id;
        // One note for each changed id and none for an id that was kept; -1 itself is no reason
        // for a note.
        EXPECT_EQ(notes.Size(), c.Id == c.Expected ? 0 : 1) << c.Id;
    }
}
