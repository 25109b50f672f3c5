#pragma once

#include "platform/feedwell/FeedwellInterfaces.h"

namespace VObj {
class CArchive;
}

namespace Feedwell {

// The source part of the scan settings ("Feedwell.ScanSourceSettings"). A
// new object holds the layer's defaults: the device's resolution and colour
// mode, its largest page, the flatbed, no compression chosen.
class CScanSourceSettings : public IScanSourceSettings {
public:
    int32_t GetResolution() const override { return m_resolution; }
    void SetResolution(int32_t dpi) override { m_resolution = dpi; }
    int32_t GetColorMode() const override { return m_colorMode; }
    void SetColorMode(int32_t mode) override { m_colorMode = mode; }
    int32_t GetRotation() const override { return m_rotation; }
    void SetRotation(int32_t degrees) override { m_rotation = degrees; }
    int32_t GetPaperType() const override { return m_paperType; }
    void SetPaperType(int32_t type) override { m_paperType = type; }
    VObj::CRect GetPageRect() const override { return m_pageRect; }
    void SetPageRect(const VObj::CRect& rect) override { m_pageRect = rect; }
    int32_t GetCompression() const override { return m_compression; }
    void SetCompression(int32_t compression) override { m_compression = compression; }
    int32_t GetPaperSource() const override { return m_feeder ? psFeeder : psFlatbed; }
    void SetUseFeeder(bool feeder) override { m_feeder = feeder; }
    CBrightness GetBrightness() const override { return m_brightness; }
    void SetBrightness(const CBrightness& brightness) override { m_brightness = brightness; }
    CMultiPageOptions GetMultiPageOptions() const override { return m_multiPage; }
    void SetMultiPageOptions(const CMultiPageOptions& options) override { m_multiPage = options; }
    VObj::CUnicodeString GetNativeProfilePath() const override { return m_nativeProfilePath; }
    void SetNativeProfilePath(const VObj::CUnicodeString& path) override {
        m_nativeProfilePath = path;
    }

    void CopyFrom(const IScanSourceSettings& other) override;
    VObj::CPtr<IScanSourceSettings> Duplicate() const override;

    // The profile record: a tag, the version, then every value; reading
    // checks each value and that nothing follows.
    void Serialize(VObj::CArchive& archive) override;

private:
    int32_t m_resolution = 0;
    int32_t m_colorMode = cmDefault;
    int32_t m_rotation = 0;
    int32_t m_paperType = PaperTypeNone;
    VObj::CRect m_pageRect;
    int32_t m_compression = cpNone;
    bool m_feeder = false;
    CBrightness m_brightness;
    CMultiPageOptions m_multiPage;
    VObj::CUnicodeString m_nativeProfilePath;
};

// The settings of one scan ("Feedwell.ScanSettings"): the own dialog's mode,
// single page, new source settings.
class CScanSettings : public IScanSettings {
public:
    CScanSettings();

    int32_t GetUIMode() const override { return m_uiMode; }
    void SetUIMode(int32_t mode) override { m_uiMode = mode; }
    VObj::CPtr<IScanSourceSettings> GetSourceSettings() const override { return m_source; }
    void SetFlag(bool multiPage) override { m_multiPage = multiPage; }
    bool GetFlag() const override { return m_multiPage; }
    VObj::CPtr<IScanSettings> Duplicate() const override;

private:
    int32_t m_uiMode = uiOwnDialog;
    bool m_multiPage = false;
    VObj::CPtr<IScanSourceSettings> m_source;
};

// Bounds of the profile record's values.
inline constexpr int32_t MaxResolution = 19200;
inline constexpr int32_t MaxPageExtent = 1000000; // 1/1000 inch: 1000 inches
inline constexpr int32_t MaxPauseSeconds = 99;
// Whether a paper type is one the layer knows (None, 2..42, Custom).
bool IsKnownPaperType(int32_t type);

} // namespace Feedwell
