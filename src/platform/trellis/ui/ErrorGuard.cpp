/*
 * Last stop for failures caught by the guards: one path shows a box, the other only logs. Both are
 * noexcept and end in a catch-all that writes to stderr, because an exception leaving them would
 * terminate the program.
 */
#include "platform/trellis/ui/ErrorGuard.h"

#include "foundation/StationLog.h"
#include "platform/trellis/ui/MessageBoxes.h"
#include "platform/veltobj/Exception.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace Trellis {

namespace {

bool g_errorBoxShowing = false;

// Rethrowing is the way to learn the type of an exception held by an exception_ptr.
bool IsCancel(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const VObj::CUserException&) {
        return true;
    } catch (...) {
        return false;
    }
}

void LogOnce(const VObj::CUnicodeString& text) noexcept {
    static std::mutex lock;
    static std::set<std::u16string> logged;
    try {
        {
            // The lock covers only the set and is released before the log is written.
            std::lock_guard guard(lock);
            // The text is recorded before it is written, so a failed write goes to stderr once and
            // is not tried again.
            if (!logged.insert(text.Str()).second)
                return;
        }
        WriteLog(text, {}, true, true);
    } catch (...) {
        std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
    }
}

} // namespace

void ReportException(const std::exception_ptr& error, QWidget* owner) noexcept {
    try {
        if (IsCancel(error))
            return;
        VObj::CUnicodeString text = VObj::GetExceptionText(error);
        if (g_errorBoxShowing) {
            // The box's own event loop ran a handler that failed too.
            LogOnce(text);
            return;
        }
        g_errorBoxShowing = true;
        // The destructor clears the flag even when MessageBox throws; otherwise every later
        // failure would only be logged.
        struct CReset {
            ~CReset() { g_errorBoxShowing = false; }
        } reset;
        MessageBox(owner, text, mbOk | mbIconStop);
    } catch (...) {
        std::fprintf(stderr, "An error could not be shown.\n");
    }
}

void LogQuietFault(const std::exception_ptr& error, const char* where) noexcept {
    try {
        LogOnce(VObj::CUnicodeString::FromUtf8(where) + u": " + VObj::GetExceptionText(error));
    } catch (...) {
        std::fprintf(stderr, "A fault in %s code could not be logged.\n", where);
    }
}

} // namespace Trellis
