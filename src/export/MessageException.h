#pragma once

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/UnicodeString.h"

// A failure whose operator text is complete already (a destination made it
// from a server's answer or from a message with its parameters). The
// exporters raise it like every failure of the family; the batch exporter
// shows the text as it is.
class CMessageException : public VObj::CException {
public:
    explicit CMessageException(VObj::CUnicodeString text);

    VObj::CUnicodeString GetErrorText() const override { return m_text; }

private:
    VObj::CUnicodeString m_text;
};
