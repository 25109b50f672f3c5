#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <vector>

// Small rules of the scan dialog's controls that have a correct answer.

// Whether no element is greater than the one after it.
bool IsAscending(const std::vector<int32_t>& values);
// The value of the ascending list nearest to the target within target ·
// fraction (truncated) on either side; a tie keeps the smaller value; -1
// when none lies that close. A list that is not ascending, a target below
// 1 or a fraction outside 0..1 is an internal error.
int32_t FindNearestValue(const std::vector<int32_t>& values, int32_t target, double fraction);
// ASCII letters and digits kept, every other UTF-16 unit as "%" and its
// decimal value.
VObj::CUnicodeString EscapeFileName(const VObj::CUnicodeString& text);
// Whether the user's locale measures in millimetres.
bool IsMetricLocale();
