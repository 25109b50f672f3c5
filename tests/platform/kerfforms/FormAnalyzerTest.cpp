#include "platform/kerfforms/KerfFormsInterfaces.h"
#include "platform/kerfforms/KerfFormsObjects.h"

#include "TestPages.h"
#include "support/ImageBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace FormAnalyzer;
using KerfTest::CPoint;
using KerfTest::CTestPage;

struct CLimits {
    int32_t Squares = 1; // the station's defaults
    int32_t Text = 0;
    int32_t Barcodes = 0;
    int32_t Blackness = -1;
    // Margins in inches; none: the border is found automatically.
    bool Margins = false;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

bool IsEmpty(const CTestPage& page, const CLimits& limits = {}) {
    KerfForms::RegisterKerfFormsObjects();
    TestSupport::CTempFolder folder;
    auto analyzer = VObj::CreateObject<IFormAnalyzer>(KerfForms::FormAnalyzerName);
    auto params =
        VObj::CreateObject<IEmptyPageDetectionParams>(KerfForms::EmptyPageDetectionParamsName);
    params->SetMaxBlackSquaresCount(limits.Squares);
    params->SetMaxTextObjectsCount(limits.Text);
    params->SetMaxBarcodesCount(limits.Barcodes);
    params->SetMaxBlacknessPercentage(limits.Blackness);
    if (limits.Margins) {
        auto rect = VObj::CreateObject<IRestrictionRect>(KerfForms::RestrictionRectName);
        auto inches = [](double v) { return Image::CRational{int32_t(v * 1440), 1440}; };
        rect->SetMargin(rsLeft, inches(limits.Left));
        rect->SetMargin(rsRight, inches(limits.Right));
        rect->SetMargin(rsTop, inches(limits.Top));
        rect->SetMargin(rsBottom, inches(limits.Bottom));
        params->SetRestrictionRect(rect);
    }
    return analyzer->IsEmptyPage(page.Load(folder.PathUtf8()), *params);
}

// Punch holes 12 mm from the left edge, 6 mm across.
void AddPunchHoles(CTestPage& page, int count, bool ring) {
    for (int i = 0; i < count; ++i)
        page.AddDisc(0.47, 11.69 * (i + 1) / (count + 1), 0.24, ring);
}

struct CFixture {
    const char* Name;
    std::function<void(CTestPage&)> Draw;
    bool Empty; // under the station's defaults
};

// Blank sheets as scanners deliver them, and faint but real pages.
const CFixture Fixtures[] = {
    {"white", [](CTestPage&) {}, true},
    {"scanner_specks", [](CTestPage& p) { p.AddSpecks(400, 3, 7); }, true},
    {"dust", [](CTestPage& p) { p.AddSpecks(40, 6, 11); }, true},
    {"two_punch_holes", [](CTestPage& p) { AddPunchHoles(p, 2, false); }, true},
    {"four_punch_hole_rings", [](CTestPage& p) { AddPunchHoles(p, 4, true); }, true},
    {"edge_shadows",
     [](CTestPage& p) {
         p.AddEdgeShadow(0, 0.15, 1);
         p.AddEdgeShadow(1, 0.08, 2);
         p.AddEdgeShadow(2, 0.3, 3);
     },
     true},
    {"shadow_holes_and_specks",
     [](CTestPage& p) {
         p.AddEdgeShadow(3, 0.2, 4);
         AddPunchHoles(p, 2, false);
         p.AddSpecks(300, 3, 5);
     },
     true},
    {"one_black_square", [](CTestPage& p) { p.AddRect(6, 1, 0.3, 0.3); }, true},
    {"two_black_squares",
     [](CTestPage& p) {
         p.AddRect(6, 1, 0.3, 0.3);
         p.AddRect(1, 10, 0.3, 0.3);
     },
     false},
    {"short_handwritten_line",
     [](CTestPage& p) {
         p.AddStroke({{2, 5}, {2.3, 4.95}, {2.6, 5.05}, {2.9, 4.97}, {3.3, 5.02}}, 2);
     },
     false},
    {"light_pencil_signature",
     [](CTestPage& p) {
         p.AddStroke(
             {{4.5, 9.2}, {4.7, 8.9}, {4.8, 9.3}, {5.0, 9.0}, {5.2, 9.25}, {5.5, 9.1}, {5.9, 9.15}},
             1, 0.45, 9);
         p.AddSpecks(200, 2, 10);
     },
     false},
    {"one_word", [](CTestPage& p) { p.AddTextLine(3, 6, 1); }, false},
    // Near the edge where punch holes are, but no hole.
    {"footer_word", [](CTestPage& p) { p.AddTextLine(5, 11, 1); }, false},
    {"word_beside_holes",
     [](CTestPage& p) {
         AddPunchHoles(p, 2, true);
         p.AddTextLine(0.3, 1, 1);
     },
     false},
    {"text_page",
     [](CTestPage& p) {
         for (int line = 0; line < 40; ++line)
             p.AddTextLine(1, 1 + line * 0.24, 10, line + 1);
     },
     false},
};

class EmptyPageFixtureTest : public ::testing::TestWithParam<CFixture> {};

TEST_P(EmptyPageFixtureTest, IsEmptyPage_Defaults_KeepRealPagesDropBlankOnes) {
    for (int dpi : {200, 300}) {
        CTestPage page = CTestPage::A4(dpi);
        GetParam().Draw(page);
        EXPECT_EQ(IsEmpty(page), GetParam().Empty) << GetParam().Name << " at " << dpi << " dpi";
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EmptyPageFixtureTest, ::testing::ValuesIn(Fixtures),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FormAnalyzerTest, IsEmptyPage_Margins_LeaveOutTheirContent) {
    CTestPage page = CTestPage::A4(300);
    page.AddTextLine(1, 0.5, 6); // a header line half an inch from the top
    EXPECT_FALSE(IsEmpty(page));
    CLimits margins;
    margins.Margins = true;
    margins.Top = 1;
    EXPECT_TRUE(IsEmpty(page, margins));
    margins.Top = 0.25;
    EXPECT_FALSE(IsEmpty(page, margins));
    // Without the automatic border, a shadow inside the margins counts.
    CTestPage shadow = CTestPage::A4(300);
    shadow.AddEdgeShadow(0, 0.2);
    CLimits none;
    none.Margins = true;
    EXPECT_FALSE(IsEmpty(shadow, none));
    none.Left = 0.5;
    EXPECT_TRUE(IsEmpty(shadow, none));
}

TEST(FormAnalyzerTest, IsEmptyPage_Limits_EachCountsAgainstItsOwn) {
    CTestPage words = CTestPage::A4(300);
    words.AddTextLine(2, 3, 3);
    CLimits text;
    text.Text = 3;
    EXPECT_TRUE(IsEmpty(words, text));
    text.Text = 2;
    EXPECT_FALSE(IsEmpty(words, text));
    text.Text = -1;
    EXPECT_TRUE(IsEmpty(words, text));

    CTestPage squares = CTestPage::A4(300);
    for (int i = 0; i < 3; ++i)
        squares.AddRect(2 + i, 5, 0.25, 0.25);
    CLimits three;
    three.Squares = 3;
    EXPECT_TRUE(IsEmpty(squares, three));
    three.Squares = 2;
    EXPECT_FALSE(IsEmpty(squares, three));
    three.Squares = -1;
    EXPECT_TRUE(IsEmpty(squares, three));
}

TEST(FormAnalyzerTest, IsEmptyPage_Blackness_CountsInkOfTheKernel) {
    CTestPage half = CTestPage::A4(300);
    half.AddRect(1, 1, 6.27, 5); // about 32 % of the page
    half.AddSpecks(300, 3);
    CLimits limits;
    limits.Squares = -1;
    limits.Text = -1;
    limits.Barcodes = -1;
    limits.Blackness = 40;
    EXPECT_TRUE(IsEmpty(half, limits));
    limits.Blackness = 25;
    EXPECT_FALSE(IsEmpty(half, limits));
    limits.Blackness = 0;
    EXPECT_TRUE(IsEmpty(CTestPage::A4(300), limits)); // specks alone are no ink
}

TEST(FormAnalyzerTest, IsEmptyPage_Barcodes_CountedApartFromText) {
    CTestPage page = CTestPage::A4(300);
    ASSERT_TRUE(page.AddBarcode(KerfTest::zsCode39, "SEPARATOR", 2, 3, 0.01));
    CLimits limits; // no text, no barcode
    EXPECT_FALSE(IsEmpty(page, limits));
    limits.Barcodes = 1; // the bars are the barcode's, not text
    EXPECT_TRUE(IsEmpty(page, limits));
    limits.Barcodes = -1;
    EXPECT_TRUE(IsEmpty(page, limits));
    page.AddTextLine(2, 6, 2);
    EXPECT_FALSE(IsEmpty(page, limits));
}

TEST(FormAnalyzerTest, IsEmptyPage_GreyPage_ThresholdedFirst) {
    KerfForms::RegisterKerfFormsObjects();
    auto analyzer = VObj::CreateObject<IFormAnalyzer>(KerfForms::FormAnalyzerName);
    auto params =
        VObj::CreateObject<IEmptyPageDetectionParams>(KerfForms::EmptyPageDetectionParamsName);
    params->SetMaxTextObjectsCount(0);
    // Light grey paper without resolution (300 dpi assumed), then with a
    // dark stroke of a third of an inch.
    std::vector<uint32_t> values(600 * 400, 200);
    EXPECT_TRUE(analyzer->IsEmptyPage(TestSupport::MakeImage(Image::ctGray, 600, 400, values, 0, 0),
                                      *params));
    for (int x = 200; x < 300; ++x)
        for (int y = 150; y < 153; ++y)
            values[y * 600 + x] = 40;
    EXPECT_FALSE(analyzer->IsEmptyPage(
        TestSupport::MakeImage(Image::ctGray, 600, 400, values, 0, 0), *params));
}

TEST(FormAnalyzerTest, RestrictionRect_BadSideOrMargin_Refused) {
    KerfForms::RegisterKerfFormsObjects();
    auto rect = VObj::CreateObject<IRestrictionRect>(KerfForms::RestrictionRectName);
    rect->SetMargin(rsBottom, {3, 2});
    EXPECT_EQ(rect->GetMargin(rsBottom), (Image::CRational{3, 2}));
    EXPECT_EQ(rect->GetMargin(rsTop), (Image::CRational{0, 1}));
    EXPECT_THROW(rect->SetMargin(4, {1, 1}), VObj::CCheckException);
    EXPECT_THROW(rect->SetMargin(rsLeft, {-1, 1}), VObj::CCheckException);
}

} // namespace
