/*
 * Holds the settings of a scan in memory and moves the source part to and from a profile record.
 * Serialize runs in both directions, told apart by the archive's IsStoring, so its write list and
 * its read list have to stay in the same order. A record is read into a temporary object,
 * range-checked and then assigned in one step.
 */
#include "platform/feedwell/ScanSettings.h"

#include "platform/veltobj/Archive.h"

namespace Feedwell {

namespace {

constexpr uint32_t ProfileTag = 0x53534c50; // "PLSS"
// Reading refuses a record with another version and converts nothing, so a change to the stored
// fields needs a new number here.
constexpr int32_t ProfileVersion = 1;

bool InRange(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

// An empty rectangle passes, since right may equal left and bottom may equal top. Left 500 with
// right 400 fails, as right has left for its lower bound.
bool IsValidRect(const VObj::CRect& r) {
    return InRange(r.left, 0, MaxPageExtent) && InRange(r.top, 0, MaxPageExtent) &&
           InRange(r.right, r.left, MaxPageExtent) && InRange(r.bottom, r.top, MaxPageExtent);
}

} // namespace

bool IsKnownPaperType(int32_t type) {
    return type == PaperTypeNone || type == PaperTypeCustom || InRange(type, 2, 42);
}

void CScanSourceSettings::CopyFrom(const IScanSourceSettings& other) {
    m_resolution = other.GetResolution();
    m_colorMode = other.GetColorMode();
    m_rotation = other.GetRotation();
    m_paperType = other.GetPaperType();
    m_pageRect = other.GetPageRect();
    m_compression = other.GetCompression();
    // The source is kept as a flag: whatever is not psFeeder reads back as psFlatbed.
    m_feeder = other.GetPaperSource() == psFeeder;
    m_brightness = other.GetBrightness();
    m_multiPage = other.GetMultiPageOptions();
    m_nativeProfilePath = other.GetNativeProfilePath();
}

VObj::CPtr<IScanSourceSettings> CScanSourceSettings::Duplicate() const {
    return VObj::MakeObject<CScanSourceSettings>(*this);
}

void CScanSourceSettings::Serialize(VObj::CArchive& archive) {
    if (archive.IsStoring()) {
        archive << ProfileTag << ProfileVersion << m_resolution << m_colorMode << m_rotation
                << m_paperType << m_pageRect.left << m_pageRect.top << m_pageRect.right
                << m_pageRect.bottom << m_compression << m_feeder << m_brightness.Mode
                << m_brightness.Value << m_multiPage.Duplex << m_multiPage.PauseValue
                << m_multiPage.PauseMode;
        return;
    }
    // Read into a copy: a record that fails a check changes nothing.
    uint32_t tag = 0;
    int32_t version = 0;
    archive >> tag >> version;
    if (tag != ProfileTag || version != ProfileVersion)
        archive.RaiseBadArchive();
    CScanSourceSettings r;
    archive >> r.m_resolution >> r.m_colorMode >> r.m_rotation >> r.m_paperType >>
        r.m_pageRect.left >> r.m_pageRect.top >> r.m_pageRect.right >> r.m_pageRect.bottom >>
        r.m_compression >> r.m_feeder >> r.m_brightness.Mode >> r.m_brightness.Value >>
        r.m_multiPage.Duplex >> r.m_multiPage.PauseValue >> r.m_multiPage.PauseMode;
    const bool valid =
        InRange(r.m_resolution, 0, MaxResolution) && InRange(r.m_colorMode, 0, cmDefault) &&
        (r.m_rotation == 0 || r.m_rotation == 90 || r.m_rotation == 180 || r.m_rotation == 270) &&
        IsKnownPaperType(r.m_paperType) && IsValidRect(r.m_pageRect) &&
        InRange(r.m_compression, 0, cpJpeg) && InRange(r.m_brightness.Mode, 0, bmManual) &&
        InRange(r.m_brightness.Value, MinBrightness, MaxBrightness) &&
        InRange(r.m_multiPage.PauseValue, 0, MaxPauseSeconds) &&
        InRange(r.m_multiPage.PauseMode, 0, 1) && archive.IsEof();
    if (!valid)
        archive.RaiseBadArchive();
    // The path is not part of the record, so the object's own is carried over; without this the
    // assignment would clear it.
    r.m_nativeProfilePath = m_nativeProfilePath;
    *this = r;
}

CScanSettings::CScanSettings() : m_source(VObj::MakeObject<CScanSourceSettings>()) {}

VObj::CPtr<IScanSettings> CScanSettings::Duplicate() const {
    auto copy = VObj::MakeObject<CScanSettings>();
    copy->m_uiMode = m_uiMode;
    copy->m_multiPage = m_multiPage;
    // The source settings are duplicated too; sharing the pointer would let a change to the copy
    // reach the original.
    copy->m_source = m_source->Duplicate();
    return copy;
}

} // namespace Feedwell
