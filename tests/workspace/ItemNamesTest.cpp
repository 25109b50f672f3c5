/*
 * Tests the rules for names of batches and documents and the schemas that generate them. A name is
 * checked for length, forbidden characters and use as a file name. A schema is filled with date,
 * time, user, number, barcode and parameter values, and the result must pass the same rules or a
 * numbered default takes its place. Tests with a date or time replace the naming clock by a fixed
 * one, so their expected texts do not depend on the day they run.
 */
#include "WorkspaceFixture.h"

#include "platform/veltobj/Message.h"
#include "resources/messages/workspace.h"
#include "workspace/BatchType.h"
#include "workspace/ItemNames.h"

#include <string>

namespace {

using VObj::CUnicodeString;

// 2026-03-05 14:07 local time.
VObj::CTime FixedClock() {
    // Gives "05.03.2026" for the date and "14-07" for the time, since a colon is not allowed in a
    // name.
    VObj::CTime time;
    VObj::CTime::CreateFromLocal(2026, 3, 5, 14, 7, 0, time);
    return time;
}

struct CNameCase {
    const char* Name;
    CUnicodeString Text;
    // Doubles as the expected result: the check passes exactly when no message is named here.
    Resources::CMessageId Message; // empty: the name passes
    CUnicodeString Parameter;
};

class ItemNameRules : public ::testing::TestWithParam<CNameCase> {};

TEST_P(ItemNameRules, CheckItemName_AppliesTheRules) {
    const CNameCase& c = GetParam();
    CUnicodeString message;
    bool passes = CheckItemName(c.Text, message);
    EXPECT_EQ(passes, c.Message.IsEmpty());
    if (!passes) {
        // Compares the whole text, so the parameter, such as the offending character or the limit,
        // must be right too.
        EXPECT_EQ(message, VObj::GetMessageText(c.Message, c.Parameter));
    }
}

// The limit of 248 holds for characters and for bytes. An e with an acute accent takes two bytes,
// so 124 of them just fit, while 200 pass the count of characters but need 400 bytes. Forbidden
// characters are looked for before control characters, so "<" is reported even when a control
// character precedes it.
INSTANTIATE_TEST_SUITE_P(
    Rules, ItemNameRules,
    ::testing::Values(
        CNameCase{"Plain", u"Invoices 2026", {}, {}},
        CNameCase{"LongestAllowed", CUnicodeString(248, u'a'), {}, {}},
        CNameCase{"TooLong", CUnicodeString(249, u'a'), MSG_PL_NAME_LENGTH_OUT_OF_RANGE, u"248"},
        CNameCase{"Empty", u"", MSG_PL_EMPTY_NAME, {}},
        CNameCase{"Slash", u"a/b", MSG_PL_BAD_CHARACTER_IN_NAME, u"/"},
        CNameCase{"Colon", u"a:b", MSG_PL_BAD_CHARACTER_IN_NAME, u":"},
        CNameCase{"ForbiddenBeforeControl", u"a\x01<", MSG_PL_BAD_CHARACTER_IN_NAME, u"<"},
        CNameCase{"ControlCharacter", u"a\x01", MSG_PL_BAD_CHARACTER_IN_NAME, u"\x01"},
        // A folder or file name cannot hold a tab: the export refuses it.
        CNameCase{"Tab", u"a\tb", MSG_PL_UNUSABLE_NAME, {}},
        CNameCase{"BlanksAround", u" name ", {}, {}},
        // Counted as a file name counts it: in bytes of UTF-8.
        CNameCase{"LongestInBytes", CUnicodeString(124, u'\u00e9'), {}, {}},
        CNameCase{"TooManyBytes", CUnicodeString(200, u'\u00e9'), MSG_PL_NAME_TOO_LONG_IN_BYTES,
                  u"248"},
        CNameCase{"Dot", u".", MSG_PL_UNUSABLE_NAME, {}},
        CNameCase{"DotDot", u"..", MSG_PL_UNUSABLE_NAME, {}},
        CNameCase{"DotsAndBlanks", u" . . ", MSG_PL_UNUSABLE_NAME, {}},
        CNameCase{"OnlyBlanks", u"   ", MSG_PL_UNUSABLE_NAME, {}},
        CNameCase{"LineFeed", u"a\nb", MSG_PL_UNUSABLE_NAME, {}},
        CNameCase{"CarriageReturn", u"a\rb", MSG_PL_UNUSABLE_NAME, {}},
        CNameCase{"DotsInside", u"a..b", {}, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ItemNames, BadCharacters_AreFoundAndReplaced) {
    EXPECT_EQ(FindBadNameCharacter(u"ok name"), -1);
    // The result is an index: the question mark at 2 is found ahead of the control character at 1.
    EXPECT_EQ(FindBadNameCharacter(u"a\x7f?b"), 2) << "the twelve are searched first";
    EXPECT_EQ(FindBadNameCharacter(u"ab\x7f"), 2);
    // Each of the twelve becomes an underscore, but the control character at the end stays, so the
    // result can still fail the name check.
    EXPECT_EQ(ReplaceBadNameCharacters(u"a\\b|c/d?e\"f[g]h:i;j*k<l>m\x01"),
              u"a_b_c_d_e_f_g_h_i_j_k_l_m\x01");
}

TEST(ItemNames, RegParamTokens_AreMadeAndFound) {
    EXPECT_EQ(MakeRegParamToken(12), u"<R:12>");
    // Parameter numbers start at 1.
    EXPECT_THROW(MakeRegParamToken(0), VObj::CInternalError);
    int32_t number = 0;
    int start = 0;
    int length = 0;
    // The token may stand anywhere in the text. Here it begins at index 1, and its length of 6
    // includes both angle brackets.
    EXPECT_TRUE(ParseRegParamToken(u"x<R:12>y", number, &start, &length));
    EXPECT_EQ(number, 12);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 6);
    EXPECT_TRUE(ParseRegParamToken(u"<R:007>", number));
    EXPECT_EQ(number, 7);
    // Zero, a negative number, no digits and a missing end bracket all mean that there is no
    // token.
    for (const char16_t* text : {u"<R:0>", u"<R:-2>", u"<R:x>", u"<R:", u"none", u"<R:>"})
        EXPECT_FALSE(ParseRegParamToken(text, number)) << CUnicodeString(text).ToUtf8();
    EXPECT_TRUE(ParseParamReferenceToken(u"<R:3>", number));
    EXPECT_EQ(MakeParamReferenceToken(3), u"<R:3>");
}

// Both date tokens are replaced, while "<N>" is left for the code that numbers names.
TEST(ItemNames, ExpandRegParamMacros_ReplacesEveryOccurrence) {
    EXPECT_EQ(ExpandRegParamMacros(u"05.03.2026", u"14-07", u"anna", u"pc1", u"st",
                                   u"<O> <S> <D>/<D> <T> <I> <N>"),
              u"anna pc1 05.03.2026/05.03.2026 14-07 st <N>");
}

class Naming : public CWorkspaceFixture {
protected:
    void SetUp() override {
        CWorkspaceFixture::SetUp();
        // Set after the base setup and taken back in TearDown, because the clock is shared and
        // would otherwise affect later tests.
        SetNamingClock(FixedClock);
        // Batches made without a type of their own use this first type, so tests change its
        // schemas to steer the names.
        Default = Ws().GetBatchTypes().GetAt(0);
    }
    void TearDown() override {
        SetNamingClock(nullptr);
        CWorkspaceFixture::TearDown();
    }
    CUnicodeString NewBatchName() {
        CBatch* batch =
            Ws().NewBatch(Ws().GetLastBatch(), {}, -1, nullptr, {}, std::nullopt, nullptr, true);
        return batch->GetName();
    }
    CBatchType* Default = nullptr;
};

TEST_F(Naming, DocumentSchema_NumbersAfterThePreviousDocumentAndAvoidsTakenNames) {
    CBatch& batch = AddBatch("batch");
    // The outer blanks are trimmed from the finished name.
    Default->SeparationOptions.DocumentNamingSchema = u" Doc <N> ";
    CDocument& first = AddDocument(batch, "");
    CDocument& second = AddDocument(batch, "");
    EXPECT_EQ(first.GetName(), u"Doc 1");
    EXPECT_EQ(second.GetName(), u"Doc 2");
    second.Rename(u"Doc 3");
    // The third document would be "Doc 3", which the renamed second one already holds, so a blank
    // and a free number are added.
    EXPECT_EQ(AddDocument(batch, "").GetName(), u"Doc 3 1");
    // Reserved names may be taken again.
    VObj::CArray<CUnicodeString> reserved{u"Doc 3"};
    EXPECT_EQ(batch.MakeDocumentName(&second, {}, {}, &reserved), u"Doc 3");
    // A reserved name that is used is taken off the list, so it cannot be handed out twice.
    EXPECT_TRUE(reserved.IsEmpty());
}

TEST_F(Naming, DocumentSchema_FillsDateTimeBatchAndBarcode) {
    CBatch& batch = AddBatch("B7");
    Default->SeparationOptions.DocumentNamingSchema = u"<B>-<V>-<D>-<T>";
    EXPECT_EQ(batch.MakeDocumentName(nullptr, u"4711", {}, nullptr), u"B7-4711-05.03.2026-14-07");
}

TEST_F(Naming, EmptySchemaAndBarcode_GiveTheFirstFreeNumber) {
    CBatch& batch = AddBatch("batch");
    EXPECT_EQ(AddDocument(batch, "").GetName(), u"1");
    EXPECT_EQ(AddDocument(batch, "").GetName(), u"2");
    // With no schema the barcode itself becomes the name.
    EXPECT_EQ(batch.MakeDocumentName(nullptr, u"code", {}, nullptr), u"code");
}

TEST_F(Naming, BarcodeThatBreaksTheRules_FallsBackToTheNumber) {
    CBatch& batch = AddBatch("batch");
    AddDocument(batch, "x");
    // The name "1" is free, yet the result is "2", because counting goes on from the previous
    // document and not from the names in use.
    for (const char16_t* barcode : {u"a:b", u"..", u"line\nbreak"})
        EXPECT_EQ(batch.MakeDocumentName(batch.Last(), barcode, {}, nullptr), u"2");
    EXPECT_EQ(Default->SeparationOptions.DocumentNamingSchema, u"") << "the schema is untouched";
}

TEST_F(Naming, BatchNames_WithoutSchema_AreNumberedFromOne) {
    CUnicodeString base = VObj::GetMessageText(MSG_PL_BATCH_NAME);
    CUnicodeString first = NewBatchName();
    EXPECT_EQ(first, base + u" 1");
    EXPECT_EQ(NewBatchName(), base + u" 2");
    // Once the first batch is gone its number is free again and is reused, although a batch with
    // number 2 still exists.
    Ws().RemoveBatch(*Ws().GetFirstBatch(), true);
    EXPECT_EQ(NewBatchName(), base + u" 1");
}

TEST_F(Naming, BatchSchema_FillsTypeNameAndParametersWithSafeCharacters) {
    auto type = std::make_unique<CBatchType>();
    type->Name = u"In/Out";
    type->SeparationOptions.BatchNamingSchema = u"<BT>_<R:2>_<N>_<D>";
    CBatchType* added = Ws().GetBatchTypes().Add(std::move(type), false);
    CRegistrationParams params;
    params.SetSize(2);
    params[1].Value = u"a:b";
    // Parameter numbers count from 1, so "<R:2>" reads params[1]. The slash in the type name and
    // the colon in the value become underscores, which keeps inserted text from breaking the name.
    EXPECT_EQ(Ws().MakeBatchName(added->UID, params), u"In_Out_a_b_1_05.03.2026");
    // A parameter the batch lacks is empty; a leading zero names the same one.
    added->SeparationOptions.BatchNamingSchema = u"x<R:3>y<R:02>";
    EXPECT_EQ(Ws().MakeBatchName(added->UID, params), u"xya_b");
    // An unknown type is an error, unlike an empty id, which stands for the default type below.
    EXPECT_THROW(Ws().MakeBatchName(u"no such type", params), VObj::CInternalError);
}

TEST_F(Naming, BatchSchemaThatBreaksTheRules_GivesTheDefaultNameAndLosesItsBlanks) {
    // "<R:0>" is no valid token and stays in the text, where its angle brackets break the name
    // rules.
    Default->SeparationOptions.BatchNamingSchema = u" <R:0> <R:1>";
    CRegistrationParams params;
    EXPECT_EQ(Ws().MakeBatchName({}, params), VObj::GetMessageText(MSG_PL_BATCH_NAME) + u" 1");
    // The call also changes the type: the stored schema loses its leading blank.
    EXPECT_EQ(Default->SeparationOptions.BatchNamingSchema, u"<R:0> <R:1>");
    // A taken schema name gets the untrimmed text and a number.
    Default->SeparationOptions.BatchNamingSchema = u"Scan ";
    AddBatch("Scan");
    EXPECT_EQ(Ws().MakeBatchName({}, params), u"Scan  1");
}

TEST_F(Naming, ApplyRegParamMacros_FillsValuesAndPossibleValues) {
    CRegistrationParams params;
    params.SetSize(1);
    params[0].Value = u"<O> <S>";
    params[0].PossibleValues.Add(u"<D>");
    ApplyRegParamMacros(params);
    // Values are expanded in place, and the list of possible values along with them.
    EXPECT_EQ(params[0].Value,
              VObj::FileSystem::GetUserName() + u" " + VObj::FileSystem::GetComputerName());
    EXPECT_EQ(params[0].PossibleValues[0], u"05.03.2026");

    // A new document fills in its parameters once, at its creation.
    CBatch& batch = AddBatch("batch");
    // The definitions hold the raw token, and the new document holds the expanded date.
    CRegistrationParams definitions;
    definitions.SetSize(1);
    definitions[0].Value = u"<D>";
    CDocument& document =
        batch.InsertDocument(batch, true, false, {}, prNormal, definitions, u"doc");
    EXPECT_EQ(document.GetRegistrationParams()[0].Value, u"05.03.2026");
}

} // namespace
