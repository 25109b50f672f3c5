// The GUI-free rules of scanning: paper sizes and units, nearest values,
// source kinds, the preview's selection geometry, the scan wrapper.
#include "intake/PaperSizes.h"
#include "intake/ScanSourceKinds.h"
#include "intake/ScanSupportFixture.h"
#include "intake/ScanValueRules.h"
#include "intake/ScanWrapper.h"
#include "intake/SelectionPosition.h"
#include "platform/feedwell/OptionMapping.h"
#include "platform/feedwell/ScanSettings.h"
#include "resources/messages/scan.h"
#include "support/SaneTestBackend.h"
#include "workspace/BatchTypesFile.h"

#include <gtest/gtest.h>

using VObj::CRect;
using VObj::CSize;
using VObj::CUnicodeString;

// Sizes are in thousandths of an inch. Width and height are compared separately with a tolerance
// of 4 that includes the limit: 8504 is still Letter, 8505 is Custom. {8272, 11689} is off by 4 on
// both sides, in opposite directions, and still counts as A4.
TEST(PaperSizesTest, FindPaperSizeType_Table) {
    const struct {
        CSize Size;
        int32_t Type;
    } cases[] = {
        {{8272, 11689}, pstA4},     // within 4 of A4
        {{11693, 8268}, pstCustom}, // landscape A4 is not looked up
        {{8500, 13000}, pstFolio},  // Folio before German Legal Fanfold
        {{8500, 11000}, pstLetter}, {{8504, 11000}, pstLetter},
        {{8505, 11000}, pstCustom}, {{3880, 7500}, pstEnvelopeMonarch},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPaperSizeType(c.Size), c.Type) << c.Size.cx << "x" << c.Size.cy;
    EXPECT_EQ(GetPaperSize(pstA3), (CSize{11693, 16535}));
    EXPECT_EQ(GetPaperSizeName(pstA4), VObj::GetMessageText(MSG_PL_A4_SIZE));
    EXPECT_EQ(GetPaperSizeName(pstNone), VObj::GetMessageText(MSG_PL_SCAN_DIALOG_MAXSIZE));
    // pstNone has a name to show but no size of its own, so a caller must handle it before asking
    // for the size. A type outside the table, such as 43, throws in the same way.
    EXPECT_THROW(GetPaperSize(pstNone), VObj::CInternalError);
    EXPECT_THROW(GetPaperSize(43), VObj::CInternalError);
    EXPECT_EQ(GetOfferablePaperTypes().size(), 25u);
}

// The custom type is followed by its button and a separator, and the standard sizes come after
// that. The separator is there even when no standard size follows, as the list made from pstNone
// alone shows.
TEST(PaperSizesTest, BuildPaperSizeItems_SourceTypes_EntriesInOrder) {
    bool onlyNone = false;
    EXPECT_EQ(BuildPaperSizeItems({pstNone}, onlyNone),
              (std::vector<CPaperSizeItem>{{pikPaperSizeType, pstNone}, {pikSeparator, 0}}));
    EXPECT_TRUE(onlyNone);
    // Fanfold is never offered.
    EXPECT_EQ(BuildPaperSizeItems({pstCustom, pstA4, pstFanfold}, onlyNone),
              (std::vector<CPaperSizeItem>{{pikPaperSizeType, pstCustom},
                                           {pikCustomButton, 0},
                                           {pikSeparator, 0},
                                           {pikPaperSizeType, pstA4}}));
    // The flag was true after the first call, so this proves that BuildPaperSizeItems writes it on
    // every outcome tested and does not merely set it.
    EXPECT_FALSE(onlyNone);
}

// The old corner survives a custom size only as far as the page allows. A width of 4000 at 6000
// would end at 10000, so the left edge moves back by 1500 to 4500, while the top stays since 1000
// + 5000 fits into 14000. The size 8270 by 11690 lies within the tolerance of A4 and is replaced
// by the exact 8268 by 11693.
TEST(PaperSizesTest, PaperChoices_RectanglesWithinTheLargestPage) {
    const CSize max{8500, 14000};
    EXPECT_EQ(ChoosePaperType(pstNone, max, CRect(1, 2, 3, 4)),
              (CPaperChoice{pstNone, CRect(0, 0, 8500, 14000)}));
    // Custom keeps the rectangle it was given, unlike the other types, which ignore it and start
    // at 0, 0.
    EXPECT_EQ(ChoosePaperType(pstCustom, max, CRect(1, 2, 3, 4)),
              (CPaperChoice{pstCustom, CRect(1, 2, 3, 4)}));
    EXPECT_EQ(ChoosePaperType(pstA4, max, CRect()),
              (CPaperChoice{pstA4, CRect(0, 0, 8268, 11693)}));
    // A custom size kept at the old corner, pushed back inside the page.
    EXPECT_EQ(ApplyCustomPaperSize({4000, 5000}, pstCustom, CRect(6000, 1000, 7000, 2000), max),
              (CPaperChoice{pstCustom, CRect(4500, 1000, 8500, 6000)}));
    // A size that is a standard one takes that type, at 0, 0 from a standard type.
    EXPECT_EQ(ApplyCustomPaperSize({8270, 11690}, pstLetter, CRect(100, 100, 200, 200), max),
              (CPaperChoice{pstA4, CRect(0, 0, 8268, 11693)}));
}

// Formatting and reading do not round alike. 8268 is 210.007 mm and shows as 210.0, but 210.0 mm
// is 8267.7 and is cut to 8267, so a round trip can lose a unit.
TEST(PaperSizesTest, CustomSizeUnits_FormatReadAndValidate) {
    EXPECT_EQ(FormatCustomSize(8268, 20000, muMillimetres), u"210.0");
    int32_t value = 0;
    ASSERT_TRUE(ReadCustomSize(u"210.0", muMillimetres, value));
    EXPECT_EQ(value, 8267);
    // 8.268 rounds up to 8.27 because the maximum of 8270 still allows it. With a maximum of 8268
    // the text itself would be refused on reading, so it is rounded down instead.
    EXPECT_EQ(FormatCustomSize(8268, 8270, muInches), u"8.27");
    EXPECT_EQ(FormatCustomSize(8268, 8268, muInches), u"8.26"); // 8.27 would pass the maximum
    // An empty field is readable and means 0, and a negative number is raised to 0. Text that is
    // no number is what makes the reading fail.
    ASSERT_TRUE(ReadCustomSize(u"", muInches, value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(ReadCustomSize(u"8,5x", muInches, value));
    ASSERT_TRUE(ReadCustomSize(u"-3", muInches, value));
    EXPECT_EQ(value, 0);

    const CSize max{8500, 14000};
    // A size equal to the maximum is accepted.
    EXPECT_FALSE(ValidateCustomSize(u"8.5", u"14", max, muInches).Failed());
    // The empty width reads as 0 and breaks the width rule. The failure carries what the message
    // needs, the limit with two decimals and the unit, and the id of the control at fault.
    const CScanDataFailure empty = ValidateCustomSize(u"", u"14", max, muInches);
    EXPECT_EQ(empty.Id, MSG_PL_SCAN_DIALOG_WIDTH_RESTRICTIONS);
    EXPECT_EQ(empty.Params[0], u"8.50");
    EXPECT_EQ(empty.Params[1], VObj::GetMessageText(MSG_PL_SCAN_DIALOG_INCHES));
    EXPECT_EQ(empty.ControlId, CustomWidthControlId);
    // 100 mm is within the width, but 356 mm is about 14016 against a limit of 14000. The limit is
    // reported in the unit of the input: 14 inches are 355.60 mm.
    const CScanDataFailure tall = ValidateCustomSize(u"100", u"356", max, muMillimetres);
    EXPECT_EQ(tall.Id, MSG_PL_SCAN_DIALOG_HEIGHT_RESTRICTIONS);
    EXPECT_EQ(tall.Params[0], u"355.60");
    EXPECT_EQ(tall.ControlId, CustomHeightControlId);
}

// The fraction sets how far a value may lie from the target, on both sides. For 200 and 0.3 that
// is 140 to 260, where 240 beats 150 by 40 to 50. For 600 it is 420 to 780, which neither 400 nor
// 1200 reaches, so the answer is -1.
TEST(ScanValueRulesTest, FindNearestValue_Table) {
    const struct {
        std::vector<int32_t> Values;
        int32_t Target;
        double Fraction;
        int32_t Result;
    } cases[] = {
        {{100, 200, 300}, 250, 0.3, 200}, // a tie keeps the smaller
        {{150, 1200}, 75, 0.5, -1},       // 38..112 only
        {{300}, 200, 0.3, -1},            // 300 is above 260
        {{150, 240, 400, 1200}, 200, 0.3, 240},
        {{150, 240, 400, 1200}, 600, 0.3, -1},
        {{}, 75, 0.5, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindNearestValue(c.Values, c.Target, c.Fraction), c.Result) << c.Target;
    // The list must be sorted already; one out of order is treated as a programming error. Equal
    // neighbours are allowed, as the next check shows.
    EXPECT_THROW(FindNearestValue({300, 200}, 200, 0.3), VObj::CInternalError);
    EXPECT_TRUE(IsAscending({1, 1, 2}));
    EXPECT_FALSE(IsAscending({2, 1}));
}

TEST(ScanValueRulesTest, EscapeFileNameAndSourceKinds_Table) {
    // Escaped characters become a percent sign and their decimal code, not the hexadecimal one
    // known from URLs: a space is 32, the brackets are 40 and 41.
    EXPECT_EQ(EscapeFileName(u"Scanner 1 (TWAIN)"), u"Scanner%321%32%40TWAIN%41");
    EXPECT_EQ(GetScanSourceKindSuffix(sstIsis), u" (ISIS)");
    // The suffix for sstTwain reads SANE, although ToFeedwellSourceKind still maps the same kind
    // to fskTwain. The shown text therefore cannot be used to find the kind.
    EXPECT_EQ(GetScanSourceKindSuffix(sstTwain), u" (SANE)");
    EXPECT_EQ(GetScanSourceKindSuffix(sstWia), u" (WIA)");
    EXPECT_EQ(GetScanSourceKindSuffix(sstVirtualScan),
              CUnicodeString(u" (") + VObj::GetMessageText(MSG_PL_IMPORT_FROM_FOLDER) + u")");
    // An unknown kind gives an empty suffix, whereas the mapping to a Feedwell kind throws for one
    // it cannot express, such as the import from a folder.
    EXPECT_EQ(GetScanSourceKindSuffix(7), u"");
    EXPECT_EQ(ToFeedwellSourceKind(sstIsis), Feedwell::fskIsis);
    EXPECT_EQ(ToFeedwellSourceKind(sstTwain), Feedwell::fskTwain);
    EXPECT_EQ(ToFeedwellSourceKind(sstWia), Feedwell::fskWia);
    EXPECT_THROW(ToFeedwellSourceKind(sstVirtualScan), VObj::CInternalError);
    EXPECT_EQ(GetSourceKindName(Feedwell::fskIsis), u"ISIS");
    EXPECT_EQ(GetSourceKindName(3), u"All");
}

// A selection is stored as four fractions of the picture, each measured inwards from its own side,
// so it survives a change of the picture's size. PixelRect is derived from them by Layout.
TEST(SelectionGeometryTest, FractionsPixelsAndPageRects) {
    const CRect image(20, 20, 220, 120); // 200 by 100
    CSelectionPosition s;
    s.Layout(image);
    EXPECT_EQ(s.PixelRect, image); // all 0: the whole picture
    // The left fraction is (70 - 20) / 200 and the top (45 - 20) / 100. The right margin is (220 -
    // 170) / 200 and the bottom (120 - 95) / 100, so all four are 0.25.
    s.SetPixelRect(CRect(70, 45, 170, 95), image);
    EXPECT_DOUBLE_EQ(s.Left, 0.25);
    EXPECT_DOUBLE_EQ(s.Top, 0.25);
    EXPECT_DOUBLE_EQ(s.RightMargin, 0.25);
    EXPECT_DOUBLE_EQ(s.BottomMargin, 0.25);
    s.Layout(CRect(0, 0, 400, 200));
    EXPECT_EQ(s.PixelRect, CRect(100, 50, 300, 150));
    // The same fractions serve for paper units: a quarter of 8000 off each side leaves 2000 to
    // 6000, and a quarter of 4000 leaves 1000 to 3000.
    EXPECT_EQ(s.ToPageRect({8000, 4000}), CRect(2000, 1000, 6000, 3000));

    // Without a picture nothing is divided by zero.
    s.SetPixelRect(CRect(5, 5, 10, 10), CRect());
    EXPECT_EQ(s.Left, 0.0);
    EXPECT_EQ(s.BottomMargin, 0.0);
    // A page larger than the largest page gives margins of 0.
    const CSelectionPosition big =
        CSelectionPosition::FromPageRect(CRect(0, 0, 9000, 9000), {8000, 8000});
    EXPECT_EQ(big.RightMargin, 0.0);
    EXPECT_EQ(big.BottomMargin, 0.0);
    EXPECT_EQ(CSelectionPosition::FromPageRect(CRect(1, 1, 2, 2), {0, 0}), CSelectionPosition());
    CSelectionPosition negative;
    negative.Left = -0.1;
    // FromPageRect cuts negative margins to 0, but Layout does not repair a negative fraction and
    // throws.
    EXPECT_THROW(negative.Layout(image), VObj::CInternalError);
}

// A border of 20 is kept on each side, so an area of 240 has room for 200. The picture of 400 by
// 100 shrinks to 200 by 50 and its top is 20 + (200 - 50) / 2 = 95.
TEST(SelectionGeometryTest, LayoutPreviewImage_FitsCentredAndKeepsTheOldOneWithoutPicture) {
    // A picture twice as wide as the room: half its size, centred vertically.
    EXPECT_EQ(LayoutPreviewImage(CRect(0, 0, 240, 240), {400, 100}, CRect()),
              CRect(20, 95, 220, 145));
    const CRect previous(1, 2, 3, 4);
    EXPECT_EQ(LayoutPreviewImage(CRect(0, 0, 240, 240), {0, 0}, previous), previous);
    // An area of 30 is smaller than the two borders together. With no room left, the previous
    // rectangle is returned, just as it is for a picture without a size.
    EXPECT_EQ(LayoutPreviewImage(CRect(0, 0, 30, 30), {10, 10}, previous), previous);
}

// The right and bottom of the frame lie outside it, so 109 and 59 are the last points that hit and
// 110 is a miss. At a corner the corner's code is returned, not that of one of its two sides.
TEST(SelectionGeometryTest, HitTestDragAndKeys_Table) {
    const CRect frame(10, 10, 110, 60);
    const struct {
        VObj::CPoint Point;
        int32_t Hit;
    } hits[] = {{{10, 30}, shLeft},       {{109, 30}, shRight},
                {{50, 10}, shTop},        {{50, 59}, shBottom},
                {{10, 10}, shTopLeft},    {{109, 10}, shTopRight},
                {{10, 59}, shBottomLeft}, {{109, 59}, shBottomRight},
                {{50, 30}, shInside},     {{110, 30}, shNone},
                {{5, 5}, shNone}};
    for (const auto& h : hits)
        EXPECT_EQ(HitTestSelection(frame, h.Point), h.Hit) << h.Point.x << "," << h.Point.y;

    const CRect image(0, 0, 200, 100);
    bool moved = false;
    // Resizing past the picture's right edge is cut there.
    VObj::CSize offset = GetDragOffset(shRight, frame, {109, 30});
    // The offset taken when the drag began is passed along with the pointer, so the edge follows
    // the pointer from where it was gripped. Resizing changes the right edge alone and does not
    // set the moved flag.
    EXPECT_EQ(TrackSelection(shRight, frame, {300, 30}, offset, image, moved),
              CRect(10, 10, 200, 60));
    EXPECT_FALSE(moved);
    // Moving past it pushes the frame back inside.
    offset = GetDragOffset(shInside, frame, {50, 30});
    // The pointer went 200 to the right, which would put the frame at 210 to 310. It keeps its
    // width of 100 and ends flush with the picture's edge at 200.
    EXPECT_EQ(TrackSelection(shInside, frame, {250, 30}, offset, image, moved),
              CRect(100, 10, 200, 60));
    EXPECT_TRUE(moved);
    EXPECT_EQ(MoveSelectionByKey(frame, 10, 0, image), CRect(20, 10, 120, 60));
    // A frame already at the edge stays as it is when a key pushes it further.
    EXPECT_EQ(MoveSelectionByKey(CRect(100, 10, 200, 60), 1, 0, image), CRect(100, 10, 200, 60));
}

// The estimate is in kilobytes without compression. A4 at 300 dpi has about 8.7 million pixels,
// which is 1062 KB at one bit each and 24 times as much in colour. Without a paper size there is
// nothing to multiply and the result is 0.
TEST(ScanWrapperRulesTest, EstimateAndLimits) {
    Feedwell::CScanSourceSettings s;
    s.SetColorMode(Feedwell::cmBlackWhite);
    s.SetResolution(300);
    s.SetPaperType(pstA4);
    EXPECT_EQ(EstimateImageSize(s), 1062);
    s.SetColorMode(Feedwell::cmDefault);
    EXPECT_EQ(EstimateImageSize(s), 25491); // counts as colour
    s.SetPaperType(pstNone);
    EXPECT_EQ(EstimateImageSize(s), 0);
    EXPECT_THROW(GetBitsPerPixel(4), VObj::CInternalError);

    s.SetColorMode(Feedwell::cmBlackWhite);
    s.SetPaperType(pstA4);
    const CSize max{8500, 14000};
    // The free space must be at least twice the estimate: 2 * 1062 = 2124 is accepted and 2123 is
    // refused.
    EXPECT_TRUE(CheckScanLimits(s, max, 2124, u"/scans", muInches).IsEmpty());
    EXPECT_EQ(CheckScanLimits(s, max, 2123, u"/scans", muInches),
              VObj::GetMessageText(MSG_PL_NO_AVAILABLE_DISK_SPACE_FOR_IMAGE, u"/scans"));
    s.SetPaperType(pstCustom);
    s.SetPageRect(CRect(0, 0, 8501, 1000));
    // One unit over the width is enough for a refusal of a custom size. The space of -1 does not
    // count as a shortage, as the passing A3 check below confirms.
    EXPECT_EQ(CheckScanLimits(s, max, -1, u"/scans", muInches),
              VObj::GetMessageText(MSG_PL_SCAN_DIALOG_WIDTH_RESTRICTIONS, u"8.50",
                                   VObj::GetMessageText(MSG_PL_SCAN_DIALOG_INCHES)));
    // A standard size wider than the source is not refused; a taller one is.
    s.SetPaperType(pstA3);
    s.SetPageRect(CRect(0, 0, 11693, 16535));
    EXPECT_FALSE(CheckScanLimits(s, max, -1, u"/scans", muInches).IsEmpty());
    s.SetPageRect(CRect(0, 0, 11693, 13000));
    EXPECT_TRUE(CheckScanLimits(s, max, -1, u"/scans", muInches).IsEmpty());

    s.SetUseFeeder(false);
    EXPECT_FALSE(ComputeMultiPageFlag(s));
    s.SetMultiPageOptions({false, 3, 1});
    // The feeder is still off here, so the multi-page options alone turn the flag on.
    EXPECT_TRUE(ComputeMultiPageFlag(s));
}

// The preview settings are derived from a copy. Rotation and multi-page scanning are switched off,
// and the page becomes the largest one the source reports, so that the operator sees the whole
// glass.
TEST(ScanWrapperRulesTest, CreatePreviewSettings_OnePageWholePageNearly75Dpi) {
    Feedwell::CCapabilityData data;
    data.Resolutions = {150, 300};
    data.MaxPageSize = {8500, 11700};
    const Feedwell::CScanSourceCapabilities caps(data);
    Feedwell::CScanSettings settings;
    settings.SetFlag(true);
    settings.SetUIMode(Feedwell::uiNativeProfile);
    settings.GetSourceSettings()->SetRotation(90);
    settings.GetSourceSettings()->SetMultiPageOptions({true, 5, 1});
    auto preview = CScanWrapper::CreatePreviewSettings(settings, caps);
    EXPECT_FALSE(preview->GetFlag());
    EXPECT_EQ(preview->GetUIMode(), Feedwell::uiOwnDialog);
    auto s = preview->GetSourceSettings();
    EXPECT_EQ(s->GetRotation(), 0);
    EXPECT_EQ(s->GetMultiPageOptions(), (Feedwell::CMultiPageOptions{false, 5, 0}));
    EXPECT_EQ(s->GetPaperType(), pstCustom);
    EXPECT_EQ(s->GetPageRect(), CRect(0, 0, 8500, 11700));
    EXPECT_EQ(s->GetResolution(), 150); // nothing between 38 and 112: the lowest
    EXPECT_EQ(settings.GetSourceSettings()->GetRotation(), 90); // the original stays

    data.Resolutions = {50, 75, 100};
    data.MaxPageSize = {1, 1};
    auto small =
        CScanWrapper::CreatePreviewSettings(settings, Feedwell::CScanSourceCapabilities(data));
    // A largest page of 1 by 1 is not used as a rectangle, so the paper type becomes pstNone. The
    // resolution of 75 is in the list and is taken exactly.
    EXPECT_EQ(small->GetSourceSettings()->GetPaperType(), pstNone);
    EXPECT_EQ(small->GetSourceSettings()->GetResolution(), 75);
}

namespace {

// The scan dialog as the wrapper sees it.
class CScriptedDialog : public IScanWrapperDialog {
public:
    // The return value stands for the operator's data being valid or not, and a test sets it
    // through Accept.
    bool SaveData() override {
        ++Saves;
        return Accept;
    }
    void LoadData() override { ++Loads; }
    void LoadPreviewImage(const CUnicodeString& path) override { Previews.push_back(path); }

    bool Accept = true;
    int Saves = 0;
    int Loads = 0;
    std::vector<CUnicodeString> Previews;
};

class ScanWrapperTest : public CScanSupportFixture {};

} // namespace

TEST_F(ScanWrapperTest, StartPreview_TestDevice_PreviewFileOfTheBatchTypeShown) {
    TestSupport::CTempFolder target;
    CScriptedDialog dialog;
    Feedwell::CScanSettings settings;
    // The wrapper gets a plain pointer to the dialog, which is declared before it and so is
    // destroyed after it. The 12 is the batch type id that returns in the name of the preview
    // file.
    auto wrapper = VObj::MakeObject<CScanWrapper>(TestSupport::FindTestSource(), settings,
                                                  target.Path(), &dialog, nullptr, 12);
    ASSERT_TRUE(wrapper->HasPreview());
    // When the dialog refuses to save its data, no scan may start. The same wrapper must be able
    // to start one afterwards.
    dialog.Accept = false;
    EXPECT_FALSE(wrapper->StartPreview());
    EXPECT_FALSE(wrapper->IsScanning());
    dialog.Accept = true;
    ASSERT_TRUE(wrapper->StartPreview());
    EXPECT_TRUE(wrapper->IsScanning());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Events arrive only while someone waits for them, so the loop has to drive the backend. The
    // deadline turns a scan that hangs into a failure.
    while (wrapper->IsScanning() && std::chrono::steady_clock::now() < end)
        TestSupport::StartSaneTestBackend()->WaitForEvents(20);
    ASSERT_FALSE(wrapper->IsScanning());
    ASSERT_EQ(dialog.Previews.size(), 1u);
    EXPECT_EQ(dialog.Previews[0], GetScanPreviewPath(12, {}));
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    const Image::CImageInfo info = services->Open(dialog.Previews[0])->GetPageInfo(0);
    EXPECT_EQ(info.XResolution, 75);
    // 200 / 25.4 * 75 is 590.55, and the tolerance of 1 leaves room for either rounding.
    EXPECT_NEAR(info.Width, 590, 1); // the whole 200 mm at 75 dpi

    wrapper->ResetToDefaults();
    // One load in total also means that the preview itself did not reload the dialog.
    EXPECT_EQ(dialog.Loads, 1);
    EXPECT_EQ(wrapper->GetSettings().GetSourceSettings()->GetResolution(), 50);
}
