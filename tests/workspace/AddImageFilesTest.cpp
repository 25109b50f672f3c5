/*
 * Tests how Workspace::AddImageFiles turns image files into pages of a batch: multi-page files,
 * splitting of A3 sheets, cancelling, locking, and broken files. The tests write real images into
 * a temporary folder, script the fixture's Owner (split option, Escape presses, answers,
 * callbacks) and then check the pages, the raw file references, the files on disk and the undo
 * history. Owner's callbacks run in the middle of the import, which lets a test change the
 * conditions between two files or before a retry.
 */
#include "PageImageFixture.h"

#include "platform/veltobj/Message.h"
#include "resources/messages/workspace.h"

#include <algorithm>
#include <string>
#include <vector>

namespace FileSystem = VObj::FileSystem;
using VObj::CPtr;
using VObj::CUnicodeString;
using Events = std::vector<std::string>;

namespace {

class AddImageFiles : public CPageImageFixture {
protected:
    // At 20 dpi: an A3 sheet lying (165 x 117 tenths of an inch) and an A4
    // page standing.
    static CPtr<Image::IImage> A3() { return Grey(330, 234, 20, 20); }
    // Exactly half as wide as A3 (330 / 2 = 165) and equally high, so a split half has the size of
    // this page.
    static CPtr<Image::IImage> A4() { return Grey(165, 234, 20, 20); }
    // Several images go into one file, which needs a multi-page format such as the default TIFF.
    CUnicodeString Write(const char16_t* name, std::initializer_list<CPtr<Image::IImage>> images,
                         Image::TFormatCode format = Image::fcTiff) {
        CUnicodeString path = Input.File(name);
        WriteImages(path, images, format);
        return path;
    }
    // With into set, the pages go inside place; otherwise they follow it as siblings. All files go
    // in one call, and so form one run with one undo step.
    void Add(std::initializer_list<CUnicodeString> files, CWorkspaceItem* place, bool into) {
        VObj::CArray<CUnicodeString> list;
        for (const CUnicodeString& file : files)
            list.Add(file);
        Ws().AddImageFiles(list, place, into);
    }
    // Collects the pages in batch order, including those inside documents.
    static std::vector<CPage*> Pages(const CBatch& batch) {
        std::vector<CPage*> pages;
        for (CPage* page = batch.GetFirstPage(); page; page = batch.GetNextPage(*page))
            pages.push_back(page);
        return pages;
    }

    TestSupport::CTempFolder Input;
};

TEST_F(AddImageFiles, MultiPageTiff_GivesPagesSharingOneRawFileAfterEachOther) {
    CDocument& document = AddDocument(*B, "d");
    CPage& existing = AddPage(document);
    // Drops what the set-up left behind, so the undo count and the events checked below come from
    // the import alone.
    Undo().Clear();
    Owner.TakeEvents();
    CUnicodeString three = Write(u"three.tif", {Grey(10, 10), Grey(20, 20), Grey(30, 30)});

    Add({three}, &document, true);
    std::vector<CPage*> pages = Pages(*B);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[3], &existing) << "the new pages go first into the document, in order";
    int32_t raw = pages[0]->GetRawId();
    EXPECT_NE(raw, -1);
    // One reference for each of the three pages, which differ only by their index into the shared
    // file.
    EXPECT_EQ(Ws().GetRawImageReferenceCount(raw), 3);
    EXPECT_TRUE(PageFileExists(raw, pfkRaw));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i]->GetRawId(), raw);
        EXPECT_EQ(pages[i]->GetRawIndex(), i);
        EXPECT_EQ(pages[i]->GetSource().SourceFilePageIndex, i);
        EXPECT_EQ(pages[i]->GetSource().SourceFile, u"three.tif");
        EXPECT_FALSE(PageFileExists(pages[i]->GetId(), pfkOriginal));
        EXPECT_TRUE(pages[i]->IsSelected());
    }
    // The sizes 10, 20 and 30 tell the images apart: a right edge of 30 proves that index 2 loads
    // the third one.
    ASSERT_TRUE(pages[2]->LoadImage());
    EXPECT_EQ(pages[2]->GetImageRect().right, 30);
    EXPECT_EQ(TakeProgressEvents(Owner), (Events{"Progress 0 1", "Progress 1 0", "EndProgress"}));
    EXPECT_EQ(Undo().GetUndoCount(), 1);
    EXPECT_EQ(Owner.WaitCursorDepth, 0);

    Undo().Undo();
    EXPECT_EQ(Tree(document), Id(existing));
    // Undone pages can still be redone, so the raw file is checked only after the history is
    // cleared.
    Undo().Clear();
    EXPECT_FALSE(PageFileExists(raw, pfkRaw)) << "the raw file goes with its last page";
}

TEST_F(AddImageFiles, SplitA3_MakesTwoPagesLeftHalfFirstAndLeavesOtherSizesWhole) {
    Owner.SplitA3Page = true;
    CPtr<Image::IImage> sheet = A3();
    CUnicodeString a3 = Write(u"a3.png", {sheet}, Image::fcPng);
    CUnicodeString a4 = Write(u"a4.png", {A4()}, Image::fcPng);
    CUnicodeString mixed = Write(u"mixed.tif", {A3(), A4()});
    // Read before the import, so that the id the first new page will take is known.
    int32_t first = PeekNextImageId(Ws());

    Add({a3, a4, mixed}, B, true);
    std::vector<CPage*> pages = Pages(*B);
    // Two halves of a3, one page of a4, then two halves and one whole page from mixed: 2 + 1 + 2 +
    // 1 = 6.
    ASSERT_EQ(pages.size(), 6u);
    EXPECT_EQ(pages[0]->GetId(), first);
    EXPECT_FALSE(PageFileExists(first, pfkOriginal)) << "the sheet's copy went";
    Image::CPixelData left = ProcessedImage(*pages[0])->ReadPixels();
    Image::CPixelData right = ProcessedImage(*pages[1])->ReadPixels();
    Image::CPixelData whole = sheet->ReadPixels();
    EXPECT_EQ(left.Info.Width, 165);
    EXPECT_EQ(right.Info.Width, 165);
    EXPECT_EQ(left.At(3, 5), whole.At(3, 5));
    // The right half starts at column 165, so its column 3 is column 168 of the sheet.
    EXPECT_EQ(right.At(3, 5), whole.At(168, 5));
    EXPECT_EQ(pages[0]->GetSource(), pages[1]->GetSource());
    EXPECT_TRUE(PageFileExists(pages[2]->GetId(), pfkOriginal)) << "A4 stays one page";

    // The halves of the multi-page file's sheet no longer use its raw file.
    int32_t raw = pages[5]->GetRawId();
    EXPECT_EQ(pages[3]->GetRawId(), -1);
    EXPECT_EQ(pages[4]->GetRawId(), -1);
    EXPECT_EQ(pages[5]->GetRawIndex(), 1);
    EXPECT_EQ(Ws().GetRawImageReferenceCount(raw), 1);
}

TEST_F(AddImageFiles, Escape_NoGoesOnAndYesKeepsThePagesAddedSoFarAsOneStep) {
    CUnicodeString one = Write(u"one.tif", {Grey(10, 10)});
    CUnicodeString two = Write(u"two.tif", {Grey(10, 10)});
    Owner.EscapePresses = 1;
    Owner.YesNoAnswer = false;
    Add({one, two}, B, true);
    EXPECT_EQ(B->GetChildCount(), 2);
    EXPECT_EQ(Owner.Questions,
              Events{VObj::GetMessageText(MSG_PL_CANCEL_IMAGE_LOADING_PROMPT).ToUtf8()});

    Undo().Clear();
    Owner.TakeEvents();
    Owner.YesNoAnswer = true;
    // The number of this run's first pump call. Escape is pressed at the one after it, when the
    // first file is already in and the second is not.
    int firstPump = Owner.PumpCalls + 1;
    Owner.OnPump = [&](int call) {
        if (call == firstPump + 1)
            Owner.EscapePresses = 1;
    };
    Add({one, two, one}, B->Last(), false);
    std::vector<CPage*> pages = Pages(*B);
    // Two pages from the first run plus one from this run.
    ASSERT_EQ(pages.size(), 3u) << "only the first file of this run";
    EXPECT_TRUE(pages[2]->IsSelected());
    EXPECT_EQ(Ws().GetSelectedCount(), 1);
    EXPECT_EQ(Undo().GetUndoCount(), 1);
    Events progress = TakeProgressEvents(Owner);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), "EndProgress"), 1);
}

TEST_F(AddImageFiles, BatchBeingFilled_IsLockedAgainstWhatThePumpDispatches) {
    CUnicodeString one = Write(u"one.tif", {Grey(10, 10)});
    int pumps = 0;
    Owner.OnPump = [&](int) {
        ++pumps;
        EXPECT_CHECK_ERROR(Ws().RemoveBatch(*B, true), ERR_PL_REMOVING_LOCKED_ITEMS);
    };
    Add({one, one}, B, true);
    // Also proves that the callback ran; without pumps the lock check inside it would pass
    // unnoticed.
    EXPECT_EQ(pumps, 2);
    EXPECT_EQ(B->GetChildCount(), 2);
    EXPECT_EQ(B->GetLockCount(), 0);
}

TEST_F(AddImageFiles, BrokenFile_IsAskedAboutAndRetriedIgnoredOrAborted) {
    CUnicodeString broken = Input.Write(u"broken.tif", "not an image");
    CUnicodeString good = Write(u"good.tif", {Grey(10, 10)});
    std::vector<std::string> questions;
    Owner.OnAskUser = [&](const std::string& question) { questions.push_back(question); };

    // Answers are used in order, and an empty list means abort, as the next run relies on.
    Owner.AskUserAnswers = {auIgnore};
    Add({broken, good}, B, true);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("broken.tif"), std::string::npos);
    EXPECT_EQ(B->GetChildCount(), 1) << "ignore goes on with the next file";

    Owner.AskUserAnswers = {}; // abort
    // The broken file comes first, so an abort must also keep the good one from being added.
    Add({broken, good}, B->Last(), false);
    EXPECT_EQ(B->GetChildCount(), 1) << "abort ends the run";

    Owner.AskUserAnswers = {auRetry};
    // Mends the file while the question is open, so the retry that follows finds a readable image.
    Owner.OnAskUser = [&](const std::string&) { WriteImages(broken, {Grey(12, 12)}); };
    Add({broken}, B->Last(), false);
    EXPECT_EQ(B->GetChildCount(), 2) << "the retry read the mended file";
}

// A failure in the middle of a multi-page file: a retry goes on with the
// pages not added yet, and giving up returns the raw references the
// missing pages held.
TEST_F(AddImageFiles, FailureInsideAMultiPageFile_RetryAddsEachPageOnceAndIgnoreKeepsNoReference) {
    Owner.SplitA3Page = true;
    CUnicodeString mixed = Write(u"mixed.tif", {A4(), A3(), A4()});
    // Makes the second page fail on purpose: a folder standing at the path of its image file
    // prevents that file from being written. Returns the id, so the folder can be removed later.
    auto blockSecondPage = [&] {
        // The first half of the second page is the id after the first page's.
        int32_t id = PeekNextImageId(Ws()) + 1;
        FileSystem::MakeDir(GetPageFilePath(id, pfkImage));
        return id;
    };

    int32_t blocked = blockSecondPage();
    Owner.AskUserAnswers = {auRetry};
    Owner.OnAskUser = [&](const std::string&) {
        FileSystem::DelTree(GetPageFilePath(blocked, pfkImage));
    };
    Add({mixed}, B, true);
    std::vector<CPage*> pages = Pages(*B);
    ASSERT_EQ(pages.size(), 4u);
    std::vector<int32_t> indexes;
    for (CPage* page : pages)
        indexes.push_back(page->GetSource().SourceFilePageIndex);
    // The split sheet gives index 1 twice; a retry that started the file again would repeat index
    // 0.
    EXPECT_EQ(indexes, (std::vector<int32_t>{0, 1, 1, 2}));
    // Only the two A4 pages still refer to the raw file, as the halves have images of their own.
    EXPECT_EQ(Ws().GetRawImageReferenceCount(pages[0]->GetRawId()), 2);

    // Empties the batch for the second half of the test; the next id has moved on, so the blocked
    // path is worked out again.
    Undo().Undo();
    Undo().Clear();
    blocked = blockSecondPage();
    Owner.AskUserAnswers = {auIgnore};
    // Without the callback the folder stays in place, so the page cannot succeed.
    Owner.OnAskUser = nullptr;
    Add({mixed}, B, true);
    pages = Pages(*B);
    // Ignoring gives up the rest of the file, including the third page, which was not blocked.
    ASSERT_EQ(pages.size(), 1u);
    int32_t raw = pages[0]->GetRawId();
    EXPECT_EQ(Ws().GetRawImageReferenceCount(raw), 1) << "only the page that came in";
    EXPECT_FALSE(Ws().IsImageIdInUse(blocked));
    Undo().Undo();
    Undo().Clear();
    EXPECT_FALSE(PageFileExists(raw, pfkRaw)) << "nothing keeps the raw file alive";
    FileSystem::DelTree(GetPageFilePath(blocked, pfkImage));
}

} // namespace
