#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/ScanSourceOptions.h"

class CWorkspace;
class IPageProcessCallback;

// One scan source as the scan support lists it.
struct CScanSourceEntry {
    VObj::CUnicodeString Name;
    TScanSourceType Type = sstVirtualScan;
};

// The application's scan support as the main window's commands call it
// (the operations of the page intake's scan support, by the same names).
// Without one the scan commands report ERR_PL_SCAN_SUPPORT_MISSING and
// count no scan as running. Main thread only.
class IScanSupportLink {
public:
    virtual ~IScanSupportLink() = default;
    // A scan or folder import runs.
    virtual bool IsBusy() = 0;
    // Starts scanning (or importing the batch type's folder) into the
    // workspace in that insertion mode; answers at once, false when busy.
    // Failures raise as check errors.
    virtual bool AcquirePages(CWorkspace& workspace, IPageProcessCallback& callback, int mode) = 0;
    virtual void CancelScan() = 0;
    // Every scan source, the virtual scanner first; failures are warnings.
    virtual void GetScanSources(VObj::CArray<CScanSourceEntry>& sources) = 0;
};
