#pragma once

#include "foundation/HashTableIndex.h"

namespace VObj {

template <typename TKey>
struct CHashSetNode {
    uint32_t Hash;
    TKey Key;
};

// A set of keys (CUnicodeString, 32-bit integers, pointers) over the slot
// index of CHashTableIndex. No memory is taken before the first insertion.
// Enumerate with GetFirstPosition, GetNextPosition and GetAt; the order is
// slot order, not insertion order. Main thread only.
template <typename TKey>
class CHashTable : public CHashTableIndex<CHashSetNode<TKey>, TKey> {
    using CIndex = CHashTableIndex<CHashSetNode<TKey>, TKey>;

public:
    explicit CHashTable(int initialSize = 31) : CIndex(initialSize) {}

    // Adds the key, or replaces an equal key already stored.
    void Set(const TKey& key) {
        int position = this->FindSlot(key);
        if (position >= 0)
            this->NodeAt(position).Key = key;
        else
            this->Insert(key);
    }

    const TKey& GetAt(int position) const { return this->NodeAt(position).Key; }

    friend bool operator==(const CHashTable& a, const CHashTable& b) {
        if (a.GetCount() != b.GetCount())
            return false;
        for (int p = a.GetFirstPosition(); p >= 0; p = a.GetNextPosition(p))
            if (!b.Has(a.GetAt(p)))
                return false;
        return true;
    }
};

} // namespace VObj
