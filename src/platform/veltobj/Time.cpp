/*
 * Converts between CTime's tick count, Unix seconds, calendar fields and text. Calendar and text
 * conversions pass through whole Unix seconds and so lose the fraction, while GetCurrentTime keeps
 * it to 100 ns. UnicodeStr and Value work in UTC on both sides, so a written text reads back the
 * same in any time zone.
 */
#include "platform/veltobj/Time.h"

#include <cstdio>
#include <ctime>

namespace VObj {

namespace {

constexpr int64_t kUnixEpochTicks = 116444736000000000LL; // 1601-01-01 to 1970-01-01
constexpr int64_t kTicksPerSecond = 10'000'000;

CUnicodeString Format(const CTime& time, const CUnicodeString& format, bool local) {
    time_t seconds = static_cast<time_t>(time.GetUnixSeconds());
    struct tm parts {};
    if (local)
        localtime_r(&seconds, &parts);
    else
        gmtime_r(&seconds, &parts);
    std::string fmt = format.ToUtf8();
    if (fmt.empty())
        return {};
    char buffer[512];
    // strftime returns 0 when the result does not fit the buffer, so an overlong result comes out
    // as empty text.
    size_t n = std::strftime(buffer, sizeof buffer, fmt.c_str(), &parts);
    return CUnicodeString::FromUtf8(std::string_view(buffer, n));
}

} // namespace

CTime CTime::GetCurrentTime() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t ticks = static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec / 100;
    return CreateFromFileTimeGmt(static_cast<uint64_t>(ticks + kUnixEpochTicks));
}

CTime CTime::CreateFromUnixSeconds(int64_t seconds) {
    return CreateFromFileTimeGmt(
        static_cast<uint64_t>(seconds * kTicksPerSecond + kUnixEpochTicks));
}

bool CTime::CreateFromLocal(int year, int month, int day, int hour, int minute, int second,
                            CTime& time) {
    struct tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // Lets mktime work out whether daylight saving applies on that date.
    parts.tm_isdst = -1;
    time_t seconds = mktime(&parts);
    // mktime rolls impossible dates over instead of failing: 30 February becomes a day in March,
    // which the comparison with the requested day and month catches.
    if (seconds == static_cast<time_t>(-1) || parts.tm_mday != day || parts.tm_mon != month - 1)
        return false;
    time = CreateFromUnixSeconds(seconds);
    return true;
}

int64_t CTime::GetUnixSeconds() const {
    // One tick before 1970 gives -1 here and second -1 below, where plain division would give 0.
    int64_t ticks = static_cast<int64_t>(m_fileTime) - kUnixEpochTicks;
    // Floor division, so times before 1970 round down.
    return ticks >= 0 ? ticks / kTicksPerSecond
                      : -((-ticks + kTicksPerSecond - 1) / kTicksPerSecond);
}

CUnicodeString CTime::UnicodeFormat(const CUnicodeString& format) const {
    return Format(*this, format, true);
}

CUnicodeString CTime::UnicodeFormatGmt(const CUnicodeString& format) const {
    return Format(*this, format, false);
}

CTime CTime::GetLocalDate() const {
    time_t seconds = static_cast<time_t>(GetUnixSeconds());
    struct tm parts {};
    localtime_r(&seconds, &parts);
    CTime date;
    CreateFromLocal(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, 0, 0, 0, date);
    return date;
}

CUnicodeString UnicodeStr(const CTime& time) {
    if (time.IsZero())
        return {};
    return time.UnicodeFormatGmt(u"%Y-%m-%dT%H:%M:%SZ");
}

bool Value(const CUnicodeString& text, CTime& time) {
    if (text.IsEmpty()) {
        time = CTime::CreateZeroTime();
        return true;
    }
    std::string s = text.ToUtf8();
    int y, mo, d, h, mi, sec;
    char z = 0;
    int consumed = 0;
    // The length consumed must match the whole text, so anything behind the "Z" is refused;
    // "2026-12-18T19:26:50Z" consumes 20 characters.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &y, &mo, &d, &h, &mi, &sec, &z,
                    &consumed) != 7 ||
        z != 'Z' || static_cast<size_t>(consumed) != s.size())
        return false;
    // Years before 1601 would give a negative tick count, which the unsigned file time cannot
    // hold.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 60 || y < 1601)
        return false;
    struct tm parts {};
    parts.tm_year = y - 1900;
    parts.tm_mon = mo - 1;
    parts.tm_mday = d;
    parts.tm_hour = h;
    parts.tm_min = mi;
    parts.tm_sec = sec;
    time_t seconds = timegm(&parts);
    // Day 31 passes the range check in any month; timegm turns 31 April into 1 May, so the changed
    // day reveals it.
    if (parts.tm_mday != d)
        return false;
    time = CTime::CreateFromUnixSeconds(seconds);
    return true;
}

} // namespace VObj
