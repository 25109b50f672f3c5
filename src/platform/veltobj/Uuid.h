#pragma once

#include "platform/veltobj/UnicodeString.h"

namespace VObj {

// A new random UUID in its 36-character text form with hyphens, lower-case
// hexadecimal digits and no braces ("1b4e28ba-2fa1-11d2-883f-0016d3cca427").
// Safe from any thread.
CUnicodeString CreateUuidString();

} // namespace VObj
