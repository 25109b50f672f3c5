#pragma once

#include "foundation/Array.h"
#include "foundation/EnumItem.h"
#include "platform/veltobj/CriticalSection.h"
#include "platform/veltobj/Geometry.h"
#include "platform/veltobj/SetupBase.h"
#include "platform/veltobj/Time.h"
#include "platform/veltobj/UnicodeString.h"

#include <atomic>
#include <cstdint>
#include <utility>

// Settings objects: a typed value with a section, a value name and a
// default, kept as one text in the settings store (platform/veltobj/SetupBase.h).
// They are usually process-wide globals; constructing one reads nothing.
//
// Plain settings read the store at every Get. Cached settings read it once,
// at the first Get or Set, and never again: changes made by anyone else
// while the process runs are not seen. Every Set writes through to the store
// at once. Text that does not parse gives the default (a malformed list the
// empty list); failures of the store itself raise and pass through
// unchanged. Every object may be used from several threads.
namespace VObj {

// The one lock of every cached setting of the process; held only for one Get
// or Set.
extern CCriticalSection cacheSetupSection;

// The text form of a setting's value type. FromString answers false (value
// unchanged) when the text does not parse. Types without a specialisation
// cannot be settings.
template <typename T>
struct CSetupValueTraits;

template <>
struct CSetupValueTraits<CUnicodeString> {
    static CUnicodeString ToString(const CUnicodeString& value) { return value; }
    static bool FromString(const CUnicodeString& text, CUnicodeString& value) {
        value = text;
        return true;
    }
};

template <>
struct CSetupValueTraits<bool> {
    static CUnicodeString ToString(bool value) { return UnicodeStr(value); }
    static bool FromString(const CUnicodeString& text, bool& value) { return text.Value(value); }
};

// The station's "unsigned long": 32 bits; a negative or too large number
// does not parse.
template <>
struct CSetupValueTraits<uint32_t> {
    static CUnicodeString ToString(uint32_t value) { return UnicodeStr(value, 10); }
    static bool FromString(const CUnicodeString& text, uint32_t& value) {
        return text.Value(value, 10);
    }
};

template <>
struct CSetupValueTraits<int32_t> {
    static CUnicodeString ToString(int32_t value) { return UnicodeStr(value, 10); }
    static bool FromString(const CUnicodeString& text, int32_t& value) {
        return text.Value(value, 10);
    }
};

template <>
struct CSetupValueTraits<CTime> {
    static CUnicodeString ToString(const CTime& value) { return UnicodeStr(value); }
    static bool FromString(const CUnicodeString& text, CTime& value) { return Value(text, value); }
};

template <>
struct CSetupValueTraits<CRect> {
    static CUnicodeString ToString(const CRect& value) { return UnicodeStr(value); }
    static bool FromString(const CUnicodeString& text, CRect& value) { return Value(text, value); }
};

// A setting of one value type with its default.
template <typename T>
class CSetup : public CSetupBase {
public:
    CSetup(CUnicodeString section, CUnicodeString valueName, T defaultValue,
           int setupType = SetupUser)
        : CSetupBase(std::move(section), std::move(valueName), setupType),
          m_default(std::move(defaultValue)) {}

    CUnicodeString GetDefaultString() const override { return ValueToString(m_default); }
    ~CSetup() override = default;
    virtual T Get() const { return StringToValue(GetString()); }
    virtual void Set(const T& value) { SetString(ValueToString(value)); }
    virtual T StringToValue(const CUnicodeString& text) const {
        T value = m_default;
        if (!CSetupValueTraits<T>::FromString(text, value))
            value = m_default;
        return value;
    }
    virtual CUnicodeString ValueToString(const T& value) const {
        return CSetupValueTraits<T>::ToString(value);
    }

    const T& GetDefault() const { return m_default; }

private:
    T m_default;
};

// The cache of a cached setting: loaded at the first read or write, under
// cacheSetupSection, and never again.
template <typename V>
class CSetupCache {
public:
    template <typename FLoad>
    void Read(V& value, FLoad load) const {
        CCriticalSection::CGuard guard(cacheSetupSection);
        if (!m_loaded) {
            load(m_value);
            m_loaded = true;
        }
        value = m_value;
    }
    // Updates the cache first, then writes through.
    template <typename FStore>
    void Write(const V& value, FStore store) {
        CCriticalSection::CGuard guard(cacheSetupSection);
        m_value = value;
        m_loaded = true;
        store(value);
    }

private:
    mutable V m_value{};
    mutable bool m_loaded = false;
};

// A setting that keeps its value after the first read.
template <typename T>
class CCacheSetup : public CSetup<T> {
public:
    using CSetup<T>::CSetup;

    T Get() const override {
        T value{};
        m_cache.Read(value, [this](T& loaded) { loaded = CSetup<T>::Get(); });
        return value;
    }
    void Set(const T& value) override {
        m_cache.Write(value, [this](const T& v) { CSetup<T>::Set(v); });
    }

private:
    CSetupCache<T> m_cache;
};

// The cached int answers from the cache without the lock once loaded; the
// flag only ever goes from false to true.
template <>
class CCacheSetup<int32_t> : public CSetup<int32_t> {
public:
    using CSetup<int32_t>::CSetup;

    int32_t Get() const override {
        if (m_loaded.load(std::memory_order_acquire))
            return m_cache.load(std::memory_order_relaxed);
        CCriticalSection::CGuard guard(cacheSetupSection);
        if (!m_loaded.load(std::memory_order_relaxed)) {
            m_cache.store(CSetup<int32_t>::Get(), std::memory_order_relaxed);
            m_loaded.store(true, std::memory_order_release);
        }
        return m_cache.load(std::memory_order_relaxed);
    }
    void Set(const int32_t& value) override {
        CCriticalSection::CGuard guard(cacheSetupSection);
        m_cache.store(value, std::memory_order_relaxed);
        m_loaded.store(true, std::memory_order_release);
        CSetup<int32_t>::Set(value);
    }

private:
    mutable std::atomic<int32_t> m_cache{0};
    mutable std::atomic<bool> m_loaded{false};
};

// A cached int whose text is one of the names of an enumeration table (read
// without regard to case; an unknown name gives the default). Storing a
// value that the table lacks is an internal error. The table must outlive
// the setting.
class CCacheSetupEnum : public CCacheSetup<int32_t> {
public:
    CCacheSetupEnum(CUnicodeString section, CUnicodeString valueName, int32_t defaultValue,
                    const CEnumItem* table, int setupType = SetupUser)
        : CCacheSetup<int32_t>(std::move(section), std::move(valueName), defaultValue, setupType),
          m_table(table) {}

    int32_t StringToValue(const CUnicodeString& text) const override {
        int value = GetDefault();
        return FindEnumItemValue(m_table, text, value) ? value : GetDefault();
    }
    CUnicodeString ValueToString(const int32_t& value) const override {
        return GetEnumItemName(m_table, value);
    }

private:
    const CEnumItem* m_table;
};

// The text of a list: each item trimmed, every ',' and '\' in it preceded by
// a '\', the items joined with ","; the empty list gives the empty text.
CUnicodeString JoinSetupList(const CArray<CUnicodeString>& items);
// The items of a list text, not trimmed: the empty text gives no item, any
// other text at least one. False (and no item) when the text ends inside an
// escape.
bool SplitSetupList(const CUnicodeString& text, CArray<CUnicodeString>& items);

// The text form of a list element. FromString answers false when the text is
// not an element, which makes the whole list empty.
template <typename E>
struct CSetupListItemTraits;

// A text element is used as it is.
template <>
struct CSetupListItemTraits<CUnicodeString> : CSetupValueTraits<CUnicodeString> {};

template <typename A>
struct CSetupListOf;
template <typename E>
struct CSetupListOf<CArray<E>> {
    using TItem = E;
};

// A setting that holds a list as one text; its default is the empty list.
template <typename A>
class CSetupArray : public CSetupBase {
public:
    using TItem = typename CSetupListOf<A>::TItem;

    CSetupArray(CUnicodeString section, CUnicodeString valueName, int setupType = SetupUser)
        : CSetupBase(std::move(section), std::move(valueName), setupType) {}

    CUnicodeString GetDefaultString() const override { return {}; }
    ~CSetupArray() override = default;
    // Replaces the list's content.
    virtual void Get(A& list) const { StringToValue(GetString(), list); }
    virtual void Set(const A& list) { SetString(ValueToString(list)); }
    virtual void StringToValue(const CUnicodeString& text, A& list) const {
        list.RemoveAll();
        CArray<CUnicodeString> texts;
        if (!SplitSetupList(text, texts))
            return;
        for (const CUnicodeString& itemText : texts) {
            TItem item{};
            if (!CSetupListItemTraits<TItem>::FromString(itemText, item)) {
                list.RemoveAll();
                return;
            }
            list.Add(std::move(item));
        }
    }
    virtual CUnicodeString ValueToString(const A& list) const {
        CArray<CUnicodeString> texts;
        for (const TItem& item : list)
            texts.Add(CSetupListItemTraits<TItem>::ToString(item));
        return JoinSetupList(texts);
    }
};

// A list setting that keeps its list after the first read.
template <typename A>
class CCacheSetupArray : public CSetupArray<A> {
public:
    using CSetupArray<A>::CSetupArray;

    void Get(A& list) const override {
        m_cache.Read(list, [this](A& loaded) { CSetupArray<A>::Get(loaded); });
    }
    void Set(const A& list) override {
        m_cache.Write(list, [this](const A& l) { CSetupArray<A>::Set(l); });
    }

private:
    CSetupCache<A> m_cache;
};

} // namespace VObj
