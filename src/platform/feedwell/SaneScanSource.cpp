/*
 * Runs scans on one SANE device, from opening it to closing it. The device is opened on first
 * need, and its options at that moment are kept for the whole process. Scan puts those back,
 * applies the settings or a profile, reads the result and starts a worker thread with a job built
 * from it. Source, worker and cancelling thread share a run object that outlives whichever ends
 * first. Close must stop the worker before the handle is given back to SANE.
 */
#include "platform/feedwell/SaneScanSource.h"

#include "platform/feedwell/DeviceOptions.h"
#include "platform/feedwell/NativeProfile.h"
#include "platform/feedwell/SaneLibrary.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/feedwell.h"

#include <sane/sane.h>

#include <algorithm>
#include <chrono>
#include <map>

namespace Feedwell {

namespace {

// Not owned: whoever sets it keeps it alive while it is in use here. SetDriverInterface returns
// the previous one so that it can be put back.
IDriverInterface* g_driverInterface = nullptr;

// Each device's options as first seen in this process, by SANE name: every
// scan starts from them, so that a profile of one scan does not stay on the
// device for the next.
std::map<std::string, std::vector<CDeviceOption>>& InitialOptions() {
    static std::map<std::string, std::vector<CDeviceOption>> options;
    return options;
}

// Buttons and groups carry no value to set, and an option without a name cannot be found again.
bool HoldsValue(const CDeviceOption& o) {
    return !o.Name.IsEmpty() && o.Type != otButton && o.Type != otGroup;
}

} // namespace

IDriverInterface* SetDriverInterface(IDriverInterface* driverInterface) {
    IDriverInterface* previous = g_driverInterface;
    g_driverInterface = driverInterface;
    return previous;
}

IDriverInterface* GetDriverInterface() {
    return g_driverInterface;
}

bool IsUnnecessaryDeviceType(const std::string& type) {
    return type == "virtual device" || type == "video camera" || type == "still camera" ||
           type == "frame grabber" || type == "webcam";
}

CSaneScanSource::CSaneScanSource(std::string saneName, VObj::CUnicodeString name, std::string type)
    : m_saneName(std::move(saneName)), m_name(std::move(name)), m_type(std::move(type)) {}

CSaneScanSource::~CSaneScanSource() {
    Close();
}

void CSaneScanSource::EnsureOpen() {
    if (m_handle)
        return;
    SANE_Handle handle = nullptr;
    SANE_Status status;
    {
        std::lock_guard lock(SaneCallLock());
        status = sane_open(m_saneName.c_str(), &handle);
    }
    // For sane_open this status means there is no such device, so it gets its own message instead
    // of the general one from RaiseSaneStatus.
    if (status == SANE_STATUS_INVAL)
        VObj::GenerateCheck(ERR_FEEDWELL_NOT_FOUND, m_name);
    if (status != SANE_STATUS_GOOD)
        RaiseSaneStatus(status, m_name);
    m_handle = handle;
    auto& initial = InitialOptions();
    // Stored just the first time: a source closed and opened again, or a second one for the same
    // device, must not take options changed by a scan for the initial ones.
    if (initial.find(m_saneName) == initial.end())
        initial[m_saneName] = ReadDeviceOptions(m_handle);
}

// Worked out once from the initial options, so a profile now on the device does not alter what is
// offered.
const CCapabilityData& CSaneScanSource::Capabilities() {
    EnsureOpen();
    if (!m_capabilities)
        m_capabilities = ReadCapabilities(InitialOptions()[m_saneName]);
    return *m_capabilities;
}

// Sets the values in the order given and stops at the first that raises; those before it stay set.
// The device must be open.
void CSaneScanSource::SetOptions(const std::vector<CDeviceOption>& wanted) {
    for (const CDeviceOption& o : wanted)
        if (HoldsValue(o))
            SetDeviceOption(m_handle, o, m_name);
}

void CSaneScanSource::RestoreInitialOptions() {
    for (const CDeviceOption& o : InitialOptions()[m_saneName]) {
        if (!HoldsValue(o))
            continue;
        try {
            SetDeviceOption(m_handle, o, m_name);
        } catch (const VObj::CCheckException&) {
            // What the device refuses now it had not set itself.
        }
    }
}

void CSaneScanSource::ApplyNativeProfile(const VObj::CUnicodeString& path) {
    // The file is read to its end before the first option is set, so a damaged one changes nothing
    // on the device.
    SetOptions(ReadNativeProfile(path));
}

void CSaneScanSource::Scan(const IScanSettings& settings, const VObj::CUnicodeString& targetFolder,
                           IScanCallback* callback) {
    VOBJ_VERIFY(callback);
    if (GetState() == ssBusy)
        VObj::GenerateCheck(ERR_FEEDWELL_DEVICE_BUSY, m_name);
    // A worker that has finished must still be joined: assigning a new thread to a joinable
    // std::thread ends the process.
    WaitForWorker();
    CheckPrivateFolder(targetFolder);
    const CCapabilityData& capabilities = Capabilities();
    const VObj::CPtr<IScanSourceSettings> source = settings.GetSourceSettings();
    const bool ownDialog = settings.GetUIMode() == uiOwnDialog;
    // Comes before the settings or profile, which change some options and rely on the rest being
    // at their initial values.
    RestoreInitialOptions();
    if (ownDialog) {
        // Read again after the restoring, so that the mapping works on the constraints in force
        // now.
        SetOptions(MapSettings(ReadDeviceOptions(m_handle), capabilities, *source));
    } else {
        const VObj::CUnicodeString profile = source->GetNativeProfilePath();
        if (!profile.IsEmpty() && VObj::FileSystem::AccessFile(profile))
            ApplyNativeProfile(profile);
        if (settings.GetUIMode() == uiDriverInterface && g_driverInterface) {
            std::vector<CDeviceOption> options = ReadDeviceOptions(m_handle);
            if (!g_driverInterface->EditOptions(m_name, options)) {
                // When the operator declines, the end is posted for a run without a worker.
                m_run = std::make_shared<CScanRun>(callback);
                PostScanFinished(m_run);
                return;
            }
            SetOptions(options);
        }
    }
    // The job describes what the device took, which can differ from what was asked: a resolution
    // may have been moved to an allowed value.
    const std::vector<CDeviceOption> options = ReadDeviceOptions(m_handle);
    CScanJob job;
    job.Handle = m_handle;
    job.SourceName = m_name;
    job.TargetFolder = targetFolder;
    job.Resolution = CurrentResolution(options);
    const int32_t colorMode = CurrentColorMode(options);
    job.Compression = DefaultCompression(colorMode);
    if (ownDialog) {
        // Checked against the mode the device is really in: JPEG chosen for a device now in black
        // and white is dropped for the default, Group 4.
        const std::vector<int32_t> allowed =
            CScanSourceCapabilities(capabilities).GetCompressions(colorMode);
        if (std::find(allowed.begin(), allowed.end(), source->GetCompression()) != allowed.end())
            job.Compression = source->GetCompression();
        const CMultiPageOptions multiPage = source->GetMultiPageOptions();
        if (multiPage.PauseMode == 1 && settings.GetFlag())
            job.PauseSeconds = std::max(0, multiPage.PauseValue);
    }
    // Several pages need both the flag and a feeder selected on the device.
    job.MultiPage = settings.GetFlag() && IsFeederSelected(options);
    m_run = std::make_shared<CScanRun>(callback);
    // The thread gets copies of the job and the shared run and no pointer to this source, so Close
    // can leave it behind.
    m_worker = std::thread([job, run = m_run] { RunScan(job, run); });
}

// Returns false with the file untouched when there is no driver interface or the operator
// declines. A profile already applied then stays on the device until the next Scan restores it.
bool CSaneScanSource::EditNativeProfile(const VObj::CUnicodeString& path) {
    if (!g_driverInterface)
        return false;
    if (GetState() == ssBusy)
        VObj::GenerateCheck(ERR_FEEDWELL_DEVICE_BUSY, m_name);
    EnsureOpen();
    if (VObj::FileSystem::AccessFile(path)) {
        try {
            ApplyNativeProfile(path);
        } catch (const VObj::CCheckException&) {
            // A damaged profile is replaced by what the operator sets now.
        }
    }
    std::vector<CDeviceOption> options = ReadDeviceOptions(m_handle);
    if (!g_driverInterface->EditOptions(m_name, options))
        return false;
    SetOptions(options);
    // Writes the options as read back, so the profile holds what the device accepted.
    WriteNativeProfile(path, ReadDeviceOptions(m_handle));
    return true;
}

void CSaneScanSource::Cancel() {
    if (!m_run || !m_run->Running)
        return;
    {
        // The flag changes under the lock the waiting worker uses, so the wake-up cannot fall
        // between its check and its wait. A repeated call stops here and starts no second thread.
        std::lock_guard lock(m_run->WaitLock);
        if (m_run->Cancelled)
            return;
        m_run->Cancelled = true;
    }
    m_run->Wake.notify_all();
    // A read that blocks (a device waiting for paper) never sees the flag:
    // when the worker has not ended after a while, SANE's own cancel ends it.
    std::thread([run = m_run, handle = m_handle] {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(CancelGraceMs);
        while (run->Running && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Close marks the handle closed under this same lock before sane_close, so sane_cancel
        // cannot reach a handle already closed.
        std::lock_guard lock(run->HandleLock);
        if (run->Running && !run->HandleClosed)
            sane_cancel(handle);
    }).detach();
}

void CSaneScanSource::WaitForWorker() {
    if (m_worker.joinable())
        m_worker.join();
}

// May be called again: with no run, worker or handle left, every step does nothing.
void CSaneScanSource::Close() {
    Cancel();
    // A backend that does not come back even from SANE's cancel is left to
    // itself, with its device open, rather than hanging the station.
    if (m_worker.joinable() && !WaitWhileRunning(CancelGraceMs + HungWorkerMs)) {
        // The handle is forgotten too, which skips sane_close below while the worker may still be
        // inside a call on it. The wait covers the grace before sane_cancel plus the time allowed
        // after it.
        m_worker.detach();
        m_handle = nullptr;
    }
    WaitForWorker();
    if (m_run) {
        m_run->Detached = true;
        std::lock_guard lock(m_run->HandleLock);
        m_run->HandleClosed = true;
    }
    m_run.reset();
    if (m_handle) {
        std::lock_guard lock(SaneCallLock());
        sane_close(m_handle);
        m_handle = nullptr;
    }
}

// Needs a run, which a joinable worker implies. The flag is read once more at the end, so a worker
// finishing at the last moment counts as ended.
bool CSaneScanSource::WaitWhileRunning(int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_run->Running && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !m_run->Running;
}

int32_t CSaneScanSource::GetState() const {
    return m_run && m_run->Running ? ssBusy : ssIdle;
}

VObj::CPtr<IScanSourceCapabilities> CSaneScanSource::GetOwnUISupport() {
    const CCapabilityData& capabilities = Capabilities();
    if (!capabilities.OwnDialogUsable)
        return nullptr;
    return VObj::MakeObject<CScanSourceCapabilities>(capabilities);
}

// Asking for the capabilities opens the device if it is not open yet.
CScanSourceUIModes CSaneScanSource::GetUIModes() {
    CScanSourceUIModes modes;
    modes.SupportsDriverInterface = true;
    modes.IsUnnecessary = IsUnnecessaryDeviceType(m_type);
    try {
        modes.SupportsOwnDialog = Capabilities().OwnDialogUsable;
    } catch (const VObj::CCheckException&) {
        // In use elsewhere or gone: listed all the same, the scan will tell.
        modes.SupportsOwnDialog = true;
    }
    return modes;
}

VObj::CPtr<IScanSourceSettings> CSaneScanSource::GetDefaultSettings() {
    const CCapabilityData& capabilities = Capabilities();
    // Taken from the initial options, so the defaults stay the same after scans; GetDeviceOptions
    // reads the device as it is now.
    return ReadCurrentSettings(InitialOptions()[m_saneName], capabilities);
}

std::vector<CDeviceOption> CSaneScanSource::GetDeviceOptions() {
    EnsureOpen();
    return ReadDeviceOptions(m_handle);
}

} // namespace Feedwell
