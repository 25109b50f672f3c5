#pragma once

#include "platform/feedwell/FeedwellInterfaces.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// One scan on its worker thread: pages are read from SANE, written as
// image files into the target folder and posted, with the end of the scan,
// to the owner thread (OwnerEvents.h).
namespace Feedwell {

// What a scan does, fixed when it starts.
struct CScanJob {
    void* Handle = nullptr; // the open SANE device, kept open by the source
    VObj::CUnicodeString SourceName;
    VObj::CUnicodeString TargetFolder;
    bool MultiPage = false;    // go on after a page until the feeder is empty
    int32_t PauseSeconds = -1; // >= 0: wait between pages, go on until cancelled
    int32_t Compression = cpNone;
    int32_t Resolution = 0; // dpi recorded in the files
};

// Shared by the worker and the owner thread.
struct CScanRun {
    explicit CScanRun(IScanCallback* callback) : Callback(callback) {}

    IScanCallback* const Callback;
    std::atomic<bool> Running{true}; // cleared by the worker before the end is posted
    // Seen by the worker after every read: the worker itself calls
    // sane_cancel, since backends handle a cancel from another thread in
    // the middle of their own read badly.
    std::atomic<bool> Cancelled{false};
    bool Detached = false; // owner thread: post nothing more to the callback
    // Guards the device's handle between a late cancel from a watch thread
    // and its closing.
    std::mutex HandleLock;
    bool HandleClosed = false;
    std::mutex WaitLock;
    std::condition_variable Wake; // ends a pause early
};

// The worker's body. Posts one image event per written file and one end
// event; a failure is shown as a warning on the owner thread before the end
// is reported. Never raises.
void RunScan(const CScanJob& job, const std::shared_ptr<CScanRun>& run);

// Posts the end of a scan that never reached a worker (the operator
// cancelled the driver interface).
void PostScanFinished(const std::shared_ptr<CScanRun>& run);

// Time the scan workers of the process spent, for measurements: waiting
// for the device (sane_start and sane_read to the end of each page, wall
// time) and making the files (pixels, TIFF writing; wall and processor
// time of the worker), with the pages written.
struct CScanTimes {
    int64_t DeviceNanoseconds = 0;
    int64_t FileNanoseconds = 0;
    int64_t FileCpuNanoseconds = 0;
    int64_t Pages = 0;
};
CScanTimes GetScanTimes();

// A name for a new scanned file in the folder, created empty and
// exclusively (0600) so that nothing else can own it.
VObj::CUnicodeString CreateScanFile(const VObj::CUnicodeString& folder);
// Whether the folder is a real folder (not a link) of the user that no one
// else may enter; raises ERR_FEEDWELL_UNSAFE_TARGET_FOLDER otherwise.
void CheckPrivateFolder(const VObj::CUnicodeString& folder);

} // namespace Feedwell
