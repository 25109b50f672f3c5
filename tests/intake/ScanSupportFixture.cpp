/*
 * A real CScanSupport is driven here by hand in place of a window's message loop. Scanner events
 * must be delivered first and ProcessScannedImages called after them, which Idle does once and
 * RunToEnd repeats until the run ends. UseTestDevice and UseTestDeviceProfile store their settings
 * under ScanID 5, so one of them has to run before pages are acquired from the test device.
 */
#include "intake/ScanSupportFixture.h"

#include "foundation/SharedDefs.h"
#include "intake/ScanFolders.h"
#include "platform/feedwell/ScanSettings.h"
#include "support/SaneTestBackend.h"
#include "workspace/BatchTypesFile.h"

#include <chrono>

void CScanSupportFixture::SetUp() {
    CImageAdderFixture::SetUp();
    TestSupport::StartSaneTestBackend();
    Context = std::make_unique<CWorkspaceBatchTypeContext>(Workspace.get());
    MakeStationFolder(GetDefaultProfilesFolder({}));
    Support = std::make_unique<CScanSupport>();
    Support->SetPump(this);
    OnPump = [this] { Idle(); };
    // A stop may be asked for when no scan is running, so the cancel depends on IsBusy.
    Owner.OnStopScanning = [this] {
        if (Support->IsBusy())
            Support->CancelScan();
    };
}

// Support goes first, because it was given this fixture as its pump and must not outlast what the
// base class takes down.
void CScanSupportFixture::TearDown() {
    Support.reset();
    CImageAdderFixture::TearDown();
    Context.reset();
}

void CScanSupportFixture::Idle() {
    if (Feedwell::IFeedwell* feedwell = Support->GetFeedwell())
        feedwell->ProcessPendingEvents();
    Support->ProcessScannedImages();
}

bool CScanSupportFixture::RunToEnd(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Support->IsBusy() && std::chrono::steady_clock::now() < end) {
        if (Feedwell::IFeedwell* feedwell = Support->GetFeedwell())
            feedwell->WaitForEvents(20);
        Support->ProcessScannedImages();
    }
    // This pass also runs when the loop was not entered, so images waiting from a run that is
    // already over are still handled.
    Support->ProcessScannedImages();
    return !Support->IsBusy();
}

void CScanSupportFixture::UseTestDevice(int32_t colorMode, bool feeder) {
    CScanSourceOptions& o = Type().ScanSourceOptions;
    o.ScanID = 5;
    o.SourceType = sstTwain;
    o.SourceName = TestSupport::TestSourceName;
    o.ScanUIType = suiHollinder;
    o.ShowOptionsBeforeScanning = false;
    Feedwell::CScanSourceSettings settings;
    settings.SetColorMode(colorMode);
    settings.SetResolution(50);
    settings.SetUseFeeder(feeder);
    settings.SetPaperType(Feedwell::PaperTypeCustom);
    settings.SetPageRect(VObj::CRect(0, 0, 2000, 3000));
    Support->SaveScanSettings(o.ScanID, settings);
}

void CScanSupportFixture::UseTestDeviceProfile(
    const std::vector<std::pair<std::string, std::string>>& values) {
    UseTestDevice();
    // UseTestDevice chose the own dialog, so this must come after it.
    Type().ScanSourceOptions.ScanUIType = suiNative;
    auto source = TestSupport::FindTestSource();
    TestSupport::WriteTestProfile(*source, GetScanProfilePath(5, true, {}), values);
    // The source was opened to write the profile and is closed again before a scan needs the
    // device.
    source->Close();
}

int CScanSupportFixture::Finishes() const {
    return static_cast<int>(std::count(Calls.begin(), Calls.end(), "Finish"));
}

int CScanSupportFixture::PageCount() const {
    int count = 0;
    for (CBatch* batch = Workspace->GetFirstBatch(); batch; batch = Workspace->GetNextBatch(*batch))
        count += batch->GetPageCount();
    return count;
}

size_t CScanSupportFixture::LeftInScanFolder() const {
    return VObj::FileSystem::GetFilesInDir(
               VObj::FileSystem::Merge(GetDataFolder(), ScannedImagesFolderName))
        .size();
}
