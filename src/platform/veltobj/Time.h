#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

namespace VObj {

// A length of time in 100-nanosecond ticks.
class CTimeSpan {
public:
    constexpr CTimeSpan() = default;
    constexpr explicit CTimeSpan(int64_t ticks) : m_ticks(ticks) {}
    static constexpr CTimeSpan FromSeconds(int64_t s) { return CTimeSpan(s * 10'000'000); }
    static constexpr CTimeSpan FromMilliseconds(int64_t ms) { return CTimeSpan(ms * 10'000); }

    constexpr int64_t GetTicks() const { return m_ticks; }
    // Whole units, truncated toward zero.
    constexpr int64_t GetTotalSeconds() const { return m_ticks / 10'000'000; }
    constexpr int64_t GetTotalMinutes() const { return GetTotalSeconds() / 60; }
    constexpr int64_t GetTotalDays() const { return GetTotalSeconds() / 86400; }
    constexpr int64_t GetTotalMilliseconds() const { return m_ticks / 10'000; }

    friend constexpr auto operator<=>(const CTimeSpan&, const CTimeSpan&) = default;

private:
    int64_t m_ticks = 0;
};

// A point in time, held as UTC in the 100-ns ticks since 1601-01-01 that
// the station's files and the capture server use ("FILETIME"). The zero
// time means "none".
class CTime {
public:
    constexpr CTime() = default;

    static CTime GetCurrentTime();
    static constexpr CTime CreateZeroTime() { return CTime(); }
    static constexpr CTime CreateFromFileTimeGmt(uint64_t fileTime) {
        CTime t;
        t.m_fileTime = fileTime;
        return t;
    }
    static CTime CreateFromUnixSeconds(int64_t seconds);
    // A local calendar time; false when it does not exist.
    static bool CreateFromLocal(int year, int month, int day, int hour, int minute, int second,
                                CTime& time);

    constexpr uint64_t GetFileTimeGmt() const { return m_fileTime; }
    int64_t GetUnixSeconds() const;
    constexpr bool IsZero() const { return m_fileTime == 0; }

    // strftime-style format in local time ("%Y.%m.%d %H:%M:%S").
    CUnicodeString UnicodeFormat(const CUnicodeString& format) const;
    CUnicodeString UnicodeFormatGmt(const CUnicodeString& format) const;
    // The local date at midnight.
    CTime GetLocalDate() const;

    friend CTimeSpan operator-(const CTime& a, const CTime& b) {
        return CTimeSpan(static_cast<int64_t>(a.m_fileTime) - static_cast<int64_t>(b.m_fileTime));
    }
    friend CTime operator+(const CTime& a, const CTimeSpan& s) {
        return CreateFromFileTimeGmt(a.m_fileTime + static_cast<uint64_t>(s.GetTicks()));
    }
    friend constexpr auto operator<=>(const CTime&, const CTime&) = default;

private:
    uint64_t m_fileTime = 0;
};

// Text form: ISO 8601 in UTC with seconds ("2026-12-18T19:26:50Z"); the
// zero time is the empty text.
CUnicodeString UnicodeStr(const CTime& time);
bool Value(const CUnicodeString& text, CTime& time);

} // namespace VObj
