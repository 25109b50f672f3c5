/*
 * Checks one registration parameter and the list of them: their XML forms, their equality and the
 * questions asked of a list. A parameter has a full form, which carries the definition, and a
 * short one with just name and value. The XML cases go through the RunCases table, while the list
 * forms call WriteXml and ReadXml directly because their flags and starting contents differ from
 * call to call.
 */
#include "workspace/RegistrationParam.h"

#include "workspace/RecordXmlTestSupport.h"

#include <gtest/gtest.h>

using RecordXml::Both;
using RecordXml::ReadsAs;
using RecordXml::Refused;
using VObj::CUnicodeString;

namespace {

// Type, comment and possible values stay at their defaults; a test names just the members it
// depends on.
CRegistrationParam Param(const char* name, const char* value = "", bool required = false,
                         bool readOnly = false) {
    CRegistrationParam param;
    param.Name = name;
    param.Value = value;
    param.IsRequired = required;
    param.IsReadOnly = readOnly;
    return param;
}

// Every member, the comment included (operator== leaves it out).
bool SameParam(const CRegistrationParam& a, const CRegistrationParam& b) {
    // Handed to RunCases in place of ==, since otherwise a comment lost in reading would go
    // unnoticed.
    return a == b && a.Comment == b.Comment;
}

void SetDropdown(CRegistrationParam& p) {
    p.Name = u"Department";
    p.Type = rptDropdownList;
    p.Value = u"Sales";
    // The leading and doubled blanks are there to be lost: the writer has to put this text into
    // CDATA so that it comes back unchanged.
    p.PossibleValues = {u"Sales", u"Legal", u"  two  blanks"};
    p.Comment = u"Where it goes";
    p.IsRequired = true;
    p.IsReadOnly = true;
}

} // namespace

TEST(RegistrationParamTest, Serialize_FullAndShortForm_RoundTrip) {
    // The last argument picks the form: false for the full one, true for the short one.
    auto full = [](CRegistrationParam& p, Xml::CElement e, bool loading) {
        p.Serialize(e, loading, false);
    };
    auto values = [](CRegistrationParam& p, Xml::CElement e, bool loading) {
        p.Serialize(e, loading, true);
    };
    // Type is written even at its default, while false flags, an empty value, an empty comment and
    // an empty list are left out. Flags are attributes, so a child element of that name does not
    // count.
    RecordXml::RunCases<CRegistrationParam>(
        {
            {"empty definition writes Type and Name only", Both,
             [](CRegistrationParam& p) { p.Name = u"Customer"; },
             R"(<R Type="Text"><Name>Customer</Name></R>)"},
            {"every value", Both, SetDropdown,
             R"(<R Type="DropdownList" IsRequired="1" IsReadOnly="1"><Name>Department</Name>)"
             R"(<Value>Sales</Value><Comment>Where it goes</Comment><PossibleValuesList>)"
             R"(<PossibleValue>Sales</PossibleValue><PossibleValue>Legal</PossibleValue>)"
             R"(<PossibleValue><![CDATA[  two  blanks]]></PossibleValue></PossibleValuesList></R>)"},
            {"nothing present keeps the defaults", ReadsAs, nullptr, "<R/>"},
            {"type name in other letter case", ReadsAs,
             [](CRegistrationParam& p) { p.Type = rptDropdownList; },
             R"(<R Type="dropdownlist"/>)"},
            {"a type name not in the table", Refused, nullptr, R"(<R Type="Combo"/>)"},
            {"a flag that is no bool", Refused, nullptr, R"(<R IsRequired="maybe"/>)"},
            {"a flag written as a child counts as absent", ReadsAs, nullptr,
             "<R><IsRequired>1</IsRequired></R>"},
        },
        full, SameParam);
    // Reading the short form takes name and value and passes over the rest. A DropdownList
    // definition with IsRequired="1" therefore comes back as a default type that is not required.
    RecordXml::RunCases<CRegistrationParam>(
        {
            {"short form writes Name and Value only", Both,
             [](CRegistrationParam& p) {
                 p.Name = u"Customer";
                 p.Value = u"4711";
             },
             "<R><Name>Customer</Name><Value>4711</Value></R>"},
            {"short form of a definition leaves the rest at the defaults", ReadsAs,
             [](CRegistrationParam& p) {
                 p.Name = u"Department";
                 p.Value = u"Sales";
             },
             R"(<R Type="DropdownList" IsRequired="1"><Name>Department</Name>)"
             R"(<Value>Sales</Value><Comment>c</Comment></R>)"},
        },
        values, SameParam);
}

TEST(RegistrationParamTest, Equality_IgnoresCommentOnly) {
    CRegistrationParam a, b;
    SetDropdown(a);
    SetDropdown(b);
    b.Comment = u"other";
    EXPECT_TRUE(a == b);
    b.PossibleValues.Add(u"More");
    EXPECT_FALSE(a == b) << "a longer list that starts with the shorter one differs";
    // Makes both equal again, so that the value is the one difference left for the next check.
    b = a;
    b.Value = u"sales";
    EXPECT_FALSE(a == b) << "texts compare exactly";
}

TEST(RegistrationParamsTest, Queries) {
    CRegistrationParams none;
    EXPECT_FALSE(none.HasEditableParams());
    // With no parameters there is nothing left to fill in, so the required values count as set.
    EXPECT_TRUE(none.AreRequiredValuesSet());

    CRegistrationParams params;
    // Required, read-only and empty: it neither blocks the check for required values nor makes the
    // list editable.
    params.Add(Param("Customer", "", true, true));
    EXPECT_TRUE(params.AreRequiredValuesSet()) << "a read-only parameter cannot be filled in";
    EXPECT_FALSE(params.HasEditableParams());
    // Required and empty as well, but editable, so this one does turn the answer to false. Filling
    // it in below turns it back to true while Customer is still empty.
    params.Add(Param("Order", "", true));
    EXPECT_FALSE(params.AreRequiredValuesSet());
    EXPECT_TRUE(params.HasEditableParams());
    params[1].Value = u"1";
    EXPECT_TRUE(params.AreRequiredValuesSet());
    EXPECT_TRUE(params.Contains(u"Order"));
    // Parameter names are compared exactly, unlike the type names in the XML.
    EXPECT_FALSE(params.Contains(u"order"));

    CRegistrationParams copy;
    // Declared first and assigned afterwards, so that the assignment operator runs and not the
    // copy constructor.
    copy = params;
    EXPECT_TRUE(copy == params);
    copy[0].Name = u"Other";
    EXPECT_FALSE(copy == params) << "assignment copies the records";
    // Self-assignment has to keep both records; an operator that emptied its list before copying
    // would end with 0.
    copy = copy;
    EXPECT_EQ(copy.Size(), 2);
}

TEST(RegistrationParamsTest, Serialize_ListForms) {
    // A list without entries leaves no trace, not even an empty list element.
    CRegistrationParams empty;
    EXPECT_EQ(
        RecordXml::WriteXml([&](Xml::CElement r) { empty.Serialize(r, false, false, false); }),
        "<R/>");

    CRegistrationParams params;
    params.Add(Param("A", "1"));
    params.Add(Param("B"));
    // With both last flags true the list goes under DocumentRegistrationParameters and its entries
    // use the short form, without a Type. B has no value and so no Value element.
    EXPECT_EQ(
        RecordXml::WriteXml([&](Xml::CElement r) { params.Serialize(r, false, true, true); }),
        "<R><DocumentRegistrationParameters><RegParam><Name>A</Name><Value>1</Value>"
        "</RegParam><RegParam><Name>B</Name></RegParam></DocumentRegistrationParameters></R>");

    CRegistrationParams read;
    // Reading replaces the contents: with this entry kept, the size would be 3 instead of 2.
    read.Add(Param("stale"));
    RecordXml::ReadXml("<R><RegistrationParameters><RegParam><Name>B</Name></RegParam><Other/>"
                       "<RegParam><Name>A</Name></RegParam></RegistrationParameters></R>",
                       [&](Xml::CElement r) { read.Serialize(r, true, false, false); });
    ASSERT_EQ(read.Size(), 2);
    // Entries keep the order of the text, B before A, and the foreign element between them is
    // skipped.
    EXPECT_EQ(read[0].Name, u"B");
    EXPECT_EQ(read[1].Name, u"A");

    // The list still holds B and A at this point. With both last flags false the reader looks for
    // RegistrationParameters, finds none and empties the list.
    RecordXml::ReadXml("<R><DocumentRegistrationParameters><RegParam><Name>X</Name></RegParam>"
                       "</DocumentRegistrationParameters></R>",
                       [&](Xml::CElement r) { read.Serialize(r, true, false, false); });
    EXPECT_TRUE(read.IsEmpty()) << "the batch list is not the document list";
}
