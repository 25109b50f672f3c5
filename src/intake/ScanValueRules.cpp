/*
 * Stateless helpers: an order check that guards a nearest-value search, an escape built unit by
 * unit, and a query of the system locale.
 */
#include "intake/ScanValueRules.h"

#include "platform/veltobj/Exception.h"

#include <QLocale>

#include <cstdlib>

bool IsAscending(const std::vector<int32_t>& values) {
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i - 1] > values[i])
            return false;
    return true;
}

int32_t FindNearestValue(const std::vector<int32_t>& values, int32_t target, double fraction) {
    VOBJ_VERIFY(IsAscending(values) && target > 0 && fraction >= 0 && fraction <= 1);
    // For target 75 and fraction 0.5, d is 37 and the window 38..112; of 50 and 100, both 25 away,
    // the strict comparison below keeps 50.
    const int32_t d = static_cast<int32_t>(target * fraction);
    int32_t result = -1;
    for (int32_t v : values) {
        // Ascending order means no later value can fit either.
        if (v > target + d)
            break;
        if (v >= target - d && (result < 0 || std::abs(v - target) < std::abs(result - target)))
            result = v;
    }
    return result;
}

VObj::CUnicodeString EscapeFileName(const VObj::CUnicodeString& text) {
    VObj::CUnicodeString result;
    for (char16_t c : text.View()) {
        // The percent sign is escaped too, as "%37".
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            result += c;
        else
            result += VObj::CUnicodeString(u"%") + VObj::UnicodeStr(static_cast<int32_t>(c));
    }
    return result;
}

bool IsMetricLocale() {
    return QLocale::system().measurementSystem() == QLocale::MetricSystem;
}
