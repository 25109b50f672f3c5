#pragma once

#include "foundation/Setup.h"

// "SplitA3Page" of section "Shell\Batch": A3 sheets that arrive through
// the image adder become two pages, for every batch type. Read once per
// AddFiles call.
VObj::CSetup<bool>& GetSplitA3PageSetup();
