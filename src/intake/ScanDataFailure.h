#pragma once

#include "platform/veltobj/Message.h"
#include "platform/veltobj/UnicodeString.h"

// A refused value of a scan window's data: the message with its
// parameters and the control that gets the focus. Empty (no identifier)
// when the data passed.
struct CScanDataFailure {
    VObj::CMessageId Id;
    VObj::CUnicodeString Params[2];
    int ControlId = 0;

    bool Failed() const { return !Id.IsEmpty(); }
};
