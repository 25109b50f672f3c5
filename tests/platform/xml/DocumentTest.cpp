/*
 * Builds, loads, changes and saves XML documents and compares the results down to the byte. A
 * CDocument holds the nodes and a CElement is a handle to one of them, which may be null. The
 * tests pin down three ways to fail: loading answers false and leaves the document empty, a file
 * that cannot be written raises CFileException, and wrong use by the calling code raises
 * CInternalError.
 */
#include "platform/xml/Document.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VObj::CUnicodeString;

namespace {

// Saved documents begin with this line even when the loaded text had none. It is a plain array, so
// it needs a std::string on one side before it can be joined with a literal.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Lists the names as written, prefix included, so that order and selection can be compared in one
// step.
std::vector<std::string> Names(Xml::CChildElements elements) {
    std::vector<std::string> names;
    for (Xml::CElement e : elements)
        names.push_back(e.Name().ToUtf8());
    return names;
}

// Writes a value into an attribute and a text node, saves, loads again and
// answers what came back.
std::pair<std::u16string, std::u16string> RoundTrip(const std::u16string& value) {
    Xml::CDocument document;
    Xml::CElement root = document.CreateRootElement(u"r");
    root.SetAttribute(u"a", CUnicodeString(value));
    // Attributes and text follow different escaping rules, so the value takes both ways.
    root.AppendChildElement(u"t").AppendText(CUnicodeString(value));
    // A second document does the loading, so the answer comes from the saved bytes and not from
    // nodes still in memory.
    Xml::CDocument loaded;
    EXPECT_TRUE(loaded.LoadMemory(document.SaveMemory()));
    CUnicodeString attribute;
    EXPECT_TRUE(loaded.GetRootElement().GetAttribute(u"a", attribute));
    return {attribute.Str(), loaded.GetRootElement().FirstChildElement(u"t").Text().Str()};
}

} // namespace

TEST(DocumentTest, LoadMemory_DocumentTypeEntityOrMalformed_RefusedAndEmpty) {
    // A document type is refused in each form tried here, even the harmless first one. The third
    // case nests entities: 10 letters, ten times, ten times again, so a single reference stands
    // for 1000 characters. The later cases name outside files or a server, put the document type
    // behind a comment, use an undeclared entity, or are not well-formed at all.
    const char* cases[] = {
        "<!DOCTYPE r><r/>",
        "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><r a=\"&c;\">&c;</r>",
        "<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>",
        "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><r>&e;</r>",
        "<?xml version=\"1.0\"?>\n<!-- c -->\n<!DOCTYPE r PUBLIC \"-//x//y\" "
        "\"http://127.0.0.1:9/x.dtd\"><r/>",
        "<r>&e;</r>",
        "<r><a></r>",
        "<r/><s/>",
        "plain text",
        "",
    };
    for (const char* bytes : cases) {
        Xml::CDocument document;
        // Gives the document some content first, so the null root below shows that a failed load
        // also drops what was there.
        document.CreateRootElement(u"old");
        EXPECT_FALSE(document.LoadMemory(bytes)) << bytes;
        EXPECT_TRUE(document.GetRootElement().IsNull()) << bytes;
    }
}

TEST(DocumentTest, LoadMemory_PredefinedAndCharacterReferences_Resolved) {
    Xml::CDocument document;
    // These names are built into XML and need no document type. Hexadecimal 42 is decimal 66, the
    // letter B, and 9 is a tab.
    ASSERT_TRUE(document.LoadMemory("<r a=\"&amp;&lt;&#65;&#x42;&quot;\">x&amp;y&#9;&gt;</r>"));
    CUnicodeString value;
    ASSERT_TRUE(document.GetRootElement().GetAttribute(u"a", value));
    EXPECT_EQ(value, u"&<AB\"");
    EXPECT_EQ(document.GetRootElement().Text(), u"x&y\t>");
}

TEST(DocumentTest, LoadSave_TextCDataAndWhitespace_KeptExactly) {
    // The sequence that ends a CDATA section cannot stand inside one, so it sits between two
    // sections as escaped text.
    const std::string body = "<r>\n  <a>  </a>\n  <b><![CDATA[x  ]]>]]&gt;<![CDATA[  y]]></b>\n"
                             "  <c> </c><d/><e>t<![CDATA[<&>]]>u</e>\n</r>";
    Xml::CDocument document;
    ASSERT_TRUE(document.LoadMemory(body));
    // Whitespace from the source counts as content, so saving adds no indentation of its own, just
    // the declaration and the final line feed.
    EXPECT_EQ(document.SaveMemory(), kDeclaration + body + "\n");
    Xml::CElement root = document.GetRootElement();
    EXPECT_EQ(root.FirstChildElement(u"a").Text(), u"  ");
    // Text joins sections and plain text in document order: two blanks after x, the escaped
    // sequence, two blanks before y.
    EXPECT_EQ(root.FirstChildElement(u"b").Text(), u"x  ]]>  y");
    EXPECT_EQ(root.FirstChildElement(u"c").Text(), u" ");
    EXPECT_EQ(root.FirstChildElement(u"d").Text(), u"");
    EXPECT_EQ(root.FirstChildElement(u"e").Text(), u"t<&>u");
}

TEST(DocumentTest, ChildElements_NamesAndOrder_AsInDocument) {
    Xml::CDocument document;
    ASSERT_TRUE(document.LoadMemory(
        "<r xmlns:p=\"urn:p\"><Item n=\"1\"/>text<b/><!-- c --><Item n=\"2\"/><p:Item/><Item "
        "n=\"3\"/></r>"));
    Xml::CElement root = document.GetRootElement();
    // The loose text and the comment are passed over, and the prefixed element keeps its prefix.
    EXPECT_EQ(Names(root.ChildElements()),
              (std::vector<std::string>{"Item", "b", "Item", "p:Item", "Item"}));
    std::vector<std::string> numbers;
    // The filter compares the whole name, so p:Item is left out and 1, 2, 3 remain.
    for (Xml::CElement item : root.ChildElements(u"Item")) {
        CUnicodeString n;
        EXPECT_TRUE(item.GetAttribute(u"n", n));
        numbers.push_back(n.ToUtf8());
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Names(root.ChildElements(u"p:Item")), (std::vector<std::string>{"p:Item"}));
    EXPECT_TRUE(root.ChildElements(u"item").IsEmpty());
    EXPECT_TRUE(root.FirstChildElement(u"b").ChildElements().IsEmpty());
    // From b and from the first Item the next Item is the one with n="2"; a sibling search does
    // not count its starting element.
    EXPECT_EQ(root.FirstChildElement(u"b").NextSiblingElement(u"Item"),
              root.FirstChildElement(u"Item").NextSiblingElement(u"Item"));
    EXPECT_TRUE(root.FirstChildElement(u"missing").IsNull());
    EXPECT_TRUE(root.FirstChildElement(u"b").HasName(u"b"));
}

TEST(DocumentTest, Attributes_SetGetHasRemove) {
    Xml::CDocument document;
    Xml::CElement root = document.CreateRootElement(u"r");
    root.SetAttribute(u"a", u"1");
    root.SetAttribute(u"b", u"2");
    // Setting an existing name replaces the value in place, which is why a still comes before b in
    // the saved text.
    root.SetAttribute(u"a", u"<&\"'>");
    EXPECT_TRUE(root.HasAttribute(u"a"));
    EXPECT_FALSE(root.HasAttribute(u"A"));
    // The apostrophe stays as it is, because the values are written in double quotes.
    EXPECT_EQ(document.SaveMemory(),
              std::string(kDeclaration) + "<r a=\"&lt;&amp;&quot;'&gt;\" b=\"2\"/>\n");
    EXPECT_TRUE(root.RemoveAttribute(u"b"));
    EXPECT_FALSE(root.RemoveAttribute(u"b"));
    // A missing attribute must leave the output variable alone, so a caller can preset a default.
    CUnicodeString value = u"unchanged";
    EXPECT_FALSE(root.GetAttribute(u"b", value));
    EXPECT_EQ(value, u"unchanged");
    // An empty value is still a present attribute, unlike a removed one.
    root.SetAttribute(u"empty", u"");
    EXPECT_TRUE(root.GetAttribute(u"empty", value));
    EXPECT_EQ(value, u"");
}

TEST(DocumentTest, SaveLoad_CharactersXmlCannotCarry_ReplacedOthersKept) {
    struct TCase {
        std::u16string Written;
        std::u16string Read;
    };
    // XML 1.0 cannot carry most control characters, U+FFFE, U+FFFF or half a surrogate pair; each
    // such unit comes back as one U+FFFD, so a pair in the wrong order gives two. The first case
    // is built with a count because a literal would end at the zero character, and the split
    // literal keeps the b from being read as part of the hex escape before it.
    const TCase cases[] = {
        {std::u16string(1, u'\0') + u"a", u"\uFFFDa"},
        {u"a\x01\x08\x0B\x0C\x1F"
         u"b",
         u"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDb"},
        {u"\uFFFE\uFFFF", u"\uFFFD\uFFFD"},
        {std::u16string{u'x', char16_t(0xD800), u'y'}, u"x\uFFFDy"},
        {std::u16string{char16_t(0xDC00)}, u"\uFFFD"},
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, u"\uFFFD\uFFFD"},
        {u"\U0001F600 \u00E9\uFFFD\uE000", u"\U0001F600 \u00E9\uFFFD\uE000"},
        {u"tab\tlf\ncr\rcrlf\r\n", u"tab\tlf\ncr\rcrlf\r\n"},
        {u"  two  blanks  ", u"  two  blanks  "},
        {u"<&>\"']]>", u"<&>\"']]>"},
    };
    for (const TCase& c : cases) {
        // A parser turns a literal carriage return into a line feed, and tabs and line ends in
        // attributes into blanks. The control-character row can come back unchanged just because
        // the save writes such characters as references.
        auto [attribute, text] = RoundTrip(c.Written);
        EXPECT_EQ(attribute, c.Read) << CUnicodeString(c.Written).ToUtf8();
        EXPECT_EQ(text, c.Read) << CUnicodeString(c.Written).ToUtf8();
    }
}

TEST(DocumentTest, AppendText_AdjacentNodes_WrittenAsOneText) {
    Xml::CDocument document;
    Xml::CElement root = document.CreateRootElement(u"r");
    root.AppendCData(u"x  ");
    root.AppendText(u"]]>");
    root.AppendText(u"y");
    // The section keeps its form and the two text nodes run together; the > after ]] is escaped,
    // since that sequence is not allowed in plain text.
    EXPECT_EQ(document.SaveMemory(), std::string(kDeclaration) + "<r><![CDATA[x  ]]>]]&gt;y</r>\n");
    EXPECT_EQ(root.Text(), u"x  ]]>y");
    // The end mark cannot be escaped inside a section, so the call refuses it instead of changing
    // the content.
    EXPECT_THROW(root.AppendCData(u"a]]>b"), VObj::CInternalError);
}

TEST(DocumentTest, SaveFileLoadFile_RoundTripAndFailures) {
    TestSupport::CTempFolder folder;
    // The accented letter also checks that a path outside ASCII reaches the file system intact.
    CUnicodeString path = folder.File(u"d\u00E9.xml");
    Xml::CDocument document;
    Xml::CElement root = document.CreateRootElement(u"Workspace");
    root.AppendChildElement(u"Name").AppendText(u"caf\u00E9");
    root.AppendChildElement(u"Items").AppendChildElement(u"Item");
    document.SaveFile(path);
    std::string bytes = VObj::FileSystem::ReadFileBytes(path);
    // A document built in code has no whitespace of its own, so the save indents by two blanks per
    // level. Name holds text and stays on one line, because a break there would become part of its
    // value.
    EXPECT_EQ(bytes, std::string(kDeclaration) +
                         "<Workspace>\n  <Name>caf\xC3\xA9</Name>\n  "
                         "<Items>\n    <Item/>\n  </Items>\n</Workspace>\n");
    // One file in the folder means that the save left no temporary file next to the target.
    EXPECT_EQ(VObj::FileSystem::GetFilesInDir(folder.Path()).size(), 1u);

    Xml::CDocument loaded;
    ASSERT_TRUE(loaded.LoadFile(path));
    EXPECT_EQ(loaded.GetRootElement().FirstChildElement(u"Name").Text(), u"caf\u00E9");
    // The indentation was loaded as content, so a second save must repeat it and not indent again.
    EXPECT_EQ(loaded.SaveMemory(), bytes);

    EXPECT_FALSE(loaded.LoadFile(folder.File(u"missing.xml")));
    EXPECT_TRUE(loaded.GetRootElement().IsNull());
    // Missing folders are not created on the way; the save fails instead.
    EXPECT_THROW(document.SaveFile(folder.File(u"no/such/folder.xml")), VObj::CFileException);
}

TEST(DocumentTest, LoadMemory_DeclaredEncoding_Converted) {
    Xml::CDocument document;
    // E9 is the single byte for this letter in ISO-8859-1. It must be converted on loading and
    // come out as the two UTF-8 bytes C3 A9.
    ASSERT_TRUE(document.LoadMemory(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xE9\">\xE9</r>"));
    EXPECT_EQ(document.GetRootElement().Text(), u"\u00E9");
    EXPECT_NE(document.SaveMemory().find("<r a=\"\xC3\xA9\">\xC3\xA9</r>"), std::string::npos);
}

TEST(DocumentTest, Misuse_InternalError) {
    Xml::CDocument document;
    Xml::CElement root = document.CreateRootElement(u"r");
    EXPECT_THROW(document.CreateRootElement(u"s"), VObj::CInternalError);
    // Names are checked when they are set: a blank inside, an empty name and a leading digit are
    // refused, so a bad name cannot reach a saved file.
    EXPECT_THROW(root.AppendChildElement(u"bad name"), VObj::CInternalError);
    EXPECT_THROW(root.AppendChildElement(u""), VObj::CInternalError);
    EXPECT_THROW(root.SetAttribute(u"1a", u"x"), VObj::CInternalError);
    // Lookups may answer such a null handle, so callers have to test IsNull before they use it.
    Xml::CElement null;
    EXPECT_THROW(null.Text(), VObj::CInternalError);
    EXPECT_THROW(null.AppendChildElement(u"a"), VObj::CInternalError);
    // The nodes pass to the new document, so a handle taken earlier still refers to the same root,
    // while the old document refuses further use.
    Xml::CDocument moved = std::move(document);
    EXPECT_THROW(document.SaveMemory(), VObj::CInternalError);
    EXPECT_EQ(moved.GetRootElement(), root);
}
