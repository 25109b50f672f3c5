#pragma once

#include "foundation/Setup.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// The placement of one band of a toolbar strip, as kept in the list setting
// of toolbar positions.
struct CReBarBandPosition {
    int32_t BandId = 0;
    int32_t Width = 0;      // pixels
    bool Visible = true;    // false when the band is hidden
    bool LineBreak = false; // the band starts a new row

    friend bool operator==(const CReBarBandPosition&, const CReBarBandPosition&) = default;
};

// Text form "[id width visible linebreak]", the flags as 0 or 1.
VObj::CUnicodeString UnicodeStr(const CReBarBandPosition& position);
// False (position unchanged) when the text does not hold all four numbers;
// a flag is true when its number is not 0.
bool Value(const VObj::CUnicodeString& text, CReBarBandPosition& position);

template <>
struct VObj::CSetupListItemTraits<CReBarBandPosition> {
    static CUnicodeString ToString(const CReBarBandPosition& item) { return ::UnicodeStr(item); }
    static bool FromString(const CUnicodeString& text, CReBarBandPosition& item) {
        return ::Value(text, item);
    }
};
