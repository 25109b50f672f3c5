#pragma once

#include "platform/feedwell/FeedwellInterfaces.h"

#include <cstdint>
#include <memory>

// What the scan wrapper needs of the scan dialog: its data exchange and
// its preview picture. The dialog implements it.
class IScanWrapperDialog {
public:
    virtual ~IScanWrapperDialog() = default;
    // Validates the controls and saves them into the settings (and the
    // batch type's profile); false when a value was refused, which the
    // dialog has shown.
    virtual bool SaveData() = 0;
    // Loads the controls from the settings.
    virtual void LoadData() = 0;
    // Shows the preview file (the preview window's LoadPreviewImage).
    virtual void LoadPreviewImage(const VObj::CUnicodeString& path) = 0;
};

// The scan dialog's receiver of a scan: forwards each image to the owner
// (the scan session; none in the settings-only mode) and decides whether
// the end of an acquisition ends the owner's run (forward finish) or only
// this pass. Every call posts the wake-up message.
class CScanDialogCallback : public Feedwell::IScanCallback {
public:
    explicit CScanDialogCallback(Feedwell::IScanCallback* owner) : m_owner(owner) {}

    void OnImageAcquired(const VObj::CPtr<Feedwell::IScanImage>& image) override;
    void OnScanFinished() override;

    bool Scanning = false;
    bool ForwardFinish = false;

private:
    Feedwell::IScanCallback* m_owner;
};

// The receiver of a preview scan: the image becomes the batch type's
// preview file (GetScanPreviewPath of the scan id), which the dialog then
// shows; a failure there is a warning.
class CPreviewScanCallback : public Feedwell::IScanCallback {
public:
    CPreviewScanCallback(IScanWrapperDialog* dialog, int32_t scanId)
        : m_dialog(dialog), m_scanId(scanId) {}

    void OnImageAcquired(const VObj::CPtr<Feedwell::IScanImage>& image) override;
    void OnScanFinished() override;

    bool Running = false;

private:
    IScanWrapperDialog* m_dialog;
    int32_t m_scanId;
};

// The scan dialog's link to the scanner layer: the source, a private
// duplicate of the settings, the capabilities and the two callbacks; it
// starts scans (after the disk-space and page-size checks) and previews,
// stops, cancels, finishes the owner's run and resets the settings to the
// source's defaults. Held by the dialog; its destruction closes the source.
// Main thread only.
class CScanWrapper : public virtual VObj::IObject {
public:
    // Source, settings and dialog must be given (internal error otherwise);
    // owner is the scan session, null in the settings-only mode.
    CScanWrapper(const VObj::CPtr<Feedwell::IScanSource>& source,
                 const Feedwell::IScanSettings& settings, const VObj::CUnicodeString& targetFolder,
                 IScanWrapperDialog* dialog, Feedwell::IScanCallback* owner, int32_t scanId);
    ~CScanWrapper() override;

    VObj::CUnicodeString GetSourceName() const { return m_source->GetName(); }
    int32_t GetSourceKind() const { return m_source->GetKind(); }
    bool HasPreview() const { return m_capabilities && m_capabilities->HasPreview(); }
    Feedwell::IScanSettings& GetSettings() const { return *m_settings; }
    // Null when the source offers none (the dialog cannot serve it then).
    Feedwell::IScanSourceCapabilities* GetCapabilities() const { return m_capabilities.Get(); }
    Feedwell::IScanSource& GetSource() const { return *m_source; }

    bool IsScanning() const;
    // False when nothing started: the dialog's data was refused, or the disk
    // or the page limits (a message box said which).
    bool StartScan();
    // The Scan button while scanning: saves the data, then asks the source
    // to stop; the end comes from the layer.
    void StopScan();
    // The end notice of the acquisition ends the owner's run.
    void Cancel();
    // Ends the owner's run now.
    void Finish();
    // False when the data was refused.
    bool StartPreview();
    void ResetToDefaults();

    // The settings of a preview: one page, no interface, no pause or
    // duplex, no rotation, the whole largest page, the resolution nearest to
    // 75 dpi within half of it (else the lowest).
    static VObj::CPtr<Feedwell::IScanSettings>
    CreatePreviewSettings(const Feedwell::IScanSettings& settings,
                          const Feedwell::IScanSourceCapabilities& capabilities);

private:
    VObj::CPtr<Feedwell::IScanSource> m_source;
    VObj::CPtr<Feedwell::IScanSettings> m_settings;
    VObj::CPtr<Feedwell::IScanSourceCapabilities> m_capabilities;
    IScanWrapperDialog* m_dialog;
    VObj::CUnicodeString m_targetFolder;
    std::unique_ptr<CScanDialogCallback> m_dialogCallback;
    std::unique_ptr<CPreviewScanCallback> m_previewCallback;
};

// Bits per pixel of a colour mode (3, the device's own, counts as colour);
// another value is an internal error.
int32_t GetBitsPerPixel(int32_t colorMode);
// Kilobytes of one uncompressed page of the settings (0 for the largest
// page, which has no estimate).
int64_t EstimateImageSize(const Feedwell::IScanSourceSettings& settings);
// Whether a scan keeps acquiring after the first page: false only for a
// flatbed scan without pause and duplex.
bool ComputeMultiPageFlag(const Feedwell::IScanSourceSettings& settings);
// Why a scan of the settings may not start (the message of the disk or the
// page limits, already formatted), empty when it may: twice the estimate
// must be free; a custom page must be 1..maximum wide and above 0 high;
// every page at most the maximum high. `unit` is the custom-size unit of
// the messages (millimetres or inches).
VObj::CUnicodeString CheckScanLimits(const Feedwell::IScanSourceSettings& settings,
                                     VObj::CSize maxPage, int64_t freeKilobytes,
                                     const VObj::CUnicodeString& targetFolder, int32_t unit);
