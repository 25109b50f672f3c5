/*
 * Runs the priority and export type attributes of an item through the table of XML cases, both on
 * one element, and then checks the return value for an absent attribute. Names are matched without
 * regard to letter case, while numbers and unknown names are refused.
 */
#include "workspace/Priority.h"

#include "workspace/ExportType.h"
#include "workspace/RecordXmlTestSupport.h"

#include <gtest/gtest.h>

using RecordXml::Both;
using RecordXml::ReadsAs;
using RecordXml::Refused;

namespace {

// The two item attributes, as a record for the table.
struct CItemAttributes {
    // These defaults are what a case without a setup expects, both when writing and when reading
    // an empty element.
    TPriority Priority = prNormal;
    TExportType Type = etFolder;
    bool operator==(const CItemAttributes&) const = default;
};

} // namespace

TEST(PriorityTest, PriorityAndExportTypeAttributes_RoundTrip) {
    using Item = CItemAttributes;
    // Both functions work on the same element, so a case also shows that neither disturbs the
    // other's attribute.
    auto serialize = [](Item& item, Xml::CElement e, bool loading) {
        SerializePriorityAttribute(e, loading, item.Priority);
        SerializeExportTypeAttribute(e, loading, item.Type);
    };
    RecordXml::RunCases<Item>(
        {
            {"Normal is not written, the type always", Both, nullptr, R"(<R Type="Folder"/>)"},
            {"every name", Both,
             [](Item& item) {
                 item.Priority = prHighest;
                 item.Type = etGW;
             },
             R"(<R Priority="Highest" Type="GW"/>)"},
            {"names in other letter case", ReadsAs,
             [](Item& item) {
                 item.Priority = prLowest;
                 item.Type = etHL;
             },
             R"(<R Priority="LOWEST" Type="hl"/>)"},
            {"absent: the values stay", ReadsAs, nullptr, "<R/>"},
            {"a priority given as its number", Refused, nullptr, R"(<R Priority="2"/>)"},
            {"an unknown export type", Refused, nullptr, R"(<R Type="Mail"/>)"},
        },
        serialize);

    Xml::CDocument document = CreateXmlDocument();
    Xml::CElement root = GetOrCreateRootElement(document, false, u"R");
    // Differs from the default etFolder on purpose: a reader that reset the value when the
    // attribute is absent would be noticed. The false result tells the caller that nothing was
    // read.
    TExportType type = etFTP;
    EXPECT_FALSE(SerializeExportTypeAttribute(root, true, type));
    EXPECT_EQ(type, etFTP);
}
