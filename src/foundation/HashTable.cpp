/*
 * Finds the next larger prime by trial division, for use as a hash size.
 */
#include "foundation/HashTable.h"

#include <climits>

namespace VObj {

namespace {

bool IsPrime(int n) {
    if (n < 2)
        return false;
    // Comparing with n / d avoids the overflow d * d could cause near INT_MAX.
    for (int d = 2; d <= n / d; ++d)
        if (n % d == 0)
            return false;
    return true;
}

} // namespace

int UpperPrimeNumber(int n) {
    if (n < 2)
        return 2;
    // INT_MAX is itself prime, so the search ends before candidate can overflow.
    VOBJ_VERIFY(n < INT_MAX);
    int candidate = n + 1;
    while (!IsPrime(candidate))
        ++candidate;
    return candidate;
}

} // namespace VObj
