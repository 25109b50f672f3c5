/*
 * Converts between the scanner layer's paper type numbers, page sizes in 1/1000 inch and the texts
 * a user reads or types. Two tables carry the types: StandardNames is indexed by type number,
 * while LookupOrder decides which type wins when a size is looked up. The paper list and its
 * choices build on these. The custom-size functions go through ScaleOf for the unit, and a size
 * typed there passes ReadCustomSize, then FindPaperSizeType, then AdjustRectToRect before it is a
 * page rectangle. Nothing is kept between calls except constant tables.
 */
#include "intake/PaperSizes.h"

#include "platform/feedwell/PaperSizeTable.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/scan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The enumeration table's order: the search order of the reverse lookup.
constexpr int32_t LookupOrder[] = {pstA0,
                                   pstA1,
                                   pstA2,
                                   pstA3,
                                   pstA4,
                                   pstA5,
                                   pstTabloid,
                                   pstLegal,
                                   pstLetter,
                                   pstQUARTO,
                                   pstExecutive,
                                   pstStatement,
                                   pstB1_ISO,
                                   pstB2_ISO,
                                   pstB3_ISO,
                                   pstB4_ISO,
                                   pstB5_ISO,
                                   pstB6_ISO,
                                   pstC3,
                                   pstC4,
                                   pstC5,
                                   pstC6,
                                   pstB4,
                                   pstB5,
                                   pstB6,
                                   pstFanfold,
                                   pstFolio,
                                   pstSlide,
                                   pstGermanLegalFanfold,
                                   pstGermanFanfold,
                                   pstRA2,
                                   pstRA3,
                                   pstRA4,
                                   pstDL,
                                   pstEnvelope14,
                                   pstEnvelope12,
                                   pstEnvelope11,
                                   pstEnvelope10,
                                   pstEnvelope9,
                                   pstEnvelopeCheck,
                                   pstEnvelopeMonarch};

// Allowed difference per side, in 1/1000 inch. Rounding to the nearest tenth of a millimetre moves
// a size by up to about 2 units, and truncation on reading back takes less than 1 more, so a
// standard size shown in millimetres and read again stays within it.
constexpr int32_t SizeTolerance = 4;

// Names of types 2 to 42, in order.
const VObj::CMessageId StandardNames[] = {MSG_PL_TABLOID_SIZE,
                                          MSG_PL_FANFOLD_SIZE,
                                          MSG_PL_LEGAL_SIZE,
                                          MSG_PL_FOLIO_SIZE,
                                          MSG_PL_LETTER_SIZE,
                                          MSG_PL_SLIDE_SIZE,
                                          MSG_PL_EXECUTIVE_SIZE,
                                          MSG_PL_STATEMENT_SIZE,
                                          MSG_PL_GERMAN_LEGAL_FANFOLD_SIZE,
                                          MSG_PL_GERMAN_FANFOLD_SIZE,
                                          MSG_PL_A0_SIZE,
                                          MSG_PL_A1_SIZE,
                                          MSG_PL_A2_SIZE,
                                          MSG_PL_A3_SIZE,
                                          MSG_PL_A4_SIZE,
                                          MSG_PL_A5_SIZE,
                                          MSG_PL_B1_ISO_SIZE,
                                          MSG_PL_B2_ISO_SIZE,
                                          MSG_PL_B3_ISO_SIZE,
                                          MSG_PL_B4_ISO_SIZE,
                                          MSG_PL_B5_ISO_SIZE,
                                          MSG_PL_B6_ISO_SIZE,
                                          MSG_PL_B4_JIS_SIZE,
                                          MSG_PL_B5_JIS_SIZE,
                                          MSG_PL_B6_JIS_SIZE,
                                          MSG_PL_C3_SIZE,
                                          MSG_PL_C4_SIZE,
                                          MSG_PL_C5_SIZE,
                                          MSG_PL_C6_SIZE,
                                          MSG_PL_RA2_SIZE,
                                          MSG_PL_RA3_SIZE,
                                          MSG_PL_RA4_SIZE,
                                          MSG_PL_QUARTO_SIZE,
                                          MSG_PL_DL_SIZE,
                                          MSG_PL_ENVELOPE_14_SIZE,
                                          MSG_PL_ENVELOPE_12_SIZE,
                                          MSG_PL_ENVELOPE_11_SIZE,
                                          MSG_PL_ENVELOPE_10_SIZE,
                                          MSG_PL_ENVELOPE_9_SIZE,
                                          MSG_PL_ENVELOPE_CHECK_SIZE,
                                          MSG_PL_ENVELOPE_MONARCH_SIZE};

// Guards the table lookups below; pstNone (1) and pstCustom (65535) lie outside the range.
bool IsStandard(int32_t type) {
    return type >= Feedwell::FirstStandardPaperType && type <= Feedwell::LastStandardPaperType;
}

bool Holds(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// How a size in 1/1000 inch becomes text: 1000 units are 25.4 mm, which is 254 steps of 0.1 mm.
// Format must print as many decimals as Step implies, or the text would show a value other than
// the rounded one.
struct CUnitScale {
    double Factor; // units per inch
    int Step;      // edit steps per unit
    const char* Format;
};

// muNotChosen ends in the internal error too, so a unit has to be settled before any of the size
// texts is made or read.
CUnitScale ScaleOf(int32_t unit) {
    switch (unit) {
    case muMillimetres:
        return {25.4, 10, "%.1f"};
    case muInches:
        return {1.0, 100, "%.2f"};
    default:
        VOBJ_INTERNAL_ERROR();
    }
}

// The decimal separator is that of the C locale in force. The buffer has ample room for an int32_t
// size in either unit.
VObj::CUnicodeString FormatNumber(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return VObj::CUnicodeString::FromUtf8(buffer);
}

} // namespace

// None and Custom have a text but no place in StandardNames, so they are answered before the range
// check. A standard type is an offset from the first one: pstA4 (16) less 2 is index 14,
// MSG_PL_A4_SIZE.
VObj::CUnicodeString GetPaperSizeName(int32_t type) {
    if (type == pstNone)
        return VObj::GetMessageText(MSG_PL_SCAN_DIALOG_MAXSIZE);
    if (type == pstCustom)
        return VObj::GetMessageText(MSG_PL_SCAN_DIALOG_SELECTION);
    // Without this check another value would index outside StandardNames.
    VOBJ_VERIFY(IsStandard(type));
    return VObj::GetMessageText(StandardNames[type - Feedwell::FirstStandardPaperType]);
}

VObj::CSize GetPaperSize(int32_t type) {
    VOBJ_VERIFY(IsStandard(type));
    return Feedwell::GetStandardPaperSize(type);
}

// The sides are compared separately and in the given order, so a landscape size does not match its
// portrait type. Against a table size of 8500 by 11000, 8504 by 10996 matches and 8505 by 11000
// does not. Where two types are both close enough, the earlier one in LookupOrder is returned.
int32_t FindPaperSizeType(VObj::CSize size) {
    for (int32_t type : LookupOrder) {
        const VObj::CSize s = GetPaperSize(type);
        if (std::abs(s.cx - size.cx) <= SizeTolerance && std::abs(s.cy - size.cy) <= SizeTolerance)
            return type;
    }
    return pstCustom;
}

// Built on the first call and returned by reference, which stays valid afterwards. Fanfold, Folio,
// Slide, the RA sizes, DL and the envelopes are not in it, yet FindPaperSizeType can still return
// them for a typed size.
const std::vector<int32_t>& GetOfferablePaperTypes() {
    static const std::vector<int32_t> types = {
        pstA0,     pstA1,     pstA2,     pstA3,        pstA4,        pstA5,     pstTabloid,
        pstLegal,  pstLetter, pstQUARTO, pstExecutive, pstStatement, pstB1_ISO, pstB2_ISO,
        pstB3_ISO, pstB4_ISO, pstB5_ISO, pstB6_ISO,    pstC3,        pstC4,     pstC5,
        pstC6,     pstB4,     pstB5,     pstB6};
    return types;
}

// The order of the entries comes from this function, not from sourceTypes, and a type listed twice
// still gives one entry. For {Letter, Custom, A4} the result is Selection, the custom-size
// command, the separator, A4, Letter.
std::vector<CPaperSizeItem> BuildPaperSizeItems(const std::vector<int32_t>& sourceTypes,
                                                bool& onlyNone) {
    std::vector<CPaperSizeItem> items;
    const bool custom = Holds(sourceTypes, pstCustom);
    if (custom)
        items.push_back({pikPaperSizeType, pstCustom});
    onlyNone = false;
    if (Holds(sourceTypes, pstNone)) {
        items.push_back({pikPaperSizeType, pstNone});
        // Counts list elements, so None together with any other type leaves the flag false.
        onlyNone = sourceTypes.size() == 1;
    }
    if (custom)
        items.push_back({pikCustomButton, 0});
    // Added even when no size follows: a source with None alone gets Largest page and the
    // separator.
    items.push_back({pikSeparator, 0});
    for (int32_t type : GetOfferablePaperTypes())
        if (Holds(sourceTypes, type))
            items.push_back({pikPaperSizeType, type});
    return items;
}

// None and Custom must be handled first because GetPaperSize refuses them. A standard size is
// taken from the table as it is, without comparing it with maxPage.
CPaperChoice ChoosePaperType(int32_t type, VObj::CSize maxPage, const VObj::CRect& currentRect) {
    if (type == pstNone)
        return {pstNone, VObj::CRect(0, 0, maxPage.cx, maxPage.cy)};
    if (type == pstCustom)
        return {pstCustom, currentRect};
    const VObj::CSize size = GetPaperSize(type);
    return {type, VObj::CRect(0, 0, size.cx, size.cy)};
}

// Right and bottom are corrected before left and top, so the top left wins when both cannot hold.
// With bounds 0 to 8500, 1000 to 9500 moves to 0 to 8500. A wider 500 to 10500 first moves to
// -1500 to 8500, then to 0 to 10000, and sticks out on the right.
VObj::CRect AdjustRectToRect(VObj::CRect rect, const VObj::CRect& bounds) {
    if (rect.right > bounds.right)
        rect.Offset(bounds.right - rect.right, 0);
    if (rect.bottom > bounds.bottom)
        rect.Offset(0, bounds.bottom - rect.bottom);
    if (rect.left < bounds.left)
        rect.Offset(bounds.left - rect.left, 0);
    if (rect.top < bounds.top)
        rect.Offset(0, bounds.top - rect.top);
    return rect;
}

CPaperChoice ApplyCustomPaperSize(VObj::CSize chosen, int32_t currentType,
                                  const VObj::CRect& currentRect, VObj::CSize maxPage) {
    const int32_t type = FindPaperSizeType(chosen);
    // Only a Custom rectangle has a position worth keeping; for another current type the new page
    // starts at the corner.
    const VObj::CPoint origin =
        currentType == pstCustom ? currentRect.TopLeft() : VObj::CPoint{0, 0};
    // A recognised type brings its exact table size, so the few units of tolerance do not end up
    // in the rectangle. A custom 6000 wide page at x 3000 on an 8500 wide largest page is then
    // shifted to 2500.
    const VObj::CSize size = type == pstCustom ? chosen : GetPaperSize(type);
    const VObj::CRect rect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
    return {type, AdjustRectToRect(rect, VObj::CRect(0, 0, maxPage.cx, maxPage.cy))};
}

// Works in whole edit steps: v is the exact number of steps and k the rounded one, which is
// divided back into the unit for printing.
VObj::CUnicodeString FormatCustomSize(int32_t value, int32_t maximum, int32_t unit) {
    const CUnitScale scale = ScaleOf(unit);
    const double v = scale.Factor * value * 0.001 * scale.Step;
    double k = std::round(v); // half away from zero
    // Rounding up may pass the maximum. 8267 in millimetres is 2099.8 steps and rounds to 2100,
    // which is 8267.7 units: with a maximum of 8267 the text becomes 209.9, with 8268 it is 210.0.
    if (maximum < k / scale.Step * 1000 / scale.Factor)
        k = std::floor(v);
    return FormatNumber(scale.Format, k / scale.Step);
}

// On false, value is left as it was. Blanks around the number are ignored.
bool ReadCustomSize(const VObj::CUnicodeString& text, int32_t unit, int32_t& value) {
    const CUnitScale scale = ScaleOf(unit);
    const VObj::CUnicodeString trimmed = text.Trimmed();
    double number = 0;
    if (!trimmed.IsEmpty() && !trimmed.Value(number))
        return false;
    const double v = std::trunc(number * 1000 / scale.Factor);
    // 210 mm gives 8267.7 and is stored as 8267. Negative input becomes 0, which
    // ValidateCustomSize refuses, and huge input is capped because converting a double beyond the
    // int32_t range is undefined.
    value = v <= 0 ? 0 : v >= 2e9 ? 2000000000 : static_cast<int32_t>(v);
    return true;
}

// The width is checked first, so when both are wrong only the width is reported. An empty text
// reads as 0 and fails. The truncated size is compared, so 210 mm passes a maximum of 8267.
CScanDataFailure ValidateCustomSize(const VObj::CUnicodeString& widthText,
                                    const VObj::CUnicodeString& heightText, VObj::CSize maximum,
                                    int32_t unit) {
    int32_t width = 0;
    if (!ReadCustomSize(widthText, unit, width) || width <= 0 || width > maximum.cx)
        return {MSG_PL_SCAN_DIALOG_WIDTH_RESTRICTIONS,
                {FormatSizeLimit(maximum.cx, unit), GetUnitText(unit)},
                CustomWidthControlId};
    int32_t height = 0;
    if (!ReadCustomSize(heightText, unit, height) || height <= 0 || height > maximum.cy)
        return {MSG_PL_SCAN_DIALOG_HEIGHT_RESTRICTIONS,
                {FormatSizeLimit(maximum.cy, unit), GetUnitText(unit)},
                CustomHeightControlId};
    return {};
}

VObj::CUnicodeString FormatSizeLimit(int32_t limit, int32_t unit) {
    return FormatNumber("%.2f", ScaleOf(unit).Factor * limit * 0.001);
}

VObj::CUnicodeString GetUnitText(int32_t unit) {
    // Called only for its internal error on an unknown unit, which would otherwise get the text
    // for inches.
    ScaleOf(unit);
    return VObj::GetMessageText(unit == muMillimetres ? MSG_PL_SCAN_DIALOG_MM
                                                      : MSG_PL_SCAN_DIALOG_INCHES);
}
