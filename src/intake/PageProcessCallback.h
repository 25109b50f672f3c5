#pragma once

#include "platform/veltobj/UnicodeString.h"

// Where scanned or imported pages go.
enum TAdderMode : int {
    adNewBatch = 0,             // after the selected item's batch, separated as the type says
    adAtCurrentItem = 1,        // right after the last selected item
    adReplaceSelectedPages = 2, // each page replaces the next selected page
};

// What page intake tells the main window while a scan or import runs. Main
// thread only; the calls come in the middle of a run, so an implementation
// shows things and answers but does not change the workspace.
class IPageProcessCallback {
public:
    virtual ~IPageProcessCallback() = default;

    virtual void OnProgress(int done, int remaining) = 0;
    // A status text in place of the progress.
    virtual void SetStatusText(const VObj::CUnicodeString& text) = 0;
    // The run ended; the progress panes are cleared.
    virtual void OnFinish() = 0;
    // The abort, retry or ignore question about a file that failed: 3
    // (auAbort) ends the run, 4 (auRetry) tries again, anything else skips.
    virtual int AskOnError(const VObj::CUnicodeString& text) = 0;
};

// One pass of the main window's message loop and idle processing, between
// pages of a run, so that the window stays live and a cancel can arrive.
// The pump must not call the running adder's AddFiles (the scan support
// queues files that arrive meanwhile). A failure it raises is shown as a
// warning and the run goes on.
class IPageProcessPump {
public:
    virtual ~IPageProcessPump() = default;
    virtual void PumpMessagesAndIdle() = 0;
};
