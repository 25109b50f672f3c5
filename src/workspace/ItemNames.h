#pragma once

#include "platform/veltobj/Time.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

class CRegistrationParams;

// Names of batches and documents. They are shown in the batch tree, travel
// with exports and become folder and file names there, so besides the
// twelve forbidden characters \ | / ? " [ ] : ; * < > and the control
// characters that are not white space, a name may not be "." or "..", be
// made only of dots and blanks, or hold a line break or a tab; it is at
// most MaxItemNameLength characters and as many bytes in UTF-8, as a file
// name counts it.

inline constexpr int MaxItemNameLength = 248;

// The tokens of naming schemas and registration-value macros.
inline constexpr const char16_t* NamingTokenD = u"<D>";   // date "%d.%m.%Y"
inline constexpr const char16_t* NamingTokenT = u"<T>";   // time "%H-%M"
inline constexpr const char16_t* NamingTokenN = u"<N>";   // running number
inline constexpr const char16_t* NamingTokenB = u"<B>";   // the batch's name
inline constexpr const char16_t* NamingTokenBT = u"<BT>"; // the batch type's name
inline constexpr const char16_t* NamingTokenV = u"<V>";   // the document's barcode
inline constexpr const char16_t* NamingTokenS = u"<S>";   // the computer's name
inline constexpr const char16_t* NamingTokenI = u"<I>";   // the setting "StationID"
inline constexpr const char16_t* NamingTokenO = u"<O>";   // the operator's user name
inline VObj::CUnicodeString GetNamingTokenD() {
    return NamingTokenD;
}
inline VObj::CUnicodeString GetNamingTokenT() {
    return NamingTokenT;
}
inline VObj::CUnicodeString GetNamingTokenN() {
    return NamingTokenN;
}
inline VObj::CUnicodeString GetNamingTokenB() {
    return NamingTokenB;
}
inline VObj::CUnicodeString GetNamingTokenBT() {
    return NamingTokenBT;
}
inline VObj::CUnicodeString GetNamingTokenV() {
    return NamingTokenV;
}
inline VObj::CUnicodeString GetNamingTokenS() {
    return NamingTokenS;
}
inline VObj::CUnicodeString GetNamingTokenI() {
    return NamingTokenI;
}
inline VObj::CUnicodeString GetNamingTokenO() {
    return NamingTokenO;
}

// Applies the name rules; on failure answers false with the operator's text
// (MSG_PL_EMPTY_NAME, MSG_PL_BAD_CHARACTER_IN_NAME with the character,
// MSG_PL_UNUSABLE_NAME, MSG_PL_NAME_LENGTH_OUT_OF_RANGE with "248") in the
// message. Never raises.
bool CheckItemName(const VObj::CUnicodeString& name, VObj::CUnicodeString& message);
// Index of the first forbidden character (the twelve first, then control
// characters that are not white space), -1 when none.
int FindBadNameCharacter(const VObj::CUnicodeString& name);
// Every one of the twelve forbidden characters becomes "_".
VObj::CUnicodeString ReplaceBadNameCharacters(const VObj::CUnicodeString& text);

// The clock of the tokens "<D>" and "<T>"; null restores the system clock.
using TNamingClock = VObj::CTime (*)();
void SetNamingClock(TNamingClock clock);
VObj::CTime GetNamingTime();
// The date and time texts of the tokens "<D>" and "<T>", in local time.
VObj::CUnicodeString FormatNamingDate(const VObj::CTime& time);
VObj::CUnicodeString FormatNamingTime(const VObj::CTime& time);

// "<D>", "<T>", "<S>", "<I>" and "<O>" in the text, in that order.
VObj::CUnicodeString
ExpandRegParamMacros(const VObj::CUnicodeString& date, const VObj::CUnicodeString& time,
                     const VObj::CUnicodeString& userName, const VObj::CUnicodeString& computerName,
                     const VObj::CUnicodeString& stationId, const VObj::CUnicodeString& text);
// The macros in every value and possible value, with one reading of the
// clock, the user and computer names and the setting "StationID".
void ApplyRegParamMacros(CRegistrationParams& params);

// "<R:" n ">" for n > 0 (internal error otherwise).
VObj::CUnicodeString MakeRegParamToken(int32_t number);
// The first "<R:" of the text and the first ">" after it: true with the
// number when the text between is a decimal number above 0; `start` and
// `length` (when given) receive where the token lies.
bool ParseRegParamToken(const VObj::CUnicodeString& text, int32_t& number, int* start = nullptr,
                        int* length = nullptr);
inline VObj::CUnicodeString MakeParamReferenceToken(int32_t number) {
    return MakeRegParamToken(number);
}
inline bool ParseParamReferenceToken(const VObj::CUnicodeString& text, int32_t& number) {
    return ParseRegParamToken(text, number);
}

// Every occurrence of the token replaced.
VObj::CUnicodeString ReplaceToken(VObj::CUnicodeString text, const VObj::CUnicodeString& token,
                                  const VObj::CUnicodeString& value);
