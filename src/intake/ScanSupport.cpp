/*
 * Runs one page intake at a time, either a folder import or a scan. AcquirePages makes the sink
 * wrapper and the image adder; a folder is then imported within the call, while a scan only starts
 * and goes on through callbacks. The session queues each arriving file and posts a wake-up, and
 * ProcessScannedImages passes the queue to the adder. OnScanFinished drains what is left and calls
 * EndScan. Because these calls nest through the message pump, a finished session is first retired
 * and deleted only when no session code is on the stack.
 */
#include "intake/ScanSupport.h"

#include "foundation/MessagePoster.h"
#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"
#include "intake/ImageAdder.h"
#include "intake/ScanFolders.h"
#include "intake/ScanSourceKinds.h"
#include "intake/ScanWakeUp.h"
#include "intake/ScanWrapper.h"
#include "platform/feedwell/FeedwellObjects.h"
#include "platform/feedwell/ScanSettings.h"
#include "platform/veltobj/Archive.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/File.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/scan.h"
#include "resources/messages/veltobj.h"
#include "workspace/BatchType.h"
#include "workspace/BatchTypesFile.h"
#include "workspace/Workspace.h"

#include <chrono>
#include <thread>

namespace {

// Not owned: whoever sets it must reset it before the object goes. GetScanSupport insists that it
// is set.
CScanSupport* g_support = nullptr;

VObj::CSetup<bool> EnableUnnecessaryScanSources(u"ScanSection", u"EnableUnnecessaryScanSources",
                                                false);

// Session code on the stack: the support deletes no session meanwhile.
class CSessionScope {
public:
    // A depth and not a flag, because the calls nest: AddPendingImages can call OnScanFinished,
    // which calls AddPendingImages again.
    explicit CSessionScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~CSessionScope() { --m_depth; }
    CSessionScope(const CSessionScope&) = delete;
    CSessionScope& operator=(const CSessionScope&) = delete;

private:
    int& m_depth;
};

void DeleteScannedFile(const VObj::CUnicodeString& path) {
    VObj::FileSystem::RemoveIgnoreErrors(path);
}

// Lets LoadScanSettings fall back for a damaged settings file while other check failures still
// reach the caller.
bool IsDamagedArchive(const VObj::CCheckException& e) {
    return e.GetErrorId() == VObj::ERR_BAD_ARCHIVE ||
           e.GetErrorId() == VObj::ERR_BAD_ARCHIVE_VERSION;
}

} // namespace

// The message carries no data; the receiver has to look at the queue itself.
void PostScanWakeUp() {
    PostRegisteredMessage(ScanWakeUpMessage, 0, 0);
}

// The run's sink as the adder and the support see it: forwards everything,
// OnFinish at most once per run.
class CScanSupport::CRunSink : public IPageProcessCallback {
public:
    // The sink may be null, so each forward tests it. A new wrapper is made per run, which also
    // resets m_finished.
    explicit CRunSink(IPageProcessCallback* sink) : m_sink(sink) {}

    void OnProgress(int done, int remaining) override {
        if (m_sink)
            m_sink->OnProgress(done, remaining);
    }
    void SetStatusText(const VObj::CUnicodeString& text) override {
        if (m_sink)
            m_sink->SetStatusText(text);
    }
    void OnFinish() override {
        if (m_sink && !m_finished)
            m_sink->OnFinish();
        m_finished = true;
    }
    int AskOnError(const VObj::CUnicodeString& text) override {
        // With nobody to ask, the run ends at the first failing file instead of skipping or
        // retrying.
        return m_sink ? m_sink->AskOnError(text) : auAbort;
    }

private:
    IPageProcessCallback* m_sink;
    bool m_finished = false;
};

CScanSupport& GetScanSupport() {
    VOBJ_VERIFY(g_support);
    return *g_support;
}

void SetScanSupport(CScanSupport* support) {
    g_support = support;
}

// Characters that file names may not hold become underscores: net:scan/1 is stored under
// net_scan_1. Names that differ only in such characters therefore share one file.
VObj::CUnicodeString GetSourceSettingsPath(const VObj::CUnicodeString& sourceName,
                                           TScanSourceType kind) {
    VObj::CUnicodeString name = sourceName;
    for (char16_t c : std::u16string_view(u"\\/:*?\"<>|"))
        name.Replace(c, u'_');
    const VObj::CUnicodeString folder =
        VObj::FileSystem::Merge(GetDataFolder(), u"ScanningOptions");
    return VObj::FileSystem::Merge(folder, name, GetSourceSettingsExtension(kind));
}

CScanSupport::CScanSupport() = default;

// The sessions go before the manager, since their destructor still closes a source that came from
// it.
CScanSupport::~CScanSupport() {
    m_adder.reset();
    m_session.reset();
    m_retired.clear();
    m_manager.Reset();
}

// Called on first need, when m_manager is still null, so a station that only imports folders does
// not load the scanner layer.
void CScanSupport::LoadFeedwell() {
    Feedwell::RegisterFeedwellObjects();
    m_manager = VObj::CreateObject<Feedwell::IFeedwell>(Feedwell::FeedwellName);
    m_manager->Initialize({Feedwell::fskTwain, Feedwell::fskIsis, Feedwell::fskWia});
}

// A failure raised while pumping becomes a warning, so the run goes on. Without a pump the short
// sleep keeps the wait loop in OnScanFinished from spinning.
void CScanSupport::Pump() {
    if (m_pump) {
        try {
            m_pump->PumpMessagesAndIdle();
        } catch (...) {
            VObj::WarningForCurrentException();
        }
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// False means that a run is already active or the scan did not start. True means finished for a
// folder import, but only started for a scan. On an exception the run is wound up, with OnFinish
// sent, before it is passed on.
bool CScanSupport::AcquirePages(CWorkspace* workspace, IPageProcessCallback* sink,
                                TAdderMode mode) {
    VOBJ_VERIFY(workspace);
    if (m_busy)
        return false;
    DeleteRetiredSessions();
    m_sink = sink;
    const CBatchType* type =
        workspace->GetBatchTypes().FindByUID(workspace->GetCurrentBatchTypeUID());
    VOBJ_VERIFY(type);
    const CScanSourceOptions& options = type->ScanSourceOptions;
    // Must exist before the adder, which is given a plain pointer to it.
    m_runSink = std::make_unique<CRunSink>(sink);
    try {
        // For a folder import SourceName holds the folder's path and not a scanner's name, so the
        // adder gets an empty name.
        m_adder = std::make_unique<CImageAdder>(
            workspace, &type->SeparationOptions, &type->ImageProcessingOptions, m_runSink.get(),
            mode,
            options.SourceType == sstVirtualScan ? VObj::CUnicodeString() : options.SourceName,
            m_pump);
        if (options.SourceType == sstVirtualScan) {
            ImportFolder(options);
            return true;
        }
        CWaitCursorScope wait(workspace->GetHost());
        return StartScan(options);
    } catch (...) {
        AbandonRun(true);
        throw;
    }
}

// Does the whole import before it returns. It has no cleanup of its own for exceptions:
// AcquirePages catches them and AbandonRun clears m_busy and the adder.
void CScanSupport::ImportFolder(const CScanSourceOptions& options) {
    RetireSession();
    m_busy = true;
    m_cancelRequested = false;
    m_runSink->SetStatusText(VObj::GetMessageText(MSG_PL_IMPORT_IMAGES_PROCESS));
    const std::vector<VObj::CUnicodeString> files = ListFolderImportFiles(options.SourceName);
    // Lets the status text appear and a cancel reach the adder before the first file. m_busy is
    // already set, so an AcquirePages call arriving here is turned away.
    Pump();
    VObj::CArray<VObj::CUnicodeString> list;
    for (const VObj::CUnicodeString& file : files)
        list.Add(file);
    m_adder->AddFiles(list, options.RemoveLoadedFiles);
    m_runSink->OnFinish();
    m_busy = false;
    m_adder.reset();
    PostScanWakeUp();
}

// Finds the source, empties the target folder, makes the session and picks the user interface
// mode. The folder is emptied only once the source is known to exist and not to be busy.
bool CScanSupport::StartScan(const CScanSourceOptions& options) {
    if (!m_manager)
        LoadFeedwell();
    VObj::CPtr<Feedwell::IScanSource> source =
        FindScanSource(options.SourceType, options.SourceName);
    if (!source)
        VObj::GenerateCheck(ERR_PL_INVALID_ACTIVE_SCANNER);
    if (source->GetState() == Feedwell::ssBusy)
        VObj::GenerateCheck(ERR_PL_FEEDO_BUSY);
    const VObj::CUnicodeString target = PrepareScannedImagesFolder();
    m_busy = true;
    m_cancelRequested = false;
    // Closes the earlier session's source before a new session uses one, which may be the same
    // device.
    RetireSession();
    m_session = std::make_unique<CScanSession>(*this, options.ScanID, source, m_adder.get());
    VObj::CPtr<Feedwell::IScanSettings> settings;
    const bool ownDialog = options.ScanUIType == suiHollinder;
    if (ownDialog)
        settings = LoadScanSettings(options.ScanID, options.SourceName, options.SourceType);
    else
        settings = VObj::CreateObject<Feedwell::IScanSettings>(Feedwell::ScanSettingsName);
    const VObj::CPtr<Feedwell::IScanSourceSettings> sourceSettings = settings->GetSourceSettings();
    settings->SetFlag(!ownDialog || ComputeMultiPageFlag(*sourceSettings));
    if (ownDialog) {
        settings->SetUIMode(Feedwell::uiOwnDialog);
    } else {
        const VObj::CUnicodeString native = GetScanProfilePath(options.ScanID, true, {});
        // A negative ScanID means there is no stored profile, whatever the path made from it says.
        const bool nativeExists = options.ScanID >= 0 && VObj::FileSystem::AccessFile(native);
        // A source whose own dialog cannot serve has no capabilities to ask:
        // it is driven through its driver's interface.
        const VObj::CPtr<Feedwell::IScanSourceCapabilities> capabilities =
            source->GetOwnUISupport();
        // The driver's interface is used when the user wants to see options or the source cannot
        // take a native profile. The null test has to precede the SupportsNativeProfile call.
        if (options.ShowOptionsBeforeScanning || !capabilities ||
            !capabilities->SupportsNativeProfile()) {
            settings->SetUIMode(Feedwell::uiDriverInterface);
        } else {
            // In this mode no interface is shown that could supply settings, so a missing profile
            // stops the start.
            if (!nativeExists)
                VObj::GenerateCheck(ERR_PL_SCANNER_NATIVE_PROFILE_IS_NOT_ACCESSIBLE);
            settings->SetUIMode(Feedwell::uiNativeProfile);
        }
        // Also set for the driver's interface, not just for the profile mode.
        if (nativeExists)
            sourceSettings->SetNativeProfilePath(native);
    }
    // Start has already shown its warning. AbandonRun(false) sends no OnFinish, and the caller
    // learns of the failure from the result.
    if (!m_session->Start(*settings, target, options.ShowOptionsBeforeScanning)) {
        AbandonRun(false);
        return false;
    }
    m_runSink->SetStatusText(VObj::GetMessageText(MSG_PL_SCAN_PROCESS));
    return true;
}

// Works at any stage of a start: the sink wrapper, the session and the adder may each still be
// missing.
void CScanSupport::AbandonRun(bool finish) {
    if (finish && m_runSink)
        m_runSink->OnFinish();
    m_busy = false;
    RetireSession();
    m_adder.reset();
}

// The device is given up at once, while the object may have to wait. The move leaves m_session
// null, so CancelScan and HasPendingImages no longer reach the old session.
void CScanSupport::RetireSession() {
    if (!m_session)
        return;
    m_session->CloseSource();
    m_retired.push_back(std::move(m_session));
    DeleteRetiredSessions();
}

// At a depth above 0 a retired session may be the one now executing, so it is left for a later
// call. Deleting it also deletes its files that were not handed over.
void CScanSupport::DeleteRetiredSessions() {
    if (m_sessionDepth == 0)
        m_retired.clear();
}

// Only requests the end: m_busy stays set until the source reports that it has finished, or the
// import returns.
void CScanSupport::CancelScan() {
    if (m_runSink)
        m_runSink->SetStatusText(VObj::GetMessageText(MSG_PL_CANCEL_SCANNING));
    m_cancelRequested = true;
    if (m_session)
        m_session->Cancel();
    // Tested after the session's Cancel, because a source that reports its end from within that
    // call makes EndScan delete the adder.
    if (m_adder)
        m_adder->Cancel();
}

void CScanSupport::ProcessScannedImages() {
    DeleteRetiredSessions();
    if (m_session)
        m_session->AddPendingImages();
    // The adder's progress may have replaced the cancel text, so it is shown again. If adding
    // ended the run, m_busy is already false and nothing is shown.
    if (m_busy && m_cancelRequested && m_runSink)
        m_runSink->SetStatusText(VObj::GetMessageText(MSG_PL_CANCEL_SCANNING));
    // A session that ended inside AddPendingImages has left the stack by now and can go.
    DeleteRetiredSessions();
}

bool CScanSupport::HasPendingImages() const {
    return m_session && m_session->HasPending();
}

// Called from the session's own OnScanFinished, so RetireSession cannot delete that session yet.
// The wake-up posted at the end gives ProcessScannedImages the occasion to do it.
void CScanSupport::EndScan() {
    if (m_runSink)
        m_runSink->OnFinish();
    m_busy = false;
    m_cancelRequested = false;
    RetireSession();
    m_adder.reset();
    PostScanWakeUp();
}

// The folder import entry is added outside the try, so it is listed even when the scanner layer
// fails. Such a failure is shown as a warning, and sources found before it stay in the list.
void CScanSupport::GetScanSources(std::vector<CScanSourceInfo>& sources) {
    sources.clear();
    sources.push_back({VObj::GetMessageText(MSG_PL_VIRTUAL_SCANNER), sstVirtualScan, false, false});
    try {
        if (!m_manager)
            LoadFeedwell();
        for (TScanSourceType kind : {sstTwain, sstIsis, sstWia})
            AppendScanSources(kind, sources);
    } catch (const VObj::CException& e) {
        VObj::Warning(e);
    }
}

// Leaves out sources that offer neither interface, and those marked unnecessary unless the setup
// asks for them. The manager must be loaded already.
void CScanSupport::AppendScanSources(TScanSourceType kind, std::vector<CScanSourceInfo>& sources) {
    const bool unnecessaryToo = EnableUnnecessaryScanSources.Get();
    for (const VObj::CPtr<Feedwell::IScanSource>& source :
         m_manager->EnumerateSources(ToFeedwellSourceKind(kind))) {
        const Feedwell::CScanSourceUIModes modes = source->GetUIModes();
        if (!modes.SupportsOwnDialog && !modes.SupportsDriverInterface)
            continue;
        if (modes.IsUnnecessary && !unnecessaryToo)
            continue;
        sources.push_back(
            {source->GetName(), kind, modes.SupportsOwnDialog, modes.SupportsDriverInterface});
    }
}

// Names must match exactly and the first match wins; null when the device is not there.
// sstVirtualScan would be an internal error here.
VObj::CPtr<Feedwell::IScanSource> CScanSupport::FindScanSource(TScanSourceType kind,
                                                               const VObj::CUnicodeString& name) {
    if (!m_manager)
        LoadFeedwell();
    for (const VObj::CPtr<Feedwell::IScanSource>& source :
         m_manager->EnumerateSources(ToFeedwellSourceKind(kind)))
        if (source->GetName() == name)
            return source;
    return nullptr;
}

// Looks for the profile of the scan id first, then for the settings file of the source, and asks
// the source itself for its defaults only when neither file exists.
VObj::CPtr<Feedwell::IScanSettings>
CScanSupport::LoadScanSettings(int32_t scanId, const VObj::CUnicodeString& sourceName,
                               TScanSourceType kind) {
    auto settings = VObj::CreateObject<Feedwell::IScanSettings>(Feedwell::ScanSettingsName);
    VObj::CUnicodeString path = GetScanProfilePath(scanId, false, {});
    if (scanId < 0 || !VObj::FileSystem::AccessFile(path))
        path = GetSourceSettingsPath(sourceName, kind);
    if (VObj::FileSystem::AccessFile(path)) {
        // Read into a copy and taken over only when complete, so a file damaged halfway leaves no
        // mixture of old and new values.
        VObj::CPtr<Feedwell::IScanSourceSettings> read = settings->GetSourceSettings()->Duplicate();
        try {
            VObj::CFile file(path, VObj::CFile::modeRead);
            VObj::CArchive archive(file, VObj::CArchive::Load);
            read->Serialize(archive);
            settings->GetSourceSettings()->CopyFrom(*read);
        } catch (const VObj::CFileException&) {
            // Unreadable: the layer's defaults.
        } catch (const VObj::CCheckException& e) {
            if (!IsDamagedArchive(e))
                throw;
        }
        // Also reached after a failed read; the settings then hold what the new object came with,
        // not the source's defaults.
        return settings;
    }
    VObj::CPtr<Feedwell::IScanSource> source = FindScanSource(kind, sourceName);
    VOBJ_VERIFY(source);
    settings->GetSourceSettings()->CopyFrom(*source->GetDefaultSettings());
    return settings;
}

// The settings are written to memory first, so a failure there leaves the existing profile
// untouched. A copy is used because Serialize serves loading as well and needs an object it may
// change.
void CScanSupport::SaveScanSettings(int32_t scanId, const Feedwell::IScanSourceSettings& settings) {
    try {
        VOBJ_VERIFY(scanId >= 0);
        VObj::CPtr<Feedwell::IScanSourceSettings> copy = settings.Duplicate();
        VObj::CMemoryFile file;
        VObj::CArchive archive(file, VObj::CArchive::Store);
        copy->Serialize(archive);
        // Flushes the archive's buffer; without it GetData could miss the end of the data.
        archive.Close();
        const VObj::CUnicodeString path = GetScanProfilePath(scanId, false, {});
        MakeStationFolder(VObj::FileSystem::GetDir(path));
        VObj::FileSystem::WriteFileAtomic(path, file.GetData(), 0600);
    } catch (const VObj::CException& e) {
        VObj::Warning(e);
    }
}

CScanSupport::CScanSession::CScanSession(CScanSupport& support, int32_t scanId,
                                         const VObj::CPtr<Feedwell::IScanSource>& source,
                                         CImageAdder* adder)
    : m_support(support), m_scanId(scanId), m_source(source), m_adder(adder) {
    VOBJ_VERIFY(m_source && m_adder);
}

// The source is closed first so that it stops delivering before the queued files are deleted.
// After RetireSession this closes it a second time.
CScanSupport::CScanSession::~CScanSession() {
    CloseSource();
    for (const VObj::CUnicodeString& path : m_pending)
        DeleteScannedFile(path);
    m_dialog.reset();
}

// Swallows failures because it also runs in the destructor, which must not throw.
void CScanSupport::CScanSession::CloseSource() {
    try {
        m_source->Close();
    } catch (const VObj::CException&) {
        // The device is given up either way.
    }
}

// True when the dialog is open or the scan has begun. A second start while running raises the busy
// error to the caller; failures after that become a warning and false.
bool CScanSupport::CScanSession::Start(const Feedwell::IScanSettings& settings,
                                       const VObj::CUnicodeString& targetFolder,
                                       bool showOwnDialog) {
    CSessionScope scope(m_support.m_sessionDepth);
    if (m_running)
        VObj::GenerateCheck(ERR_PL_FEEDO_BUSY);
    m_running = true;
    try {
        if (settings.GetUIMode() == Feedwell::uiOwnDialog) {
            if (!m_source->GetOwnUISupport())
                VObj::GenerateCheck(ERR_PL_SCAN_DIALOG_SCANNER_FAILURE);
            // Without a dialog factory, or when no options are wanted, the own-dialog settings are
            // used to scan directly.
            if (showOwnDialog && m_support.m_dialogFactory) {
                VOBJ_VERIFY(!m_dialog);
                m_dialog = m_support.m_dialogFactory->CreateScanDialog(m_scanId, m_source, settings,
                                                                       targetFolder, this);
                return true;
            }
        }
        m_source->Scan(settings, targetFolder, this);
        return true;
    } catch (const VObj::CException& e) {
        VObj::Warning(e);
        m_running = false;
        return false;
    }
}

void CScanSupport::CScanSession::Cancel() {
    CSessionScope scope(m_support.m_sessionDepth);
    // While the dialog is open it drives the source, so the stop has to go through it.
    if (m_dialog)
        m_dialog->StopScanning();
    else
        m_source->Cancel();
}

// Only notes the path, since this is called from within the source. Adding the page waits for
// ProcessScannedImages, which the wake-up is meant to bring about.
void CScanSupport::CScanSession::OnImageAcquired(const VObj::CPtr<Feedwell::IScanImage>& image) {
    VOBJ_VERIFY(image);
    m_pending.push_back(image->GetPath());
    PostScanWakeUp();
}

void CScanSupport::CScanSession::AddPendingImages() {
    CSessionScope scope(m_support.m_sessionDepth);
    // The adder pumps messages between pages, so a wake-up can lead back here during AddFiles.
    // Files that came meanwhile stay in m_pending for a later call.
    if (m_adding)
        return;
    if (!m_pending.empty()) {
        std::vector<VObj::CUnicodeString> files;
        // Empties the queue before AddFiles, so an image arriving during it joins the new queue
        // and not the list being worked on.
        files.swap(m_pending);
        VObj::CArray<VObj::CUnicodeString> list;
        for (const VObj::CUnicodeString& file : files)
            list.Add(file);
        m_adding = true;
        try {
            m_adder->AddFiles(list, true);
        } catch (const VObj::CException& e) {
            VObj::Warning(e);
        }
        m_adding = false;
        // What was not moved into the workspace failed, was skipped or came
        // after the end of the run.
        for (const VObj::CUnicodeString& file : files)
            if (VObj::FileSystem::Exists(file))
                DeleteScannedFile(file);
    }
    // The end was reported while adding and was put off. The flag is cleared first, or the nested
    // AddPendingImages would handle it again.
    if (m_finishPending) {
        m_finishPending = false;
        OnScanFinished();
    }
}

// Ends the run once. During adding it only leaves a note, because EndScan would delete the adder
// that is in use.
void CScanSupport::CScanSession::OnScanFinished() {
    CSessionScope scope(m_support.m_sessionDepth);
    if (m_adding) {
        m_finishPending = true;
        return;
    }
    if (!m_running)
        return;
    // Cleared before the last images are added: a further end report during that step is put off,
    // then finds m_running false and returns.
    m_running = false;
    AddPendingImages();
    const auto start = std::chrono::steady_clock::now();
    // Gives the source up to ScanEndWaitMs to leave its busy state before it is closed. m_busy is
    // still set, so no new run can begin while messages are pumped.
    while (m_source->GetState() == Feedwell::ssBusy &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ScanEndWaitMs))
        m_support.Pump();
    // Retires this session: it goes once its code has left the stack.
    m_support.EndScan();
}
