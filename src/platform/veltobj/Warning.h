#pragma once

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/UnicodeString.h"

#include <exception>

namespace VObj {

// Where warnings and message boxes of GUI-free code go: a message box in
// the station, the log in the background exporter, a recorder in tests.
// Called on the main thread.
class IWarningSink {
public:
    virtual ~IWarningSink() = default;
    virtual void ShowWarning(const CUnicodeString& text) = 0;
    // Buttons and icon as the station's message-box type code; answers the
    // chosen button (1 for OK).
    virtual int ShowMessageBox(const CUnicodeString& text, int type) = 0;
};

// Installs a sink (null restores the default, which writes to stderr) and
// answers the previous one. The caller keeps the sink alive while set.
IWarningSink* SetWarningSink(IWarningSink* sink);

// Shows a caught exception's text and returns, so that the caller goes on.
void Warning(const CException& error);
void Warning(const CUnicodeString& text);
// The same for whatever is being handled in a catch block, std::bad_alloc
// and foreign exceptions included.
void WarningForCurrentException();
int MessageBox(const CUnicodeString& text, int type = 0);
// True while a warning is being shown (a sink that pumps messages may
// re-enter).
bool IsInsideWarning();

} // namespace VObj
