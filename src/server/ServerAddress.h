#pragma once

#include "platform/veltobj/UnicodeString.h"

// The server part of an address: for a text that begins with "http://" or
// "https://" (without regard to case) and has more after it, the scheme in
// lower case followed by the text up to the first "\" or "/" after it;
// otherwise (another scheme, no scheme, nothing or a separator right after
// the scheme) the empty text.
VObj::CUnicodeString ExtractServerAddress(const VObj::CUnicodeString& address);
