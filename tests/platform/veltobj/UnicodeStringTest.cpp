/*
 * Checks a UTF-16 string class: conversion from and to UTF-8, comparison, parsing of numbers and
 * bools, parameter substitution and cutting. The parsing tests run short lists of texts through
 * one loop and preset the output variable, most of them to a value that gives away a wrong or
 * missing write.
 */
#include "platform/veltobj/UnicodeString.h"

#include <gtest/gtest.h>

using VObj::CUnicodeString;

TEST(UnicodeString, Utf8_RoundTrip_KeepsNonAsciiAndSurrogates) {
    const char* text = "Grüße \xF0\x9F\x93\x84 a";
    CUnicodeString s(text);
    // Five letters, a blank, two units for the emoji, a blank and a letter make 10, where the
    // UTF-8 form has 14 bytes.
    EXPECT_EQ(s.Length(), 10); // the emoji takes two UTF-16 units
    EXPECT_EQ(s.ToUtf8(), text);
}

TEST(UnicodeString, CompareNoCase_FoldsAsciiAndUnicode) {
    EXPECT_EQ(CUnicodeString("Folder").CompareNoCase("fOLDER"), 0);
    EXPECT_EQ(CUnicodeString("ÄRGER").CompareNoCase("ärger"), 0);
    // Without folding, the small a would sort after the capital A and turn this result around.
    EXPECT_LT(CUnicodeString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CUnicodeString("abcd").CompareNoCase("ABC"), 0);
    EXPECT_NE(CUnicodeString("a").Compare("A"), 0);
}

TEST(UnicodeString, Value_ParsesWholeTextOnly) {
    // The limits sit side by side: 2147483647 fits and one more is refused. A leading plus is
    // accepted; blanks, trailing letters, a lone sign and empty text are not.
    struct Case {
        const char* Text;
        bool Ok;
        int32_t Int;
    } cases[] = {
        {"0", true, 0},           {"-17", true, -17},
        {"+5", true, 5},          {"2147483647", true, INT32_MAX},
        {"2147483648", false, 0}, {" 1", false, 0},
        {"1 ", false, 0},         {"", false, 0},
        {"1x", false, 0},         {"-", false, 0},
    };
    for (const Case& c : cases) {
        // No row parses to 99, so a refused text that still writes its output is noticed.
        int32_t v = 99;
        EXPECT_EQ(CUnicodeString(c.Text).Value(v), c.Ok) << c.Text;
        EXPECT_EQ(v, c.Ok ? c.Int : 99) << c.Text;
    }
}

TEST(UnicodeString, Value_Unsigned32_RefusesSignAndOverflow) {
    // 4294967295 is the largest 32-bit value. "-1" has to be refused and not wrap around to that
    // same number.
    struct Case {
        const char* Text;
        bool Ok;
    } cases[] = {{"4294967295", true}, {"4294967296", false}, {"-1", false}, {"12", true}};
    for (const Case& c : cases) {
        uint32_t v = 7;
        EXPECT_EQ(CUnicodeString(c.Text).Value(v), c.Ok) << c.Text;
    }
}

TEST(UnicodeString, Value_Bool_ReadsWrittenAndWordForms) {
    for (const char* t : {"1", "true", "TRUE", "yes"}) {
        // Starts as the opposite of the expected value, so a parse that reports success without
        // writing fails.
        bool v = false;
        EXPECT_TRUE(CUnicodeString(t).Value(v) && v) << t;
    }
    for (const char* t : {"0", "false", "No"}) {
        bool v = true;
        EXPECT_TRUE(CUnicodeString(t).Value(v) && !v) << t;
    }
    bool v = true;
    EXPECT_FALSE(CUnicodeString("2").Value(v));
    bool back = false;
    EXPECT_TRUE(VObj::UnicodeStr(true).Value(back) && back);
}

TEST(UnicodeString, SubstParams_ReplacesOnlyOneToThree) {
    EXPECT_EQ(VObj::SubstParams("%1 and %2, %3 %4 100%", "a", "b", "c").ToUtf8(),
              "a and b, c %4 100%");
    // %2 becomes the text "%1" and %1 becomes "x"; a second pass over the result would give "xx".
    EXPECT_EQ(VObj::SubstParams("%2%1", "x", "%1").ToUtf8(), "%1x"); // no re-substitution
}

TEST(UnicodeString, TrimAndSubstrings_ClampOutOfRange) {
    CUnicodeString s("  \tab c \r\n");
    EXPECT_EQ(s.Trimmed().ToUtf8(), "ab c");
    // The count is cut to what is left, one character; a start behind the end gives an empty
    // string.
    EXPECT_EQ(CUnicodeString("abc").Mid(2, 10).ToUtf8(), "c");
    EXPECT_EQ(CUnicodeString("abc").Mid(5).ToUtf8(), "");
    EXPECT_EQ(CUnicodeString("abc").Right(5).ToUtf8(), "abc");
    CUnicodeString r("a,b,,c");
    // Answers the number of replacements; the two adjacent commas count separately and become four
    // semicolons.
    EXPECT_EQ(r.Replace(",", ";;"), 3);
    EXPECT_EQ(r.ToUtf8(), "a;;b;;;;c");
}
