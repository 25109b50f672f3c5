/*
 * Checks how the shell's settings record moves between memory and storage: defaults on a first
 * start, a full round trip through Save and Load, and the loss of changes that were not saved.
 * Child processes do the loading and saving, while the test process reads single stored values as
 * text to pin down their format. The last test covers the global pointer through which the
 * application's record is reached.
 */
#include "shell/ShellSettings.h"

#include "foundation/Setup.h"
#include "platform/veltobj/Exception.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using VObj::CUnicodeString;

namespace {

// The settings behind the record are cached for the life of a process, so
// every load and save runs in a child of its own, as a station run would;
// this process never loads them.
class ShellSettingsTest : public TestSupport::CIsolatedEnvironment {
protected:
    // Every default that the first-start test checks has a different value here, such as page
    // number 25 against 10. A field that Save or Load left out would therefore show up in the
    // comparison.
    static CShellSettings Changed() {
        CShellSettings s;
        s.MainFrameRect = VObj::CRect(10, 20, 1290, 1000);
        s.MainFrameCmdShow = 3;
        s.BatchListWidth = 256;
        s.PrevBatchListWidth = 200;
        s.ThumbnailScale = tsZoom;
        s.EraserColor = 0x00ffffff;
        s.CropLineColor = 0x000000ff;
        s.AutomationProfileName = u"Duplex, colour";
        s.RequestScanningPageNumber = true;
        s.ScanningPageNumber = 25;
        s.DeleteBatchAfterExport = true;
        s.ShowScanExportToolBar = false;
        s.ToolbarPositions = {{7, 120, true, false}, {9, 80, false, true}};
        s.ShowStatusBar = false;
        s.UpdateBatchTypes = true;
        s.BatchTypesSource = u"Types\\Station.xml";
        s.RescanTaskServer = u"https://capture.example";
        // The comma and the backslash are there to test the escaping, since a comma also separates
        // the stored list's elements.
        s.RescanTaskBatchParams = {u"Customer", u"Order, number", u"Path\\Part"};
        return s;
    }
    static CUnicodeString Stored(const char16_t* section, const char16_t* name) {
        return VObj::CSetup<CUnicodeString>(section, name, u"<none>").Get();
    }
};

} // namespace

TEST_F(ShellSettingsTest, FirstStartGivesTheDefaults) {
    EXPECT_EQ(TestSupport::RunInChildProcess([] {
                  CShellSettings s;
                  s.Load();
                  EXPECT_EQ(s.MainFrameRect, CShellSettings::UseDefaultRect);
                  EXPECT_EQ(s.MainFrameCmdShow, 1);
                  EXPECT_EQ(s.BatchListWidth, -1);
                  EXPECT_EQ(s.PrevBatchListWidth, 0);
                  EXPECT_EQ(s.ThumbnailScale, tsSmall);
                  EXPECT_EQ(s.ScanningPageNumber, 10);
                  EXPECT_TRUE(s.ShowScanExportToolBar);
                  EXPECT_TRUE(s.ShowStatusBar);
                  EXPECT_FALSE(s.DeleteBatchAfterExport);
                  EXPECT_EQ(s.BatchTypesSource.ToUtf8(), "BatchTypes.xml");
                  EXPECT_TRUE(s.ToolbarPositions.IsEmpty());
                  EXPECT_TRUE(s.RescanTaskBatchParams.IsEmpty());
              }),
              0);
}

TEST_F(ShellSettingsTest, LoadAfterANormalShutDownGivesEveryFieldBack) {
    ASSERT_EQ(TestSupport::RunInChildProcess([] {
                  CShellSettings s;
                  s.Load();
                  s = Changed();
                  s.Save();
              }),
              0);
    // Numbers are separated by spaces and booleans stored as 1 or 0, so {7, 120, true, false}
    // becomes [7 120 1 0].
    EXPECT_EQ(Stored(u"Shell\\Frames", u"ToolbarPositions").ToUtf8(), "[7 120 1 0],[9 80 0 1]");
    // "Order, number" is stored as Order\, number and "Path\Part" as Path\\Part; the unescaped
    // commas separate the three elements.
    EXPECT_EQ(Stored(u"Shell\\Frames", u"RescanTaskBatchParams").ToUtf8(),
              "Customer,Order\\, number,Path\\\\Part");
    EXPECT_EQ(Stored(u"Shell\\PageView", u"ThumbnailScale").ToUtf8(), "Zoom");
    EXPECT_EQ(Stored(u"Shell\\Frames", u"MainFrameRect").ToUtf8(), "[10 20 1290 1000]");
    // A new child starts with nothing cached, so these values can only come from what the first
    // child stored.
    EXPECT_EQ(TestSupport::RunInChildProcess([] {
                  CShellSettings s;
                  s.Load();
                  EXPECT_TRUE(s == Changed());
              }),
              0);
}

TEST_F(ShellSettingsTest, ChangeIsLostWhenTheStationEndsWithoutSaving) {
    ASSERT_EQ(TestSupport::RunInChildProcess([] {
                  CShellSettings s;
                  s.Load();
                  // From here on GetShellSettings returns this local record, so the next line
                  // changes s. The child then ends without calling Save.
                  SetShellSettings(&s);
                  GetShellSettings().DeleteBatchAfterExport = true;
              }),
              0);
    // Changing the record alone must not write anything.
    EXPECT_EQ(Stored(u"Shell\\Batch", u"DeleteBatchAfterExport").ToUtf8(), "<none>");
}

// Nothing is loaded or saved here, so the test needs neither the isolated environment nor a child
// process.
TEST(ShellSettings, GetShellSettingsNeedsTheApplicationsRecord) {
    EXPECT_THROW(GetShellSettings(), VObj::CInternalError);
    CShellSettings record;
    SetShellSettings(&record);
    EXPECT_EQ(&GetShellSettings(), &record);
    // Only the address is kept, so it has to be cleared before the local record goes out of scope.
    SetShellSettings(nullptr);
    EXPECT_THROW(GetShellSettings(), VObj::CInternalError);
}
