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

    // Appends a copy; answers the new count. The value may be an element
    // of this array: it is taken before the buffer moves.
    int Add(const T& value) { return Append(value); }
    int Add(T&& value) { return Append(std::move(value)); }
    // Inserts before the element at the index; the count itself appends.
    void InsertAt(const T& value, int index) { Insert(value, index); }
    void InsertAt(T&& value, int index) { Insert(std::move(value), index); }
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
    template <typename U>
    int Append(U&& value) {
        if (Size() < GetCapacity()) {
            m_items.push_back(std::forward<U>(value));
        } else {
            T taken(std::forward<U>(value));
            Grow(Size() + 1);
            m_items.push_back(std::move(taken));
        }
        return Size();
    }
    template <typename U>
    void Insert(U&& value, int index) {
        T taken(std::forward<U>(value));
        Grow(Size() + 1);
        m_items.insert(m_items.begin() + index, std::move(taken));
    }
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
    // Deletes the objects of the run, last first, and removes their slots.
    // A bad range is an internal error and changes nothing.
    void DeleteAt(int index, int count = 1) {
        VOBJ_VERIFY(index >= 0 && index <= Size());
        VOBJ_VERIFY(count >= 0);
        VOBJ_VERIFY(count <= Size() - index);
        for (int i = index + count - 1; i >= index; --i)
            m_items[i].reset();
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

// Array of small plain values (4 bytes: ints, ids) with room for two of them
// inside the object, so short lists take no heap memory. Grows by the rule
// of CArray with a least step of 2; FreeBuffer goes back to the inner room.
template <typename T>
class CFastArray {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 4);

public:
    CFastArray() = default;
    CFastArray(const CFastArray& other) { *this = other; }
    CFastArray& operator=(const CFastArray& other) {
        if (this != &other) {
            m_count = 0;
            Grow(other.m_count);
            std::copy(other.m_buffer, other.m_buffer + other.m_count, m_buffer);
            m_count = other.m_count;
        }
        return *this;
    }

    int Size() const { return m_count; }
    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    int GetCapacity() const { return m_capacity; }
    T& operator[](int index) { return m_buffer[index]; }
    const T& operator[](int index) const { return m_buffer[index]; }

    int Add(T value) {
        Grow(m_count + 1);
        m_buffer[m_count++] = value;
        return m_count;
    }
    void InsertAt(T value, int index) {
        Grow(m_count + 1);
        std::copy_backward(m_buffer + index, m_buffer + m_count, m_buffer + m_count + 1);
        m_buffer[index] = value;
        ++m_count;
    }
    void DeleteAt(int index, int count = 1) {
        if (count <= 0)
            return;
        std::copy(m_buffer + index + count, m_buffer + m_count, m_buffer + index);
        m_count -= count;
    }
    // New elements are zero.
    void SetSize(int size) {
        size = std::max(size, 0);
        Grow(size);
        if (size > m_count)
            std::fill(m_buffer + m_count, m_buffer + size, T{});
        m_count = size;
    }
    int Find(T value) const {
        const T* it = std::find(m_buffer, m_buffer + m_count, value);
        return it == m_buffer + m_count ? -1 : static_cast<int>(it - m_buffer);
    }
    void RemoveAll() { m_count = 0; }
    void FreeBuffer() {
        m_count = 0;
        Reallocate(0);
    }

private:
    void Grow(int needed) {
        if (needed <= m_capacity)
            return;
        int step = std::max(m_capacity / 2, 2);
        step = std::max(step, needed - m_capacity);
        Reallocate(m_capacity + step);
    }
    // A capacity below 3 brings the elements back into the inner room.
    void Reallocate(int capacity) {
        if (capacity < 3) {
            VOBJ_VERIFY(m_count <= 2);
            if (m_outer)
                std::copy(m_buffer, m_buffer + m_count, m_inner);
            m_outer.reset();
            m_buffer = m_inner;
            m_capacity = 2;
            return;
        }
        auto outer = std::make_unique_for_overwrite<T[]>(static_cast<size_t>(capacity));
        std::copy(m_buffer, m_buffer + m_count, outer.get());
        m_outer = std::move(outer);
        m_buffer = m_outer.get();
        m_capacity = capacity;
    }

    T m_inner[2] = {};
    std::unique_ptr<T[]> m_outer;
    T* m_buffer = m_inner;
    int m_count = 0;
    int m_capacity = 2;
};

// In-place quicksort, not stable; the order it leaves equal items in is
// part of its contract (views and stored lists follow it), so the steps
// below are fixed. `compare(a, b)` answers negative when a sorts before b.
// A run of more than 8 elements is partitioned around its middle element,
// a shorter one sorted by selection (ties go to the one nearest the end).
// The larger part of each partition waits on a stack of 32 runs while the
// smaller part is worked on, which bounds the depth; no heap memory is used.
template <typename T, typename Compare>
void QuickSort(T* items, int count, Compare compare) {
    if (count < 2)
        return;
    struct CRun {
        int Start;
        int Length;
    };
    constexpr int maxRuns = 32;
    CRun stack[maxRuns];
    int depth = 0;
    CRun run{0, count};
    for (;;) {
        T* a = items + run.Start;
        int n = run.Length;
        if (n > 8) {
            using std::swap;
            swap(a[0], a[n / 2]);
            int left = 1;
            int right = n - 1;
            for (;;) {
                // Both cursors stay inside the run, whatever the comparison answers.
                while (left < n && compare(a[left], a[0]) < 0)
                    ++left;
                while (right > 0 && compare(a[0], a[right]) < 0)
                    --right;
                if (left >= right)
                    break;
                swap(a[left], a[right]);
                ++left;
                --right;
            }
            if (right != 0)
                swap(a[0], a[right]);
            CRun low{run.Start, right};
            CRun high{run.Start + right + 1, n - right - 1};
            const CRun& smaller = low.Length < high.Length ? low : high;
            const CRun& larger = low.Length < high.Length ? high : low;
            if (larger.Length >= 2) {
                VOBJ_VERIFY(depth < maxRuns);
                stack[depth++] = larger;
            }
            if (smaller.Length >= 2) {
                run = smaller;
                continue;
            }
        } else {
            for (int end = n - 1; end > 0; --end) {
                int largest = 0;
                for (int i = 1; i <= end; ++i)
                    if (compare(a[largest], a[i]) <= 0)
                        largest = i;
                if (largest != end) {
                    using std::swap;
                    swap(a[largest], a[end]);
                }
            }
        }
        if (depth == 0)
            return;
        run = stack[--depth];
    }
}

// Sorts by the element type's "less than".
template <typename T>
void QuickSort(T* items, int count) {
    QuickSort(items, count, [](const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); });
}

} // namespace VObj
