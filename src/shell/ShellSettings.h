#pragma once

#include "foundation/Array.h"
#include "foundation/ReBarBandPosition.h"
#include "platform/veltobj/Geometry.h"
#include "platform/veltobj/UnicodeString.h"
#include "shell/ThumbnailScale.h"

#include <cstdint>

// The window layout and the operator's choices that the main window, the
// views and the option pages use all the time. The application creates one
// record at start-up, loads it once and installs it (SetShellSettings);
// everybody reads and changes the fields in memory through
// GetShellSettings; at a normal shut-down the application saves the whole
// record. A change therefore reaches the settings store only then. Main
// thread only.
class CShellSettings {
public:
    // MainFrameRect's default: no placement stored yet, the window system
    // places the main window.
    static constexpr VObj::CRect UseDefaultRect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};

    // Reads nothing: Load gives the fields their values.
    CShellSettings() = default;

    // Every field := its setting (the stored value or the default). The
    // settings are cached: the store is read only at the first Load of the
    // process. Failures of the store raise, with the fields read so far set.
    void Load();
    // Every setting := its field, written through at once. Failures of the
    // store raise, with the settings before the failing one written.
    void Save() const;

    // Section "Shell\Frames".
    VObj::CRect MainFrameRect;
    int32_t MainFrameCmdShow = 1;
    int32_t BatchListWidth = -1; // -1: not set yet
    int32_t PrevBatchListWidth = 0;
    // Section "Shell\PageView".
    TThumbnailScale ThumbnailScale = tsSmall;
    uint32_t EraserColor = 0; // colour values 0x00BBGGRR
    uint32_t CropLineColor = 0;
    // Section "Shell\Batch".
    VObj::CUnicodeString AutomationProfileName;
    bool RequestScanningPageNumber = false;
    int32_t ScanningPageNumber = 10;
    bool DeleteBatchAfterExport = false;
    // Section "Shell\Frames".
    bool ShowScanExportToolBar = true;
    VObj::CArray<CReBarBandPosition> ToolbarPositions;
    bool ShowStatusBar = true;
    bool UpdateBatchTypes = false;
    VObj::CUnicodeString BatchTypesSource;
    VObj::CUnicodeString RescanTaskServer;
    VObj::CArray<VObj::CUnicodeString> RescanTaskBatchParams;

    friend bool operator==(const CShellSettings&, const CShellSettings&) = default;
};

// Settings the shell reads from the store at each use, outside the record.
// "RunBackgroundTasks" (section "Shell\Frames", default true): exports are
// handed to the background export process.
bool IsRunBackgroundTasksOn();
// "SplitA3Page" (section "Shell\Batch", default false): added A3 sheets
// become two pages.
bool IsSplitA3PageOn();
// "EnableRescanTasks" (section "Shell\Frames", default true): the rescan task
// command is offered.
bool AreRescanTasksEnabled();

// The application's record; none installed is an internal error.
CShellSettings& GetShellSettings();
// Installs the application's record (null removes it); the application
// keeps ownership and removes it before deleting it.
void SetShellSettings(CShellSettings* settings);
