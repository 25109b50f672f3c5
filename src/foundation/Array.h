#pragma once

#include "platform/veltobj/Exception.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace VObj {

// Growable array. Capacity grows by half the current capacity, at least 8
// elements (or the missing room when that is larger), and never shrinks by
// itself. Indices are not checked: callers keep 0 <= index <= count.
template <typename T>
class CArray {
public:
    CArray() = default;
    CArray(std::initializer_list<T> items) {
        Grow(static_cast<int>(items.size()));
        for (const T& item : items)
            m_items.push_back(item);
    }
    CArray(const CArray& other) { other.CopyTo(*this); }
    CArray(CArray&& other) noexcept : m_items(std::move(other.m_items)) { other.m_items.clear(); }
    CArray& operator=(const CArray& other) {
        other.CopyTo(*this);
        return *this;
    }
    CArray& operator=(CArray&& other) noexcept {
        if (this != &other) {
            m_items = std::move(other.m_items);
            other.m_items = std::vector<T>();
        }
        return *this;
    }

    int Size() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return Size(); }
    bool IsEmpty() const { return m_items.empty(); }
    int GetCapacity() const { return static_cast<int>(m_items.capacity()); }

    T& operator[](int index) { return m_items[static_cast<size_t>(index)]; }
    const T& operator[](int index) const { return m_items[static_cast<size_t>(index)]; }
    T& Last() { return m_items.back(); }
    const T& Last() const { return m_items.back(); }
    T* GetBuffer() { return m_items.empty() ? nullptr : m_items.data(); }
    const T* GetBuffer() const { return m_items.empty() ? nullptr : m_items.data(); }

    // Appends a copy; answers the new count.
    int Add(const T& value) {
        Grow(Size() + 1);
        m_items.push_back(value);
        return Size();
    }
    int Add(T&& value) {
        Grow(Size() + 1);
        m_items.push_back(std::move(value));
        return Size();
    }
    // Inserts before the element at the index; the count itself appends.
    void InsertAt(const T& value, int index) {
        Grow(Size() + 1);
        m_items.insert(m_items.begin() + index, value);
    }
    void DeleteAt(int index, int count = 1) {
        if (count <= 0)
            return;
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }
    // Grows with default-constructed elements or removes the tail.
    void SetSize(int size) {
        Grow(size);
        m_items.resize(static_cast<size_t>(std::max(size, 0)));
    }
    // Makes the target an exact copy; the target's buffer grows to exactly
    // the count when it is smaller.
    void CopyTo(CArray& target) const {
        if (&target == this)
            return;
        target.m_items.clear();
        if (target.m_items.capacity() < m_items.size())
            target.m_items.reserve(m_items.size());
        target.m_items.insert(target.m_items.end(), m_items.begin(), m_items.end());
    }
    // Hands buffer, count and capacity to the target and leaves this empty.
    void MoveTo(CArray& target) {
        if (&target == this)
            return;
        target.m_items = std::move(m_items);
        m_items = std::vector<T>();
    }
    // Index of the first equal element, -1 when none.
    int Find(const T& value) const {
        auto it = std::find(m_items.begin(), m_items.end(), value);
        return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
    }
    bool Contains(const T& value) const { return Find(value) >= 0; }
    void RemoveAll() { m_items.clear(); }
    // Destroys every element and frees the buffer.
    void FreeBuffer() { m_items = std::vector<T>(); }

    friend bool operator==(const CArray& a, const CArray& b) { return a.m_items == b.m_items; }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    const std::vector<T>& Items() const { return m_items; }

private:
    void Grow(int needed) {
        int capacity = GetCapacity();
        if (needed <= capacity)
            return;
        int step = std::max(capacity / 2, 8);
        step = std::max(step, needed - capacity);
        m_items.reserve(static_cast<size_t>(capacity + step));
    }

    std::vector<T> m_items;
};

// Array of owned heap objects; a slot may be empty.
template <typename T>
class CPointerArray {
public:
    CPointerArray() = default;
    CPointerArray(CPointerArray&&) noexcept = default;
    CPointerArray& operator=(CPointerArray&&) noexcept = default;

    int Size() const { return m_items.Size(); }
    int GetCount() const { return m_items.Size(); }
    bool IsEmpty() const { return m_items.IsEmpty(); }
    T* operator[](int index) const { return m_items[index].get(); }
    T* Get(int index) const { return m_items[index].get(); }

    // Takes ownership; answers the new count.
    int Add(std::unique_ptr<T> object) { return m_items.Add(std::move(object)); }
    void InsertAt(std::unique_ptr<T> object, int index) {
        m_items.InsertAt(nullptr, index);
        m_items[index] = std::move(object);
    }
    // Hands the object of a slot to the caller and removes the slot.
    std::unique_ptr<T> Detach(int index) {
        VOBJ_VERIFY(index >= 0 && index < Size());
        std::unique_ptr<T> object = std::move(m_items[index]);
        m_items.DeleteAt(index, 1);
        return object;
    }
    // Deletes the objects of the run and removes their slots.
    void DeleteAt(int index, int count = 1) {
        VOBJ_VERIFY(index >= 0 && index <= Size());
        VOBJ_VERIFY(count >= 0);
        VOBJ_VERIFY(index + count <= Size());
        m_items.DeleteAt(index, count);
    }
    // Index of the slot holding the object, -1 when none.
    int Find(const T* object) const {
        for (int i = 0; i < Size(); ++i)
            if (m_items[i].get() == object)
                return i;
        return -1;
    }
    void FreeBuffer() { m_items.FreeBuffer(); }

private:
    CArray<std::unique_ptr<T>> m_items;
};

// In-place quicksort: runs of more than 8 elements are partitioned around
// the middle element, smaller runs sorted by selection; the larger part is
// deferred on a bounded stack. Not stable. `less(a, b)` answers negative
// when a sorts before b.
template <typename T, typename Compare>
void QuickSort(T* items, int count, Compare compare) {
    if (count < 2)
        return;
    struct Run {
        int Start;
        int Length;
    };
    Run stack[64];
    int depth = 0;
    Run run{0, count};
    for (;;) {
        T* a = items + run.Start;
        int n = run.Length;
        if (n > 8) {
            std::swap(a[0], a[n / 2]);
            int left = 1;
            int right = n - 1;
            for (;;) {
                while (left < n && compare(a[left], a[0]) < 0)
                    ++left;
                while (right > 0 && compare(a[0], a[right]) < 0)
                    --right;
                if (left >= right)
                    break;
                std::swap(a[left], a[right]);
                ++left;
                --right;
            }
            if (right != 0)
                std::swap(a[0], a[right]);
            Run low{run.Start, right};
            Run high{run.Start + right + 1, n - right - 1};
            Run smaller = low.Length < high.Length ? low : high;
            Run larger = low.Length < high.Length ? high : low;
            if (larger.Length >= 2)
                stack[depth++] = larger;
            if (smaller.Length >= 2) {
                run = smaller;
                continue;
            }
        } else {
            for (int end = n - 1; end > 0; --end) {
                int largest = 0;
                for (int i = 1; i <= end; ++i)
                    if (compare(a[largest], a[i]) <= 0)
                        largest = i; // on ties the one nearest the end
                if (largest != end)
                    std::swap(a[largest], a[end]);
            }
        }
        if (depth == 0)
            return;
        run = stack[--depth];
    }
}

template <typename T>
void QuickSort(T* items, int count) {
    QuickSort(items, count, [](const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); });
}

} // namespace VObj
