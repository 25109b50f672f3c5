#pragma once

#include "foundation/HashTableIndex.h"

namespace VObj {

template <typename TKey, typename TValue>
struct CMapNode {
    uint32_t Hash;
    TKey Key;
    TValue Value;
};

// Keys with values over the slot index of CHashTableIndex. Add stores a
// new node without looking for the key, so callers add only absent keys (or
// empty the map first); lookups find the first node in chain order. The
// order of positions is slot order. Main thread only.
template <typename TKey, typename TValue>
class CMap : public CHashTableIndex<CMapNode<TKey, TValue>, TKey> {
    using CIndex = CHashTableIndex<CMapNode<TKey, TValue>, TKey>;

public:
    explicit CMap(int initialSize = 31) : CIndex(initialSize) {}

    // Answers where the value is stored; it stays there until the key is
    // deleted.
    TValue& Add(const TKey& key, const TValue& value) { return this->Insert(key, value).Value; }
    // False when the key is absent; otherwise the value is copied out.
    bool Lookup(const TKey& key, TValue& value) const {
        int position = this->FindSlot(key);
        if (position < 0)
            return false;
        value = this->NodeAt(position).Value;
        return true;
    }
    // The value of a key that must be present: an absent key is an internal error.
    TValue& Get(const TKey& key) {
        int position = this->FindSlot(key);
        VOBJ_VERIFY(position >= 0);
        return this->NodeAt(position).Value;
    }
    const TValue& Get(const TKey& key) const { return const_cast<CMap*>(this)->Get(key); }

    const TKey& GetKeyAt(int position) const { return this->NodeAt(position).Key; }
    TValue& GetValueAt(int position) { return this->NodeAt(position).Value; }
    const TValue& GetValueAt(int position) const { return this->NodeAt(position).Value; }
};

} // namespace VObj
