/*
 * Pulls nodes one by one out of XML text and checks what the reader reports about each. The reader
 * has one current node and moves forward only, so the order of calls inside a test matters, and
 * going back takes a new reader. Most tests share one sample response; one helper turns the
 * current node into a short line for comparison and another advances to a named element. Malformed
 * input shows up as an exception from Read, not as an end of the document.
 */
#include "platform/xml/StreamReader.h"

#include "platform/veltobj/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VObj::CUnicodeString;
using Xml::CStreamReader;

namespace {

// The expected node list and several depths below follow from this text, so a change here has to
// be carried over to them.
const char kResponse[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "  <soap:Body>\n"
    "    <OpenSessionResponse xmlns=\"urn:test\">\n"
    "      <Result>42</Result>\n"
    "      <Name>A &amp; B &lt;c&gt; &#233;</Name>\n"
    "      <Blob><![CDATA[x  <]]>y</Blob>\n"
    "      <Empty/>\n"
    "      <AlsoEmpty></AlsoEmpty>\n"
    "      <Blank>  </Blank>\n"
    "      <Item Id=\"7\" xsi:nil=\"true\" Note=\"a&amp;b&#38;c&lt;&amp;#38;\"/>\n"
    "      <!-- a comment --><?pi data?>\n"
    "      <Nested><A>1</A>mid<B>2</B></Nested>\n"
    "    </OpenSessionResponse>\n"
    "  </soap:Body>\n"
    "</soap:Envelope>\n";

// One line per node: kind, depth, name or text, "/" for an empty element.
std::string Describe(const CStreamReader& r) {
    // The depth of an element counts its ancestors, so a root has 0, and text lies one deeper than
    // the element around it.
    std::string d = std::to_string(r.Depth()) + " ";
    switch (r.NodeType()) {
    case CStreamReader::ntStartElement:
        return d + "<" + r.LocalName().ToUtf8() + (r.IsEmptyElement() ? "/" : "") + ">";
    case CStreamReader::ntEndElement:
        return d + "</" + r.LocalName().ToUtf8() + ">";
    case CStreamReader::ntText:
        return d + "'" + r.Value().ToUtf8() + "'";
    default:
        return d + "?";
    }
}

std::vector<std::string> ReadAll(std::string_view document) {
    CStreamReader reader(document);
    std::vector<std::string> nodes;
    // False means a proper end; an error leaves this loop as an exception and passes through to
    // the caller.
    while (reader.Read())
        nodes.push_back(Describe(reader));
    return nodes;
}

// Reads up to the first start element of that name.
void MoveTo(CStreamReader& reader, const char16_t* name) {
    // Reads before it compares, so the current element is left behind even if it has that name.
    while (reader.Read()) {
        if (reader.NodeType() == CStreamReader::ntStartElement && reader.LocalName() == name)
            return;
    }
    // FAIL returns from this helper alone, and the calling test goes on; it also requires the
    // function to return void.
    FAIL() << "no element " << CUnicodeString(name).ToUtf8();
}

} // namespace

TEST(StreamReaderTest, Read_SoapResponse_NodesInOrder) {
    // References and CDATA merge with the text around them into one node. <AlsoEmpty></AlsoEmpty>
    // looks the same as <Empty/> and has no end node. Line breaks between elements are dropped,
    // yet the two blanks that are the whole content of Blank are kept, and the comment and the
    // processing instruction leave no trace.
    const std::vector<std::string> expected = {
        "0 <Envelope>",
        "1 <Body>",
        "2 <OpenSessionResponse>",
        "3 <Result>",
        "4 '42'",
        "3 </Result>",
        "3 <Name>",
        "4 'A & B <c> \xC3\xA9'",
        "3 </Name>",
        "3 <Blob>",
        "4 'x  <y'",
        "3 </Blob>",
        "3 <Empty/>",
        "3 <AlsoEmpty/>",
        "3 <Blank>",
        "4 '  '",
        "3 </Blank>",
        "3 <Item/>",
        "3 <Nested>",
        "4 <A>",
        "5 '1'",
        "4 </A>",
        "4 'mid'",
        "4 <B>",
        "5 '2'",
        "4 </B>",
        "3 </Nested>",
        "2 </OpenSessionResponse>",
        "1 </Body>",
        "0 </Envelope>",
    };
    EXPECT_EQ(ReadAll(kResponse), expected);
}

TEST(StreamReaderTest, Accessors_NamespacesAndAttributes) {
    CStreamReader reader(kResponse);
    EXPECT_EQ(reader.NodeType(), CStreamReader::ntNone);
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.LocalName(), u"Envelope");
    EXPECT_EQ(reader.NamespaceUri(), u"http://schemas.xmlsoap.org/soap/envelope/");
    MoveTo(reader, u"Result");
    // Result declares no namespace; it inherits the default one from OpenSessionResponse.
    EXPECT_EQ(reader.NamespaceUri(), u"urn:test");
    MoveTo(reader, u"Item");
    CUnicodeString value;
    EXPECT_TRUE(reader.GetAttribute(u"Id", value));
    EXPECT_EQ(value, u"7");
    // The attribute is written as xsi:nil and found by its local name.
    EXPECT_TRUE(reader.GetAttribute(u"nil", value));
    EXPECT_EQ(value, u"true");
    EXPECT_TRUE(reader.GetAttribute(u"Note", value));
    // The end of the source value is an escaped ampersand followed by the plain characters #38;
    // and must not be resolved a second time.
    EXPECT_EQ(value, u"a&b&c<&#38;");
    value = u"unchanged";
    // Names are case-sensitive, and a miss leaves the output variable as it was.
    EXPECT_FALSE(reader.GetAttribute(u"id", value));
    EXPECT_EQ(value, u"unchanged");
    // The next node is the start of Nested, so the attributes of Item are no longer reachable.
    ASSERT_TRUE(reader.Read());
    EXPECT_FALSE(reader.GetAttribute(u"Id", value));
    EXPECT_EQ(reader.Value(), u"");
}

TEST(StreamReaderTest, ReadElementTextAndSkipElement_LeaveEndTagCurrent) {
    CStreamReader reader(kResponse);
    MoveTo(reader, u"Result");
    EXPECT_EQ(reader.ReadElementText(), u"42");
    EXPECT_EQ(Describe(reader), "3 </Result>");
    MoveTo(reader, u"Blob");
    EXPECT_EQ(reader.ReadElementText(), u"x  <y");
    MoveTo(reader, u"Empty");
    EXPECT_EQ(reader.ReadElementText(), u"");
    // An empty element has no end node, so it stays current itself; a caller's next Read moves on
    // in the same way in both cases.
    EXPECT_EQ(Describe(reader), "3 <Empty/>");
    reader.SkipElement();
    EXPECT_EQ(Describe(reader), "3 <Empty/>");
    MoveTo(reader, u"Blank");
    EXPECT_EQ(reader.ReadElementText(), u"  ");
    MoveTo(reader, u"Nested");
    // Steps over A, the loose text and B in one call and stops at the matching end tag.
    reader.SkipElement();
    EXPECT_EQ(Describe(reader), "3 </Nested>");
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(Describe(reader), "2 </OpenSessionResponse>");
    // The current node is an end tag, but the call needs a start element.
    EXPECT_THROW(reader.ReadElementText(), VObj::CInternalError);

    CStreamReader nested(kResponse);
    MoveTo(nested, u"Nested");
    // Text from child elements is gathered too, in document order: 1, mid, 2.
    EXPECT_EQ(nested.ReadElementText(), u"1mid2");
    EXPECT_EQ(Describe(nested), "3 </Nested>");
}

TEST(StreamReaderTest, Read_AfterLastNode_StaysAtEnd) {
    CStreamReader reader("<a/>");
    ASSERT_TRUE(reader.Read());
    EXPECT_TRUE(reader.IsEmptyElement());
    EXPECT_FALSE(reader.Read());
    EXPECT_EQ(reader.NodeType(), CStreamReader::ntEnd);
    // Reading on after the end is allowed and keeps answering false.
    EXPECT_FALSE(reader.Read());
}

TEST(StreamReaderTest, Read_MalformedInput_RaisesMalformed) {
    // Covers empty input, unclosed or crossed tags, a second root, a repeated attribute, an
    // undeclared prefix or entity, character zero, document types and bytes that cannot occur in
    // UTF-8.
    const char* cases[] = {
        "",
        "   ",
        "<a>",
        "<a></b>",
        "<a/><b/>",
        "<a x='1' x='2'/>",
        "<p:a/>",
        "<a>&e;</a>",
        "<a>&#0;</a>",
        "<!DOCTYPE a><a/>",
        "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
        "<!DOCTYPE a SYSTEM 'http://127.0.0.1:9/a.dtd'><a/>",
        "<a>\xFF\xFE</a>",
        "<a><b>text</a>",
    };
    for (const char* document : cases) {
        try {
            // The node list is of no interest; the line after it is reached just when nothing was
            // thrown.
            ReadAll(document);
            ADD_FAILURE() << "accepted: " << document;
        } catch (const VObj::CCheckException& e) {
            EXPECT_EQ(e.GetErrorId(), ERR_XML_MALFORMED) << document;
            // The first parameter has to carry some detail for the message.
            EXPECT_FALSE(e.GetParam(1).IsEmpty()) << document;
        }
    }
}

TEST(StreamReaderTest, Read_LargeDocument_NodesAcrossPieces) {
    // Long text and many small elements, so that the parser's pieces end
    // inside text, inside tags and between a start tag and its end tag.
    std::string text(200000, 'x');
    for (size_t i = 0; i < text.size(); i += 997)
        text[i] = '&' == text[i] ? 'y' : 'z';
    std::string document = "<r><t>" + text + "</t>";
    const int count = 20000;
    // Alternates both spellings of an empty element, which must be reported alike even when a
    // piece ends between the two tags.
    for (int i = 0; i < count; ++i)
        document += i % 2 ? "<e/>" : "<f></f>";
    document += "<u>a<![CDATA[" + std::string(70000, 'b') + "]]>c</u></r>";

    CStreamReader reader(document);
    MoveTo(reader, u"t");
    EXPECT_EQ(reader.ReadElementText().ToUtf8(), text);
    int empty = 0;
    // Starts behind the end tag of t and stops with u as the current element, uncounted, which is
    // where the text read below has to begin.
    while (reader.Read() && reader.NodeType() == CStreamReader::ntStartElement &&
           reader.LocalName() != u"u") {
        EXPECT_TRUE(reader.IsEmptyElement());
        ++empty;
    }
    EXPECT_EQ(empty, count);
    // A single text must come out although the CDATA section alone is 70000 characters long.
    EXPECT_EQ(reader.ReadElementText().ToUtf8(), "a" + std::string(70000, 'b') + "c");
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(Describe(reader), "0 </r>");
    EXPECT_FALSE(reader.Read());
}
