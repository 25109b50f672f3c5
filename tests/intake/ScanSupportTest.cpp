// The scan support end to end over SANE's test device, and its sessions
// over a fake source that delivers chosen pages.
#include "foundation/Setup.h"
#include "intake/FakeScanSource.h"
#include "intake/ScanFolders.h"
#include "intake/ScanSupportFixture.h"
#include "intake/ScanWakeUp.h"
#include "platform/feedwell/ScanSettings.h"
#include "platform/kerfforms/KerfFormsInterfaces.h"
#include "resources/messages/feedwell.h"
#include "resources/messages/scan.h"
#include "support/MessagePosterRecorder.h"
#include "support/SaneTestBackend.h"
#include "workspace/BatchTypesFile.h"

#include <TestPages.h>

#include <sys/stat.h>
#include <unistd.h>

using VObj::CUnicodeString;

namespace {

class ScanSupportTest : public CScanSupportFixture {
protected:
    // The device is free after a run: one flatbed page scans into the workspace.
    void ExpectTheNextScanWorks() {
        // UseTestDevice also puts the batch type back to the own dialog's settings, so a driver
        // profile that simulated a fault or a delay no longer applies. The count is taken as a
        // difference because earlier pages remain in the workspace.
        const int before = PageCount();
        UseTestDevice(Feedwell::cmGray, false);
        ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(PageCount(), before + 1);
    }
};

// Builds the entry expected in Calls for a status text.
std::string Status(VObj::CMessageId id) {
    return "Status " + VObj::GetMessageText(id).ToUtf8();
}

std::string Text(VObj::CMessageId id, const CUnicodeString& p1 = {}) {
    return VObj::GetMessageText(id, p1).ToUtf8();
}

} // namespace

// Follows one run from the feeder to the saved workspace, then starts a second one to show that
// nothing of the first is still held.
TEST_F(ScanSupportTest, AcquirePages_FeederOfTenPages_NewBatchSavedAndEverythingReleased) {
    UseTestDevice(Feedwell::cmBlackWhite);
    // With this separation the run opens a batch of its own and leaves "Before" alone, which is
    // why the scanned batch is looked up as the second one.
    Separation().BatchSeparationType = bstScanningIsInitiated;
    AddBatch("Before");
    // The recorder must exist before the run starts, or the first wake-up message would be missed.
    TestSupport::CMessagePosterRecorder posted;

    ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
    EXPECT_TRUE(Support->IsBusy());
    EXPECT_EQ(Calls.back(), Status(MSG_PL_SCAN_PROCESS));
    ASSERT_TRUE(RunToEnd());

    EXPECT_EQ(Finishes(), 1);
    EXPECT_TRUE(Warnings.Warnings.empty()) << Warnings.Warnings[0];
    CBatch* scanned = Ws().GetNextBatch(*Ws().GetFirstBatch());
    ASSERT_NE(scanned, nullptr);
    EXPECT_EQ(scanned->GetPageCount(), 10);
    // No locks and an empty scan folder together show that the pages were handed over completely:
    // their ten files are now in the data folder.
    EXPECT_EQ(TotalLocks(), 0);
    EXPECT_EQ(LeftInScanFolder(), 0u);
    EXPECT_EQ(VObj::FileSystem::GetFilesInDir(GetDataFolder(), u"*.tif").size(), 10u);
    EXPECT_FALSE(posted.GetPosted().empty());
    EXPECT_EQ(posted.GetPosted().front().Message, ScanWakeUpMessage);
    // Asking for the thumbnail comes first, and its file must be there afterwards.
    for (CPage* page = scanned->GetFirstPage(); page; page = scanned->GetNextPage(*page)) {
        ASSERT_TRUE(page->GetThumbnail(true));
        EXPECT_TRUE(PageFileExists(page->GetId(), pfkTiny));
    }

    Ws().Save();
    // A second workspace reads the saved file, so the count cannot come from objects still in
    // memory.
    CWorkspace reloaded(nullptr, nullptr);
    reloaded.Load(CWorkspace::GetWorkspaceFilePath());
    CBatch* again = reloaded.GetNextBatch(*reloaded.GetFirstBatch());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPageCount(), 10);

    // The device is free for the next run, which makes its own batch.
    Calls.clear();
    ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
    ASSERT_TRUE(RunToEnd());
    // Calls was cleared before this run, so 1 is the second run's own Finish. The 20 pages include
    // the first run's ten.
    EXPECT_EQ(Finishes(), 1);
    EXPECT_EQ(PageCount(), 20);
}

TEST_F(ScanSupportTest, AcquirePages_GreyAndColourFromTheFeeder_TenPagesEach) {
    for (int32_t mode : {Feedwell::cmGray, Feedwell::cmColor}) {
        SCOPED_TRACE(mode);
        UseTestDevice(mode);
        // Pages of the grey run are still in the workspace during the colour run, so the growth is
        // compared and not the total.
        const int before = PageCount();
        Calls.clear();
        ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(PageCount() - before, 10);
        EXPECT_EQ(Finishes(), 1);
        EXPECT_EQ(TotalLocks(), 0);
    }
}

// A fault from the device is not raised to the caller. AcquirePages succeeds, and the fault
// arrives later as one warning naming the source, while the run ends with a single Finish.
TEST_F(ScanSupportTest, AcquirePages_DeviceReportsAFault_WarningOneFinishAndTheNextScanWorks) {
    const struct {
        const char* Status;
        VObj::CMessageId Message;
    } cases[] = {{"SANE_STATUS_JAMMED", Feedwell::ERR_FEEDWELL_JAMMED},
                 {"SANE_STATUS_NO_DOCS", Feedwell::ERR_FEEDWELL_NO_DOCS},
                 {"SANE_STATUS_COVER_OPEN", Feedwell::ERR_FEEDWELL_COVER_OPEN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        // Set anew in every round, since ExpectTheNextScanWorks switches the batch type to the own
        // dialog and to the flatbed.
        UseTestDeviceProfile(
            {{"source", "Automatic Document Feeder"}, {"read-return-value", c.Status}});
        Calls.clear();
        Warnings.Warnings.clear();
        // The check of the next scan adds a page in each round, so the count must be taken again
        // here.
        const int before = PageCount();
        ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(Finishes(), 1);
        ASSERT_EQ(Warnings.Warnings.size(), 1u);
        EXPECT_EQ(Warnings.Warnings[0], Text(c.Message, TestSupport::TestSourceName));
        EXPECT_EQ(PageCount(), before);
        EXPECT_EQ(TotalLocks(), 0);
        EXPECT_EQ(LeftInScanFolder(), 0u);
        ExpectTheNextScanWorks();
    }
}

TEST_F(ScanSupportTest, CancelScan_DuringASlowRead_StatusShownRunEndsOnceWorkspaceConsistent) {
    // The delays make the feeder slow enough for the cancel to fall in the middle of the ten
    // pages.
    UseTestDeviceProfile({{"source", "Automatic Document Feeder"},
                          {"read-delay", "1"},
                          {"read-delay-duration", "10000"}});
    ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
    // The first page in, then the operator stops.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // RunToEnd cannot be used here because it would let the whole feeder through. This loop stops
    // at the first page, or after 20 seconds if none comes.
    while (PageCount() == 0 && std::chrono::steady_clock::now() < end) {
        Support->GetFeedwell()->WaitForEvents(20);
        Support->ProcessScannedImages();
    }
    Support->CancelScan();
    EXPECT_EQ(Calls.back(), Status(MSG_PL_CANCEL_SCANNING));
    Support->ProcessScannedImages();
    // The run may already be over after this pass. If it is not, processing the remaining events
    // must not replace the cancel message with the scanning one.
    if (Support->IsBusy()) {
        EXPECT_EQ(Calls.back(), Status(MSG_PL_CANCEL_SCANNING));
    }
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Finishes(), 1);
    // Pages that were added before the cancel stay in the workspace; a cancel is not an undo.
    // Fewer than ten shows that it did cut the run short.
    EXPECT_GE(PageCount(), 1);
    EXPECT_LT(PageCount(), 10);
    EXPECT_EQ(TotalLocks(), 0);
    EXPECT_EQ(LeftInScanFolder(), 0u);
    ExpectTheNextScanWorks();
}

TEST_F(ScanSupportTest, AcquirePages_RefusedStarts_TheRunEndsAndNothingIsLeftHeld) {
    // A busy support keeps its run and its sink.
    UseTestDeviceProfile({{"source", "Automatic Document Feeder"},
                          {"read-delay", "1"},
                          {"read-delay-duration", "10000"}});
    ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
    // The second call brings a null sink. If the refused start replaced the sink, the Finish
    // counted below would not reach this test.
    EXPECT_FALSE(Support->AcquirePages(&Ws(), nullptr, adNewBatch));
    Support->CancelScan();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Finishes(), 1);

    // An unknown scanner, a missing driver profile.
    Type().ScanSourceOptions.SourceName = u"No such scanner";
    Calls.clear();
    // An unknown source raises an error instead of returning false, yet the sink still gets its
    // one Finish, and the support is free again.
    EXPECT_CHECK_ERROR(Support->AcquirePages(&Ws(), this, adNewBatch),
                       ERR_PL_INVALID_ACTIVE_SCANNER);
    EXPECT_EQ(Finishes(), 1);
    EXPECT_FALSE(Support->IsBusy());
    Type().ScanSourceOptions.SourceName = TestSupport::TestSourceName;
    // The second argument true selects the driver's profile, the file that UseTestDeviceProfile
    // wrote. The settings of the own dialog lie under a different path and are not touched.
    VObj::FileSystem::Remove(GetScanProfilePath(5, true, {}));
    Calls.clear();
    EXPECT_CHECK_ERROR(Support->AcquirePages(&Ws(), this, adNewBatch),
                       ERR_PL_SCANNER_NATIVE_PROFILE_IS_NOT_ACCESSIBLE);
    EXPECT_EQ(Finishes(), 1);
    EXPECT_FALSE(Support->IsBusy());
    EXPECT_EQ(TotalLocks(), 0);

    // Shown before scanning, the driver's options need no stored profile.
    Type().ScanSourceOptions.ShowOptionsBeforeScanning = true;
    Calls.clear();
    ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
    ASSERT_TRUE(RunToEnd());
    // The driver profile is still missing at this point, and with the options shown first that is
    // no longer an error.
    EXPECT_EQ(Finishes(), 1);
    EXPECT_GE(PageCount(), 1);
}

// The import from a folder comes first and needs no device. The test devices appear only after the
// setting is switched on.
TEST_F(ScanSupportTest, GetScanSources_FolderImportFirstTestDevicesOnlyWhenUnnecessaryOnesAreOn) {
    std::vector<CScanSourceInfo> sources;
    Support->GetScanSources(sources);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0], (CScanSourceInfo{VObj::GetMessageText(MSG_PL_VIRTUAL_SCANNER),
                                           sstVirtualScan, false, false}));
    VObj::CSetup<bool>(u"ScanSection", u"EnableUnnecessaryScanSources", false).Set(true);
    Support->GetScanSources(sources);
    // The same vector is passed again. Three entries, not four, show that it is filled anew and
    // not appended to. The second device has the same name as the first and is told apart by a
    // number.
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[1], (CScanSourceInfo{TestSupport::TestSourceName, sstTwain, true, true}));
    EXPECT_EQ(sources[2].Name, CUnicodeString(TestSupport::TestSourceName) + u" #2");
}

// Settings are looked for in the stored profile, then in the source's file, then in the device. A
// profile that exists but cannot be read ends the search with the layer's defaults.
TEST_F(ScanSupportTest, ScanSettings_ProfileThenSourceFileThenDefaults_DamagedGivesDefaults) {
    Feedwell::CScanSourceSettings stored;
    stored.SetResolution(300);
    stored.SetColorMode(Feedwell::cmColor);
    Support->SaveScanSettings(17, stored);
    const CUnicodeString profile = GetScanProfilePath(17, false, {});
    EXPECT_EQ(VObj::FileSystem::GetName(profile), u"17");
    EXPECT_EQ(VObj::FileSystem::GetExt(profile), u"prf");
    struct stat st {};
    ASSERT_EQ(::stat(profile.ToUtf8().c_str(), &st), 0);
    // The profile is readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Support->LoadScanSettings(17, TestSupport::TestSourceName, sstTwain)
                  ->GetSourceSettings()
                  ->GetResolution(),
              300);

    // A damaged or foreign profile: the layer's defaults, not the device's.
    for (const char* bytes : {"PLSS", "GIF89a........................................"}) {
        VObj::FileSystem::WriteFileAtomic(profile, bytes);
        auto settings = Support->LoadScanSettings(17, TestSupport::TestSourceName, sstTwain);
        // A resolution of 0 is what tells the two kinds of defaults apart: the test device itself
        // would have given 50.
        EXPECT_EQ(settings->GetSourceSettings()->GetResolution(), 0);
        EXPECT_EQ(settings->GetSourceSettings()->GetColorMode(), Feedwell::cmDefault);
    }

    // No profile: the source's settings file, else the device's defaults.
    const CUnicodeString sourceFile = GetSourceSettingsPath(u"a/b:c?d", sstTwain);
    // The characters that cannot stand in a file name, here a slash, a colon and a question mark,
    // are each replaced by an underscore.
    EXPECT_EQ(VObj::FileSystem::GetNameExt(sourceFile), u"a_b_c_d.Twain");
    // Nothing was saved for id 18, neither as a profile nor as a source file, so the device's own
    // 50 comes through.
    EXPECT_EQ(Support->LoadScanSettings(18, TestSupport::TestSourceName, sstTwain)
                  ->GetSourceSettings()
                  ->GetResolution(),
              50);
}

// Of the four entries ending in .tif, two are real images in regular files. The link and the text
// file are passed over and must survive although loaded files are to be removed.
TEST_F(ScanSupportTest, AcquirePages_FolderImport_RegularFilesOnlyMovedWhenAskedLinksStay) {
    TestSupport::CTempFolder folder;
    const CUnicodeString a = folder.File(u"a.tif");
    const CUnicodeString b = folder.File(u"b.tif");
    WriteTiff(a, {CPagePicture::A4().Text(3, 1).Image()});
    WriteTiff(b, {CPagePicture::A4().Text(3, 2).Image()});
    const CUnicodeString link = folder.File(u"c.tif");
    ASSERT_EQ(::symlink(TextPageFile("elsewhere.tif").ToUtf8().c_str(), link.ToUtf8().c_str()), 0);
    const CUnicodeString text = folder.Write(u"notes.tif", "not an image");
    CScanSourceOptions& o = Type().ScanSourceOptions;
    o.SourceType = sstVirtualScan;
    o.SourceName = folder.Path();
    o.RemoveLoadedFiles = true;
    TestSupport::CMessagePosterRecorder posted;

    ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
    // A folder is imported within the call itself, so no loop is needed before the results are
    // checked.
    EXPECT_FALSE(Support->IsBusy());
    EXPECT_EQ(Calls.front(), Status(MSG_PL_IMPORT_IMAGES_PROCESS));
    EXPECT_EQ(Finishes(), 1);
    EXPECT_EQ(PageCount(), 2);
    EXPECT_FALSE(VObj::FileSystem::Exists(a));
    EXPECT_FALSE(VObj::FileSystem::Exists(b));
    struct stat st {};
    // lstat looks at the link and not at its target, so this holds only if the link itself was
    // left in place.
    EXPECT_EQ(::lstat(link.ToUtf8().c_str(), &st), 0); // the link stays, unused
    EXPECT_TRUE(VObj::FileSystem::Exists(text));
    EXPECT_EQ(posted.GetPosted().size(), 1u);

    // An empty folder, and a folder that is a link.
    TestSupport::CTempFolder empty;
    o.SourceName = empty.Path();
    Calls.clear();
    // An empty folder is a valid run that adds nothing: it succeeds and finishes like the others.
    ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
    EXPECT_EQ(Finishes(), 1);
    EXPECT_EQ(PageCount(), 2);
    const CUnicodeString linkedFolder = Operator.File(u"linked");
    ASSERT_EQ(::symlink(folder.PathUtf8().c_str(), linkedFolder.ToUtf8().c_str()), 0);
    o.SourceName = linkedFolder;
    Calls.clear();
    // The link leads to a real folder, but the source is refused for being a link. As with the
    // other raised errors, Finish is still sent once.
    EXPECT_CHECK_ERROR(Support->AcquirePages(&Ws(), this, adNewBatch),
                       ERR_PL_IMPORT_FOLDER_UNUSABLE);
    EXPECT_EQ(Finishes(), 1);
    EXPECT_FALSE(Support->IsBusy());
}

TEST_F(ScanSupportTest, PrepareScannedImagesFolder_PrivateAndEmptiedRefusedWhenALink) {
    const CUnicodeString folder = VObj::FileSystem::Merge(GetDataFolder(), ScannedImagesFolderName);
    VObj::FileSystem::MakeDir(folder, 0755);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the folder is prepared.
    std::ofstream((folder + u"/left-over.tif").ToUtf8()) << "x";
    EXPECT_EQ(PrepareScannedImagesFolder(), folder);
    struct stat st {};
    ASSERT_EQ(::lstat(folder.ToUtf8().c_str(), &st), 0);
    // The folder existed with mode 0755, so preparing it must tighten the rights and not just
    // create what is absent.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(LeftInScanFolder(), 0u);
    VObj::FileSystem::DelTree(folder);
    ASSERT_EQ(::symlink("/tmp", folder.ToUtf8().c_str()), 0);
    // A link is refused with an error. Following it would mean emptying the folder it points to.
    EXPECT_CHECK_ERROR(PrepareScannedImagesFolder(), ERR_PL_SCAN_FOLDER_NOT_PRIVATE);
}

// Sessions over a fake source that delivers chosen pages.
class ScanSessionTest : public CScanSupportFixture {
protected:
    // The base class creates Support, so it must run before the fake layer can be put in. The name
    // in the options has to equal the fake source's name for the scan to find it, and the stored
    // settings under id 9 give the own dialog's mode a profile to load.
    void SetUp() override {
        CScanSupportFixture::SetUp();
        Fake = VObj::MakeObject<CFakeFeedwell>();
        Scanner = VObj::MakeObject<CFakeScanSource>(u"Fake scanner");
        Fake->Sources.push_back(Scanner);
        Support->SetFeedwell(Fake);
        CScanSourceOptions& o = Type().ScanSourceOptions;
        o.ScanID = 9;
        o.SourceType = sstTwain;
        o.SourceName = u"Fake scanner";
        o.ScanUIType = suiHollinder;
        Support->SaveScanSettings(9, Feedwell::CScanSourceSettings());
    }

    VObj::CPtr<CFakeFeedwell> Fake;
    // Shared with the list in Fake, so a test can still change the pages and the behaviour of the
    // source after SetUp.
    VObj::CPtr<CFakeScanSource> Scanner;
};

// The same kind of page sequence is scanned with two sorts of separators, one removed and one
// kept.
TEST_F(ScanSessionTest, Scan_PatchCodeAndEmptySeparators_DocumentsAsTheSeparationSays) {
    KerfTest::CTestPage patch = KerfTest::CTestPage::A4(200);
    patch.AddPatchCode('T', 3, 1, 3);
    patch.Write(Source("patch.tif").ToUtf8());
    KerfTest::CTestPage blank = KerfTest::CTestPage::A4(200);
    blank.Write(Source("blank.tif").ToUtf8());
    Separation().BatchSeparationType = bstScanningIsInitiated;
    Separation().DocSeparationType = dstEvent;
    Separation().DocSeparationEvent = dseBarcode;
    Separation().BarcodeType = KerfBarcodes::btPatch;
    Separation().DeleteSeparationPages = true;
    Scanner->Pages = {TextPageFile("1.tif", 1), Source("patch.tif"), TextPageFile("2.tif", 2),
                      TextPageFile("3.tif", 3)};
    ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
    ASSERT_TRUE(RunToEnd());
    // The patch page splits the run after page 1 and is then deleted. Its text stays with the
    // second document, which holds pages 2 and 3.
    EXPECT_EQ(TreeWithBarcodes(), "{}1 {PATCHT}2 ");
    EXPECT_EQ(Finishes(), 1);

    Separation().DocSeparationEvent = dseEmptyPage;
    Separation().DeleteSeparationPages = false;
    Scanner->Pages = {TextPageFile("4.tif", 4), Source("blank.tif"), TextPageFile("5.tif", 5)};
    Calls.clear();
    ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
    ASSERT_TRUE(RunToEnd());
    // The blank page is kept this time and opens the second document, so that document counts two
    // pages: the blank one and page 5. An empty page gives no barcode text.
    EXPECT_EQ(TreeWithBarcodes(), "{}1 {PATCHT}2 | {}1 {}2 ");
    EXPECT_EQ(TotalLocks(), 0);
    EXPECT_EQ(LeftInScanFolder(), 0u);
}

TEST_F(ScanSessionTest, Scan_EndAndPagesArriveWhileAdding_HandledAfterThatPassNothingLost) {
    Scanner->Pages = {TextPageFile("1.tif", 1), TextPageFile("2.tif", 2), TextPageFile("3.tif", 3)};
    // The pump delivers every event at once: the later pages and the end
    // reach the session while the first page is being added.
    OnPump = [this] {
        // Drains the queue completely, where a normal pump would deliver less at a time. The call
        // after it then enters ProcessScannedImages while the outer one is still adding a page.
        while (Fake->ProcessPendingEvents()) {
        }
        Support->ProcessScannedImages();
    };
    ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
    // A single delivery before the first pass leaves the other pages and the end in the queue,
    // which is what lets them arrive in the middle of it.
    Fake->ProcessPendingEvents(); // the first page
    Support->ProcessScannedImages();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(PageCount(), 3);
    EXPECT_EQ(Finishes(), 1);
    EXPECT_GE(Scanner->Closes, 1);
    EXPECT_EQ(TotalLocks(), 0);
}

TEST_F(ScanSessionTest, CancelScan_EndDeliveredFromInsideTheCancel_SessionOutlivesItsOwnCall) {
    Scanner->Pages = {TextPageFile("1.tif", 1), TextPageFile("2.tif", 2)};
    Scanner->FinishInsideCancel = true;
    ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
    // No event was delivered before this call, so no page has reached the workspace, and the count
    // of 0 below follows from that.
    Support->CancelScan(); // the end comes back through the session at once
    EXPECT_FALSE(Support->IsBusy());
    Support->ProcessScannedImages();
    // The extra pass after the end must not report the same end a second time.
    EXPECT_EQ(Finishes(), 1);
    EXPECT_EQ(PageCount(), 0);
    EXPECT_EQ(LeftInScanFolder(), 0u);
}

TEST_F(ScanSessionTest, AcquirePages_SourceWithOnlyItsDriversInterface_StillScans) {
    Scanner->DriverOnly = true;
    Scanner->Pages = {TextPageFile("1.tif", 1)};
    Type().ScanSourceOptions.ScanUIType = suiNative;
    ASSERT_TRUE(Support->AcquirePages(&Ws(), this, adNewBatch));
    ASSERT_TRUE(RunToEnd());
    // SetUp stored no driver profile, yet the scan starts, because this source is run through its
    // driver's own interface. The list also shows that no other mode was tried first.
    EXPECT_EQ(Scanner->UIModes, std::vector<int32_t>{Feedwell::uiDriverInterface});
    EXPECT_EQ(PageCount(), 1);

    // The own dialog cannot serve it: a warning, and the attempt ends quietly.
    Type().ScanSourceOptions.ScanUIType = suiHollinder;
    Calls.clear();
    EXPECT_FALSE(Support->AcquirePages(&Ws(), this, adNewBatch));
    EXPECT_FALSE(Support->IsBusy());
    ASSERT_FALSE(Warnings.Warnings.empty());
    EXPECT_EQ(Warnings.Warnings.back(), Text(ERR_PL_SCAN_DIALOG_SCANNER_FAILURE));
    // This refusal returns false and warns, and no Finish follows, unlike the starts that fail
    // with an error and do send one.
    EXPECT_EQ(Finishes(), 0);
}
