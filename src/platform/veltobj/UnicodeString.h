#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace VObj {

// The station's string: UTF-16 code units, compared ordinally unless a
// method says otherwise. Conversions to and from UTF-8 are explicit.
class CUnicodeString {
public:
    CUnicodeString() = default;
    CUnicodeString(const char16_t* text) : m_text(text ? text : u"") {}
    CUnicodeString(const char16_t* text, int length) : m_text(text, static_cast<size_t>(length)) {}
    CUnicodeString(std::u16string text) : m_text(std::move(text)) {}
    CUnicodeString(std::u16string_view text) : m_text(text) {}
    // UTF-8 text, such as a literal or a path from the system.
    CUnicodeString(const char* utf8) : CUnicodeString(FromUtf8(utf8 ? utf8 : "")) {}
    CUnicodeString(int count, char16_t c) : m_text(static_cast<size_t>(count), c) {}

    static CUnicodeString FromUtf8(std::string_view utf8);
    static CUnicodeString FromLatin1(std::string_view text);
    std::string ToUtf8() const;

    const std::u16string& Str() const { return m_text; }
    std::u16string& Str() { return m_text; }
    std::u16string_view View() const { return m_text; }
    const char16_t* c_str() const { return m_text.c_str(); }

    int Length() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    char16_t operator[](int index) const { return m_text[static_cast<size_t>(index)]; }
    char16_t& operator[](int index) { return m_text[static_cast<size_t>(index)]; }

    // Ordinal comparison of code units: negative, 0 or positive.
    int Compare(const CUnicodeString& other) const;
    // Comparison without regard to letter case (Unicode case folding).
    int CompareNoCase(const CUnicodeString& other) const;
    bool EqualsNoCase(const CUnicodeString& other) const { return CompareNoCase(other) == 0; }

    // Index of the first occurrence at or after `from`, -1 when none.
    int Find(const CUnicodeString& what, int from = 0) const;
    int Find(char16_t c, int from = 0) const;
    int FindOneOf(const CUnicodeString& characters, int from = 0) const;
    // Index of the last occurrence, -1 when none.
    int ReverseFind(char16_t c) const;
    int ReverseFind(const CUnicodeString& what) const;
    bool Contains(const CUnicodeString& what) const { return Find(what) >= 0; }
    bool StartsWith(const CUnicodeString& prefix) const;
    bool EndsWith(const CUnicodeString& suffix) const;

    // Substrings; out-of-range arguments are clamped.
    CUnicodeString Mid(int start, int count = -1) const;
    CUnicodeString Left(int count) const { return Mid(0, count); }
    CUnicodeString Right(int count) const;

    // White space is every character up to U+0020 and the Unicode spaces.
    CUnicodeString Trimmed() const;
    void Trim() { *this = Trimmed(); }
    void TrimLeft();
    void TrimRight();

    CUnicodeString Lower() const;
    // Full case mapping: "ß" becomes "SS".
    CUnicodeString Upper() const;
    // Each UTF-16 code unit by its own simple upper case, so the length
    // stays: "ß" stays "ß", surrogates stay as they are.
    CUnicodeString UpperByCodeUnit() const;
    // Replaces every occurrence; answers how many were replaced.
    int Replace(const CUnicodeString& from, const CUnicodeString& to);
    int Replace(char16_t from, char16_t to);
    void Insert(int index, const CUnicodeString& text);
    void Delete(int index, int count = 1);

    CUnicodeString& operator+=(const CUnicodeString& other) {
        m_text += other.m_text;
        return *this;
    }
    CUnicodeString& operator+=(char16_t c) {
        m_text += c;
        return *this;
    }
    friend CUnicodeString operator+(CUnicodeString a, const CUnicodeString& b) { return a += b; }
    friend CUnicodeString operator+(CUnicodeString a, char16_t c) { return a += c; }
    friend bool operator==(const CUnicodeString& a, const CUnicodeString& b) {
        return a.m_text == b.m_text;
    }
    friend auto operator<=>(const CUnicodeString& a, const CUnicodeString& b) {
        return a.m_text <=> b.m_text;
    }

    // Conversions of the whole text (leading and trailing blanks refused);
    // false leaves the value unchanged.
    bool Value(bool& value) const;
    bool Value(int32_t& value, int radix = 10) const;
    bool Value(uint32_t& value, int radix = 10) const; // the station's "unsigned long"
    bool Value(int64_t& value, int radix = 10) const;
    bool Value(uint64_t& value, int radix = 10) const;
    bool Value(double& value) const;

    // A well-spread hash; never stored.
    uint32_t HashKey() const;

private:
    std::u16string m_text;
};

CUnicodeString UnicodeStr(bool value);
CUnicodeString UnicodeStr(int32_t value, int radix = 10);
CUnicodeString UnicodeStr(uint32_t value, int radix = 10);
CUnicodeString UnicodeStr(int64_t value, int radix = 10);
CUnicodeString UnicodeStr(uint64_t value, int radix = 10);
CUnicodeString UnicodeStr(double value);

// Replaces %1, %2 and %3 by the parameters; other '%' characters stay.
CUnicodeString SubstParams(const CUnicodeString& pattern, const CUnicodeString& p1 = {},
                           const CUnicodeString& p2 = {}, const CUnicodeString& p3 = {});

// A stable hash of a string (the same in every process and run).
int32_t GetUnicodeStringHash(const CUnicodeString& text);

bool IsWhiteSpace(char16_t c);

} // namespace VObj

template <>
struct std::hash<VObj::CUnicodeString> {
    size_t operator()(const VObj::CUnicodeString& s) const noexcept { return s.HashKey(); }
};
