/*
 * Stores settings and reads them back through typed, cached, list and enum wrappers, often looking
 * at the same entry as plain text to pin down its stored form. Wrappers are bound to a section and
 * a name, so two objects with the same pair share one stored value. Plain wrappers read the store
 * anew, while cached ones keep what they first loaded or last set. Text that does not parse gives
 * the default, or an empty list for list settings.
 */
#include "foundation/Setup.h"

#include "foundation/ReBarBandPosition.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using VObj::CArray;
using VObj::CUnicodeString;
using TStrings = CArray<CUnicodeString>;
using TBands = CArray<CReBarBandPosition>;

namespace {

class SetupTest : public TestSupport::CIsolatedEnvironment {
protected:
    // What is stored, as a plain text setting sees it.
    static CUnicodeString Stored(const CUnicodeString& name) {
        // The unusual default tells an entry that is missing from one that is stored empty.
        return VObj::CSetup<CUnicodeString>(u"Test\\Section", name, u"<none>").Get();
    }
    static void Store(const CUnicodeString& name, const CUnicodeString& text) {
        VObj::CSetup<CUnicodeString>(u"Test\\Section", name, u"").Set(text);
    }
    // Turns the list into standard strings, which the test macros can compare and print.
    static std::vector<std::string> Utf8(const TStrings& list) {
        std::vector<std::string> out;
        for (const CUnicodeString& s : list)
            out.push_back(s.ToUtf8());
        return out;
    }
};

// Writes raw text and reads it back as T. Calls share one entry, so each overwrites the text of
// the one before; a result equal to fallback means the text was refused.
template <typename T>
T ReadStored(const char* text, T fallback) {
    VObj::CSetup<CUnicodeString>(u"Test\\Section", u"Typed", u"").Set(CUnicodeString(text));
    return VObj::CSetup<T>(u"Test\\Section", u"Typed", fallback).Get();
}

} // namespace

TEST_F(SetupTest, NothingStoredGivesTheDefault) {
    EXPECT_EQ(VObj::CSetup<CUnicodeString>(u"Shell", u"File", u"BatchTypes.xml").Get().ToUtf8(),
              "BatchTypes.xml");
    EXPECT_EQ(VObj::CSetup<int32_t>(u"Shell", u"Width", -1).Get(), -1);
    EXPECT_EQ(VObj::CCacheSetup<bool>(u"Shell", u"Show", true).Get(), true);
    EXPECT_EQ(VObj::CSetup<VObj::CRect>(u"Shell", u"Rect", VObj::CRect(1, 2, 3, 4)).Get(),
              VObj::CRect(1, 2, 3, 4));
    // Filled beforehand to show that Get empties the list when nothing is stored.
    TStrings list{u"left over"};
    VObj::CSetupArray<TStrings>(u"Shell", u"List").Get(list);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(SetupTest, ValuesRoundTripThroughTheirTextForms) {
    VObj::CSetup<bool> flag(u"Test\\Section", u"Flag", false);
    flag.Set(true);
    EXPECT_EQ(Stored(u"Flag").ToUtf8(), "1");
    EXPECT_TRUE(flag.Get());

    VObj::CSetup<uint32_t> colour(u"Test\\Section", u"Colour", 0);
    // The largest value must be written unsigned; a signed form would give -1.
    colour.Set(0xffffffffu);
    EXPECT_EQ(Stored(u"Colour").ToUtf8(), "4294967295");
    EXPECT_EQ(colour.Get(), 0xffffffffu);

    VObj::CSetup<int32_t> width(u"Test\\Section", u"Width", 0);
    width.Set(-17);
    EXPECT_EQ(width.Get(), -17);

    VObj::CSetup<VObj::CRect> rect(u"Test\\Section", u"Rect", VObj::CRect());
    // A negative coordinate shows that the sign survives in the bracketed form.
    rect.Set(VObj::CRect(-5, 10, 800, 600));
    EXPECT_EQ(Stored(u"Rect").ToUtf8(), "[-5 10 800 600]");
    EXPECT_EQ(rect.Get(), VObj::CRect(-5, 10, 800, 600));

    VObj::CSetup<VObj::CTime> time(u"Test\\Section", u"Time", VObj::CTime());
    VObj::CTime when = VObj::CTime::CreateFromUnixSeconds(1'700'000'000);
    time.Set(when);
    EXPECT_EQ(time.Get(), when);

    VObj::CSetup<CUnicodeString> text(u"Test\\Section", u"Text", u"x");
    text.Set(u"");
    EXPECT_EQ(text.Get().ToUtf8(), ""); // stored empty is not "nothing stored"
}

TEST_F(SetupTest, TextThatDoesNotParseGivesTheDefault) {
    struct Case {
        const char* Text;
        // The fallback is 7, so 7 marks refused text. Parsing is strict: 4294967296 is one past
        // the 32-bit range, and a leading blank, trailing letter, minus sign or hex prefix is
        // refused as well.
        uint32_t Expected;
    } unsignedCases[] = {{"42", 42}, {"4294967295", 4294967295u},
                         {"-1", 7},  {"4294967296", 7},
                         {"12a", 7}, {" 12", 7},
                         {"", 7},    {"0x10", 7}};
    for (const Case& c : unsignedCases)
        EXPECT_EQ(ReadStored<uint32_t>(c.Text, 7), c.Expected) << c.Text;

    // The lowest 32-bit value is accepted; 2147483648, one above the highest, gives the fallback.
    EXPECT_EQ(ReadStored<int32_t>("-2147483648", 5), INT32_MIN);
    EXPECT_EQ(ReadStored<int32_t>("2147483648", 5), 5);
    EXPECT_EQ(ReadStored<bool>("maybe", true), true);
    EXPECT_EQ(ReadStored<bool>("0", true), false);
    // Three numbers do not fill part of the rectangle; the default is taken whole.
    EXPECT_EQ(ReadStored<VObj::CRect>("[1 2 3]", VObj::CRect(9, 9, 9, 9)), VObj::CRect(9, 9, 9, 9));
    EXPECT_EQ(ReadStored<VObj::CTime>("yesterday", VObj::CTime::CreateFromUnixSeconds(5)),
              VObj::CTime::CreateFromUnixSeconds(5));
}

TEST_F(SetupTest, TextListsEscapeCommasAndBackslashes) {
    VObj::CSetupArray<TStrings> setting(u"Test\\Section", u"List");
    // Set trims the blanks around " e " and puts a backslash before commas and backslashes inside
    // an item, so a bare comma can separate items.
    setting.Set(TStrings{u"a,b", u"c\\d", u" e "});
    EXPECT_EQ(Stored(u"List").ToUtf8(), "a\\,b,c\\\\d,e");
    TStrings list;
    setting.Get(list);
    EXPECT_EQ(Utf8(list), (std::vector<std::string>{"a,b", "c\\d", "e"}));

    setting.Set(TStrings());
    EXPECT_EQ(Stored(u"List").ToUtf8(), "");

    // Reading does not trim, so " a , b " keeps its blanks. A backslash makes the next character
    // literal: "a\b" reads as "ab". With nothing after it, as in "x\", the whole list comes back
    // empty. One comma separates two empty items, but empty text holds none.
    struct Case {
        const char* Text;
        std::vector<std::string> Items;
    } cases[] = {{"x\\", {}},
                 {",", {"", ""}},
                 {"a,", {"a", ""}},
                 {"", {}},
                 {" a , b ", {" a ", " b "}},
                 {"\\\\\\,", {"\\,"}},
                 {"a\\b", {"ab"}}};
    for (const Case& c : cases) {
        Store(u"List", c.Text);
        setting.Get(list);
        EXPECT_EQ(Utf8(list), c.Items) << c.Text;
    }
}

TEST_F(SetupTest, BandPositionListsAreValidatedWhole) {
    VObj::CSetupArray<TBands> setting(u"Shell\\Frames", u"ToolbarPositions");
    setting.Set(TBands{{7, 120, true, false}, {9, 80, false, true}});
    EXPECT_EQ(
        VObj::CSetup<CUnicodeString>(u"Shell\\Frames", u"ToolbarPositions", u"").Get().ToUtf8(),
        "[7 120 1 0],[9 80 0 1]");
    TBands bands;
    setting.Get(bands);
    EXPECT_EQ(bands, (TBands{{7, 120, true, false}, {9, 80, false, true}}));

    // One bad entry, a missing number, a trailing comma or leftover text empties the whole list,
    // including the entries that were well formed.
    struct Case {
        const char* Text;
        int Count;
    } cases[] = {{"[7 120 1 0],junk", 0}, {"[7 120 1]", 0},  {"[1 2 3 4],", 0},
                 {"[-3 0 5 -1]", 1},      {"[1 2 3 4]x", 0}, {"[1 2 3 4],[5 6 0 0]", 2}};
    VObj::CSetup<CUnicodeString> raw(u"Shell\\Frames", u"ToolbarPositions", u"");
    for (const Case& c : cases) {
        raw.Set(c.Text);
        setting.Get(bands);
        EXPECT_EQ(bands.Size(), c.Count) << c.Text;
    }
    // Negative numbers are fine for the first two fields; the last two are flags, here 5 and -1.
    raw.Set(u"[-3 0 5 -1]");
    setting.Get(bands);
    EXPECT_EQ(bands[0], (CReBarBandPosition{-3, 0, true, true})); // non-zero is true
}

TEST_F(SetupTest, CachedSettingKeepsItsValueWhenAnotherProcessChangesIt) {
    VObj::CSetup<CUnicodeString> plainText(u"Shell", u"Server", u"");
    VObj::CCacheSetup<CUnicodeString> cachedText(u"Shell", u"Server", u"");
    VObj::CCacheSetup<int32_t> cachedInt(u"Shell", u"Width", 0);
    VObj::CSetup<int32_t> plainInt(u"Shell", u"Width", 0);
    VObj::CCacheSetupArray<TStrings> cachedList(u"Shell\\URLs_List", u"URLStrs");
    VObj::CSetupArray<TStrings> plainList(u"Shell\\URLs_List", u"URLStrs");
    plainText.Set(u"first");
    plainInt.Set(10);
    plainList.Set(TStrings{u"one"});
    // These reads fill the caches and must come before the child process writes, or the cached
    // objects would load the new values.
    EXPECT_EQ(cachedText.Get().ToUtf8(), "first");
    EXPECT_EQ(cachedInt.Get(), 10);
    TStrings list;
    cachedList.Get(list);

    // The store is changed from a second process; the exit code 0 shows that the writes went
    // through before the values are compared.
    ASSERT_EQ(TestSupport::RunInChildProcess([] {
                  VObj::CSetup<CUnicodeString>(u"Shell", u"Server", u"").Set(u"second server");
                  VObj::CSetup<int32_t>(u"Shell", u"Width", 0).Set(2000);
                  VObj::CSetupArray<TStrings>(u"Shell\\URLs_List", u"URLStrs")
                      .Set(TStrings{u"one", u"two"});
              }),
              0);

    // From here the pairs differ: the cached object answers with the value it loaded, the plain
    // one with what the child stored.
    EXPECT_EQ(cachedText.Get().ToUtf8(), "first");
    EXPECT_EQ(plainText.Get().ToUtf8(), "second server");
    EXPECT_EQ(cachedInt.Get(), 10);
    EXPECT_EQ(plainInt.Get(), 2000);
    cachedList.Get(list);
    EXPECT_EQ(Utf8(list), std::vector<std::string>{"one"});
    plainList.Get(list);
    EXPECT_EQ(Utf8(list), (std::vector<std::string>{"one", "two"}));
}

TEST_F(SetupTest, CachedSetWritesThroughAndLoads) {
    VObj::CCacheSetup<VObj::CRect> cached(u"Shell\\Frames", u"MainFrameRect", VObj::CRect());
    cached.Set(VObj::CRect(1, 2, 3, 4));
    // Changes the store behind the cached object, which keeps the rectangle from its own Set.
    VObj::CSetup<CUnicodeString>(u"Shell\\Frames", u"MainFrameRect", u"").Set(u"[5 6 7 8]");
    EXPECT_EQ(cached.Get(), VObj::CRect(1, 2, 3, 4)); // Set loaded the cache
    EXPECT_EQ(VObj::CSetup<VObj::CRect>(u"Shell\\Frames", u"MainFrameRect", VObj::CRect()).Get(),
              VObj::CRect(5, 6, 7, 8));

    VObj::CCacheSetup<int32_t> number(u"Shell", u"Number", 3);
    // Set without an earlier Get still reaches the store.
    number.Set(4);
    EXPECT_EQ(VObj::CSetup<int32_t>(u"Shell", u"Number", 0).Get(), 4);
}

TEST_F(SetupTest, CachedIntLoadsOnceUnderConcurrentFirstReads) {
    // Differs from the default 0, so a thread that read before loading had finished would show up.
    VObj::CSetup<int32_t>(u"Shell", u"Shared", 0).Set(77);
    VObj::CCacheSetup<int32_t> cached(u"Shell", u"Shared", 0);
    std::vector<std::thread> threads;
    std::vector<int> seen(8, 0);
    // The index is copied because the loop variable changes while the threads run. Each thread
    // writes its own element of seen, which therefore needs no lock.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < 50; ++n)
                seen[i] = cached.Get();
        });
    // The results may be read once the writers have ended.
    for (std::thread& t : threads)
        t.join();
    for (int value : seen)
        EXPECT_EQ(value, 77);
}

TEST_F(SetupTest, EnumSettingStoresNames) {
    // The null name ends the table; the value 0 cannot, since it also belongs to "Tiny".
    static const VObj::CEnumItem table[] = {
        {0, u"Tiny"}, {1, u"Small"}, {2, u"Medium"}, {0, nullptr}};
    VObj::CCacheSetupEnum scale(u"Shell\\PageView", u"ThumbnailScale", 1, table);
    // Nothing is stored yet, so this is the default, 1.
    EXPECT_EQ(scale.Get(), 1);
    scale.Set(2);
    VObj::CSetup<CUnicodeString> raw(u"Shell\\PageView", u"ThumbnailScale", u"");
    EXPECT_EQ(raw.Get().ToUtf8(), "Medium");

    struct Case {
        const char* Text;
        int Expected;
    } cases[] = {{"tiny", 0}, {"MEDIUM", 2}, {"Huge", 1}, {"2", 1}, {"", 1}};
    for (const Case& c : cases) {
        raw.Set(c.Text);
        // A fresh object is needed for each text, because scale has its value cached. Names match
        // in any letter case; "2" is a number, not a name, and gives the default.
        EXPECT_EQ(VObj::CCacheSetupEnum(u"Shell\\PageView", u"ThumbnailScale", 1, table).Get(),
                  c.Expected)
            << c.Text;
    }
    // A value without a name in the table cannot be stored.
    EXPECT_THROW(scale.Set(9), VObj::CInternalError);
}
