#pragma once

#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

// Round trips of option records through XML, driven by a table of cases.
namespace RecordXml {

// What a case checks: writing the record gives the text and reading the
// text gives the record (Both), only the reading (ReadsAs), or that reading
// raises the check error (Refused).
enum TDirection { Both, ReadsAs, Refused };

// One case: the record is made from a default one by `setup`; `xml` is the
// parent element "R" with what the record writes into it.
template <typename TRecord>
struct CCase {
    const char* Name;
    TDirection Direction;
    std::function<void(TRecord&)> Setup;
    std::string Xml;
    const char* Error = "ERR_XML_UNCONVERTABLE_VALUE";
};

// The parent element "R" as written, without the XML declaration and the
// white space the writer puts between elements.
inline std::string WriteXml(const std::function<void(Xml::CElement)>& serialize) {
    Xml::CDocument document = CreateXmlDocument();
    serialize(GetOrCreateRootElement(document, false, u"R"));
    std::string text = std::regex_replace(document.SaveMemory(), std::regex(">\\s+<"), "><");
    // An empty text is written as an empty element.
    text = std::regex_replace(text, std::regex("<([A-Za-z]+)([^<>]*)></\\1>"), "<$1$2/>");
    size_t start = text.find("<R");
    return start == std::string::npos
               ? text
               : std::regex_replace(text.substr(start), std::regex("\\s+$"), "");
}

// Reads from that parent element.
inline void ReadXml(const std::string& xml, const std::function<void(Xml::CElement)>& serialize) {
    Xml::CDocument document = CreateXmlDocument();
    ASSERT_TRUE(document.LoadMemory(xml)) << xml;
    serialize(GetOrCreateRootElement(document, true, u"R"));
}

// The identifier of the check error the action raises, "" when none.
inline std::string CheckErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const VObj::CCheckException& e) {
        return std::string(e.GetErrorId().View());
    }
    return "";
}

// Runs the table. `serialize` (record, parent, loading) is the record's
// Serialize; `equal` compares two records.
template <typename TRecord>
void RunCases(
    const std::vector<CCase<TRecord>>& cases,
    const std::function<void(TRecord&, Xml::CElement, bool)>& serialize,
    const std::function<bool(const TRecord&, const TRecord&)>& equal =
        [](const TRecord& a, const TRecord& b) { return a == b; }) {
    for (const CCase<TRecord>& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecord expected;
        if (c.Setup)
            c.Setup(expected);
        if (c.Direction == Both) {
            EXPECT_EQ(WriteXml([&](Xml::CElement parent) { serialize(expected, parent, false); }),
                      c.Xml);
        }
        TRecord read;
        std::string error = CheckErrorOf(
            [&] { ReadXml(c.Xml, [&](Xml::CElement parent) { serialize(read, parent, true); }); });
        if (c.Direction == Refused) {
            EXPECT_EQ(error, c.Error);
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_TRUE(equal(read, expected));
    }
}

} // namespace RecordXml
