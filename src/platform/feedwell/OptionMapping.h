#pragma once

#include "platform/feedwell/FeedwellInterfaces.h"
#include "platform/feedwell/ScanSettings.h"

#include <vector>

// How the station's scan settings meet a SANE device's options: the
// capabilities read from the option descriptors, the option values that
// carry out a set of source settings, and the settings a device starts
// with. Pure functions of the option model.
namespace Feedwell {

struct CCapabilityData {
    bool OwnDialogUsable = false; // the device has a settable resolution
    std::vector<int32_t> Resolutions;
    std::vector<int32_t> ColorModes;
    std::vector<int32_t> BrightnessModes;
    std::vector<int32_t> PaperTypes;
    bool Feeder = false;
    bool Flatbed = false;
    bool Duplex = false;
    VObj::CSize MaxPageSize; // 1/1000 inch
    bool Preview = false;
};

class CScanSourceCapabilities : public IScanSourceCapabilities {
public:
    explicit CScanSourceCapabilities(CCapabilityData data) : m_data(std::move(data)) {}

    std::vector<int32_t> GetResolutions() const override { return m_data.Resolutions; }
    std::vector<int32_t> GetColorModes() const override { return m_data.ColorModes; }
    std::vector<int32_t> GetBrightnessModes() const override { return m_data.BrightnessModes; }
    std::vector<int32_t> GetPaperTypes() const override { return m_data.PaperTypes; }
    bool HasFeeder() const override { return m_data.Feeder; }
    bool HasFlatbed() const override { return m_data.Flatbed; }
    bool HasDuplex() const override { return m_data.Duplex; }
    VObj::CSize GetMaxPageSize() const override { return m_data.MaxPageSize; }
    bool HasPreview() const override { return m_data.Preview; }
    std::vector<int32_t> GetRotations() const override { return {0}; }
    bool SupportsNativeProfile() const override { return true; }
    // Black and white: none, Group 3, Group 4; grey and colour: none, JPEG.
    std::vector<int32_t> GetCompressions(int32_t colorMode) const override;

    const CCapabilityData& GetData() const { return m_data; }

private:
    CCapabilityData m_data;
};

CCapabilityData ReadCapabilities(const std::vector<CDeviceOption>& options);

// The option values, in the order to set them, that make the device scan
// as the settings say: paper source, colour mode (and depth), resolution,
// scan area, brightness. Values the device cannot take are left out.
std::vector<CDeviceOption> MapSettings(const std::vector<CDeviceOption>& options,
                                       const CCapabilityData& capabilities,
                                       const IScanSourceSettings& settings);

// The settings of a device as it is set now: its resolution and colour
// mode, its paper source, the largest page, the default brightness.
VObj::CPtr<CScanSourceSettings> ReadCurrentSettings(const std::vector<CDeviceOption>& options,
                                                    const CCapabilityData& capabilities);

// The colour mode the device is set to (cmDefault when it cannot tell).
int32_t CurrentColorMode(const std::vector<CDeviceOption>& options);
// Whether the device's paper source is set to a document feeder.
bool IsFeederSelected(const std::vector<CDeviceOption>& options);
// The device's resolution now, 0 when it has none.
int32_t CurrentResolution(const std::vector<CDeviceOption>& options);
// The compression a scan in the colour mode uses when none is chosen.
int32_t DefaultCompression(int32_t colorMode);

} // namespace Feedwell
