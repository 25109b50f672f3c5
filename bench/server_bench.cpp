// The capture-server client against the fake server on loopback: many
// small calls over one kept-alive connection, and a page upload at the
// size limit with the client's peak heap use (the fake server runs in a
// child process, so its memory is not counted).
#include "platform/veltobj/FileSystem.h"
#include "server/HollinderServicesProxy.h"
#include "server/ServerSettings.h"
#include "support/fakeserver/FakeCaptureServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Times small calls and page uploads, and measures how far an upload makes the client's heap grow.
// The replaced operator new and delete at the end send ordinary C++ allocations through Allocate
// and Release, which keep these two shared counters. Each benchmark first sets the environment,
// then forks the server, then creates the proxy, so the server inherits the scratch folders and
// outlives the proxy.
std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};

void* Allocate(size_t size) {
    // malloc(0) may return null, which the check below would take for a failure, so an empty
    // request asks for one byte.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    size_t now = liveBytes += malloc_usable_size(p);
    size_t peak = peakBytes.load();
    // A failed exchange reloads peak, so a lower total never replaces a higher one: with now 120
    // and peak 100, another thread's 130 ends the loop.
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Release(void* p) {
    if (!p)
        return;
    // Must be read before the free; it is the same measure that Allocate added.
    liveBytes -= malloc_usable_size(p);
    std::free(p);
}

// The fake server in a child process; the port comes back through a pipe
// and the child ends when the pipe closes.
struct CServerProcess {
    pid_t Child = -1;
    int Port = 0;
    int Control = -1;

    // Returns once the child has reported its port. The child must close its copy of the parent's
    // write end, or its own read would never see the end of file.
    CServerProcess() {
        int toParent[2];
        int toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0)
            std::abort();
        Child = ::fork();
        if (Child == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            TestSupport::CFakeCaptureServer server;
            server.Start();
            int port = server.GetPort();
            (void)!::write(toParent[1], &port, sizeof(port));
            char byte;
            (void)!::read(toChild[0], &byte, 1);
            // Stopped by hand, because _exit runs no destructors.
            server.Stop();
            ::_exit(0);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        // If the fork failed or the child died early, no writer is left, so the read gives 0 and
        // the run aborts instead of hanging.
        if (::read(toParent[0], &Port, sizeof(Port)) != sizeof(Port))
            std::abort();
        ::close(toParent[0]);
        Control = toChild[1];
    }
    // Closing comes first: the child runs until its read ends, so waiting before that would hang.
    ~CServerProcess() {
        ::close(Control);
        ::waitpid(Child, nullptr, 0);
    }
    VObj::CUnicodeString Url() const {
        return VObj::CUnicodeString::FromUtf8("http://127.0.0.1:" + std::to_string(Port));
    }
};

// Keeps the benchmark away from the real home folder.
void IsolateEnvironment() {
    static std::string root = [] {
        char pattern[] = "/tmp/paperlane-bench-XXXXXX";
        return std::string(::mkdtemp(pattern));
    }();
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                             "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        ::setenv(name, root.c_str(), 1);
}

void BM_SmallCallsOneConnection(benchmark::State& state) {
    IsolateEnvironment();
    CServerProcess server;
    CHollinderServicesProxy proxy(server.Url(), u"", u"", false);
    HollinderWebService::CHollinderWebServiceT& service = proxy.GetWebService();
    // Baseline for the counter below, whose + 1 stands for the connection already open here: no
    // reconnect reports 1, two report 3.
    int connects = service.GetHttpClient().GetConnectCount();
    for (auto _ : state) {
        bool exists = false;
        if (!service.IsSessionExists(proxy.GetSessionId(), exists) || !exists)
            state.SkipWithError("call failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["connections"] =
        static_cast<double>(service.GetHttpClient().GetConnectCount() - connects + 1);
}
BENCHMARK(BM_SmallCallsOneConnection)
    ->Iterations(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_PageUploadAtTheLimit(benchmark::State& state) {
    IsolateEnvironment();
    const size_t size = 15728640 - 1; // the largest page that may be sent
    VObj::CUnicodeString path = VObj::FileSystem::GetTemporaryDir() + u"/paperlane-bench-page.tif";
    {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 2654435761u >> 13);
        VObj::FileSystem::WriteFileAtomic(path, bytes);
    }
    CServerProcess server;
    CHollinderServicesProxy proxy(server.Url(), u"", u"", false);
    proxy.OpenProject(u"Invoices");
    CServerBatch batch;
    batch.Name = u"Bench";
    int32_t batchId = proxy.AddNewBatch(batch);
    proxy.OpenBatch(batchId);
    int32_t documentId = proxy.AddNewDocumentEx(batchId, CServerDocument());
    double ratio = 0;
    for (auto _ : state) {
        size_t before = liveBytes.load();
        // Without this reset the peak would still hold the page buffer from the setup.
        peakBytes = before;
        proxy.AddNewPageEx(batchId, documentId, {u"page.tif", 1, u""}, path);
        // Growth over the baseline in page sizes: 31457278 bytes for a page of 15728639 give 2.0.
        // The last iteration's value is the one reported.
        ratio = static_cast<double>(peakBytes.load() - before) / static_cast<double>(size);
    }
    // Linux gives ru_maxrss in KiB. It is the high mark of the whole process, setup included.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["peak_heap_per_blob"] = ratio;
    state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    proxy.CloseOpenItems();
    VObj::FileSystem::RemoveIgnoreErrors(path);
}
BENCHMARK(BM_PageUploadAtTheLimit)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
// The size is not needed, since Release asks malloc for it.
void operator delete(void* p, size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, size_t) noexcept {
    Release(p);
}
