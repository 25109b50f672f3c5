/*
 * Divides integers to the nearest whole number, exact halves going up, and joins file extensions
 * into a pattern list.
 */
#include "foundation/RoundedDivide.h"

#include "platform/veltobj/Exception.h"

int64_t RoundedDivide(int64_t numerator, int64_t divisor) {
    VOBJ_VERIFY(divisor != 0);
    // 128 bits: negating the smallest 64-bit value cannot overflow.
    __int128 n = numerator;
    __int128 d = divisor;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 quotient = n / d;
    __int128 remainder = n % d;
    // For -7 / 2, quotient -3 and remainder -1 become -4 and 1; the half then rounds up to -3.
    if (remainder < 0) {
        // Floor division: the remainder lies in [0, d).
        quotient -= 1;
        remainder += d;
    }
    if (2 * remainder >= d)
        quotient += 1;
    // INT64_MIN / -1 gives 2^63, one too large for the result.
    VOBJ_VERIFY(quotient >= INT64_MIN && quotient <= INT64_MAX);
    return static_cast<int64_t>(quotient);
}

VObj::CUnicodeString BuildExtensionFilter(const std::vector<VObj::CUnicodeString>& extensions) {
    VObj::CUnicodeString filter;
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0)
            filter += u';';
        filter += u" *." + extensions[i];
    }
    return filter;
}
