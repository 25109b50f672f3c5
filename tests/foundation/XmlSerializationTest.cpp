#include "foundation/XmlSerialization.h"

#include "platform/veltobj/Exception.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using VObj::CUnicodeString;

namespace {

// What WriteElementText puts between <v> and </v> in the saved file.
std::string WrittenForm(const CUnicodeString& text) {
    Xml::CDocument document = CreateXmlDocument();
    Xml::CElement root = GetOrCreateRootElement(document, false, u"r");
    WriteElementText(CreateChildElement(root, u"v"), text);
    std::string bytes = document.SaveMemory();
    size_t start = bytes.find("<v>");
    size_t end = bytes.rfind("</v>");
    if (start == std::string::npos || end == std::string::npos)
        return bytes.find("<v/>") != std::string::npos ? "" : "?" + bytes;
    return bytes.substr(start + 3, end - start - 3);
}

// Writes the text, saves, loads and reads it back.
CUnicodeString ReadBack(const CUnicodeString& text) {
    Xml::CDocument document = CreateXmlDocument();
    AppendTextElement(GetOrCreateRootElement(document, false, u"r"), u"v", text);
    Xml::CDocument loaded = CreateXmlDocument();
    EXPECT_TRUE(loaded.LoadMemory(document.SaveMemory()));
    return ReadElementText(FindChildElement(GetOrCreateRootElement(loaded, true, u"r"), u"v"));
}

// Decodes a text stored as it is (as an older file or another writer has it).
CUnicodeString DecodeStored(const CUnicodeString& stored) {
    Xml::CDocument document = CreateXmlDocument();
    Xml::CElement v = CreateChildElement(GetOrCreateRootElement(document, false, u"r"), u"v");
    v.AppendText(stored);
    return ReadElementText(v);
}

// Runs the action and answers the parameter of the ERR_XML_UNCONVERTABLE_VALUE
// it raises ("no error" when it raises none).
std::string UnconvertableParameter(const std::function<void()>& action) {
    try {
        action();
    } catch (const VObj::CCheckException& e) {
        EXPECT_EQ(e.GetErrorId(), ERR_XML_UNCONVERTABLE_VALUE);
        return e.GetParam(1).ToUtf8();
    }
    return "no error";
}

enum TDestination { dFolder, dFtp, dServer, dRecognition, dUnnamed };
const VObj::CEnumItem kDestinationNames[] = {
    {dFolder, u"Folder"}, {dFtp, u"FTP"}, {dServer, u"HL"}, {dRecognition, u"GW"}, {0, nullptr}};
// Two values under one name: the first wins when reading.
const VObj::CEnumItem kSeparatorNames[] = {
    {0, u"Local"}, {1, u"Remote"}, {2, u"Local"}, {3, u"Remote"}, {0, nullptr}};

class XmlSerializationTest : public TestSupport::CIsolatedEnvironment {
protected:
    Xml::CDocument m_document = CreateXmlDocument();
    Xml::CElement m_root = GetOrCreateRootElement(m_document, false, u"Record");
};

} // namespace

TEST_F(XmlSerializationTest, WriteElementText_EscapeAndCData_AsSpecifiedAndReadBack) {
    struct TCase {
        std::u16string Text;
        const char* Written;
    };
    const TCase cases[] = {
        {u"plain text", "plain text"},
        {u"", ""},
        {u" ", " "},
        {u"a\tb", "a&lt;scrp&gt;&amp;#9;&lt;/scrp&gt;b"},
        {u"a\r\nb", "a&lt;scrp&gt;&amp;#13;&lt;/scrp&gt;&lt;scrp&gt;&amp;#10;&lt;/scrp&gt;b"},
        {u"a  b", "<![CDATA[a  b]]>"},
        {u"   ", "<![CDATA[   ]]>"},
        {u"x  ]]>y", "<![CDATA[x  ]]>]]&gt;y"},
        {u"x  ]]>  y", "<![CDATA[x  ]]>]]&gt;<![CDATA[  y]]>"},
        {u"]]>  ]]>", "]]&gt;<![CDATA[  ]]>]]&gt;"},
        {u"a]]>b", "a]]&gt;b"},
        {u"<&>\"'", "&lt;&amp;&gt;\"'"},
        {u"\t  x", "<![CDATA[<scrp>&#9;</scrp>  x]]>"},
        // Markers the operator typed keep their meaning as plain text.
        {u"<scrp>&#65;</scrp>", "&lt;scrp&gt;&amp;#60;&lt;/scrp&gt;scrp&gt;&amp;#65;&lt;/scrp&gt;"},
        {u"<test>&#65;</test>", "&lt;scrp&gt;&amp;#60;&lt;/scrp&gt;test&gt;&amp;#65;&lt;/test&gt;"},
    };
    for (const TCase& c : cases) {
        CUnicodeString text(c.Text);
        EXPECT_EQ(WrittenForm(text), c.Written) << text.ToUtf8();
        EXPECT_EQ(ReadBack(text), text) << text.ToUtf8();
    }
    // The escape of U+0000 reads back as nothing.
    EXPECT_EQ(WrittenForm(CUnicodeString(std::u16string(1, u'\0'))),
              "&lt;scrp&gt;&amp;#0;&lt;/scrp&gt;");
    EXPECT_EQ(ReadBack(CUnicodeString(std::u16string{u'a', u'\0', u'b'})), u"ab");
    const char16_t* typed[] = {u"<scrp>&#", u"<test>&#66;</test> and <scrp>&#65",
                               u";</scrp><scrp>&#65;</scrp>", u"<<scrp>&#9;</scrp>\t",
                               u"a\x01<test>&#"};
    for (const char16_t* text : typed)
        EXPECT_EQ(ReadBack(text), text) << CUnicodeString(text).ToUtf8();
}

TEST_F(XmlSerializationTest, ReadElementText_StoredMarkers_Decoded) {
    struct TCase {
        std::u16string Stored;
        std::u16string Read;
    };
    const TCase cases[] = {
        {u"a<scrp>&#9;</scrp>b", u"a\tb"},
        {u"<test>&#65;</test><test>&#66;</test>", u"AB"},
        {u"<scrp>&#0;</scrp>x", u"x"},
        {u"<scrp>&#70000;</scrp>x", u"x"},
        {u"<scrp>&#65536;</scrp>", u""},
        {u"<scrp>&#65535;</scrp>", u"\uFFFF"},
        {u"<scrp>&#;</scrp><scrp>&#x41;</scrp><scrp>&#-1;</scrp><scrp>&# 5;</scrp>", u""},
        {u"<scrp>&#065;</scrp>", u"A"},
        {u"<scrp>&#65", u"<scrp>&#65"},
        {u"<scrp>&#65;</scrp>x<scrp>&#66", u"Ax<scrp>&#66"},
        {u"<scrp>&#66;</scrp><test>&#65;</test>", u"B<test>&#65;</test>"},
        {u"<test>&#65;</test><scrp>&#66;</scrp>", u"<test>&#65;</test>B"},
        // A closing marker in front of the first opening one is plain text.
        {u";</scrp>x<scrp>&#65;</scrp>", u";</scrp>xA"},
        {u";</test><test>&#65;</test>;</test>", u";</test>A;</test>"},
        {u"no markers ;</scrp>", u"no markers ;</scrp>"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DecodeStored(c.Stored), CUnicodeString(c.Read))
            << CUnicodeString(c.Stored).ToUtf8();
}

TEST_F(XmlSerializationTest, TypedValues_RoundTripInTheirForms) {
    bool flag = true;
    int32_t number = -2147483647 - 1;
    uint32_t mask = 4294967295u;
    CUnicodeString text = u"two  blanks\tand a tab";
    EXPECT_TRUE(SerializeChildValue(m_root, false, flag, u"Flag"));
    EXPECT_TRUE(SerializeChildValue(m_root, false, number, u"Number"));
    EXPECT_TRUE(SerializeChildValue(m_root, false, mask, u"Mask"));
    EXPECT_TRUE(SerializeChildValue(m_root, false, text, u"Text"));
    EXPECT_TRUE(SerializeAttributeValue(m_root, false, flag, u"AFlag"));
    EXPECT_TRUE(SerializeAttributeValue(m_root, false, number, u"ANumber"));
    EXPECT_TRUE(SerializeAttributeValue(m_root, false, text, u"AText"));
    Xml::CDocument loaded = CreateXmlDocument();
    ASSERT_TRUE(loaded.LoadMemory(m_document.SaveMemory()));
    Xml::CElement root = GetOrCreateRootElement(loaded, true, u"Record");

    bool flag2 = false, aflag = false;
    int32_t number2 = 0, anumber = 0;
    uint32_t mask2 = 0;
    CUnicodeString text2, atext;
    EXPECT_TRUE(SerializeChildValue(root, true, flag2, u"Flag"));
    EXPECT_TRUE(SerializeChildValue(root, true, number2, u"Number"));
    EXPECT_TRUE(SerializeChildValue(root, true, mask2, u"Mask"));
    EXPECT_TRUE(SerializeChildValue(root, true, text2, u"Text"));
    EXPECT_TRUE(SerializeAttributeValue(root, true, aflag, u"AFlag"));
    EXPECT_TRUE(SerializeAttributeValue(root, true, anumber, u"ANumber"));
    EXPECT_TRUE(SerializeAttributeValue(root, true, atext, u"AText"));
    EXPECT_EQ(flag2, flag);
    EXPECT_EQ(number2, number);
    EXPECT_EQ(mask2, mask);
    EXPECT_EQ(text2, text);
    EXPECT_EQ(aflag, flag);
    EXPECT_EQ(anumber, number);
    EXPECT_EQ(atext, text);

    // Absent, or present only in the other form: false, value unchanged.
    int32_t untouched = 17;
    EXPECT_FALSE(SerializeChildValue(root, true, untouched, u"ANumber"));
    EXPECT_FALSE(SerializeAttributeValue(root, true, untouched, u"Number"));
    EXPECT_FALSE(SerializeIntElement(root, true, untouched, u"Missing"));
    EXPECT_EQ(untouched, 17);
    CUnicodeString keep = u"default";
    EXPECT_FALSE(SerializeStringElement(root, true, keep, u"AText"));
    EXPECT_FALSE(SerializeStringAttributeAsVariant(root, true, keep, u"Text"));
    EXPECT_EQ(keep, u"default");
    EXPECT_TRUE(SerializeIntAttributeAsVariant(root, true, untouched, u"ANumber"));
    EXPECT_TRUE(SerializeBoolAttributeAsVariant(root, true, flag2, u"AFlag"));
    EXPECT_EQ(untouched, number);
}

TEST_F(XmlSerializationTest, TypedValues_TextThatDoesNotConvert_RaisesWithStoredText) {
    struct TCase {
        const char16_t* Stored;
        bool Child;
        int Kind; // 0 bool, 1 int32, 2 uint32
    };
    const TCase cases[] = {
        {u"maybe", true, 0},
        {u"2", false, 0},
        {u"", true, 1},
        {u"12a", true, 1},
        {u" 12", false, 1},
        {u"2147483648", true, 1},
        {u"-1", true, 2},
        {u"4294967296", true, 2},
        {u"0x10", true, 2},
        {u"1<scrp>&#9;</scrp>", true, 1}, // the parameter is the text before decoding
    };
    for (const TCase& c : cases) {
        Xml::CDocument document = CreateXmlDocument();
        Xml::CElement root = GetOrCreateRootElement(document, false, u"r");
        if (c.Child)
            CreateChildElement(root, u"v").AppendText(c.Stored);
        else
            SetXmlAttribute(root, u"v", c.Stored);
        bool flag = false;
        int32_t number = 5;
        uint32_t mask = 5;
        std::string parameter = UnconvertableParameter([&] {
            if (c.Kind == 0)
                c.Child ? SerializeChildValue(root, true, flag, u"v")
                        : SerializeAttributeValue(root, true, flag, u"v");
            else if (c.Kind == 1)
                c.Child ? SerializeChildValue(root, true, number, u"v")
                        : SerializeAttributeValue(root, true, number, u"v");
            else
                SerializeChildValue(root, true, mask, u"v");
        });
        EXPECT_EQ(parameter, CUnicodeString(c.Stored).ToUtf8());
        EXPECT_EQ(number, 5);
        EXPECT_EQ(mask, 5u);
    }
    // The forms read besides the station's own "1" and "0".
    SetXmlAttribute(m_root, u"b", u"TRUE");
    bool flag = false;
    EXPECT_TRUE(SerializeAttributeValue(m_root, true, flag, u"b"));
    EXPECT_TRUE(flag);
}

TEST_F(XmlSerializationTest, EnumerationAttribute_NamesWithoutRegardToCase) {
    TDestination destination = dServer;
    SerializeAttributeValue(m_root, false, destination, u"Type", kDestinationNames);
    CUnicodeString stored;
    EXPECT_TRUE(GetXmlAttribute(m_root, u"Type", stored));
    EXPECT_EQ(stored, u"HL");

    const std::pair<const char16_t*, TDestination> reads[] = {
        {u"Folder", dFolder}, {u"folder", dFolder}, {u"ftp", dFtp}, {u"gW", dRecognition}};
    for (const auto& [text, expected] : reads) {
        SetXmlAttribute(m_root, u"Type", text);
        TDestination read = dUnnamed;
        EXPECT_TRUE(SerializeAttributeValue(m_root, true, read, u"Type", kDestinationNames));
        EXPECT_EQ(read, expected) << CUnicodeString(text).ToUtf8();
    }
    SetXmlAttribute(m_root, u"Type", u"Folders");
    EXPECT_EQ(UnconvertableParameter([&] {
                  SerializeAttributeValue(m_root, true, destination, u"Type", kDestinationNames);
              }),
              "Folders");
    EXPECT_FALSE(SerializeAttributeValue(m_root, true, destination, u"Missing", kDestinationNames));
    EXPECT_EQ(destination, dServer);

    int separator = 2;
    SerializeEnumAttributeValue(m_root, false, separator, u"Event", kSeparatorNames);
    EXPECT_TRUE(GetXmlAttribute(m_root, u"Event", stored));
    EXPECT_EQ(stored, u"Local");
    EXPECT_TRUE(SerializeEnumAttributeValue(m_root, true, separator, u"Event", kSeparatorNames));
    EXPECT_EQ(separator, 0);

    TDestination unnamed = dUnnamed;
    EXPECT_THROW(SerializeAttributeValue(m_root, false, unnamed, u"Type", kDestinationNames),
                 VObj::CInternalError);
    EXPECT_THROW(SerializeAttributeValue(m_root, true, unnamed, u"Type", nullptr),
                 VObj::CInternalError);
}

TEST_F(XmlSerializationTest, Documents_LoadSaveAndRoot) {
    TestSupport::CTempFolder folder;
    CUnicodeString path = folder.File(u"BatchTypes.xml");
    CUnicodeString name = u"Batch\ttype";
    SerializeChildValue(m_root, false, name, u"Name");
    SaveXmlDocument(m_document, path);

    // The root is answered whatever its name.
    Xml::CDocument loaded = CreateXmlDocument();
    ASSERT_TRUE(LoadXmlDocument(loaded, path));
    Xml::CElement root = GetOrCreateRootElement(loaded, true, u"Workspace");
    EXPECT_EQ(root.Name(), u"Record");
    EXPECT_TRUE(GetOrCreateChildElement(root, true, u"Missing").IsNull());
    CUnicodeString read;
    EXPECT_TRUE(SerializeChildValue(root, true, read, u"Name"));
    EXPECT_EQ(read, name);

    EXPECT_FALSE(LoadXmlDocument(loaded, folder.File(u"missing.xml")));
    EXPECT_TRUE(GetOrCreateRootElement(loaded, true, u"Record").IsNull());
    folder.Write(u"typed.xml", "<!DOCTYPE Record [<!ENTITY e \"x\">]><Record>&e;</Record>");
    EXPECT_FALSE(LoadXmlDocument(loaded, folder.File(u"typed.xml")));
    folder.Write(u"broken.xml", "<Record><Name>x</Record>");
    EXPECT_FALSE(LoadXmlDocument(loaded, folder.File(u"broken.xml")));

    EXPECT_THROW(WriteElementText(Xml::CElement(), u"x"), VObj::CInternalError);
    EXPECT_THROW(CreateChildElement(Xml::CElement(), u"x"), VObj::CInternalError);
}
