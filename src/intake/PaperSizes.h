#pragma once

#include "intake/ScanDataFailure.h"
#include "platform/veltobj/Geometry.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <vector>

// The station's paper sizes in the scanner layer's numbering (1/1000
// inch, width first, portrait), the reverse lookup, the entries of the
// scan dialog's paper list, and the arithmetic of the custom-size dialog.
// Pure functions; the windows that show them come later.
enum TPaperSizeType : int32_t {
    pstNone = 1, // the source's largest page
    pstTabloid = 2,
    pstFanfold = 3,
    pstLegal = 4,
    pstFolio = 5,
    pstLetter = 6,
    pstSlide = 7,
    pstExecutive = 8,
    pstStatement = 9,
    pstGermanLegalFanfold = 10,
    pstGermanFanfold = 11,
    pstA0 = 12,
    pstA1 = 13,
    pstA2 = 14,
    pstA3 = 15,
    pstA4 = 16,
    pstA5 = 17,
    pstB1_ISO = 18,
    pstB2_ISO = 19,
    pstB3_ISO = 20,
    pstB4_ISO = 21,
    pstB5_ISO = 22,
    pstB6_ISO = 23,
    pstB4 = 24,
    pstB5 = 25,
    pstB6 = 26,
    pstC3 = 27,
    pstC4 = 28,
    pstC5 = 29,
    pstC6 = 30,
    pstRA2 = 31,
    pstRA3 = 32,
    pstRA4 = 33,
    pstQUARTO = 34,
    pstDL = 35,
    pstEnvelope14 = 36,
    pstEnvelope12 = 37,
    pstEnvelope11 = 38,
    pstEnvelope10 = 39,
    pstEnvelope9 = 40,
    pstEnvelopeCheck = 41,
    pstEnvelopeMonarch = 42,
    pstCustom = 0xFFFF, // the page rectangle of the settings
};

// The display text of a type of the table; another value is an internal error.
VObj::CUnicodeString GetPaperSizeName(int32_t type);
// The size of a standard type (2 to 42); another value, None and Custom
// included, is an internal error.
VObj::CSize GetPaperSize(int32_t type);
// The first standard type, in the enumeration table's order, whose size
// lies within 4 of the given one on both sides (portrait only); pstCustom
// when none does.
int32_t FindPaperSizeType(VObj::CSize size);
// The 25 sizes the paper list may offer, in its order.
const std::vector<int32_t>& GetOfferablePaperTypes();

// One entry of the paper list.
enum TPaperItemKind : int32_t {
    pikPaperSizeType = 0,
    pikCustomButton = 1, // opens the custom-size dialog
    pikSeparator = 2,    // shown only while the list is dropped down
};
struct CPaperSizeItem {
    int32_t Kind = pikPaperSizeType;
    int32_t Value = 0; // the type for pikPaperSizeType

    friend bool operator==(const CPaperSizeItem&, const CPaperSizeItem&) = default;
};
// The entries for the source's paper types: Selection, Largest page, the
// custom-size command, the separator, then the offerable sizes the source
// has. `onlyNone` becomes true when the source lists exactly one type and
// that is None: the settings' paper type must then become None.
std::vector<CPaperSizeItem> BuildPaperSizeItems(const std::vector<int32_t>& sourceTypes,
                                                bool& onlyNone);

// A paper type with its page rectangle (1/1000 inch within the largest page).
struct CPaperChoice {
    int32_t Type = pstNone;
    VObj::CRect PageRect;

    friend bool operator==(const CPaperChoice&, const CPaperChoice&) = default;
};
// Choosing a paper-type entry: None takes the largest page, Custom keeps
// the current rectangle, a standard type its size at the top left.
CPaperChoice ChoosePaperType(int32_t type, VObj::CSize maxPage, const VObj::CRect& currentRect);
// The custom-size dialog answered OK with a size: the type found for it,
// the chosen size (Custom) or the type's own, placed at the current
// rectangle's top left when the current type is Custom (else at 0, 0) and
// shifted inside the largest page.
CPaperChoice ApplyCustomPaperSize(VObj::CSize chosen, int32_t currentType,
                                  const VObj::CRect& currentRect, VObj::CSize maxPage);
// The rectangle moved (not resized) to lie inside the bounds; one larger
// than the bounds keeps the bounds' top left.
VObj::CRect AdjustRectToRect(VObj::CRect rect, const VObj::CRect& bounds);

// Units of the custom-size dialog (ScanDialog\MeasureUnits).
enum TMeasureUnit : int32_t {
    muNotChosen = 0,
    muMillimetres = 1,
    muInches = 2,
};
// The edit text of a size (1/1000 inch) in the unit: one decimal for
// millimetres, two for inches, rounded half away from zero unless that
// would exceed the maximum, then rounded down. Another unit is an
// internal error.
VObj::CUnicodeString FormatCustomSize(int32_t value, int32_t maximum, int32_t unit);
// The size (1/1000 inch, truncated, at least 0) of an edit text in the
// unit; an empty text is 0. False when the text is not a number.
bool ReadCustomSize(const VObj::CUnicodeString& text, int32_t unit, int32_t& value);
// The dialog's validation: each size must be a number above 0 and at most
// the maximum, else the width (control 1080) or height (1071) message with
// the maximum in the unit ("%.2f") and the unit's text.
CScanDataFailure ValidateCustomSize(const VObj::CUnicodeString& widthText,
                                    const VObj::CUnicodeString& heightText, VObj::CSize maximum,
                                    int32_t unit);
// The limit message of a scan ("%.2f" of the limit in the unit, the unit's text).
VObj::CUnicodeString FormatSizeLimit(int32_t limit, int32_t unit);
VObj::CUnicodeString GetUnitText(int32_t unit);

inline constexpr int CustomWidthControlId = 1080;
inline constexpr int CustomHeightControlId = 1071;
