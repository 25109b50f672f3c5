#pragma once

#include "intake/ImageAdderFixture.h"
#include "intake/ScanSupport.h"
#include "workspace/WorkspaceBatchTypeContext.h"

#include <memory>
#include <string>

// The adder's fixture with the station's scan support around it: a
// batch-type context over the workspace (profiles folder made), the main
// window's part played by the fixture (its pump delivers the scanner
// layer's events and runs idle processing, its StopScanning cancels the
// scan), and a loop that runs until the run ends.
class CScanSupportFixture : public CImageAdderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Idle processing of the main window.
    void Idle();
    // Delivers and idles until the support is no longer busy; false when
    // the time ran out.
    bool RunToEnd(int timeoutMs = 30000);
    // The batch type scans from the SANE test device through the own
    // dialog's settings (a profile of small pages at 50 dpi from the feeder).
    void UseTestDevice(int32_t colorMode = 0, bool feeder = true);
    // The batch type scans with the driver's profile of these option values.
    void UseTestDeviceProfile(const std::vector<std::pair<std::string, std::string>>& values);
    int Finishes() const;
    int PageCount() const;
    // Files left in the private folder of scanned images.
    size_t LeftInScanFolder() const;

    std::unique_ptr<CWorkspaceBatchTypeContext> Context;
    std::unique_ptr<CScanSupport> Support;
};
