// Scans through SANE's test backend (fixture tests/data/sane).
#include "platform/feedwell/Feedwell.h"
#include "platform/feedwell/NativeProfile.h"
#include "platform/feedwell/SaneLibrary.h"
#include "platform/feedwell/ScanSettings.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/feedwell.h"
#include "resources/messages/veltobj.h"
#include "support/CheckError.h"
#include "support/SaneTestBackend.h"
#include "support/TempFolder.h"
#include "support/WarningRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace Feedwell;
using TestSupport::CRecordingScanCallback;

namespace {

// Finds the test source anew for each test. A failed assertion in SetUp keeps the test body from
// running, so the tests use m_source without checking it.
class FeedwellScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::StartSaneTestBackend();
        m_source = TestSupport::FindTestSource();
        ASSERT_TRUE(m_source);
    }
    // Runs even after SetUp has failed, when m_source may still be null.
    void TearDown() override {
        if (m_source)
            m_source->Close();
    }

    // Own-dialog settings: small pages at a low resolution keep the tests quick.
    VObj::CPtr<IScanSettings> OwnSettings(int32_t colorMode, bool feeder) {
        auto settings = VObj::MakeObject<CScanSettings>();
        auto source = settings->GetSourceSettings();
        source->SetColorMode(colorMode);
        source->SetResolution(50);
        source->SetUseFeeder(feeder);
        source->SetPaperType(PaperTypeCustom);
        // The rectangle is in thousandths of an inch. At 50 dpi it gives a page of 100 by 50
        // pixels, which the feeder test measures.
        source->SetPageRect(VObj::CRect(0, 0, 2000, 1000)); // 2 by 1 inch
        // The flag allows more than one page, so here it goes with the feeder.
        settings->SetFlag(feeder);
        return settings;
    }
    // Puts SANE option values into a profile and points the settings at it. This is how a test
    // reaches options that OwnSettings has no setter for, such as the read delay. The file name is
    // fixed, so the settings of two calls share one profile.
    VObj::CPtr<IScanSettings> ProfileSettings(const TestSupport::CTestOptionValues& values) {
        const VObj::CUnicodeString profile = m_profiles.File(u"1.ntp");
        TestSupport::WriteTestProfile(*m_source, profile, values);
        auto settings = VObj::MakeObject<CScanSettings>();
        settings->SetUIMode(uiNativeProfile);
        settings->SetFlag(true);
        settings->GetSourceSettings()->SetNativeProfilePath(profile);
        return settings;
    }
    // Scan returns before the pages are done and reports through the callback, which therefore has
    // to outlive the scan. A timeout ends only this helper: the failure is recorded and the
    // calling test goes on.
    void ScanToEnd(const IScanSettings& settings, CRecordingScanCallback& callback) {
        m_source->Scan(settings, m_target.Path(), &callback);
        ASSERT_TRUE(TestSupport::WaitForScanEnd(callback));
    }

    // The mode matters, since Scan refuses a target folder that others may enter. Members are
    // destroyed in reverse order, so m_source goes before the folders it works with.
    TestSupport::CTempFolder m_target; // made 0700
    TestSupport::CTempFolder m_profiles;
    VObj::CPtr<IScanSource> m_source;
};

// Reads the first page back from disk, so the checks see the file as written and not what the scan
// reported.
Image::CImageInfo InfoOf(const VObj::CUnicodeString& path) {
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    return services->Open(path)->GetPageInfo(0);
}

} // namespace

TEST(SaneLibraryTest, ApplySaneConfigDir_UnsetOrSet_SystemFolderOnlyWhenUnset) {
    const char* before = std::getenv("SANE_CONFIG_DIR");
    // Copied, because the text getenv points to may change or vanish with the next setenv or
    // unsetenv. The null test is kept apart from the copy so that the end can tell an unset
    // variable from an empty one.
    const std::string saved = before ? before : "";
    ::unsetenv("SANE_CONFIG_DIR");
    EXPECT_STREQ(ApplySaneConfigDir(), "/etc/sane.d");
    ::setenv("SANE_CONFIG_DIR", "/somewhere/else", 1);
    EXPECT_STREQ(ApplySaneConfigDir(), "/somewhere/else");
    // The environment belongs to the whole process, so later tests would otherwise look for their
    // SANE configuration in the wrong folder.
    if (before)
        ::setenv("SANE_CONFIG_DIR", saved.c_str(), 1);
    else
        ::unsetenv("SANE_CONFIG_DIR");
}

TEST(FeedwellNamesTest, MakeSourceNames_AlikeDevices_NumberedInSaneNameOrder) {
    const std::vector<CDeviceEntry> devices = {
        {"libusb:002:007", "Fujitsu", "fi-7160", "sheetfed scanner"},
        {"libusb:001:004", "Fujitsu", "fi-7160", "sheetfed scanner"},
        {"net:host:epson2", "Epson", "DS-510", "sheetfed scanner"},
        {"v4l:/dev/video0", "", "", "video camera"},
        {"libusb:003:001", "Fujitsu", "fi-7160", "sheetfed scanner"},
    };
    // The names come back in the order of the devices, but the numbers follow the sorted SANE
    // names: 001:004 keeps the plain name, 002:007 gets #2 and 003:001 gets #3. A different order
    // of discovery thus leaves them unchanged. Without vendor and model, the SANE name itself is
    // used.
    const std::vector<VObj::CUnicodeString> names = MakeSourceNames(devices);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], u"Fujitsu fi-7160 #2");
    EXPECT_EQ(names[1], u"Fujitsu fi-7160");
    EXPECT_EQ(names[2], u"Epson DS-510");
    EXPECT_EQ(names[3], u"v4l:/dev/video0");
    EXPECT_EQ(names[4], u"Fujitsu fi-7160 #3");
}

TEST_F(FeedwellScanTest, EnumerateSources_TestBackend_StableNamesUnderTheScannerKind) {
    auto feedwell = TestSupport::StartSaneTestBackend();
    auto sources = feedwell->EnumerateSources(SaneSourceKind);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->GetName(), TestSupport::TestSourceName);
    EXPECT_EQ(sources[1]->GetName(), VObj::CUnicodeString(TestSupport::TestSourceName) + u" #2");
    // SANE devices are listed as fskTwain sources. The ISIS and WIA kinds give empty lists, not
    // errors.
    EXPECT_EQ(sources[0]->GetKind(), fskTwain);
    EXPECT_TRUE(feedwell->EnumerateSources(fskIsis).empty());
    EXPECT_TRUE(feedwell->EnumerateSources(fskWia).empty());
    const CScanSourceUIModes modes = sources[0]->GetUIModes();
    EXPECT_TRUE(modes.SupportsOwnDialog);
    EXPECT_TRUE(modes.SupportsDriverInterface);
    EXPECT_TRUE(modes.IsUnnecessary); // a virtual device, not a scanner
}

TEST_F(FeedwellScanTest, GetOwnUISupport_TestDevice_CapabilitiesFromTheOptions) {
    auto caps = m_source->GetOwnUISupport();
    ASSERT_TRUE(caps);
    const std::vector<int32_t> resolutions = caps->GetResolutions();
    EXPECT_EQ(resolutions.front(), 50);
    EXPECT_EQ(resolutions.back(), 1200);
    EXPECT_NE(std::find(resolutions.begin(), resolutions.end(), 300), resolutions.end());
    EXPECT_EQ(caps->GetColorModes(), (std::vector<int32_t>{cmBlackWhite, cmGray, cmColor}));
    EXPECT_TRUE(caps->HasFeeder());
    EXPECT_TRUE(caps->HasFlatbed());
    EXPECT_FALSE(caps->HasDuplex());
    // In thousandths of an inch: 200 / 25.4 * 1000 is 7874.02, kept as a whole number. The same
    // limit filters the paper types below, where A4 fails with its length of 297 mm.
    EXPECT_EQ(caps->GetMaxPageSize(), (VObj::CSize{7874, 7874})); // 200 mm
    const std::vector<int32_t> papers = caps->GetPaperTypes();
    EXPECT_EQ(papers[0], PaperTypeNone);
    EXPECT_EQ(papers[1], PaperTypeCustom);
    EXPECT_NE(std::find(papers.begin(), papers.end(), 23), papers.end()); // B6
    EXPECT_EQ(std::find(papers.begin(), papers.end(), 16), papers.end()); // A4 is taller
    EXPECT_TRUE(caps->SupportsNativeProfile());
}

// The feeder of the test backend holds ten sheets and then reports that it is empty. That report
// is the normal end of a feeder scan, so it must give one end call and no missing page.
TEST_F(FeedwellScanTest, Scan_FeederInEachColourMode_TenPagesOfThatColourThenOneEnd) {
    const struct {
        int32_t Mode;
        Image::TColorType Color;
    } cases[] = {
        {cmBlackWhite, Image::ctBlackWhite}, {cmGray, Image::ctGray}, {cmColor, Image::ctColor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        CRecordingScanCallback callback;
        ScanToEnd(*OwnSettings(c.Mode, true), callback);
        EXPECT_EQ(callback.Finished, 1);
        ASSERT_EQ(callback.Images.size(), 10u);
        for (const VObj::CUnicodeString& path : callback.Images) {
            // Each page is a file of its own, placed directly in the target folder.
            EXPECT_EQ(VObj::FileSystem::GetDir(path), m_target.Path());
            const Image::CImageInfo info = InfoOf(path);
            EXPECT_EQ(info.ColorType, c.Color);
            EXPECT_EQ(info.Width, 100);      // 2 inches at 50 dpi
            EXPECT_NEAR(info.Height, 50, 1); // the device rounds the millimetres down
            EXPECT_EQ(info.XResolution, 50);
            struct stat st {};
            ASSERT_EQ(::stat(path.ToUtf8().c_str(), &st), 0);
            // No permission bit may be set for the group or for others, as scanned pages are
            // private to the user.
            EXPECT_EQ(st.st_mode & 077, 0u);
        }
        // The source has to be idle again, because the next colour mode scans with the same one.
        EXPECT_EQ(m_source->GetState(), ssIdle);
    }
}

TEST_F(FeedwellScanTest, Scan_FlatbedEvenWithMultiPageFlag_OnePage) {
    auto settings = OwnSettings(cmGray, false);
    // OwnSettings leaves the flag off for a flatbed, so it is turned on here. A flatbed does not
    // run out of paper, so the scan has to stop after one page by itself instead of waiting for an
    // empty feeder.
    settings->SetFlag(true);
    CRecordingScanCallback callback;
    ScanToEnd(*settings, callback);
    EXPECT_EQ(callback.Images.size(), 1u);
    EXPECT_EQ(callback.Finished, 1);
}

TEST_F(FeedwellScanTest, Scan_ForcedStatus_CatalogueWarningNoImageAndTheDeviceFreeAfterwards) {
    const struct {
        const char* Status;
        VObj::CMessageId Message;
    } cases[] = {{"SANE_STATUS_JAMMED", ERR_FEEDWELL_JAMMED},
                 {"SANE_STATUS_NO_DOCS", ERR_FEEDWELL_NO_DOCS},
                 {"SANE_STATUS_COVER_OPEN", ERR_FEEDWELL_COVER_OPEN},
                 {"SANE_STATUS_IO_ERROR", ERR_FEEDWELL_IO_ERROR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        // Made anew for each status, so the count below covers this one scan.
        TestSupport::CWarningRecorder warnings;
        CRecordingScanCallback failed;
        // The backend's read-return-value option makes its read call return the given status,
        // which stands in for a real paper jam or an open cover.
        ScanToEnd(*ProfileSettings(
                      {{"source", "Automatic Document Feeder"}, {"read-return-value", c.Status}}),
                  failed);
        EXPECT_TRUE(failed.Images.empty());
        // A failed scan also ends with one Finished call, so a caller waiting for the end is not
        // left hanging. The reason arrives separately, as a warning that names the source.
        EXPECT_EQ(failed.Finished, 1);
        ASSERT_EQ(warnings.Warnings.size(), 1u);
        EXPECT_EQ(
            warnings.Warnings[0],
            VObj::CCheckException(c.Message, TestSupport::TestSourceName).GetErrorText().ToUtf8());
        // A plain flatbed scan succeeds only if the failed one has let go of the device and the
        // forced status no longer applies.
        CRecordingScanCallback next;
        ScanToEnd(*OwnSettings(cmGray, false), next);
        EXPECT_EQ(next.Images.size(), 1u);
    }
}

TEST_F(FeedwellScanTest, Cancel_DuringASlowRead_EndsOnceWithFewerPagesAndTheDeviceFree) {
    // Each read gives at most 64 bytes and takes 20000 microseconds, so about 3200 bytes arrive in
    // a second. This keeps the scan running long enough for the busy check and for Cancel.
    auto settings = ProfileSettings({{"source", "Automatic Document Feeder"},
                                     {"resolution", "100"},
                                     {"read-limit", "1"},
                                     {"read-limit-size", "64"},
                                     {"read-delay", "1"},
                                     {"read-delay-duration", "20000"}});
    CRecordingScanCallback callback;
    m_source->Scan(*settings, m_target.Path(), &callback);
    EXPECT_EQ(m_source->GetState(), ssBusy);
    // A second Scan is refused with an exception and not queued. It gets the same callback, so the
    // single Finished call below also shows that the refusal reported no end of its own.
    EXPECT_EQ(TestSupport::CheckErrorOf([&] {
                  m_source->Scan(*settings, m_target.Path(), &callback);
              }).Id,
              ERR_FEEDWELL_DEVICE_BUSY);
    // Cancel asks the running scan to stop, and the end still arrives through the callback. The
    // state is therefore checked only after the wait.
    m_source->Cancel();
    ASSERT_TRUE(TestSupport::WaitForScanEnd(callback));
    EXPECT_EQ(callback.Finished, 1);
    EXPECT_LT(callback.Images.size(), 10u);
    EXPECT_EQ(m_source->GetState(), ssIdle);

    CRecordingScanCallback next;
    ScanToEnd(*OwnSettings(cmGray, false), next);
    EXPECT_EQ(next.Images.size(), 1u);
}

TEST_F(FeedwellScanTest, Close_DuringAScan_NoCallbackAfterwardsAndNoFileLeft) {
    auto settings = ProfileSettings({{"source", "Automatic Document Feeder"},
                                     {"read-delay", "1"},
                                     {"read-delay-duration", "20000"}});
    CRecordingScanCallback callback;
    m_source->Scan(*settings, m_target.Path(), &callback);
    // Unlike Cancel, Close drops the scan without a Finished call, so waiting for the scan's end
    // would time out. Events are handled for a while instead, to give a late callback the chance
    // to show up.
    m_source->Close();
    TestSupport::StartSaneTestBackend()->WaitForEvents(200);
    EXPECT_EQ(callback.Finished, 0);
    EXPECT_TRUE(callback.Images.empty());
    // The page being read when Close came must not stay behind as a partial file.
    EXPECT_TRUE(VObj::FileSystem::GetFilesInDir(m_target.Path()).empty());
}

TEST_F(FeedwellScanTest, Scan_TargetFolderOthersMayEnter_Refused) {
    ::chmod(m_target.PathUtf8().c_str(), 0755);
    CRecordingScanCallback callback;
    // Mode 0755 lets other users enter the folder and list it. The refusal is thrown by Scan
    // itself, so the callback hears nothing, not even an end.
    EXPECT_EQ(TestSupport::CheckErrorOf([&] {
                  m_source->Scan(*OwnSettings(cmGray, false), m_target.Path(), &callback);
              }).Id,
              ERR_FEEDWELL_UNSAFE_TARGET_FOLDER);
    ::chmod(m_target.PathUtf8().c_str(), 0700);
    EXPECT_EQ(callback.Finished, 0);
}

TEST_F(FeedwellScanTest, NativeProfile_ValuesOutsideTheConstraints_SkippedTheRestApplied) {
    // 5000 dpi is beyond the device's range; the colour mode fits.
    auto settings = ProfileSettings({{"resolution", "5000"}, {"mode", "Color"}});
    CRecordingScanCallback callback;
    ScanToEnd(*settings, callback);
    // ProfileSettings allows several pages, but this profile does not choose the feeder, so the
    // scan gives one.
    ASSERT_EQ(callback.Images.size(), 1u);
    const Image::CImageInfo info = InfoOf(callback.Images[0]);
    EXPECT_EQ(info.ColorType, Image::ctColor);
    // The value 5000 is left out and not cut down to the 1200 dpi maximum, so the device keeps its
    // default of 50.
    EXPECT_EQ(info.XResolution, 50);
}

namespace {

// The generic options dialog as a test answers it.
class CScriptedDriverInterface : public IDriverInterface {
public:
    // Installs itself for the whole process and puts the previous interface back when destroyed.
    // Objects of this class must therefore be destroyed in the reverse order of their creation,
    // which local scopes ensure.
    CScriptedDriverInterface() : m_previous(SetDriverInterface(this)) {}
    ~CScriptedDriverInterface() override { SetDriverInterface(m_previous); }

    // Changes the resolution in the caller's list, as a user would in the dialog. It does so even
    // when Answer is false, so the return value alone tells acceptance from cancelling.
    bool EditOptions(const VObj::CUnicodeString& sourceName,
                     std::vector<CDeviceOption>& options) override {
        ++Calls;
        for (CDeviceOption& o : options)
            if (o.Name == u"resolution")
                o.Numbers = {Resolution};
        return Answer;
    }

    int Calls = 0;
    bool Answer = true;
    double Resolution = 60;

private:
    IDriverInterface* m_previous;
};

} // namespace

TEST_F(FeedwellScanTest, DriverInterface_EditedOptionsScanOrCancelEndsWithoutImage) {
    CScriptedDriverInterface driver;
    auto settings = VObj::MakeObject<CScanSettings>();
    settings->SetUIMode(uiDriverInterface);
    CRecordingScanCallback scanned;
    ScanToEnd(*settings, scanned);
    EXPECT_EQ(driver.Calls, 1);
    ASSERT_EQ(scanned.Images.size(), 1u);
    // The device default is 50, so 60 shows that the edited value reached the scan.
    EXPECT_EQ(InfoOf(scanned.Images[0]).XResolution, 60);

    // Cancelling the dialog is not an error: Scan does not throw, and the callback gets its one
    // end without an image.
    driver.Answer = false;
    CRecordingScanCallback cancelled;
    ScanToEnd(*settings, cancelled);
    EXPECT_TRUE(cancelled.Images.empty());
    EXPECT_EQ(cancelled.Finished, 1);
}

TEST_F(FeedwellScanTest, EditNativeProfile_WritesTheEditedOptionsThatAScanAppliesLater) {
    const VObj::CUnicodeString profile = m_profiles.File(u"7.ntp");
    {
        // The inner block ends the life of the driver interface, so the call after it finds none.
        CScriptedDriverInterface driver;
        driver.Resolution = 70;
        ASSERT_TRUE(m_source->EditNativeProfile(profile));
    }
    EXPECT_FALSE(m_source->EditNativeProfile(profile)); // no driver interface installed
    // With the device closed, the 70 dpi below have to come from the profile and not from a value
    // still set in the open device. It also shows that a closed source can scan again.
    m_source->Close();
    auto settings = VObj::MakeObject<CScanSettings>();
    settings->SetUIMode(uiNativeProfile);
    settings->GetSourceSettings()->SetNativeProfilePath(profile);
    CRecordingScanCallback callback;
    ScanToEnd(*settings, callback);
    ASSERT_EQ(callback.Images.size(), 1u);
    EXPECT_EQ(InfoOf(callback.Images[0]).XResolution, 70);
}

TEST_F(FeedwellScanTest, ReadNativeProfile_DamagedOrForeign_BadArchive) {
    const VObj::CUnicodeString good = m_profiles.File(u"good.ntp");
    TestSupport::WriteTestProfile(*m_source, good, {{"mode", "Color"}, {"resolution", "75"}});
    // Reading the intact file first proves that it is valid, so the failure of the shortened copy
    // is due to the three missing bytes.
    const std::vector<CDeviceOption> options = ReadNativeProfile(good);
    ASSERT_EQ(options.size(), 2u);
    const std::string bytes = VObj::FileSystem::ReadFileBytes(good);
    const VObj::CUnicodeString cut =
        m_profiles.Write(u"cut.ntp", bytes.substr(0, bytes.size() - 3));
    // The start of a PBM image, a file of another format under the profile's extension.
    const VObj::CUnicodeString foreign = m_profiles.Write(u"foreign.ntp", "P4\n1 1\n\x80");
    for (const VObj::CUnicodeString& path : {cut, foreign})
        EXPECT_EQ(TestSupport::CheckErrorOf([&] { ReadNativeProfile(path); }).Id,
                  VObj::ERR_BAD_ARCHIVE);
}
