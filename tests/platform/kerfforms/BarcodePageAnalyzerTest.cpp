/*
 * Draws pages with generated barcodes or patch codes, runs them through the page analyzer and
 * compares the text, type and position it reports. Read is the path shared by all tests: it loads
 * the drawn page, sets the mask of wanted types and returns the results. The parameterized suites
 * cover symbologies, module sizes and patch codes; the single tests after them cover the mask,
 * pages without codes, check characters and the search area. The barcodes come from the zint tool,
 * and a test fails at once if one can't be drawn.
 */
#include "platform/kerfforms/KerfFormsInterfaces.h"
#include "platform/kerfforms/KerfFormsObjects.h"

#include "TestPages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace KerfBarcodes;
using KerfTest::CTestPage;

// The objects are created by name, so they have to be registered first; this happens on every
// call, and a test may call Read several times. A null area means the whole page. The temporary
// folder is gone when the function returns, so callers work with the results alone.
std::vector<VObj::CPtr<IBarcodeResult>> Read(const CTestPage& page, uint32_t mask,
                                             const VObj::CRect* area = nullptr) {
    KerfForms::RegisterKerfFormsObjects();
    TestSupport::CTempFolder folder;
    auto analyzer = VObj::CreateObject<IBarcodeAnalyzer>(KerfForms::BarcodePageAnalyzerName);
    auto params = VObj::CreateObject<IKerfBarcodeParameters>(KerfForms::KerfBarcodeParametersName);
    params->SetBarcodeTypes(mask);
    std::vector<VObj::CPtr<IBarcodeResult>> results;
    analyzer->Analyze(page.Load(folder.PathUtf8()), area, *params, results, 0);
    return results;
}

struct CBarcodeCase {
    const char* Name;
    int Symbology;
    const char* Text;
    int Dpi;
    double Module; // inches
    double Degrees;
    // Mask is what the analyzer is told to look for, Type what it must report. With btAutodetect
    // as the mask, the result still has to name the actual symbology.
    uint32_t Mask;
    uint32_t Type;
};

class BarcodeReadTest : public ::testing::TestWithParam<CBarcodeCase> {};

TEST_P(BarcodeReadTest, Analyze_GeneratedBarcode_ReadsTextAndType) {
    const CBarcodeCase& c = GetParam();
    CTestPage page(4, 3, c.Dpi);
    page.AddTextLine(0.3, 0.3, 6);
    ASSERT_TRUE(page.AddBarcode(c.Symbology, c.Text, 0.8, 1.0, c.Module, c.Degrees))
        << "zint is missing (scripts/install-deps.sh)";
    const auto results = Read(page, c.Mask);
    // This has to be an ASSERT, because the lines below index the first result.
    ASSERT_EQ(results.size(), 1u) << c.Name;
    EXPECT_EQ(results[0]->GetText().ToUtf8(), c.Text);
    EXPECT_EQ(results[0]->GetType(), c.Type);
    const VObj::CRect r = results[0]->GetRect();
    // The barcode was placed at 0.8 and 1.0 inches, and the limits leave 0.3 inch of slack for the
    // turn and for the reader's idea of the edges. At 300 dpi the left edge must lie beyond pixel
    // 150 and the top beyond 210, which also shows that the rectangle is in page pixels.
    EXPECT_GT(r.left, 0.5 * c.Dpi);
    EXPECT_GT(r.top, 0.7 * c.Dpi);
}

// Name becomes part of the test name, so each must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Symbologies, BarcodeReadTest,
    ::testing::Values(CBarcodeCase{"Code39_200", KerfTest::zsCode39, "SEP-1", 200, 0.01, 0,
                                   btAutodetect, btCode39},
                      CBarcodeCase{"Code39_300", KerfTest::zsCode39, "SEPARATOR", 300, 0.01, 0,
                                   btCode39, btCode39},
                      CBarcodeCase{"Code39_300_turned", KerfTest::zsCode39, "DOC 42", 300, 0.01,
                                   2.5, btAutodetect, btCode39},
                      CBarcodeCase{"Code39_600", KerfTest::zsCode39, "SEP600", 600, 0.01, -1.5,
                                   btCode39, btCode39},
                      CBarcodeCase{"Code39_no_asterisk", KerfTest::zsCode39, "ABC", 300, 0.01, 0,
                                   btCode39WithoutAsterisk, btCode39WithoutAsterisk},
                      CBarcodeCase{"Code128_200", KerfTest::zsCode128, "Invoice-7731", 200, 0.01, 0,
                                   btCode128, btCode128},
                      CBarcodeCase{"Code128_300_turned", KerfTest::zsCode128, "batch/next", 300,
                                   0.01, -2, btAutodetect, btCode128},
                      CBarcodeCase{"QR_200", KerfTest::zsQrCode, "QR separator", 200, 0.02, 0,
                                   btAutodetect, btQrCode},
                      CBarcodeCase{"QR_300_turned", KerfTest::zsQrCode, "https://example.org/x",
                                   300, 0.02, 3, btQrCode, btQrCode},
                      CBarcodeCase{"DataMatrix_300", KerfTest::zsDataMatrix, "DM-0815", 300, 0.02,
                                   0, btAutodetect, btDataMatrix},
                      CBarcodeCase{"DataMatrix_200_turned", KerfTest::zsDataMatrix, "DM turned",
                                   200, 0.025, 2, btDataMatrix, btDataMatrix},
                      CBarcodeCase{"Pdf417_300", KerfTest::zsPdf417, "PDF417 separator", 300, 0.01,
                                   0, btPdf417, btPdf417},
                      CBarcodeCase{"Aztec_300", KerfTest::zsAztec, "Aztec 1", 300, 0.02, 0, btAztec,
                                   btAztec}),
    [](const auto& info) { return std::string(info.param.Name); });

// Separator sheets are printed at any reasonable size: every module size at
// every resolution must read, straight and slightly turned.
struct CSizeCase {
    int Symbology;
    uint32_t Type;
    double Module; // inches
    int Dpi;
    double Degrees;
};

// Builds a unique test name from all the values of a case, without the dots and minus signs that
// gtest doesn't allow. Code 128 with 0.015 inch modules at 300 dpi, turned by -2.5 degrees,
// becomes "Code128_15mil_300_left25"; a straight code gets no suffix.
std::string SizeCaseName(const ::testing::TestParamInfo<CSizeCase>& info) {
    const CSizeCase& c = info.param;
    const char* name = c.Symbology == KerfTest::zsCode39    ? "Code39"
                       : c.Symbology == KerfTest::zsCode128 ? "Code128"
                                                            : "QR";
    const int tenths = static_cast<int>(c.Degrees * 10);
    // Adding 0.5 before the cast rounds to the nearest whole number, so a product that comes out
    // just below 15 isn't cut to 14.
    return std::string(name) + "_" + std::to_string(static_cast<int>(c.Module * 1000 + 0.5)) +
           "mil_" + std::to_string(c.Dpi) +
           (tenths ? (tenths < 0 ? "_left" : "_right") + std::to_string(std::abs(tenths)) : "");
}

// Combines three symbologies, five module sizes, two resolutions and three angles, and leaves out
// the QR codes that are too small to read. Code 128 and Code 39 keep all 30 combinations each, QR
// keeps 10 straight and 10 turned ones, 80 cases in all.
std::vector<CSizeCase> SizeCases() {
    std::vector<CSizeCase> cases;
    // The casts give all three pairs the same type; without that the braced list wouldn't compile.
    for (const auto& [symbology, type] : {std::pair{int(KerfTest::zsCode128), uint32_t(btCode128)},
                                          std::pair{int(KerfTest::zsCode39), uint32_t(btCode39)},
                                          std::pair{int(KerfTest::zsQrCode), uint32_t(btQrCode)}})
        for (double module : {0.01, 0.015, 0.02, 0.025, 0.04})
            for (int dpi : {200, 300})
                for (double degrees : {0.0, 1.0, -2.5}) {
                    // ZBar reads a straight QR code from 2 pixels a module,
                    // a turned one reliably from 5.
                    const double pixels = module * dpi;
                    // The limits sit just under 2 and 5 so that rounding in the product can't drop
                    // a case that is exactly on the limit, such as 0.025 * 200 = 5. A turned code
                    // with 0.015 inch modules at 300 dpi has 4.5 pixels a module and is left out.
                    if (symbology == KerfTest::zsQrCode && pixels < (degrees != 0 ? 4.99 : 1.99))
                        continue;
                    cases.push_back({symbology, type, module, dpi, degrees});
                }
    return cases;
}

class BarcodeSizeTest : public ::testing::TestWithParam<CSizeCase> {};

TEST_P(BarcodeSizeTest, Analyze_SeparatorSheet_ReadsAtEveryModuleSize) {
    const CSizeCase& c = GetParam();
    // The wide page is needed for the largest modules: "SEP4" in Code 128 is 79 modules long,
    // which at 0.04 inch makes 3.16 inches, and starting at 0.8 it would all but touch the edge of
    // a 4 inch page.
    CTestPage page(8.27, 5, c.Dpi);
    page.AddTextLine(0.5, 0.3, 8);
    ASSERT_TRUE(page.AddBarcode(c.Symbology, "SEP4", 0.8, 1.0, c.Module, c.Degrees))
        << "zint is missing (scripts/install-deps.sh)";
    const auto results = Read(page, btAutodetect);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->GetText().ToUtf8(), "SEP4");
    EXPECT_EQ(results[0]->GetType(), c.Type);
}

INSTANTIATE_TEST_SUITE_P(ModuleSizes, BarcodeSizeTest, ::testing::ValuesIn(SizeCases()),
                         SizeCaseName);

// Code is the character that selects the patch to draw, and Text is what must be read back,
// "PATCH" followed by that character.
struct CPatchCase {
    char Code;
    const char* Text;
    int Dpi;
    bool Horizontal;
    double Degrees;
};

class PatchCodeTest : public ::testing::TestWithParam<CPatchCase> {};

TEST_P(PatchCodeTest, Analyze_PatchSheet_ReadsCode) {
    const CPatchCase& c = GetParam();
    CTestPage page = CTestPage::A4(c.Dpi);
    page.AddTextLine(1, 1, 8);
    page.AddPatchCode(c.Code, 3, 4, 2.5, c.Horizontal, c.Degrees);
    const auto results = Read(page, btPatch);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->GetText().ToUtf8(), c.Text);
    EXPECT_EQ(results[0]->GetType(), btPatch);
}

// The six codes share out the resolutions, both orientations and the slight turns among them; not
// every code is tried in every combination.
INSTANTIATE_TEST_SUITE_P(Codes, PatchCodeTest,
                         ::testing::Values(CPatchCase{'T', "PATCHT", 300, false, 0},
                                           CPatchCase{'2', "PATCH2", 200, false, 1.5},
                                           CPatchCase{'3', "PATCH3", 300, true, 0},
                                           CPatchCase{'1', "PATCH1", 600, false, 0},
                                           CPatchCase{'4', "PATCH4", 300, true, -2},
                                           CPatchCase{'6', "PATCH6", 200, false, 0}));

TEST(BarcodePageAnalyzerTest, Analyze_TypeNotInMask_FindsNothing) {
    CTestPage page(4, 3, 300);
    ASSERT_TRUE(page.AddBarcode(KerfTest::zsCode39, "SEP", 0.5, 1, 0.01));
    page.AddPatchCode('T', 3, 0.2, 1.5);
    EXPECT_TRUE(Read(page, btCode128 | btQrCode | btDataMatrix).empty());
    // Finding the patch on the same page shows that the empty result above is due to the mask, not
    // to a page that can't be read. The single result also shows that the Code 39 barcode isn't
    // reported when only patches are wanted.
    EXPECT_EQ(Read(page, btPatch).size(), 1u);
}

TEST(BarcodePageAnalyzerTest, Analyze_TextAndBlankPages_FindNothing) {
    CTestPage text = CTestPage::A4(300);
    // The lines run from 1 inch down to 9.7 inches, so the text fills most of the page with dark
    // and light runs that must not be taken for a code.
    for (int line = 0; line < 30; ++line)
        text.AddTextLine(1, 1 + line * 0.3, 12, line + 1);
    EXPECT_TRUE(Read(text, btAutodetect).empty());
    EXPECT_TRUE(Read(CTestPage::A4(200), btAutodetect).empty());
}

TEST(BarcodePageAnalyzerTest, Analyze_CheckCharacterTypes_ValidateAndDropIt) {
    CTestPage page(4, 3, 300);
    // The last character of "SEP1" is no check character of "SEP" (that is "O").
    ASSERT_TRUE(page.AddBarcode(KerfTest::zsCode39, "SEP1", 0.5, 1, 0.01));
    // S is 28, E 14 and P 25, which makes 67, and 67 % 43 = 24 is "O". The "1" has the value 1, so
    // the barcode is rejected as a whole and not returned with its text unchecked.
    EXPECT_TRUE(Read(page, btCheckCode39).empty());

    CTestPage checked(4, 3, 300);
    // "ABC" + check character: A 10, B 11, C 12, sum 33 -> "X".
    ASSERT_TRUE(checked.AddBarcode(KerfTest::zsCode39, "ABCX", 0.5, 1, 0.01));
    const auto results = Read(checked, btCheckCode39);
    ASSERT_EQ(results.size(), 1u);
    // The check character has done its work and isn't part of the text, and the type is the one
    // asked for, not plain btCode39.
    EXPECT_EQ(results[0]->GetText().ToUtf8(), "ABC");
    EXPECT_EQ(results[0]->GetType(), btCheckCode39);
}

TEST(BarcodePageAnalyzerTest, Analyze_Area_OnlyReadsInside) {
    CTestPage page(6, 4, 300);
    ASSERT_TRUE(page.AddBarcode(KerfTest::zsCode128, "LEFT", 0.3, 0.5, 0.01));
    ASSERT_TRUE(page.AddBarcode(KerfTest::zsCode128, "RIGHT", 3.5, 2.5, 0.01));
    const auto both = Read(page, btCode128);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->GetText().ToUtf8(), "LEFT"); // top to bottom
    // In pixels this is 900, 600 to 1800, 1200. LEFT starts near 90, 150 and lies outside, RIGHT
    // near 1050, 750 and lies inside.
    const VObj::CRect right(3 * 300, 2 * 300, 6 * 300, 4 * 300);
    const auto inside = Read(page, btCode128, &right);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0]->GetText().ToUtf8(), "RIGHT");
    // Measured from the corner of the area, the left edge would be near 150 and fail here; on the
    // page it is near 1050.
    EXPECT_GE(inside[0]->GetRect().left, right.left); // in page coordinates
}

} // namespace
