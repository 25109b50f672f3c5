/*
 * Implements a string held as UTF-16 code units, along with its conversions to and from numbers.
 * Positions and lengths count code units, so a character stored as a surrogate pair counts as two.
 * Searching, cutting and replacing work directly on the stored text, while UTF-8, full case
 * mapping and floating-point numbers go through a temporary QString. Integers use the standard
 * character conversions on plain ASCII instead. Searches answer -1 for no match, and the Value
 * parsers leave their output unchanged when they fail.
 */
#include "platform/veltobj/UnicodeString.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <limits>

namespace VObj {

namespace {

// The length is passed along, so a null character inside the text does not end it.
QString ToQ(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

CUnicodeString FromQ(const QString& s) {
    return CUnicodeString(std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                                         static_cast<size_t>(s.size())));
}

// Brings a caller's position into 0..size: negative becomes 0 and anything past the end becomes
// the end. The standard string calls that take the result therefore never throw for a position out
// of range.
size_t Clamp(int value, size_t size) {
    if (value < 0)
        return 0;
    return std::min(static_cast<size_t>(value), size);
}

// Parses the whole text as an integer of type T; refuses blanks, signs on
// unsigned types and overflow.
template <typename T>
bool ParseInteger(const std::u16string& text, int radix, T& value) {
    if (text.empty() || radix < 2 || radix > 36)
        return false;
    std::string ascii;
    ascii.reserve(text.size());
    for (char16_t c : text) {
        // Must come before the narrowing to char, which would keep only the low byte and turn
        // U+0130 into the digit "0".
        if (c > 0x7f)
            return false;
        ascii += static_cast<char>(c);
    }
    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    // std::from_chars does not accept a leading plus, so it is skipped here.
    if (*first == '+')
        ++first;
    if constexpr (std::is_unsigned_v<T>) {
        if (first != last && *first == '-')
            return false;
    }
    if (first == last)
        return false;
    T parsed{};
    auto [end, ec] = std::from_chars(first, last, parsed, radix);
    // A stop before the end means trailing text: "12px" parses as 12 but is refused.
    if (ec != std::errc() || end != last)
        return false;
    value = parsed;
    return true;
}

template <typename T>
CUnicodeString FormatInteger(T value, int radix) {
    // The longest case is a 64-bit number in radix 2: 64 digits and a sign, with no terminator
    // needed.
    char buffer[80];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, radix);
    (void)ec;
    return CUnicodeString::FromLatin1(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

} // namespace

// Every control character up to the space counts as blank, the null character included, so the
// trimming calls remove those too.
bool IsWhiteSpace(char16_t c) {
    return c <= 0x20 || QChar(c).isSpace();
}

CUnicodeString CUnicodeString::FromUtf8(std::string_view utf8) {
    return FromQ(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

CUnicodeString CUnicodeString::FromLatin1(std::string_view text) {
    std::u16string s;
    s.reserve(text.size());
    for (char c : text)
        s += static_cast<char16_t>(static_cast<unsigned char>(c));
    return CUnicodeString(std::move(s));
}

std::string CUnicodeString::ToUtf8() const {
    QByteArray bytes = ToQ(m_text).toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Orders by code unit value, independent of language, and reduces the result to -1, 0 or 1.
int CUnicodeString::Compare(const CUnicodeString& other) const {
    int r = m_text.compare(other.m_text);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CUnicodeString::CompareNoCase(const CUnicodeString& other) const {
    // Plain ASCII is the common case (names, enumeration texts): no copies.
    size_t n = std::min(m_text.size(), other.m_text.size());
    bool ascii = true;
    for (size_t i = 0; i < n && ascii; ++i) {
        char16_t a = m_text[i], b = other.m_text[i];
        // One non-ASCII unit within the common length hands the whole comparison to Qt, unless an
        // earlier ASCII difference has already decided it.
        if (a > 0x7f || b > 0x7f) {
            ascii = false;
            break;
        }
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char16_t>(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char16_t>(b + 32);
        if (a != b)
            return a < b ? -1 : 1;
    }
    // The texts agree over the common length, so the shorter one sorts first: "Frame" against
    // "frames" gives -1.
    if (ascii) {
        if (m_text.size() == other.m_text.size())
            return 0;
        return m_text.size() < other.m_text.size() ? -1 : 1;
    }
    int r = QString::compare(ToQ(m_text), ToQ(other.m_text), Qt::CaseInsensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// A start past the end is clamped to the end, where only an empty search text is still found.
int CUnicodeString::Find(const CUnicodeString& what, int from) const {
    size_t pos = m_text.find(what.m_text, Clamp(from, m_text.size()));
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CUnicodeString::Find(char16_t c, int from) const {
    size_t pos = m_text.find(c, Clamp(from, m_text.size()));
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CUnicodeString::FindOneOf(const CUnicodeString& characters, int from) const {
    size_t pos = m_text.find_first_of(characters.m_text, Clamp(from, m_text.size()));
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CUnicodeString::ReverseFind(char16_t c) const {
    size_t pos = m_text.rfind(c);
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CUnicodeString::ReverseFind(const CUnicodeString& what) const {
    size_t pos = m_text.rfind(what.m_text);
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

bool CUnicodeString::StartsWith(const CUnicodeString& prefix) const {
    return m_text.starts_with(prefix.m_text);
}

bool CUnicodeString::EndsWith(const CUnicodeString& suffix) const {
    return m_text.ends_with(suffix.m_text);
}

// A negative count takes everything from the start on, and a count past the end is cut short:
// Mid(2, 3) of "Frames" is "ame", Mid(4, 9) is "es".
CUnicodeString CUnicodeString::Mid(int start, int count) const {
    size_t s = Clamp(start, m_text.size());
    size_t n = count < 0 ? std::u16string::npos : static_cast<size_t>(count);
    return CUnicodeString(m_text.substr(s, n));
}

// A count above the length gives the whole text, a negative one gives none.
CUnicodeString CUnicodeString::Right(int count) const {
    size_t n = Clamp(count, m_text.size());
    return CUnicodeString(m_text.substr(m_text.size() - n));
}

CUnicodeString CUnicodeString::Trimmed() const {
    size_t b = 0, e = m_text.size();
    while (b < e && IsWhiteSpace(m_text[b]))
        ++b;
    // Stopping at b keeps the length from going negative when the text is all blanks.
    while (e > b && IsWhiteSpace(m_text[e - 1]))
        --e;
    return CUnicodeString(m_text.substr(b, e - b));
}

void CUnicodeString::TrimLeft() {
    size_t b = 0;
    while (b < m_text.size() && IsWhiteSpace(m_text[b]))
        ++b;
    m_text.erase(0, b);
}

void CUnicodeString::TrimRight() {
    size_t e = m_text.size();
    while (e > 0 && IsWhiteSpace(m_text[e - 1]))
        --e;
    m_text.erase(e);
}

CUnicodeString CUnicodeString::Lower() const {
    return FromQ(ToQ(m_text).toLower());
}

// Full case mapping can change the length: "ß" becomes "SS". Positions found in the original need
// not fit the result.
CUnicodeString CUnicodeString::Upper() const {
    return FromQ(ToQ(m_text).toUpper());
}

// Maps each code unit by itself, so the length stays the same and positions remain valid; "ß"
// stays as it is. Surrogate halves are left alone because one half is not a character.
CUnicodeString CUnicodeString::UpperByCodeUnit() const {
    CUnicodeString result = *this;
    for (char16_t& c : result.m_text)
        if (!QChar::isSurrogate(c))
            c = static_cast<char16_t>(QChar::toUpper(static_cast<char32_t>(c)));
    return result;
}

int CUnicodeString::Replace(const CUnicodeString& from, const CUnicodeString& to) {
    // An empty search text would match at the same place forever without advancing.
    if (from.IsEmpty())
        return 0;
    int count = 0;
    std::u16string out;
    size_t pos = 0;
    // Only the original text is searched, so inserted text is never replaced again. Replacing "aa"
    // by "b" in "aaa" gives "ba" and a count of 1. The original stays intact until the end, so
    // either argument may be this very string.
    for (;;) {
        size_t hit = m_text.find(from.m_text, pos);
        if (hit == std::u16string::npos)
            break;
        out.append(m_text, pos, hit - pos);
        out += to.m_text;
        pos = hit + from.m_text.size();
        ++count;
    }
    if (count) {
        out.append(m_text, pos);
        m_text = std::move(out);
    }
    return count;
}

int CUnicodeString::Replace(char16_t from, char16_t to) {
    int count = 0;
    for (char16_t& c : m_text)
        if (c == from) {
            c = to;
            ++count;
        }
    return count;
}

void CUnicodeString::Insert(int index, const CUnicodeString& text) {
    m_text.insert(Clamp(index, m_text.size()), text.m_text);
}

void CUnicodeString::Delete(int index, int count) {
    size_t s = Clamp(index, m_text.size());
    // A negative count deletes through to the end.
    m_text.erase(s, count < 0 ? std::u16string::npos : static_cast<size_t>(count));
}

bool CUnicodeString::Value(bool& value) const {
    // "1"/"0" is what the station writes; the word forms are read as well.
    if (m_text == u"1" || CompareNoCase(u"true") == 0 || CompareNoCase(u"yes") == 0) {
        value = true;
        return true;
    }
    if (m_text == u"0" || CompareNoCase(u"false") == 0 || CompareNoCase(u"no") == 0) {
        value = false;
        return true;
    }
    return false;
}

bool CUnicodeString::Value(int32_t& value, int radix) const {
    return ParseInteger(m_text, radix, value);
}

bool CUnicodeString::Value(uint32_t& value, int radix) const {
    return ParseInteger(m_text, radix, value);
}

bool CUnicodeString::Value(int64_t& value, int radix) const {
    return ParseInteger(m_text, radix, value);
}

bool CUnicodeString::Value(uint64_t& value, int radix) const {
    return ParseInteger(m_text, radix, value);
}

bool CUnicodeString::Value(double& value) const {
    // Qt's conversion ignores surrounding blanks, so they are refused here to match the integer
    // parsers.
    if (m_text.empty() || IsWhiteSpace(m_text.front()) || IsWhiteSpace(m_text.back()))
        return false;
    bool ok = false;
    double v = ToQ(m_text).toDouble(&ok);
    // Qt also reads "inf" and "nan", which are not accepted as values.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

uint32_t CUnicodeString::HashKey() const {
    // FNV-1a over the code units.
    uint32_t h = 2166136261u;
    for (char16_t c : m_text) {
        // Each 16-bit unit is mixed in as one step, so the result differs from FNV-1a over the
        // bytes of the same text.
        h ^= static_cast<uint32_t>(c);
        h *= 16777619u;
    }
    return h;
}

CUnicodeString UnicodeStr(bool value) {
    return value ? CUnicodeString(u"1") : CUnicodeString(u"0");
}

CUnicodeString UnicodeStr(int32_t value, int radix) {
    return FormatInteger(value, radix);
}

CUnicodeString UnicodeStr(uint32_t value, int radix) {
    return FormatInteger(value, radix);
}

CUnicodeString UnicodeStr(int64_t value, int radix) {
    return FormatInteger(value, radix);
}

CUnicodeString UnicodeStr(uint64_t value, int radix) {
    return FormatInteger(value, radix);
}

CUnicodeString UnicodeStr(double value) {
    // 17 significant digits are enough to read back exactly the same double, though 0.1 is written
    // as "0.10000000000000001".
    return FromQ(QString::number(value, 'g', 17));
}

CUnicodeString SubstParams(const CUnicodeString& pattern, const CUnicodeString& p1,
                           const CUnicodeString& p2, const CUnicodeString& p3) {
    const std::u16string& in = pattern.Str();
    std::u16string out;
    out.reserve(in.size() + p1.Str().size() + p2.Str().size() + p3.Str().size());
    for (size_t i = 0; i < in.size(); ++i) {
        // Just one digit is read, so "%12" gives the first parameter followed by "2"; "%4" and a
        // percent sign at the end are copied as they stand. Inserted text is not scanned again:
        // "%1 of %2" with "%2" and "9" gives "%2 of 9".
        if (in[i] == u'%' && i + 1 < in.size() && in[i + 1] >= u'1' && in[i + 1] <= u'3') {
            const CUnicodeString& p = in[i + 1] == u'1' ? p1 : in[i + 1] == u'2' ? p2 : p3;
            out += p.Str();
            ++i;
        } else {
            out += in[i];
        }
    }
    return CUnicodeString(std::move(out));
}

int32_t GetUnicodeStringHash(const CUnicodeString& text) {
    // Keeps the same 32 bits, so hashes from 0x80000000 up come out negative.
    return static_cast<int32_t>(text.HashKey());
}

} // namespace VObj
