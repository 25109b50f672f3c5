#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

class CRegistrationParams;

// What the workspace needs of the window system around it besides the
// notices of IWorkspaceCallback: operator questions, the wait cursor, the
// message pump of long runs, the batch registration-parameter dialog, the
// batch-type band and the shell settings it reads. The main window
// implements it; tests use a recording fake. Warnings and message boxes go
// through VObj::Warning and VObj::MessageBox, as everywhere in GUI-free
// code. Main thread only.
class IWorkspaceHost {
public:
    virtual ~IWorkspaceHost() = default;

    // A yes-or-no question with the question icon; true for Yes.
    virtual bool AskYesNo(const VObj::CUnicodeString& question) = 0;
    // Shows or takes away the wait cursor; the workspace balances the calls
    // (CWaitCursorScope).
    virtual void SetWaitCursor(bool wait) = 0;
    // Between two files of a long run: takes every waiting input event out
    // of the queue, dispatches only the two export messages and drops the
    // rest, and stops at a paint or timer event. Answers true when it took a
    // press of Escape (and stopped there); the workspace then asks and may
    // call again.
    virtual bool PumpMessages() = 0;
    // The batch registration-parameter dialog over the main window, brought
    // to the foreground, for a new batch; true for OK, with the values
    // entered into the list.
    virtual bool EditBatchRegParams(CRegistrationParams& params) = 0;
    // The workspace's current batch-type UID changed: the batch-type band
    // shows it.
    virtual void OnCurrentBatchTypeChanged() = 0;
    // The shell setting "DeleteBatchAfterExport" (section "Shell\Batch").
    virtual bool IsDeleteBatchAfterExportOn() = 0;

    // Shell settings of the page editing and file adding.
    // "EraserColor" (section "Shell\PageView"), a 0x00BBGGRR value.
    virtual uint32_t GetEraserColor() = 0;
    // "SplitA3Page" (section "Shell\Batch"): added A3 sheets become two pages.
    virtual bool IsSplitA3PageOn() = 0;
    // The start-up refresh of the batch types from the capture server:
    // "UpdateBatchTypes" and "BatchTypesSource" (section "Shell\Frames").
    virtual bool IsUpdateBatchTypesOn() = 0;
    virtual VObj::CUnicodeString GetBatchTypesSource() = 0;
};

// Shows the wait cursor for the lifetime of the scope; nothing without a
// host.
class CWaitCursorScope {
public:
    explicit CWaitCursorScope(IWorkspaceHost* host) : m_host(host) {
        if (m_host)
            m_host->SetWaitCursor(true);
    }
    ~CWaitCursorScope() {
        if (m_host)
            m_host->SetWaitCursor(false);
    }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    IWorkspaceHost* m_host;
};
