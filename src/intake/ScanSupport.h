#pragma once

#include "intake/PageProcessCallback.h"
#include "platform/feedwell/FeedwellInterfaces.h"
#include "workspace/ScanSourceOptions.h"

#include <cstdint>
#include <memory>
#include <vector>

class CImageAdder;
class CWorkspace;

// One entry of the scan-source list.
struct CScanSourceInfo {
    VObj::CUnicodeString Name;
    TScanSourceType Kind = sstVirtualScan;
    bool SupportsOwnDialog = false;
    bool SupportsDriverInterface = false;

    friend bool operator==(const CScanSourceInfo&, const CScanSourceInfo&) = default;
};

// The station's own scan dialog as a scan session runs it: the dialog half
// implements it and the factory below, which the scan support is given.
class IScanSessionDialog {
public:
    virtual ~IScanSessionDialog() = default;
    // The run is cancelled from outside: stop the acquisition, or end the
    // session, and close.
    virtual void StopScanning() = 0;
};

class IScanDialogFactory {
public:
    virtual ~IScanDialogFactory() = default;
    // Creates and shows the modeless scan dialog, titled with the
    // application's title, with the session as its owner callback.
    virtual std::unique_ptr<IScanSessionDialog>
    CreateScanDialog(int32_t scanId, const VObj::CPtr<Feedwell::IScanSource>& source,
                     const Feedwell::IScanSettings& settings,
                     const VObj::CUnicodeString& targetFolder, Feedwell::IScanCallback* owner) = 0;
};

// The one application-wide entry to scanning and folder import. A scan
// command calls AcquirePages; the session collects the files the scanner
// layer reports, idle processing (ProcessScannedImages) hands them to the
// image adder, and the end of the scan ends the run. Creating the support
// touches no scanner. Main thread only.
//
// A run's sink hears OnFinish exactly once, whoever ends the run. A session
// is never deleted while its own code runs: the end of a run retires it,
// and it goes at the next idle pass (or the next run, or with the support).
class CScanSupport {
public:
    class CScanSession;

    CScanSupport();
    ~CScanSupport();
    CScanSupport(const CScanSupport&) = delete;
    CScanSupport& operator=(const CScanSupport&) = delete;

    // The main window's message pump between pages and during the wait at
    // the end of a scan; the dialog half's scan dialog. Neither is owned;
    // both may be null (headless: no pumping, the direct scan in place of
    // the own dialog).
    void SetPump(IPageProcessPump* pump) { m_pump = pump; }
    void SetScanDialogFactory(IScanDialogFactory* factory) { m_dialogFactory = factory; }

    bool IsBusy() const { return m_busy; }
    // Starts a scan or a folder import for the workspace's current batch
    // type (which must exist); returns at once, with false, when busy.
    // Failures are raised (the run is then ended); false also when the
    // scan did not start (a warning said why).
    bool AcquirePages(CWorkspace* workspace, IPageProcessCallback* sink, TAdderMode mode);
    void CancelScan();
    // Idle processing: hands the acquired files that wait to the adder.
    void ProcessScannedImages();
    bool HasPendingImages() const;
    // Ends the run: OnFinish, not busy, the session retired, the adder
    // deleted, the wake-up message posted.
    void EndScan();

    // The folder import first (MSG_PL_VIRTUAL_SCANNER), then the scanners
    // of the kinds Twain, Isis and Wia; a failure of the layer is a warning
    // and the list keeps what it has.
    void GetScanSources(std::vector<CScanSourceInfo>& sources);
    // The first source of the kind whose name equals the given one exactly;
    // null when none.
    VObj::CPtr<Feedwell::IScanSource> FindScanSource(TScanSourceType kind,
                                                     const VObj::CUnicodeString& name);
    // The settings of a batch type's scan: its profile, else the source's
    // own settings file, else the source's defaults. A profile that is
    // damaged or of another kind gives the layer's defaults.
    VObj::CPtr<Feedwell::IScanSettings>
    LoadScanSettings(int32_t scanId, const VObj::CUnicodeString& sourceName, TScanSourceType kind);
    // Writes the batch type's profile (atomic, 0600); a failure is a warning.
    void SaveScanSettings(int32_t scanId, const Feedwell::IScanSourceSettings& settings);
    // Starts the scanner layer (SANE) unless a manager was given.
    void LoadFeedwell();
    // Uses this manager in place of SANE's (tests; another scanner layer).
    void SetFeedwell(const VObj::CPtr<Feedwell::IFeedwell>& manager) { m_manager = manager; }
    Feedwell::IFeedwell* GetFeedwell() const { return m_manager.Get(); }

    CScanSession* GetSession() const { return m_session.get(); }
    CImageAdder* GetAdder() const { return m_adder.get(); }

private:
    class CRunSink;
    friend class CScanSession;

    void AppendScanSources(TScanSourceType kind, std::vector<CScanSourceInfo>& sources);
    void ImportFolder(const CScanSourceOptions& options);
    bool StartScan(const CScanSourceOptions& options);
    // Ends a run that failed or did not start.
    void AbandonRun(bool finish);
    void RetireSession();
    void DeleteRetiredSessions();
    void Pump();

    VObj::CPtr<Feedwell::IFeedwell> m_manager;
    std::unique_ptr<CScanSession> m_session;
    std::unique_ptr<CImageAdder> m_adder;
    std::unique_ptr<CRunSink> m_runSink;
    bool m_busy = false;
    bool m_cancelRequested = false;
    IPageProcessCallback* m_sink = nullptr;
    IPageProcessPump* m_pump = nullptr;
    IScanDialogFactory* m_dialogFactory = nullptr;
    std::vector<std::unique_ptr<CScanSession>> m_retired;
    int m_sessionDepth = 0; // session code on the stack
};

// One scan from one source into the run's adder. Created by AcquirePages,
// owned by the support.
class CScanSupport::CScanSession : public Feedwell::IScanCallback {
public:
    CScanSession(CScanSupport& support, int32_t scanId,
                 const VObj::CPtr<Feedwell::IScanSource>& source, CImageAdder* adder);
    // Closes the source, deletes the files still waiting, deletes the dialog.
    ~CScanSession() override;

    // False when the scan did not start (a warning said why);
    // ERR_PL_FEEDO_BUSY when already running.
    bool Start(const Feedwell::IScanSettings& settings, const VObj::CUnicodeString& targetFolder,
               bool showOwnDialog);
    void Cancel();
    void OnImageAcquired(const VObj::CPtr<Feedwell::IScanImage>& image) override;
    void OnScanFinished() override;
    void AddPendingImages();

    bool IsRunning() const { return m_running; }
    bool HasPending() const { return m_adding || !m_pending.empty(); }
    void CloseSource();
    Feedwell::IScanSource& GetSource() const { return *m_source; }

private:
    CScanSupport& m_support;
    int32_t m_scanId;
    VObj::CPtr<Feedwell::IScanSource> m_source;
    bool m_running = false;
    CImageAdder* m_adder;
    std::unique_ptr<IScanSessionDialog> m_dialog;
    std::vector<VObj::CUnicodeString> m_pending;
    bool m_adding = false;
    bool m_finishPending = false;
};

// The application's scan support; none is an internal error.
CScanSupport& GetScanSupport();
// The application installs its support at start-up (null removes it).
void SetScanSupport(CScanSupport* support);

// "ScanningOptions/<source name>.<Isis|Twain|Wia>" in the data folder, each
// of \ / : * ? " < > | of the name replaced by "_".
VObj::CUnicodeString GetSourceSettingsPath(const VObj::CUnicodeString& sourceName,
                                           TScanSourceType kind);

// The longest the end of a scan waits for the source to leave its busy state.
inline constexpr int ScanEndWaitMs = 20000;
