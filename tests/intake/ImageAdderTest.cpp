// Scenarios of the image adder through the workspace: separation, A3
// sheets, processing, failed files, cancel, and the lock counters.
#include "TestPages.h"
#include "intake/ImageAdderFixture.h"
#include "intake/ImageImport.h"
#include "platform/kerfforms/KerfFormsInterfaces.h"
#include "workspace/ItemNames.h"

#include <gtest/gtest.h>

#include <algorithm>

using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

namespace {

CUnicodeString Name(const CUnicodeString& path) {
    return FileSystem::GetNameExt(path);
}

} // namespace

// Helpers shared by the scenarios below. Both read the state afresh at each call, from the disk or
// from the live item tree, so a test calls them after the run and not before it.
class ImageAdderTest : public CImageAdderFixture {
protected:
    // The kind-0 page files in the data folder (one per single image in).
    size_t OriginalPageFiles() {
        // Raw files of multi-page sources lie in the Raw subfolder and are not counted here. A
        // three-page TIFF therefore adds nothing to this number, while a one-page file adds one.
        return FileSystem::GetFilesInDir(GetDataFolder(), u"*.tif").size();
    }
    // Walks batch by batch, in workspace order, so index i is the i-th page of the whole tree. The
    // pointers are to the live pages, not to copies.
    std::vector<CPage*> Pages() {
        std::vector<CPage*> pages;
        for (CBatch* batch = Ws().GetFirstBatch(); batch; batch = Ws().GetNextBatch(*batch))
            for (CPage* page = batch->GetFirstPage(); page; page = batch->GetNextPage(*page))
                pages.push_back(page);
        return pages;
    }
};

// Four files give six pages: a, b and c one each, d three. With documents of two pages the cuts
// fall after pages 2 and 4, so the second document holds c.jpg and the first page of d.tif:
// document counting runs across file borders.
TEST_F(ImageAdderTest, AddFiles_MixedFolderEveryTwoPages_DocumentsOfTwoPagesInOneNewBatch) {
    TextPageFile("a.tif", 1);
    WriteImageFile(Source("b.png"), {CPagePicture::A4().Text(8, 2).Image()}, Image::fcPng, 5);
    WriteImageFile(Source("c.jpg"),
                   {TestSupport::MakePatternImage(Image::ctGray, 400, 560, 50, 50)}, Image::fcJpeg,
                   1);
    WriteTiff(Source("d.tif"),
              {CPagePicture::A4().Text(5, 3).Image(), CPagePicture::A4().Text(6, 4).Image(),
               CPagePicture::A4().Text(7, 5).Image()});
    // Must not reach the adder: the folder scan and the image check together have to leave four
    // files out of five.
    Operator.Write(u"notes.txt", "not an image");
    Separation().BatchSeparationType = bstScanningIsInitiated;
    Separation().DocSeparationType = dstEveryNPages;
    Separation().PagesInDocCount = 2;
    // The view is on a batch of the same type: it follows the run.
    CRegistrationParams none;
    CBatch* earlier =
        Ws().NewBatch(nullptr, Type().UID, -1, &none, u"Earlier", std::nullopt, nullptr, true);
    Ws().SelectItem(earlier, false, false);

    std::vector<CUnicodeString> patterns, files;
    GetImportableExtensions(patterns);
    ListImageFilesInFolder(files, Operator.Path(), patterns);
    RemoveNonImageFiles(files);
    ASSERT_EQ(files.size(), 4u);
    int lockedDuringRun = 0;
    // Samples the locks while the run is under way, and keeps the highest sum seen. A check after
    // the run alone would miss locks that pile up from page to page and are all released at the
    // end.
    OnPump = [&] { lockedDuringRun = std::max(lockedDuringRun, TotalLocks()); };
    Run(files);

    // In the tree text a bar parts two batches, a pair of braces holds a document's barcode with
    // its page count behind it, and a p is a page outside a document. The leading bar shows that
    // the earlier batch stayed empty.
    EXPECT_EQ(TreeWithBarcodes(), "| {}2 {}2 {}2 ");
    CBatch* batch = Ws().GetLastBatch();
    EXPECT_EQ(batch->GetTypeUID(true), Type().UID);
    std::vector<CPage*> pages = Pages();
    // An ASSERT, since the lines below index up to pages[5].
    ASSERT_EQ(pages.size(), 6u);
    // The three pages of d.tif share one raw file, by page index.
    for (int i = 0; i < 3; ++i) {
        // The first three files take indexes 0 to 2, so d.tif starts at 3.
        CPage& page = *pages[3 + i];
        EXPECT_EQ(page.GetRawId(), pages[3]->GetRawId());
        EXPECT_EQ(page.GetRawIndex(), i);
        EXPECT_EQ(page.GetSource().SourceFile.ToUtf8(), "d.tif");
        EXPECT_EQ(page.GetSource().SourceFilePageIndex, i);
    }
    // The value -1 means that a page has no raw file. Without this check the equal ids above would
    // also hold for three pages that have none.
    EXPECT_NE(pages[3]->GetRawId(), -1);
    // One reference per page of d.tif. The count shows that the shared raw file is still needed
    // until its last page lets go of it.
    EXPECT_EQ(Ws().GetRawImageReferenceCount(pages[3]->GetRawId()), 3);
    EXPECT_EQ(pages[1]->GetSource().SourceFile.ToUtf8(), "b.png");
    // One file each for a, b and c. The pages of d.tif live in the raw file instead.
    EXPECT_EQ(OriginalPageFiles(), 3u);
    // The view follows the scan; progress counts files.
    EXPECT_EQ(Ws().GetCurrentItem(), pages.back());
    EXPECT_EQ(Calls, (std::vector<std::string>{"Progress 0 4", "Progress 1 3", "Progress 2 2",
                                               "Progress 3 1", "Progress 4 0"}));
    // The pump runs once per page, six times, whereas the progress calls go by file: one at the
    // start and one after each of the four files.
    EXPECT_EQ(Pumps, 6);
    // At most one lock in total at each pump, however many pages are already in.
    EXPECT_EQ(lockedDuringRun, 1);
    EXPECT_EQ(TotalLocks(), 0);
    // Copied, not moved: the operator's files stay.
    for (const CUnicodeString& file : files)
        EXPECT_TRUE(FileSystem::AccessFile(file)) << file.ToUtf8();
    // One undo step per page.
    EXPECT_EQ(Undo().GetUndoCount(), 1 + 6);
}

// One row of the count table. A page count of 0 stands beside a separation type that does not
// count pages, so that number plays no part in the case.
struct CCountCase {
    const char* Name;
    TBatchSeparationType Batches;
    int32_t PagesInBatch;
    TDocSeparationType Documents;
    int32_t PagesInDocument;
    const char* Tree;
};

class ImageAdderCountTest : public ImageAdderTest,
                            public ::testing::WithParamInterface<CCountCase> {};

// Seven is a multiple of none of the counts used (2, 3 and 4), so each counted case also ends with
// a batch or document that is not full.
TEST_P(ImageAdderCountTest, AddFiles_SevenPages_SeparatedByCount) {
    const CCountCase& c = GetParam();
    Separation().BatchSeparationType = c.Batches;
    Separation().PagesInBatchCount = c.PagesInBatch;
    Separation().DocSeparationType = c.Documents;
    Separation().PagesInDocCount = c.PagesInDocument;
    std::vector<CUnicodeString> files;
    for (int i = 0; i < 7; ++i)
        files.push_back(TextPageFile(("p" + std::to_string(i) + ".tif").c_str(), i + 1));
    Run(files);
    EXPECT_EQ(TreeWithBarcodes(), c.Tree);
    EXPECT_EQ(TotalLocks(), 0);
}

// The second case traced: pages 1 and 2 make a document, page 3 starts the next and fills the
// batch. Page 4 opens batch two, and the document count starts again with it, so 4 and 5 go
// together and 6 stands alone. Had the count run on, batch two would read {}1 {}2. The last
// argument turns the Name field into the test's name, for which GoogleTest takes letters and
// digits but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Counts, ImageAdderCountTest,
    ::testing::Values(
        CCountCase{"BatchesOfThree", bstEveryNPages, 3, dstNever, 0, "p p p | p p p | p "},
        // A batch full in the middle of a document: the document goes on as
        // a new document of the next batch.
        CCountCase{"DocumentsOfTwoInBatchesOfThree", bstEveryNPages, 3, dstEveryNPages, 2,
                   "{}2 {}1 | {}2 {}1 | {}1 "},
        CCountCase{"OneDocumentPerBatch", bstEveryNPages, 4, dstOnePerBatch, 0, "{}4 | {}3 "},
        CCountCase{"NeverSeparated", bstNever, 0, dstNever, 0, "p p p p p p p "}),
    [](const auto& info) { return std::string(info.param.Name); });

// One separator sheet and the tree it must lead to. For a patch sheet only the first character of
// Data is used. Mask is the set of barcode types the separation looks for, and each row sets the
// type that its sheet carries.
struct CBarcodeCase {
    const char* Name;
    int Zint; // zint's symbology number; 0: a patch-code sheet of that code
    const char* Data;
    uint32_t Mask;
    bool DeleteSeparators;
    const char* Tree;
};

class ImageAdderBarcodeTest : public ImageAdderTest,
                              public ::testing::WithParamInterface<CBarcodeCase> {};

// The sheet is the third of five files. Dropped, it leaves two documents of two pages; kept, it
// counts as a page of the second document, which then has three.
TEST_P(ImageAdderBarcodeTest, AddFiles_SeparatorSheet_StartsDocumentNamedByBarcode) {
    const CBarcodeCase& c = GetParam();
    CUnicodeString separator = Source("sep.tif");
    KerfTest::CTestPage sheet = KerfTest::CTestPage::A4(200);
    if (c.Zint) {
        // A barcode that cannot be drawn skips the case before anything is added. The patch-code
        // case takes the other branch and so runs without zint.
        if (!sheet.AddBarcode(c.Zint, c.Data, 1.5, 1.5, c.Zint == KerfTest::zsQrCode ? 0.02 : 0.01))
            GTEST_SKIP() << "zint is not installed";
    } else {
        sheet.AddPatchCode(c.Data[0], 3, 1, 3);
    }
    sheet.Write(separator.ToUtf8());
    // These settings work together: the type turns to events, the event picks barcodes, and the
    // mask says which kinds count. The test of other events below keeps a mask but changes the
    // event, and no separation follows.
    Separation().DocSeparationType = dstEvent;
    Separation().DocSeparationEvent = dseBarcode;
    Separation().BarcodeType = c.Mask;
    Separation().DeleteSeparationPages = c.DeleteSeparators;
    Type().SeparationOptions.DocumentNamingSchema = u"Doc <V>";
    Run({TextPageFile("1.tif", 1), TextPageFile("2.tif", 2), separator, TextPageFile("3.tif", 3),
         TextPageFile("4.tif", 4)});

    EXPECT_EQ(TreeWithBarcodes(), c.Tree);
    // A dropped separator leaves no page file behind.
    EXPECT_EQ(OriginalPageFiles(), c.DeleteSeparators ? 4u : 5u);
    EXPECT_EQ(TotalLocks(), 0);
    // The barcode names the document only as a checked item name.
    CDocument* second = Ws().GetFirstBatch()->GetLastDocument();
    // Stops here if the sheet started no document, before the pointer is used.
    ASSERT_NE(second, nullptr);
    CUnicodeString message;
    EXPECT_TRUE(CheckItemName(second->GetName(), message)) << second->GetName().ToUtf8();
}

// The barcode in the tree is the text read from the sheet, except in two cases: the slash text,
// which is no valid item name, is left empty, and the patch sheet gives PATCHT for its letter T.
INSTANTIATE_TEST_SUITE_P(
    Barcodes, ImageAdderBarcodeTest,
    ::testing::Values(CBarcodeCase{"Code39", KerfTest::zsCode39, "SEP-01", KerfBarcodes::btCode39,
                                   true, "{}2 {SEP-01}2 "},
                      CBarcodeCase{"Code128", KerfTest::zsCode128, "Next file",
                                   KerfBarcodes::btCode128, true, "{}2 {Next file}2 "},
                      CBarcodeCase{"QrCode", KerfTest::zsQrCode, "Invoice 42",
                                   KerfBarcodes::btQrCode, true, "{}2 {Invoice 42}2 "},
                      // Not an item name: still a separator, with an empty barcode.
                      CBarcodeCase{"QrCodeWithSlash", KerfTest::zsQrCode, "../etc/passwd",
                                   KerfBarcodes::btQrCode, true, "{}2 {}2 "},
                      CBarcodeCase{"PatchT", 0, "T", KerfBarcodes::btPatch, true, "{}2 {PATCHT}2 "},
                      // Kept, the separator is the first page of the new document.
                      CBarcodeCase{"Code128Kept", KerfTest::zsCode128, "SEP",
                                   KerfBarcodes::btCode128, false, "{}2 {SEP}3 "}),
    [](const auto& info) { return std::string(info.param.Name); });

// Tells the two near cases apart by the tree. The faint page stays in the first document with
// 1.tif, and the blank one opens the second with 2.tif. Were the faint page taken for empty, it
// would start a document of its own and the tree would read {}1 {}1 {}2.
TEST_F(ImageAdderTest, AddFiles_EmptySeparatorPage_StartsDocumentAndKeepsFaintPage) {
    // A light pencil signature is a page; specks, punch holes and an edge
    // shadow are not.
    KerfTest::CTestPage faint = KerfTest::CTestPage::A4(200);
    faint.AddStroke({{2, 9}, {2.4, 8.8}, {2.8, 9.1}, {3.3, 8.9}}, 2, 0.3);
    faint.Write(Source("faint.tif").ToUtf8());
    KerfTest::CTestPage blank = KerfTest::CTestPage::A4(200);
    // Specks, two discs and an edge shadow put black on the page, so a test for no black pixels at
    // all would not find this page empty.
    blank.AddSpecks(300, 3);
    blank.AddDisc(0.4, 3, 0.25);
    blank.AddDisc(0.4, 8, 0.25);
    blank.AddEdgeShadow(0, 0.15);
    blank.Write(Source("blank.tif").ToUtf8());
    Separation().DocSeparationType = dstEvent;
    Separation().DocSeparationEvent = dseEmptyPage;
    Run({TextPageFile("1.tif", 1), Source("faint.tif"), Source("blank.tif"),
         TextPageFile("2.tif", 2)});
    EXPECT_EQ(TreeWithBarcodes(), "{}2 {}2 ");
    EXPECT_EQ(TotalLocks(), 0);
}

// The patch sheet and its mask would separate under the barcode event, as the PatchT case shows.
// Here only the event differs, so the event alone has to decide.
TEST_F(ImageAdderTest, AddFiles_SeparatorEventsOfOtherKinds_NeverSeparate) {
    Separation().DocSeparationType = dstEvent;
    Separation().BarcodeType = KerfBarcodes::btPatch;
    CUnicodeString patch = Source("patch.tif");
    KerfTest::CTestPage sheet = KerfTest::CTestPage::A4(200);
    sheet.AddPatchCode('T', 3, 1, 3);
    sheet.Write(patch.ToUtf8());
    for (TDocSeparationEvent event : {dsePatchCode, dseNone}) {
        Separation().DocSeparationEvent = event;
        // The files are copied, not moved, because the second pass needs the same patch sheet
        // again. Both passes end up in one batch, so the expected tree has no bar.
        Run({TextPageFile("1.tif"), patch, TextPageFile("2.tif")});
    }
    // Each run starts its document; the sheets in between do not.
    EXPECT_EQ(TreeWithBarcodes(), "{}3 {}3 ");
}

// Covers both directions of the cut, a sheet that shares its file with a normal page, and a sheet
// just too small to be split. The files are handed over with move set, so the end of the test can
// also see what became of them.
TEST_F(ImageAdderTest, AddFiles_SplitA3On_SheetsBecomeTwoHalvesLeftOrTopFirst) {
    Owner.SplitA3Page = true;
    // 50 dpi: 825 x 585 pixels are 165 x 117 tenths of an inch.
    CUnicodeString landscape = Source("landscape.tif");
    // The black square lies within the first 100 pixels both ways, so it falls in the left half
    // here and in the top half of the portrait sheet. That is how the checks below tell which half
    // came first.
    WriteTiff(landscape, {CPagePicture(825, 585, 50).Fill(10, 10, 100, 100).Image()});
    CUnicodeString portrait = Source("portrait.tif");
    WriteTiff(portrait, {CPagePicture(585, 825, 50).Fill(10, 10, 100, 100).Image()});
    CUnicodeString mixed = Source("mixed.tif");
    WriteTiff(mixed, {CPagePicture(825, 585, 50).Image(), CPagePicture::A4(50).Text(3).Image()});
    // 149 tenths wide: not A3.
    CUnicodeString narrow = Source("narrow.tif");
    WriteTiff(narrow, {CPagePicture(745, 585, 50).Image()});
    Run({landscape, portrait, mixed, narrow}, true);

    std::vector<CPage*> pages = Pages();
    // The terms are the pages from each file in order: two halves, two halves, two halves plus the
    // A4 page, and the narrow page. Indexes 4 to 6 belong to the mixed file and 7 to the narrow
    // one.
    ASSERT_EQ(pages.size(), 2u + 2u + 3u + 1u);
    auto size = [](CPage* page) {
        auto info = page->LoadImage()->GetInfo();
        return std::to_string(info.Width) + "x" + std::to_string(info.Height);
    };
    // A pixel value of 1 is black, the value that Fill writes.
    auto black = [](CPage* page) {
        auto pixels = page->LoadImage()->ReadPixels();
        return std::count(pixels.Values.begin(), pixels.Values.end(), 1u);
    };
    // An odd length does not divide evenly: 825 / 2 gives 412 for the first half, and the second
    // takes the remaining 413. No pixel row or column is lost or doubled.
    EXPECT_EQ(size(pages[0]), "412x585");
    EXPECT_EQ(size(pages[1]), "413x585");
    EXPECT_GT(black(pages[0]), 0);
    EXPECT_EQ(black(pages[1]), 0);
    EXPECT_EQ(size(pages[2]), "585x412");
    EXPECT_EQ(size(pages[3]), "585x413");
    EXPECT_GT(black(pages[2]), 0);
    EXPECT_EQ(black(pages[3]), 0);
    // The A4 page of the mixed file stays on the raw file, the halves do not.
    EXPECT_EQ(pages[4]->GetRawId(), -1);
    EXPECT_NE(pages[6]->GetRawId(), -1);
    // The mixed file had two pages, but only the A4 page refers to the raw file. The sheet that
    // was split must not hold a reference, or the count would never fall to zero.
    EXPECT_EQ(Ws().GetRawImageReferenceCount(pages[6]->GetRawId()), 1);
    EXPECT_EQ(size(pages[7]), "745x585");
    // Split sheets keep no copy as they came in; only the narrow page does.
    EXPECT_EQ(OriginalPageFiles(), 1u);
    // Every page went in: the files moved into the station.
    for (const CUnicodeString& file : {landscape, portrait, mixed, narrow})
        EXPECT_FALSE(FileSystem::AccessFile(file)) << file.ToUtf8();
    // A raw file is found by its raw id and an original by the page's own id, so the two calls
    // take different ids.
    EXPECT_TRUE(FileSystem::AccessFile(GetPageFilePath(pages[6]->GetRawId(), pfkRaw)));
    EXPECT_TRUE(FileSystem::AccessFile(GetPageFilePath(pages[7]->GetId(), pfkOriginal)));
    EXPECT_EQ(TotalLocks(), 0);
}

// The same sheet size that is split above, with the owner's switch left alone: it must come in at
// its full 825 pixels.
TEST_F(ImageAdderTest, AddFiles_SplitA3Off_SheetStaysOnePage) {
    CUnicodeString landscape = Source("landscape.tif");
    WriteTiff(landscape, {CPagePicture(825, 585, 50).Image()});
    Run({landscape});
    ASSERT_EQ(Pages().size(), 1u);
    EXPECT_EQ(Pages()[0]->LoadImage()->GetInfo().Width, 825);
}

// Rotation by a quarter turn swaps 400 x 560 into 560 x 400, which shows in the size that the
// processing was applied. The width limit only marks the page with a warning; it does not keep it
// out.
TEST_F(ImageAdderTest, AddFiles_ProcessingAndSizeLimits_ProcessedPageWithWarning) {
    Processing().RotateImages = true;
    Processing().ImageRotationType = irtClockwise;
    Processing().ConvertToBW = true;
    Type().PageSizeCheckingOptions.CheckWidth = true;
    Type().PageSizeCheckingOptions.MinWidth = 1000;
    CUnicodeString grey = Source("grey.jpg");
    WriteImageFile(grey, {TestSupport::MakePatternImage(Image::ctGray, 400, 560, 50, 50)},
                   Image::fcJpeg, 1);
    Run({grey});

    ASSERT_EQ(Pages().size(), 1u);
    CPage& page = *Pages()[0];
    Image::CImageInfo info = page.LoadImage()->GetInfo();
    EXPECT_EQ(info.Width, 560);
    EXPECT_EQ(info.Height, 400);
    EXPECT_EQ(info.ColorType, Image::ctBlackWhite);
    EXPECT_TRUE(FileSystem::AccessFile(GetPageFilePath(page.GetId(), pfkImage)));
    // The processed picture is stored as the page's image, and the grey one is not kept beside it
    // as an original.
    EXPECT_FALSE(FileSystem::AccessFile(GetPageFilePath(page.GetId(), pfkOriginal)));
    EXPECT_FALSE(page.GetSizeWarning().IsEmpty());
}

// One answer of the operator and the state it must leave. Finished covers two signals that go
// together: the sink's Finish and the owner's StopScanning event.
struct CFailureCase {
    const char* Name;
    int Answer;
    size_t Pages;
    // Which of a, broken, c are still in the operator's folder afterwards.
    bool Left[3];
    bool Finished;
};

class ImageAdderFailureTest : public ImageAdderTest,
                              public ::testing::WithParamInterface<CFailureCase> {};

// The run moves its files, so a file missing from the operator's folder is one whose page went in.
// The broken file stands between two good ones to show both what is kept from before it and
// whether the run goes on after it.
TEST_P(ImageAdderFailureTest, AddFiles_BrokenFileInTheMiddle_AnswerDecides) {
    const CFailureCase& c = GetParam();
    CUnicodeString a = TextPageFile("a.tif", 1);
    CUnicodeString broken = Operator.Write(u"broken.tif", "II*\0garbage");
    CUnicodeString c3 = TextPageFile("c.tif", 3);
    // Exactly one answer is queued. A second question would be answered with abort, so the retry
    // case passes only if the mended file is accepted at the first new try.
    Answers = {c.Answer};
    std::string question;
    // Called while the adder waits for the answer, so the file is already whole when the retry
    // reads it.
    OnAsk = [&](const CUnicodeString& text) {
        question = text.ToUtf8();
        if (c.Answer == auRetry) // the operator mends the file and retries
            WriteTiff(broken, {CPagePicture::A4().Text(4, 2).Image()});
    };
    Run({a, broken, c3}, true);

    EXPECT_EQ(Pages().size(), c.Pages);
    EXPECT_NE(question.find(broken.ToUtf8()), std::string::npos) << question;
    EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "Ask"), 1);
    EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "Finish"), c.Finished ? 1 : 0);
    // Both signals come only when the run is broken off. A run that reaches its last file sends
    // neither, even if a file was skipped on the way.
    std::vector<std::string> stops = Owner.TakeEvents("StopScanning");
    EXPECT_EQ(stops.size(), c.Finished ? 1u : 0u);
    const CUnicodeString files[] = {a, broken, c3};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FileSystem::AccessFile(files[i]), c.Left[i]) << Name(files[i]).ToUtf8();
    // No page file and no id is left over from the failed file.
    EXPECT_EQ(OriginalPageFiles(), c.Pages);
    for (CPage* page : Pages())
        EXPECT_TRUE(Ws().IsImageIdInUse(page->GetId()));
    EXPECT_EQ(TotalLocks(), 0);
}

// Abort keeps the page of a and leaves the other two files in place. Retry brings in all three.
// Skip leaves only the broken file with the operator and goes on to c.
INSTANTIATE_TEST_SUITE_P(
    Answers, ImageAdderFailureTest,
    ::testing::Values(CFailureCase{"Abort", auAbort, 1, {false, true, true}, true},
                      CFailureCase{"Retry", auRetry, 3, {false, false, false}, false},
                      CFailureCase{"Skip", auIgnore, 2, {false, true, false}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// With no sink there is nobody to ask, so the failure counts as an abort: the page of a.tif stays
// and c.tif is not reached. The adder is built by hand because the null sink is the point of the
// test.
TEST_F(ImageAdderTest, AddFiles_FailureWithoutSink_AbortsTheRun) {
    CUnicodeString broken = Operator.Write(u"broken.png", "not a png");
    CImageAdder adder(&Ws(), &Separation(), &Processing(), nullptr, adNewBatch, {});
    VObj::CArray<CUnicodeString> files;
    files.Add(TextPageFile("a.tif"));
    files.Add(broken);
    files.Add(TextPageFile("c.tif"));
    adder.AddFiles(files, false);
    EXPECT_EQ(Pages().size(), 1u);
    EXPECT_EQ(Owner.TakeEvents("StopScanning").size(), 1u);
}

TEST_F(ImageAdderTest, AddFiles_CancelHalfWay_StopsAndLeavesTheRestWithTheOperator) {
    std::vector<CUnicodeString> files;
    for (int i = 0; i < 6; ++i)
        files.push_back(TextPageFile(("p" + std::to_string(i) + ".tif").c_str(), i + 1));
    // Cancels from inside the pump after the third page, as a button press handled there would.
    // The page just added stays, and the next file is not begun.
    OnPump = [&] {
        if (Pumps == 3)
            Running->Cancel();
    };
    Run(files, true);
    EXPECT_EQ(Pages().size(), 3u);
    // Files 0 to 2 were moved in, and 3 to 5 are untouched.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(FileSystem::AccessFile(files[i]), i >= 3) << i;
    EXPECT_EQ(TotalLocks(), 0);
}

// A required parameter without a value makes the workspace ask when the run wants its new batch.
// The batch is not made, so the run has to end before it takes anything, even though it was told
// to move the files.
TEST_F(ImageAdderTest, AddFiles_NewBatchRefused_StopsWithoutPages) {
    CRegistrationParam required;
    required.Name = u"Customer";
    required.IsRequired = true;
    Type().RegistrationParameters.Add(required);
    Separation().BatchSeparationType = bstScanningIsInitiated;
    CUnicodeString a = TextPageFile("a.tif");
    Run({a, TextPageFile("b.tif")}, true);
    EXPECT_EQ(Ws().GetFirstBatch(), nullptr);
    // Once, not once per file: the second file must not bring the question up again.
    EXPECT_EQ(Owner.RegParamsDialogCalls, 1);
    EXPECT_EQ(Owner.TakeEvents("StopScanning").size(), 1u);
    EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "Finish"), 1);
    EXPECT_EQ(OriginalPageFiles(), 0u);
    EXPECT_TRUE(FileSystem::AccessFile(a));
    EXPECT_EQ(TotalLocks(), 0);
}

// Batch and document separation are both set, yet the expected tree holds four loose pages in one
// batch: in this mode the place of the selected item decides.
TEST_F(ImageAdderTest, AddFiles_AtCurrentItem_PagesFollowTheSelectedPageWithScannerSource) {
    CBatch& batch = AddBatch("Work");
    CPage& first = AddPage(batch);
    CPage& second = AddPage(batch);
    Ws().SelectItem(&first, false, false);
    Separation().BatchSeparationType = bstScanningIsInitiated;
    Separation().DocSeparationType = dstEveryNPages;
    Separation().PagesInDocCount = 1;
    {
        std::unique_ptr<CImageAdder> adder = MakeAdder(adAtCurrentItem, u"Scanner X");
        // The adder locks the selected page when it is built, before a file is added, and lets go
        // when it is deleted. The inner block deletes it before the locks are summed up.
        EXPECT_EQ(first.GetLockCount(), 1);
        VObj::CArray<CUnicodeString> files;
        files.Add(TextPageFile("a.tif"));
        files.Add(TextPageFile("b.tif"));
        adder->AddFiles(files, false);
    }
    std::vector<CPage*> pages = Pages();
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0], &first);
    EXPECT_EQ(pages[3], &second);
    EXPECT_EQ(pages[1]->GetSource().SourceDetails.ToUtf8(), "Scanner X");
    // With a source name given, the page records the scanner and no place in a file, unlike the
    // pages of d.tif in the first test, which keep their index.
    EXPECT_EQ(pages[1]->GetSource().SourceFilePageIndex, -1);
    EXPECT_EQ(TreeWithBarcodes(), "p p p p ");
    EXPECT_EQ(Ws().GetCurrentItem(), pages[2]);
    EXPECT_EQ(TotalLocks(), 0);
}

// The selection has a gap, first and last without middle, so the files must go by the selected
// pages and not by neighbours in the batch. There is one file more than there are pages to
// replace.
TEST_F(ImageAdderTest, AddFiles_ReplaceSelectedPages_EachFileReplacesTheNextPageWithUndo) {
    CBatch& batch = AddBatch("Work");
    CPage& first = AddPage(batch);
    CPage& middle = AddPage(batch);
    CPage& last = AddPage(batch);
    Ws().SelectItem(&first, false, false);
    // The second argument adds to the selection instead of replacing it.
    Ws().SelectItem(&last, true, false);
    const int32_t oldFirst = first.GetId();
    {
        std::unique_ptr<CImageAdder> adder = MakeAdder(adReplaceSelectedPages);
        EXPECT_EQ(first.GetLockCount() + last.GetLockCount(), 2);
        VObj::CArray<CUnicodeString> files;
        for (const char* name : {"a.tif", "b.tif", "c.tif"})
            files.Add(TextPageFile(name));
        Running = adder.get();
        adder->AddFiles(files, false);
    }
    // Two pages replaced, the run stopped: the third file is not added.
    EXPECT_EQ(Pages().size(), 3u);
    // The references taken before the run still serve: a replaced page keeps its object and its
    // place, and only its content changes.
    EXPECT_EQ(first.GetSource().SourceFile.ToUtf8(), "a.tif");
    EXPECT_EQ(last.GetSource().SourceFile.ToUtf8(), "b.tif");
    EXPECT_TRUE(middle.GetSource().SourceFile.IsEmpty());
    EXPECT_EQ(Owner.TakeEvents("StopScanning").size(), 1u);
    EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "Finish"), 1);
    // The total is the two pages to replace, not the three files handed in.
    EXPECT_EQ(Calls.front(), "Progress 0 2");
    EXPECT_EQ(TotalLocks(), 0);
    // Each replacement is its own undo step, taken back in reverse: first the one of the last
    // page, then the one of the first, whose old id returns.
    Undo().Undo();
    EXPECT_TRUE(last.GetSource().SourceFile.IsEmpty());
    Undo().Undo();
    EXPECT_EQ(first.GetId(), oldFirst);
}

// A failure can come after the file was already copied in. The retry must then not leave a second
// copy, which the file counts at the end would show, nor a page whose id is not registered.
TEST_F(ImageAdderTest, AddFiles_RetryAfterTheBatchRefusedThePage_FileComesInOnce) {
    CBatch& batch = AddBatch("Work");
    Ws().SelectItem(&batch, false, false);
    CUnicodeString single = TextPageFile("single.tif");
    CUnicodeString multi = Source("multi.tif");
    WriteTiff(multi,
              {CPagePicture::A4().Text(3, 1).Image(), CPagePicture::A4().Text(4, 2).Image()});
    // The batch is being exported: inserting raises, the operator waits for
    // the export to end and retries.
    batch.SetExportStage(esProcess);
    // Two failures are planned, one for each file. A third question would find no answer and abort
    // the run.
    Answers = {auRetry, auRetry};
    OnAsk = [&](const CUnicodeString&) { batch.SetExportStage(esBefore); };
    // And once more when the multi-page file comes.
    OnPump = [&] {
        if (Pumps == 1)
            batch.SetExportStage(esProcess);
    };
    Run({single, multi}, false, adAtCurrentItem);
    std::vector<CPage*> pages = Pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "Ask"), 2);
    // One copy of each file: one kind-0 file, one raw file with its pages.
    EXPECT_EQ(OriginalPageFiles(), 1u);
    EXPECT_EQ(FileSystem::GetFilesInDir(FileSystem::Merge(GetDataFolder(), u"Raw"), u"*").size(),
              1u);
    // The page of single.tif is pages[0], and the two of multi.tif follow. Two references, not
    // more, show that the failed try left none behind.
    EXPECT_EQ(Ws().GetRawImageReferenceCount(pages[1]->GetRawId()), 2);
    for (CPage* page : pages)
        EXPECT_TRUE(Ws().IsImageIdInUse(page->GetId()));
    EXPECT_EQ(TotalLocks(), 0);
}

// The batch is made with task number 7, where the other tests pass -1. A limit of one page per
// batch would otherwise spread the three files over three batches.
TEST_F(ImageAdderTest, AddFiles_BatchOfACaptureServerTask_IsNeverSplit) {
    CRegistrationParams none;
    CBatch* task =
        Ws().NewBatch(nullptr, Type().UID, 7, &none, u"Rescan", std::nullopt, nullptr, true);
    Ws().SelectItem(task, false, false);
    Separation().BatchSeparationType = bstEveryNPages;
    Separation().PagesInBatchCount = 1;
    Run({TextPageFile("a.tif", 1), TextPageFile("b.tif", 2), TextPageFile("c.tif", 3)});
    EXPECT_EQ(TreeWithBarcodes(), "p p p ");
}

// A batch exists but is not selected, so it must stay empty while the pages go to a new one of the
// current type. Document separation is set to one page and still has no effect in this mode, or
// the tree would show {}1 {}1.
TEST_F(ImageAdderTest, AddFiles_AtCurrentItemWithNothingSelected_StartsANewBatch) {
    AddBatch("Earlier");
    Separation().DocSeparationType = dstEveryNPages;
    Separation().PagesInDocCount = 1;
    Run({TextPageFile("a.tif", 1), TextPageFile("b.tif", 2)}, false, adAtCurrentItem);
    EXPECT_EQ(TreeWithBarcodes(), "| p p ");
    EXPECT_EQ(Ws().GetLastBatch()->GetTypeUID(true), Type().UID);
}
