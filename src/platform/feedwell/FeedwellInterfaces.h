#pragma once

#include "platform/veltobj/Geometry.h"
#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <vector>

// Interfaces of the scanner-access layer. Objects are reference-counted;
// the settings objects are made by name (FeedwellObjects.h), sources come
// from IFeedwell::EnumerateSources. Every call is made on the owner thread
// (the thread that initialised the layer, the station's main thread), and
// every callback reaches the station on that thread; scans run on a worker
// thread inside the layer.
namespace Feedwell {

// The layer's source kinds.
enum TFeedwellSourceKind : int32_t {
    fskTwain = 0,
    fskIsis = 1,
    fskWia = 2,
};
// The kind SANE devices are listed under: the kind under which a batch-types
// file names an ordinary scanner, so that files exchanged with other
// stations keep their meaning.
inline constexpr TFeedwellSourceKind SaneSourceKind = fskTwain;

enum TColorMode : int32_t {
    cmBlackWhite = 0,
    cmGray = 1,
    cmColor = 2,
    cmDefault = 3, // whatever the device is set to
};

enum TBrightnessMode : int32_t {
    bmDefault = 0,
    bmAutomatic = 1,
    bmManual = 2,
};
inline constexpr int32_t MinBrightness = -1000;
inline constexpr int32_t MaxBrightness = 1000;

enum TCompression : int32_t {
    cpNone = 0,
    cpGroup3 = 1,
    cpGroup4 = 2,
    cpJpeg = 3,
};

// How a scan is driven (IScanSettings::SetUIMode).
enum TUIMode : int32_t {
    uiDriverInterface = 0, // the device's own options, edited before the scan
    uiOwnDialog = 1,       // the station's settings, no interface of the layer
    uiNativeProfile = 2,   // the stored native profile, no interface
};

// IScanSource::GetState.
enum TSourceState : int32_t {
    ssIdle = 0,
    ssBusy = 1, // a scan runs
};

// IScanSourceSettings::GetPaperSource.
enum TPaperSource : int32_t {
    psFlatbed = 0,
    psFeeder = 1,
};

// Paper types of the settings: the standard sizes 2 to 42 of the station's
// paper table, and these two.
inline constexpr int32_t PaperTypeNone = 1;        // the source's largest page
inline constexpr int32_t PaperTypeCustom = 0xFFFF; // the page rectangle

struct CBrightness {
    int32_t Mode = bmDefault;
    int32_t Value = 0; // MinBrightness..MaxBrightness, used in bmManual

    friend bool operator==(const CBrightness&, const CBrightness&) = default;
};

struct CMultiPageOptions {
    bool Duplex = false;
    int32_t PauseValue = 0; // seconds between two pages
    int32_t PauseMode = 0;  // 1: pause between pages

    friend bool operator==(const CMultiPageOptions&, const CMultiPageOptions&) = default;
};

// The source part of the scan settings. Serialize writes or reads the
// profile record: a fixed, versioned record whose every value is checked
// on reading; a record that fails a check raises ERR_BAD_ARCHIVE and the
// object keeps what it had.
class IScanSourceSettings : public virtual VObj::IObject {
public:
    virtual int32_t GetResolution() const = 0; // dpi, 0 for the device's own
    virtual void SetResolution(int32_t dpi) = 0;
    virtual int32_t GetColorMode() const = 0; // TColorMode
    virtual void SetColorMode(int32_t mode) = 0;
    virtual int32_t GetRotation() const = 0; // degrees: 0, 90, 180, 270
    virtual void SetRotation(int32_t degrees) = 0;
    virtual int32_t GetPaperType() const = 0;
    virtual void SetPaperType(int32_t type) = 0;
    // 1/1000 inch from the top left of the largest page.
    virtual VObj::CRect GetPageRect() const = 0;
    virtual void SetPageRect(const VObj::CRect& rect) = 0;
    virtual int32_t GetCompression() const = 0; // TCompression
    virtual void SetCompression(int32_t compression) = 0;
    virtual int32_t GetPaperSource() const = 0; // TPaperSource
    virtual void SetUseFeeder(bool feeder) = 0;
    virtual CBrightness GetBrightness() const = 0;
    virtual void SetBrightness(const CBrightness& brightness) = 0;
    virtual CMultiPageOptions GetMultiPageOptions() const = 0;
    virtual void SetMultiPageOptions(const CMultiPageOptions& options) = 0;
    // The native profile applied before the scan in the driver modes; empty
    // for none. Not part of the profile record.
    virtual VObj::CUnicodeString GetNativeProfilePath() const = 0;
    virtual void SetNativeProfilePath(const VObj::CUnicodeString& path) = 0;

    // Takes every value of the other settings.
    virtual void CopyFrom(const IScanSourceSettings& other) = 0;
    virtual VObj::CPtr<IScanSourceSettings> Duplicate() const = 0;
};

// The settings of one scan: the UI mode, the multi-page flag and the
// source part.
class IScanSettings : public virtual VObj::IObject {
public:
    virtual int32_t GetUIMode() const = 0; // TUIMode
    virtual void SetUIMode(int32_t mode) = 0;
    virtual VObj::CPtr<IScanSourceSettings> GetSourceSettings() const = 0;
    // Multi-page acquisition: go on after the first page while the feeder
    // has paper (or, with a pause, until the scan is cancelled).
    virtual void SetFlag(bool multiPage) = 0;
    virtual bool GetFlag() const = 0;
    virtual VObj::CPtr<IScanSettings> Duplicate() const = 0;
};

// What a source can do, from its option descriptors.
class IScanSourceCapabilities : public virtual VObj::IObject {
public:
    virtual std::vector<int32_t> GetResolutions() const = 0; // ascending
    virtual std::vector<int32_t> GetColorModes() const = 0;
    virtual std::vector<int32_t> GetBrightnessModes() const = 0;
    virtual std::vector<int32_t> GetPaperTypes() const = 0;
    virtual bool HasFeeder() const = 0;
    virtual bool HasFlatbed() const = 0;
    virtual bool HasDuplex() const = 0;
    virtual VObj::CSize GetMaxPageSize() const = 0; // 1/1000 inch
    virtual bool HasPreview() const = 0;
    virtual std::vector<int32_t> GetRotations() const = 0;
    virtual bool SupportsNativeProfile() const = 0;
    virtual std::vector<int32_t> GetCompressions(int32_t colorMode) const = 0;
};

struct CScanSourceUIModes {
    bool SupportsOwnDialog = false;
    bool SupportsDriverInterface = false;
    bool IsUnnecessary = false; // not a scanner (a camera, a test device)
};

// One acquired image: a file the layer wrote into the scan's target
// folder. The station owns the file from then on.
class IScanImage : public virtual VObj::IObject {
public:
    virtual VObj::CUnicodeString GetPath() const = 0;
};

// The station's receiver of a scan, called on the owner thread: one
// OnImageAcquired per file, then exactly one OnScanFinished (also after a
// cancel or a failure, which the layer has shown as a warning first). The
// layer does not touch the callback after OnScanFinished, so the callback
// may end its own life from there once the call returns.
class IScanCallback {
public:
    virtual ~IScanCallback() = default;
    virtual void OnImageAcquired(const VObj::CPtr<IScanImage>& image) = 0;
    virtual void OnScanFinished() = 0;
};

// Kinds of device options (the driver's interface and native profiles).
enum TOptionType : int32_t {
    otBool = 0,
    otInt = 1,
    otFixed = 2, // a number with a fraction
    otString = 3,
    otButton = 4,
    otGroup = 5, // a heading of the options after it
};

enum TOptionUnit : int32_t {
    ouNone = 0,
    ouPixel = 1,
    ouBit = 2,
    ouMillimetre = 3,
    ouDpi = 4,
    ouPercent = 5,
    ouMicrosecond = 6,
};

enum TOptionConstraint : int32_t {
    ocNone = 0,
    ocRange = 1,
    ocNumberList = 2,
    ocStringList = 3,
};

// One option of a device, as the generic options dialog shows it: numbers
// hold one value, or several for an array option; fixed values are
// exact in 1/65536.
struct CDeviceOption {
    VObj::CUnicodeString Name; // the device's key, empty for groups
    VObj::CUnicodeString Title;
    VObj::CUnicodeString Description;
    int32_t Type = otBool;
    int32_t Unit = ouNone;
    bool Settable = false; // by the station (not read-only, not hardware-set)
    bool Active = false;
    bool Advanced = false;
    int32_t Constraint = ocNone;
    double RangeMin = 0;
    double RangeMax = 0;
    double RangeQuant = 0; // 0: any value in the range
    std::vector<double> NumberList;
    std::vector<VObj::CUnicodeString> StringList;
    std::vector<double> Numbers; // otBool (0 or 1), otInt, otFixed
    VObj::CUnicodeString Text;   // otString
};

// The driver's interface: a dialog built from the option descriptors. The
// dialog half of the station installs it (SetDriverInterface); it edits the
// options in place and answers false when the operator cancelled.
class IDriverInterface {
public:
    virtual ~IDriverInterface() = default;
    virtual bool EditOptions(const VObj::CUnicodeString& sourceName,
                             std::vector<CDeviceOption>& options) = 0;
};

// One scan source (a device).
class IScanSource : public virtual VObj::IObject {
public:
    // "Vendor Model", numbered (" #2") when two sources are alike.
    virtual VObj::CUnicodeString GetName() const = 0;
    virtual int32_t GetKind() const = 0; // TFeedwellSourceKind
    // Starts a scan into the target folder (a private folder of the user;
    // another one is refused with ERR_FEEDWELL_UNSAFE_TARGET_FOLDER) and
    // returns at once; the callback then hears of every file and of the end.
    // Raises, with no callback to follow, when the device cannot be opened
    // or set up, or already scans (ERR_FEEDWELL_DEVICE_BUSY). In
    // uiDriverInterface the options are edited through the installed driver
    // interface first (none installed: the scan runs with the device's
    // options as they are); a cancel there ends the scan with no image.
    virtual void Scan(const IScanSettings& settings, const VObj::CUnicodeString& targetFolder,
                      IScanCallback* callback) = 0;
    // The driver's interface for a native profile: loads the profile (when
    // the file exists), lets the installed driver interface edit the
    // options and writes the profile back; false when cancelled or when no
    // driver interface is installed.
    virtual bool EditNativeProfile(const VObj::CUnicodeString& path) = 0;
    // Asks the running scan to stop; OnScanFinished still follows. Nothing
    // when none runs.
    virtual void Cancel() = 0;
    // Ends a running scan (no further callback) and frees the device, so
    // that another program or source object can open it.
    virtual void Close() = 0;
    virtual int32_t GetState() const = 0; // TSourceState
    // Null when the station's own dialog cannot serve the source.
    virtual VObj::CPtr<IScanSourceCapabilities> GetOwnUISupport() = 0;
    virtual CScanSourceUIModes GetUIModes() = 0;
    // The settings the device starts with.
    virtual VObj::CPtr<IScanSourceSettings> GetDefaultSettings() = 0;
    // The device's options now (the model of the driver's interface).
    virtual std::vector<CDeviceOption> GetDeviceOptions() = 0;
};

// The layer's manager ("Feedo.Feedwell").
class IFeedwell : public virtual VObj::IObject {
public:
    // Once per process on the owner thread, before anything else: starts
    // SANE (see SaneLibrary.h for its configuration folder). Later calls do
    // nothing.
    virtual void Initialize(const std::vector<int32_t>& kinds) = 0;
    // The sources of a kind in a stable order; kinds other than
    // SaneSourceKind have none.
    virtual std::vector<VObj::CPtr<IScanSource>> EnumerateSources(int32_t kind) = 0;
    // Hands what the scans posted to their callbacks, in order; answers
    // whether anything was delivered. Where the owner thread runs a Qt event
    // loop the layer calls it from that loop by itself; an owner without one
    // (tests) calls it, or WaitForEvents.
    virtual bool ProcessPendingEvents() = 0;
    // Waits until something was posted or the time passed, then delivers.
    virtual bool WaitForEvents(int timeoutMs) = 0;
};

// Installs the driver interface (null removes it) and answers the previous
// one; the caller keeps it alive while it is installed.
IDriverInterface* SetDriverInterface(IDriverInterface* driverInterface);
IDriverInterface* GetDriverInterface();

} // namespace Feedwell
