/*
 * Scans pages from an opened SANE device and turns them into TIFF files, on a worker thread.
 * RunScan drives ScanPages, which for each page starts the device, reads its frames, builds an
 * image, writes it and posts the path to the owner thread. The job is read-only; the run object is
 * shared with the owner and carries the cancel flag, which is checked between steps. The callback
 * is reached through events posted to the owner, and these hold the run alive. The device is
 * cancelled before the end of a scan is posted. Process-wide counters add up the time spent.
 */
#include "platform/feedwell/ScanWorker.h"

#include "platform/feedwell/OwnerEvents.h"
#include "platform/feedwell/SaneLibrary.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/pixmere/ScanLines.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/feedwell.h"

#include <sane/sane.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace Feedwell {

namespace {

constexpr SANE_Int ReadChunk = 1 << 18;
constexpr size_t ReaderTail = 48 * 1024; // below a pipe's capacity
constexpr std::chrono::milliseconds ReaderTailWait{20};

// The counters are shared by the scans of the whole process and may be read while a scan runs,
// hence atomic. Device time is added once a page is read, file time and the page count once it is
// written, so a page whose writing fails leaves device time alone behind.
std::atomic<int64_t> g_deviceNanoseconds{0};
std::atomic<int64_t> g_fileNanoseconds{0};
std::atomic<int64_t> g_fileCpuNanoseconds{0};

int64_t ThreadCpuNanoseconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
std::atomic<int64_t> g_pages{0};

int64_t NanosecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start)
        .count();
}

class CScanImage : public IScanImage {
public:
    explicit CScanImage(VObj::CUnicodeString path) : m_path(std::move(path)) {}
    VObj::CUnicodeString GetPath() const override { return m_path; }

private:
    VObj::CUnicodeString m_path;
};

// Leaves new bytes uninitialised: a frame's buffer grows by a read at a
// time and is filled by SANE at once.
template <typename T>
struct CNoInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = CNoInitAllocator<U>;
    };
    CNoInitAllocator() = default;
    template <typename U>
    CNoInitAllocator(const CNoInitAllocator<U>&) noexcept {}
    // Used by resize for its new elements: with no parentheses after the type, a byte is left as
    // it is instead of being set to zero.
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The bytes of one frame and how to read them.
struct CFrame {
    SANE_Parameters Params{};
    std::vector<uint8_t, CNoInitAllocator<uint8_t>> Data;
};

// A page: one grey or RGB frame, or a red, a green and a blue frame.
struct CPage {
    std::vector<CFrame> Frames;
};

[[noreturn]] void RaiseBadFrame(const CScanJob& job) {
    VObj::GenerateCheck(ERR_FEEDWELL_BAD_FRAME, job.SourceName);
}

// Reads one frame to its end; answers the status that ended it
// (SANE_STATUS_EOF when complete).
SANE_Status ReadFrame(const CScanJob& job, const CScanRun& run, CFrame& frame) {
    {
        // The lock covers the parameters call alone. The reads below run without it, so a long
        // frame does not hold up other users of the lock.
        std::lock_guard lock(SaneCallLock());
        const SANE_Status status = sane_get_parameters(job.Handle, &frame.Params);
        if (status != SANE_STATUS_GOOD)
            return status;
    }
    const SANE_Parameters& p = frame.Params;
    // MakePageImage divides by bytes_per_line, so a zero must not get past this point.
    if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0)
        RaiseBadFrame(job);
    if (p.lines > 0)
        frame.Data.reserve(static_cast<size_t>(p.bytes_per_line) * static_cast<size_t>(p.lines));
    // Stays 0 when the device cannot tell the number of lines in advance; the tail wait is then
    // skipped. With 2550 bytes in 3300 lines it is 8415000, and the wait comes when 8365848 bytes
    // or more are in.
    const size_t expected =
        p.lines > 0 ? static_cast<size_t>(p.bytes_per_line) * static_cast<size_t>(p.lines) : 0;
    bool waited = false;
    for (;;) {
        const size_t used = frame.Data.size();
        // The min keeps the unsigned subtraction from wrapping when a device delivers more than it
        // announced. A frame smaller than the tail waits before its first read.
        if (!waited && expected > 0 && expected - std::min(used, expected) <= ReaderTail) {
            // Backends stop their reader thread (asynchronous pthread_cancel,
            // SANE's thread helper) once the frame's last bytes are read. A
            // reader cancelled while it frees its buffers and ends can hang
            // in the allocator for good. The rest of the frame fits into the
            // pipe, so a short wait lets the reader finish first.
            std::this_thread::sleep_for(ReaderTailWait);
            waited = true;
        }
        // Room for a full chunk is added before the read and cut back to the delivered length
        // after it. A read that ends the frame or fails adds nothing, so Data holds exactly the
        // bytes received.
        frame.Data.resize(used + ReadChunk);
        SANE_Int length = 0;
        const SANE_Status status =
            sane_read(job.Handle, frame.Data.data() + used, ReadChunk, &length);
        frame.Data.resize(used + static_cast<size_t>(status == SANE_STATUS_GOOD ? length : 0));
        if (status != SANE_STATUS_GOOD)
            return status;
        if (run.Cancelled)
            return SANE_STATUS_CANCELLED;
    }
}

// Reads the frames of a page that sane_start has begun; answers
// SANE_STATUS_GOOD when the page is complete, else the status that ended it.
SANE_Status ReadPage(const CScanJob& job, const CScanRun& run, CPage& page) {
    for (;;) {
        CFrame& frame = page.Frames.emplace_back();
        const SANE_Status status = ReadFrame(job, run, frame);
        if (status != SANE_STATUS_EOF)
            return status;
        if (frame.Params.last_frame)
            return SANE_STATUS_GOOD;
        // Three frames make a full colour page, so a third one that is not marked as the last is
        // an error.
        if (page.Frames.size() >= 3)
            RaiseBadFrame(job);
        std::lock_guard lock(SaneCallLock());
        const SANE_Status next = sane_start(job.Handle);
        if (next != SANE_STATUS_GOOD)
            return next;
    }
}

// One sample of a pixel: 8 bits, or the high byte of 16 (machine order).
uint8_t Sample(const uint8_t* row, int32_t index, int depth) {
    if (depth == 8)
        return row[index];
    // Copied bytewise, since a row need not be aligned for 16-bit access. A sample of 0xABCD gives
    // 0xAB.
    uint16_t v;
    std::memcpy(&v, row + 2 * index, 2);
    return static_cast<uint8_t>(v >> 8);
}

// The page as an image: one-bit and eight-bit frames as they came, sixteen
// bits and separate colour frames packed into eight-bit rows first.
VObj::CPtr<Image::IImage> MakePageImage(const CScanJob& job, const CPage& page) {
    const SANE_Parameters& first = page.Frames.front().Params;
    const int32_t width = first.pixels_per_line;
    const int32_t bpl = first.bytes_per_line;
    // The height comes from the bytes that arrived, and an incomplete last row is dropped: 1000
    // bytes at 300 a line give 3 rows. The announced number of lines can only lower it.
    int32_t height =
        static_cast<int32_t>(page.Frames.front().Data.size() / static_cast<size_t>(bpl));
    if (first.lines > 0)
        height = std::min(height, first.lines);
    if (height <= 0)
        RaiseBadFrame(job);
    Image::CScanLines lines;
    lines.Width = width;
    lines.Height = height;
    lines.BytesPerLine = bpl;
    lines.XResolution = lines.YResolution = job.Resolution;
    lines.Data = page.Frames[0].Data.data();
    const int depth = first.depth;
    const bool gray = first.format == SANE_FRAME_GRAY && page.Frames.size() == 1;
    const bool rgb = first.format == SANE_FRAME_RGB && page.Frames.size() == 1;
    if (gray && depth == 1) {
        lines.ColorType = Image::ctBlackWhite;
        return Image::MakeImageFromScanLines(lines);
    }
    // One bit per sample is accepted for a single grey frame alone, handled above; one-bit colour
    // ends here.
    if ((depth != 8 && depth != 16) || (!gray && !rgb && page.Frames.size() != 3))
        RaiseBadFrame(job);
    lines.ColorType = gray ? Image::ctGray : Image::ctColor;
    if (depth == 8 && (gray || rgb))
        return Image::MakeImageFromScanLines(lines);
    const int channels = gray ? 1 : 3;
    // Packed rows carry no padding: a 16-bit RGB row of 2 pixels shrinks from 12 bytes or more to
    // 6.
    std::vector<uint8_t> packed(static_cast<size_t>(width) * static_cast<size_t>(height) *
                                static_cast<size_t>(channels));
    if (gray || rgb) {
        const uint8_t* data = page.Frames[0].Data.data();
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = data + static_cast<size_t>(y) * static_cast<size_t>(bpl);
            uint8_t* out = packed.data() + static_cast<size_t>(y) * width * channels;
            for (int32_t i = 0; i < width * channels; ++i)
                out[i] = Sample(row, i, depth);
        }
    } else {
        // Three frames, one per colour, in any order.
        for (const CFrame& frame : page.Frames) {
            const SANE_Parameters& p = frame.Params;
            const int channel = p.format == SANE_FRAME_RED     ? 0
                                : p.format == SANE_FRAME_GREEN ? 1
                                : p.format == SANE_FRAME_BLUE  ? 2
                                                               : -1;
            // Each frame has to match the first in its layout and hold height full rows, or the
            // loop below would read past its data.
            if (channel < 0 || p.pixels_per_line != width || p.bytes_per_line != bpl ||
                p.depth != depth ||
                frame.Data.size() < static_cast<size_t>(bpl) * static_cast<size_t>(height))
                RaiseBadFrame(job);
            for (int32_t y = 0; y < height; ++y) {
                const uint8_t* row =
                    frame.Data.data() + static_cast<size_t>(y) * static_cast<size_t>(bpl);
                uint8_t* out = packed.data() + static_cast<size_t>(y) * width * 3 + channel;
                for (int32_t x = 0; x < width; ++x)
                    out[3 * x] = Sample(row, x, depth);
            }
        }
    }
    lines.BytesPerLine = width * channels;
    lines.Data = packed.data();
    return Image::MakeImageFromScanLines(lines);
}

// TIFF save modes of the imaging layer for a colour and a compression.
int32_t TiffSaveMode(Image::TColorType color, int32_t compression) {
    // A compression that does not fit the colour falls back to the colour's default mode: cpJpeg
    // on black and white gives 4, cpGroup3 on colour gives 14.
    switch (color) {
    case Image::ctBlackWhite:
        return compression == cpGroup3 ? 3 : compression == cpNone ? 1 : 4;
    case Image::ctGray:
        return compression == cpJpeg ? 10 : 8;
    default:
        return compression == cpJpeg ? 16 : 14;
    }
}

void WritePage(const CScanJob& job, const CPage& page, const VObj::CUnicodeString& path) {
    const VObj::CPtr<Image::IImage> image = MakePageImage(job, page);
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    const VObj::CPtr<Image::IImageFileFormat> tiff =
        services->GetFormats()->FindFormat(Image::fcTiff);
    VOBJ_VERIFY(tiff);
    VObj::CPtr<Image::IImageSaveParams> params = tiff->CreateSaveParams();
    params->SetSaveMode(TiffSaveMode(image->GetColorType(), job.Compression));
    VObj::CPtr<Image::IImageWriter> writer = tiff->CreateWriter(path);
    writer->Write(*image, *params);
    // Closed before the chmod below, so that the mode is set on the finished file.
    writer->Close();
    // The writer renamed its own file over the placeholder.
    if (::chmod(path.ToUtf8().c_str(), 0600) != 0)
        VObj::ThrowFileException(errno, path);
}

void PostImage(const std::shared_ptr<CScanRun>& run, const VObj::CUnicodeString& path) {
    PostToOwner([run, path] {
        // Detached is not atomic: it is tested here, in the owner's event, and not on the worker.
        if (run->Detached) {
            // Nobody takes the file any more.
            VObj::FileSystem::RemoveIgnoreErrors(path);
            return;
        }
        run->Callback->OnImageAcquired(VObj::MakeObject<CScanImage>(path));
    });
}

void PostFinished(const std::shared_ptr<CScanRun>& run, std::exception_ptr failure) {
    // Cleared before posting, so that an owner waiting for the worker need not run its events to
    // see the end.
    run->Running = false;
    PostToOwner([run, failure] {
        if (run->Detached)
            return;
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (...) {
                VObj::WarningForCurrentException();
            }
        }
        run->Callback->OnScanFinished();
    });
}

bool Pause(const CScanJob& job, CScanRun& run) {
    std::unique_lock lock(run.WaitLock);
    // The predicate covers early wakeups and a cancel set before the wait began. Zero seconds
    // return at once. Setting Cancelled alone does not cut the wait short; Wake has to be notified
    // as well.
    run.Wake.wait_for(lock, std::chrono::seconds(job.PauseSeconds),
                      [&] { return run.Cancelled.load(); });
    return !run.Cancelled;
}

void ScanPages(const CScanJob& job, CScanRun& run, const std::shared_ptr<CScanRun>& shared) {
    for (int pages = 0; !run.Cancelled; ++pages) {
        const auto started = std::chrono::steady_clock::now();
        SANE_Status status;
        {
            std::lock_guard lock(SaneCallLock());
            status = sane_start(job.Handle);
        }
        // An empty feeder is the normal end after at least one page, but a failure when the first
        // page finds no paper. With three sheets the fourth start gets here with pages at 3.
        if (status == SANE_STATUS_CANCELLED || (status == SANE_STATUS_NO_DOCS && pages > 0))
            return;
        if (status != SANE_STATUS_GOOD)
            RaiseSaneStatus(status, job.SourceName);
        CPage page;
        status = ReadPage(job, run, page);
        if (status == SANE_STATUS_CANCELLED || run.Cancelled)
            return;
        if (status != SANE_STATUS_GOOD)
            RaiseSaneStatus(status, job.SourceName);
        g_deviceNanoseconds += NanosecondsSince(started);
        const auto writing = std::chrono::steady_clock::now();
        const int64_t writingCpu = ThreadCpuNanoseconds();
        const VObj::CUnicodeString path = CreateScanFile(job.TargetFolder);
        try {
            WritePage(job, page, path);
        } catch (...) {
            // The placeholder was created by CreateScanFile and the owner has not been told of it
            // yet, so it is removed here.
            VObj::FileSystem::RemoveIgnoreErrors(path);
            throw;
        }
        g_fileNanoseconds += NanosecondsSince(writing);
        g_fileCpuNanoseconds += ThreadCpuNanoseconds() - writingCpu;
        ++g_pages;
        PostImage(shared, path);
        // A pause of zero or more takes precedence over MultiPage and goes on with the next page
        // even when that is false.
        if (job.PauseSeconds >= 0) {
            if (!Pause(job, run))
                return;
        } else if (!job.MultiPage) {
            return;
        }
    }
}

} // namespace

void RunScan(const CScanJob& job, const std::shared_ptr<CScanRun>& run) {
    std::exception_ptr failure;
    try {
        ScanPages(job, *run, run);
    } catch (...) {
        // Kept for the owner thread; an exception leaving the thread's function would end the
        // process.
        failure = std::current_exception();
    }
    // Ends the batch and frees the device for the next scan.
    sane_cancel(job.Handle);
    // Posted after sane_cancel, because once Running is false the owner may reuse or close the
    // device.
    PostFinished(run, failure);
}

CScanTimes GetScanTimes() {
    return {g_deviceNanoseconds.load(), g_fileNanoseconds.load(), g_fileCpuNanoseconds.load(),
            g_pages.load()};
}

void PostScanFinished(const std::shared_ptr<CScanRun>& run) {
    PostFinished(run, nullptr);
}

VObj::CUnicodeString CreateScanFile(const VObj::CUnicodeString& folder) {
    std::string name = VObj::FileSystem::Merge(folder, u"scan-XXXXXX.tif").ToUtf8();
    // mkostemps replaces the six X in place; the 4 is the length of ".tif", which it leaves alone.
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0)
        VObj::ThrowFileException(errno, folder);
    ::close(fd);
    return VObj::CUnicodeString::FromUtf8(name);
}

void CheckPrivateFolder(const VObj::CUnicodeString& folder) {
    struct stat st {};
    // lstat does not follow a link, so a link to a folder fails the S_ISDIR test. Mode 0700
    // passes; 0750 leaves 050 after the mask and is refused.
    if (::lstat(folder.ToUtf8().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        VObj::GenerateCheck(ERR_FEEDWELL_UNSAFE_TARGET_FOLDER, folder);
}

} // namespace Feedwell
