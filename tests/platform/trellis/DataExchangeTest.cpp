/*
 * Runs the exchange between variables and window controls in its three modes: loading writes
 * variables to controls, validating checks the controls' contents and throws at a failure, saving
 * writes the controls back. The controls are an in-memory table keyed by control id, so a test can
 * set or read what a window would show. One exchange function serves the three modes, since the
 * mode given to CDataExchange decides the direction. The last tests drive several windows through
 * ValidateAndSave, which validates the whole list before it saves the first one.
 */
#include "platform/trellis/DataExchange.h"

#include "resources/messages/trellis.h"

#include <gtest/gtest.h>

#include <map>

namespace Trellis {
namespace {

using VObj::CUnicodeString;

// A window's controls as a table.
class CControlTable : public IDataExchangeControls {
public:
    struct CList {
        std::vector<std::pair<intptr_t, CUnicodeString>> Items;
        // Index into Items, with -1 for no selection; both list getters test for a negative value
        // before indexing.
        int Selected = -1;
    };

    // The getters use at(), so reading a control that the test did not fill throws
    // std::out_of_range and shows up as a failure. The setters for texts, limits, checks and
    // sliders create the entry instead.
    CUnicodeString GetControlText(int control) const override { return Texts.at(control); }
    void SetControlText(int control, const CUnicodeString& text) override { Texts[control] = text; }
    void SetTextLimit(int control, int maxLength) override { Limits[control] = maxLength; }
    bool GetCheck(int control) const override { return Checks.at(control); }
    void SetCheck(int control, bool checked) override { Checks[control] = checked; }
    // Answers -1 when nothing is selected, so an item whose own data is -1 could not be told from
    // an empty selection.
    intptr_t GetListData(int control) const override {
        const CList& list = Lists.at(control);
        return list.Selected < 0 ? -1 : list.Items[list.Selected].first;
    }
    void SelectListData(int control, intptr_t data) override {
        Select(control, [&](const auto& item) { return item.first == data; });
    }
    CUnicodeString GetListText(int control) const override {
        const CList& list = Lists.at(control);
        return list.Selected < 0 ? CUnicodeString() : list.Items[list.Selected].second;
    }
    void SelectListText(int control, const CUnicodeString& text) override {
        Select(control, [&](const auto& item) { return item.second == text; });
    }
    int GetSliderPosition(int control) const override { return Sliders.at(control); }
    void SetSliderPosition(int control, int position) override { Sliders[control] = position; }

    std::map<int, CUnicodeString> Texts;
    std::map<int, int> Limits;
    std::map<int, bool> Checks;
    std::map<int, CList> Lists;
    std::map<int, int> Sliders;

private:
    // Clears the selection before searching, so a value that matches no item leaves -1 and not the
    // earlier choice. With duplicates the first match wins. The list itself must already exist,
    // because at() throws for an unknown control.
    template <class Match>
    void Select(int control, Match match) {
        CList& list = Lists.at(control);
        list.Selected = -1;
        for (size_t i = 0; i < list.Items.size(); ++i)
            if (match(list.Items[i])) {
                list.Selected = static_cast<int>(i);
                return;
            }
    }
};

// Runs the exchange in validating mode and turns a validation exception into a value that can be
// compared; nullopt means that everything passed. Other exceptions go through to the test.
std::optional<CValidationFailure>
ValidationOf(CControlTable& controls, const std::function<void(CDataExchange&)>& exchange) {
    CDataExchange dx(controls, desValidate);
    try {
        exchange(dx);
    } catch (const CValidationException& e) {
        return e.GetFailure();
    }
    return std::nullopt;
}

// Builds the expected failure with the third message parameter left empty. Parameters that are not
// given stay empty too, so the comparison also catches a message that carries a bound it should
// not have.
CValidationFailure Failure(VObj::CMessageId message, int control, CUnicodeString p1 = {},
                           CUnicodeString p2 = {}) {
    return CValidationFailure{message, {p1, p2, {}}, control};
}

TEST(DataExchangeTest, IntRangeValidation_OneValuePerText) {
    struct CCase {
        const char* Text;
        int32_t Minimum;
        int32_t Maximum;
        std::optional<CValidationFailure> Expected;
    };
    // Both bounds belong to the range: with 96 to 2400, the text 2400 passes and 2401 fails.
    // 99999999999 does not fit into 32 bits, so it counts as an invalid number and not as one out
    // of range. INT32_MIN as minimum or INT32_MAX as maximum means no bound on that side, and the
    // message then names just the other one.
    const CCase cases[] = {
        {"1", 1, 100, std::nullopt},
        {"100", 1, 100, std::nullopt},
        {"-7", -10, -5, std::nullopt},
        {"0", 1, 100, Failure(MSG_TRELLIS_VALUE_OUT_OF_RANGE, 1017, u"1", u"100")},
        {"101", 1, 100, Failure(MSG_TRELLIS_VALUE_OUT_OF_RANGE, 1017, u"1", u"100")},
        {"", 1, 100, Failure(MSG_TRELLIS_NEED_NOT_EMPTY_TEXT, 1017)},
        {"12a", 1, 100, Failure(MSG_TRELLIS_INVALID_VALUE, 1017)},
        {" 5", 1, 100, Failure(MSG_TRELLIS_INVALID_VALUE, 1017)},
        {"99999999999", 1, 100, Failure(MSG_TRELLIS_INVALID_VALUE, 1017)},
        // Only a maximum, only a minimum.
        {"50", INT32_MIN, 20, Failure(MSG_TRELLIS_VALUE_OUT_OF_RANGE_MAX, 1017, u"20")},
        {"-50", -20, INT32_MAX, Failure(MSG_TRELLIS_VALUE_OUT_OF_RANGE_MIN, 1017, u"-20")},
        {"-2147483648", INT32_MIN, INT32_MAX, std::nullopt},
        {"2400", 96, 2400, std::nullopt},
        {"2401", 96, 2400, Failure(MSG_TRELLIS_VALUE_OUT_OF_RANGE, 1017, u"96", u"2400")},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Text);
        CControlTable controls;
        controls.Texts[1017] = CUnicodeString(c.Text);
        // A marker that validation must leave alone, even for good text: "100" passes, yet the
        // variable still holds 3 afterwards.
        int32_t value = 3;
        EXPECT_EQ(ValidationOf(controls,
                               [&](CDataExchange& dx) {
                                   DdxIntRange(dx, 1017, value, c.Minimum, c.Maximum);
                               }),
                  c.Expected);
        EXPECT_EQ(value, 3);
    }
}

TEST(DataExchangeTest, IntRangeMessages_ExactTexts) {
    EXPECT_EQ(Failure(MSG_TRELLIS_VALUE_OUT_OF_RANGE, 1, u"1", u"100").GetText(),
              CUnicodeString(u"Please enter a whole number from 1 to 100."));
    EXPECT_EQ(Failure(MSG_TRELLIS_VALUE_OUT_OF_RANGE_MIN, 1, u"-20").GetText(),
              CUnicodeString(u"Please enter a whole number of at least -20."));
    EXPECT_EQ(Failure(MSG_TRELLIS_VALUE_OUT_OF_RANGE_MAX, 1, u"20").GetText(),
              CUnicodeString(u"Please enter a whole number of at most 20."));
    EXPECT_EQ(Failure(MSG_TRELLIS_NEED_NOT_EMPTY_TEXT, 1).GetText(),
              CUnicodeString(u"Please enter a value."));
    EXPECT_EQ(Failure(MSG_TRELLIS_INVALID_VALUE, 1).GetText(),
              CUnicodeString(u"Please enter a whole number."));
    // A failure without a message id gives an empty text.
    EXPECT_EQ(Failure({}, 1).GetText(), CUnicodeString());
}

TEST(DataExchangeTest, IntRangeLoadAndSave_SaveTakesTheTextWithoutTheRange) {
    CControlTable controls;
    int32_t value = -42;
    CDataExchange load(controls, desLoad);
    // Loading does not apply the range either: -42 is shown although the minimum is 0.
    DdxIntRange(load, 5, value, 0, 10);
    EXPECT_EQ(controls.Texts[5], CUnicodeString(u"-42"));

    // 500 lies far above the maximum of 10 and is still stored. The range is enforced in
    // validating mode alone, so a caller has to validate before saving.
    controls.Texts[5] = u"500";
    CDataExchange save(controls, desSave);
    DdxIntRange(save, 5, value, 0, 10);
    EXPECT_EQ(value, 500);
}

TEST(DataExchangeTest, TextValidation_TrimmedLengthChecked) {
    struct CCase {
        const char16_t* Text;
        int MinLength;
        int MaxLength;
        TTrimMode Trim;
        std::optional<CValidationFailure> Expected;
    };
    // The length is measured after trimming. "  abcd  " trimmed on both sides has 4 characters and
    // fits a maximum of 4; trimmed on the right alone, "  abcd" keeps its 6 and is too long. Three
    // blanks untrimmed count as 3 characters, so they satisfy a minimum of 1. A maximum of -1
    // means no limit.
    const CCase cases[] = {
        {u"Batch", 1, 10, tmBoth, std::nullopt},
        {u"   ", 1, 10, tmBoth, Failure(MSG_TRELLIS_NEED_NOT_EMPTY_TEXT, 7)},
        {u"   ", 1, 10, tmNone, std::nullopt},
        {u"ab", 3, 10, tmNone, Failure(MSG_TRELLIS_TEXT_TOO_SHORT, 7, u"3")},
        {u"  abcd  ", 0, 4, tmBoth, std::nullopt},
        {u"  abcd", 0, 4, tmRight, Failure(MSG_TRELLIS_TEXT_TOO_LONG, 7, u"4")},
        {u"anything at all", 0, -1, tmNone, std::nullopt},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(CUnicodeString(c.Text).ToUtf8());
        CControlTable controls;
        controls.Texts[7] = c.Text;
        CUnicodeString value;
        EXPECT_EQ(ValidationOf(controls,
                               [&](CDataExchange& dx) {
                                   dx.Text(7, value, c.MinLength, c.MaxLength, c.Trim);
                               }),
                  c.Expected);
    }
}

TEST(DataExchangeTest, Exchanges_LoadAndSaveThroughTheControls) {
    CControlTable controls;
    // Two lists with the same items: list 20 is exchanged by the item's data, list 21 by its text.
    controls.Lists[20] = {{{10, u"Low"}, {30, u"Normal"}, {60, u"High"}}, -1};
    controls.Lists[21] = controls.Lists[20];
    CUnicodeString name = u" Batch 1 ";
    bool required = true;
    int unit = 2;
    int quality = 60;
    intptr_t noData = 99;
    CUnicodeString level = u"Normal";
    int brightness = 250;
    auto exchange = [&](CDataExchange& dx) {
        dx.Text(1, name, 0, 32, tmBoth);
        dx.Check(2, required);
        // Each pair is a control and the value it stands for. Unit 2 therefore checks control 4
        // and clears control 3 on loading, and a checked control 3 saves as 1.
        dx.Radio({{3, 1}, {4, 2}}, unit);
        DdxListDataInt(dx, 20, quality);
        dx.ListText(21, level);
        dx.Slider(22, brightness);
    };
    CDataExchange load(controls, desLoad);
    exchange(load);
    // The blanks survive loading; trimming takes place on saving, where the name becomes "Batch
    // 1".
    EXPECT_EQ(controls.Texts[1], CUnicodeString(u" Batch 1 "));
    EXPECT_EQ(controls.Limits[1], 32);
    EXPECT_TRUE(controls.Checks[2]);
    EXPECT_FALSE(controls.Checks[3]);
    EXPECT_TRUE(controls.Checks[4]);
    EXPECT_EQ(controls.Lists[20].Selected, 2);
    EXPECT_EQ(controls.Lists[21].Selected, 1);
    EXPECT_EQ(controls.Sliders[22], 250);

    // Changes the controls as an operator would between loading and saving. List 21 loses its
    // selection, so its text is saved as empty.
    controls.Checks = {{2, false}, {3, true}, {4, false}};
    controls.Lists[20].Selected = 0;
    controls.Lists[21].Selected = -1;
    controls.Sliders[22] = -1000;
    CDataExchange save(controls, desSave);
    exchange(save);
    EXPECT_EQ(name, CUnicodeString(u"Batch 1"));
    EXPECT_FALSE(required);
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(quality, 10);
    EXPECT_EQ(level, CUnicodeString());
    EXPECT_EQ(brightness, -1000);

    // No item with the data: nothing selected, and saving answers -1.
    CDataExchange loadMissing(controls, desLoad);
    // The items hold 10, 30 and 60, so 99 matches none and the earlier selection is cleared.
    loadMissing.ListData(20, noData);
    EXPECT_EQ(controls.Lists[20].Selected, -1);
    CDataExchange saveMissing(controls, desSave);
    saveMissing.ListData(20, noData);
    EXPECT_EQ(noData, -1);
}

// A page of a sheet with one bounded number.
class CNumberPage : public CDataExchangeWindow {
public:
    // The page keeps a reference to the value, so the caller's variable has to outlive the page.
    CNumberPage(int32_t& value, const char16_t* text) : m_value(value) {
        m_controls.Texts[1] = text;
    }
    // Counts refused calls as well. The base class saves first, so a refusing page has already
    // stored its number when it answers false.
    bool SaveData() override {
        ++Saves;
        return CDataExchangeWindow::SaveData() && !RefuseSave;
    }
    int Saves = 0;
    bool RefuseSave = false;

protected:
    IDataExchangeControls& GetExchangeControls() override { return m_controls; }
    void DoDataExchange(CDataExchange& dx) override { DdxIntRange(dx, 1, m_value, 1, 100); }

private:
    int32_t& m_value;
    CControlTable m_controls;
};

TEST(DataExchangeTest, ValidateAndSave_SecondWindowFails_NothingSaved) {
    int32_t first = 1;
    int32_t second = 1;
    CNumberPage page1(first, u"50");
    CNumberPage page2(second, u"500");
    // The first page is valid, but 500 on the second breaks the limit of 100. Because validation
    // covers both pages before any saving, the first page's 50 is not stored either. Window is a
    // zero-based index, so 1 is the second page.
    CSaveOutcome outcome = ValidateAndSave({&page1, &page2});
    EXPECT_FALSE(outcome.Saved);
    EXPECT_EQ(outcome.Window, 1);
    EXPECT_EQ(outcome.Failure, Failure(MSG_TRELLIS_VALUE_OUT_OF_RANGE, 1, u"1", u"100"));
    EXPECT_EQ(page1.Saves + page2.Saves, 0);
    EXPECT_EQ(first, 1);
}

TEST(DataExchangeTest, ValidateAndSave_AllValid_SavedInOrderUntilARefusal) {
    int32_t first = 1;
    int32_t second = 1;
    int32_t third = 1;
    CNumberPage page1(first, u"50");
    CNumberPage page2(second, u"60");
    CNumberPage page3(third, u"70");
    EXPECT_TRUE(ValidateAndSave({&page1, &page2, &page3}).Saved);
    EXPECT_EQ(first + second + third, 180);

    // All three pages still validate, but the second now refuses to save. The run stops there: the
    // third page's count stays at 1 from the first run, and Failure is empty because no validation
    // failed.
    page2.RefuseSave = true;
    CSaveOutcome outcome = ValidateAndSave({&page1, &page2, &page3});
    EXPECT_FALSE(outcome.Saved);
    EXPECT_EQ(outcome.Window, 1);
    EXPECT_FALSE(outcome.Failure);
    EXPECT_EQ(page3.Saves, 1);
}

} // namespace
} // namespace Trellis
