#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace VObj {

// The smallest prime above n (2 for n below 2).
int UpperPrimeNumber(int n);

// Hash value and equality of the keys of CHashTable and CMap: strings by
// HashKey and Compare, integers and pointers by their value (a pointer's
// two 32-bit halves folded together).
template <typename TKey>
struct CHashKey;

template <>
struct CHashKey<int32_t> {
    static uint32_t Hash(int32_t key) { return static_cast<uint32_t>(key); }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

template <>
struct CHashKey<uint32_t> {
    static uint32_t Hash(uint32_t key) { return key; }
    static bool Equal(uint32_t a, uint32_t b) { return a == b; }
};

template <>
struct CHashKey<CUnicodeString> {
    static uint32_t Hash(const CUnicodeString& key) { return key.HashKey(); }
    static bool Equal(const CUnicodeString& a, const CUnicodeString& b) {
        return a.Compare(b) == 0;
    }
};

template <typename T>
struct CHashKey<T*> {
    static uint32_t Hash(const T* key) {
        uint64_t value = reinterpret_cast<uintptr_t>(key);
        return static_cast<uint32_t>(value ^ (value >> 32));
    }
    static bool Equal(const T* a, const T* b) { return a == b; }
};

// Node storage of one table: blocks of node-sized pieces, the first holding
// 16 nodes and each further one twice as many as the one before, with a
// free list threaded through freed nodes. Memory goes back only with
// FreeAll, which requires every node to be destroyed already.
template <typename TNode>
class CBlockAllocator {
public:
    CBlockAllocator() = default;
    CBlockAllocator(const CBlockAllocator&) = delete;
    CBlockAllocator& operator=(const CBlockAllocator&) = delete;
    ~CBlockAllocator() { FreeAll(); }

    // Raw, suitably aligned room for one node.
    void* Take() {
        if (m_free) {
            void* node = m_free;
            std::memcpy(&m_free, node, sizeof(void*));
            return node;
        }
        if (!m_newest || m_used + NodeSize > m_newest->DataSize) {
            size_t dataSize = m_newest ? 2 * m_newest->DataSize : 16 * NodeSize;
            void* memory = ::operator new(HeaderSize + dataSize);
            m_newest = ::new (memory) CBlock{m_newest, dataSize};
            m_used = 0;
        }
        void* node = reinterpret_cast<std::byte*>(m_newest) + HeaderSize + m_used;
        m_used += NodeSize;
        return node;
    }
    // Puts a destroyed node at the head of the free list.
    void Give(void* node) noexcept {
        std::memcpy(node, &m_free, sizeof(void*));
        m_free = node;
    }
    void FreeAll() noexcept {
        while (m_newest) {
            CBlock* previous = m_newest->Previous;
            ::operator delete(m_newest);
            m_newest = previous;
        }
        m_free = nullptr;
        m_used = 0;
    }
    void Swap(CBlockAllocator& other) noexcept {
        std::swap(m_newest, other.m_newest);
        std::swap(m_free, other.m_free);
        std::swap(m_used, other.m_used);
    }
    int GetBlockCount() const {
        int count = 0;
        for (const CBlock* block = m_newest; block; block = block->Previous)
            ++count;
        return count;
    }

private:
    struct CBlock {
        CBlock* Previous;
        size_t DataSize;
    };
    static constexpr size_t RoundUp(size_t size, size_t alignment) {
        return (size + alignment - 1) / alignment * alignment;
    }
    static constexpr size_t NodeAlign = alignof(TNode) > alignof(void*) ? alignof(TNode)
                                                                        : alignof(void*);
    static_assert(NodeAlign <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    static constexpr size_t NodeSize =
        RoundUp(sizeof(TNode) > sizeof(void*) ? sizeof(TNode) : sizeof(void*), NodeAlign);
    static constexpr size_t HeaderSize = RoundUp(sizeof(CBlock), NodeAlign);

    CBlock* m_newest = nullptr;
    void* m_free = nullptr;
    size_t m_used = 0;
};

// The slot index shared by CHashTable and CMap. One array of slots serves
// as the bucket index and as the room of the overflow chains: the first
// hash-size slots are home slots, behind them lie overflow blocks of 4
// slots. A slot is 0 (empty), a node address (even) or the link 2 * i + 1
// to the block starting at slot i. A chain keeps at most three nodes per
// block, the fourth slot becoming the link when it grows. A new block is
// refused once the index would exceed the hash size plus half of it
// (rounded up to a multiple of 4); the table then rehashes to the next
// prime. Iteration runs in slot order, which stored lists follow.
//
// TNode holds the key's hash value as its first member `Hash` (kept only in
// memory, so a rehash need not hash the keys again) and the key as `Key`. Nodes never move once
// made, so references to them stay valid until the node is deleted. Not thread-safe.
template <typename TNode, typename TKey>
class CHashTableIndex {
public:
    int GetCount() const { return m_count; }
    int Size() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // The lowest slot holding a node, -1 for an empty table.
    int GetFirstPosition() const { return GetNextPosition(-1); }
    // The next slot above the position that holds a node, -1 at the end.
    int GetNextPosition(int position) const {
        for (int i = position + 1; i < m_slots.GetCount(); ++i)
            if (IsNode(m_slots[i]))
                return i;
        return -1;
    }

    bool Has(const TKey& key) const { return FindSlot(key) >= 0; }
    // Removes the first node of the key in chain order; false when absent.
    bool Delete(const TKey& key) {
        int position = FindSlot(key);
        if (position < 0)
            return false;
        DeleteAt(position);
        return true;
    }
    // Removes a key that must be present: an absent key is an internal error.
    void Remove(const TKey& key) { VOBJ_VERIFY(Delete(key)); }

    // Empties the target, then adds a copy of every node in this table's
    // order.
    void CopyTo(CHashTableIndex& target) const {
        if (&target == this)
            return;
        target.DeleteAll();
        for (int p = GetFirstPosition(); p >= 0; p = GetNextPosition(p))
            target.Emplace(NodeAt(p));
    }

    // Destroys every node and empties every slot; the index keeps its size
    // and the nodes go to the free list.
    void DeleteAll() {
        for (int i = 0; i < m_slots.GetCount(); ++i) {
            uintptr_t slot = m_slots[i];
            m_slots[i] = 0;
            if (IsNode(slot)) {
                Node(slot)->~TNode();
                m_allocator.Give(Node(slot));
            }
        }
        m_count = 0;
    }
    // Also gives back the index and every block; the next insertion starts
    // again from the initial hash size.
    void FreeAll() {
        DeleteAll();
        m_slots.FreeBuffer();
        m_allocator.FreeAll();
        m_hashSize = 0;
    }

    // The layout, for tests and diagnostics: the number of home slots (0
    // before the first insertion), of all slots, the block a slot links to
    // (-1 when it holds no link) and the node blocks made so far.
    int GetHashSize() const { return m_hashSize; }
    int GetInitialHashSize() const { return m_initialHashSize; }
    int GetSlotCount() const { return m_slots.GetCount(); }
    int GetLinkTarget(int slot) const {
        return IsLink(m_slots[slot]) ? LinkTarget(m_slots[slot]) : -1;
    }
    int GetBlockCount() const { return m_allocator.GetBlockCount(); }

protected:
    // The initial hash size is the smallest prime above initialSize - 1.
    explicit CHashTableIndex(int initialSize)
        : m_initialHashSize(UpperPrimeNumber(initialSize - 1)) {}
    ~CHashTableIndex() { FreeAll(); }
    CHashTableIndex(const CHashTableIndex& other) : m_initialHashSize(other.m_initialHashSize) {
        other.CopyTo(*this);
    }
    // A moved-from table is empty and usable.
    CHashTableIndex(CHashTableIndex&& other) noexcept : m_initialHashSize(other.m_initialHashSize) {
        Swap(other);
    }
    CHashTableIndex& operator=(const CHashTableIndex& other) {
        other.CopyTo(*this);
        return *this;
    }
    CHashTableIndex& operator=(CHashTableIndex&& other) noexcept {
        if (this != &other) {
            FreeAll();
            Swap(other);
        }
        return *this;
    }

    TNode& NodeAt(int position) { return *Node(m_slots[position]); }
    const TNode& NodeAt(int position) const { return *Node(m_slots[position]); }

    // The slot of the first node with an equal key in chain order, -1 when none.
    int FindSlot(const TKey& key) const {
        if (m_hashSize == 0)
            return -1;
        const uint32_t hash = CHashKey<TKey>::Hash(key);
        int last = 0;
        return Walk(hash, last, [&](uintptr_t slot) {
            return IsNode(slot) && Node(slot)->Hash == hash &&
                   CHashKey<TKey>::Equal(Node(slot)->Key, key);
        });
    }

    // Destroys the node of a slot; the slot becomes empty, links stay.
    void DeleteAt(int position) {
        TNode* node = Node(m_slots[position]);
        m_slots[position] = 0;
        node->~TNode();
        m_allocator.Give(node);
        --m_count;
    }

    // Makes a node from the key and the other arguments and places it;
    // answers the node. A failure leaves the table as it was.
    template <typename... TArgs>
    TNode& Insert(const TKey& key, TArgs&&... args) {
        return Emplace(CHashKey<TKey>::Hash(key), key, std::forward<TArgs>(args)...);
    }

private:
    template <typename... TArgs>
    TNode& Emplace(TArgs&&... args) {
        void* room = m_allocator.Take();
        TNode* node = nullptr;
        try {
            node = ::new (room) TNode{std::forward<TArgs>(args)...};
        } catch (...) {
            m_allocator.Give(room);
            throw;
        }
        try {
            Place(node);
        } catch (...) {
            node->~TNode();
            m_allocator.Give(room);
            throw;
        }
        ++m_count;
        return *node;
    }

    void Swap(CHashTableIndex& other) noexcept {
        std::swap(m_slots, other.m_slots);
        std::swap(m_count, other.m_count);
        std::swap(m_hashSize, other.m_hashSize);
        std::swap(m_initialHashSize, other.m_initialHashSize);
        m_allocator.Swap(other.m_allocator);
    }

    static bool IsLink(uintptr_t slot) { return (slot & 1) != 0; }
    static bool IsNode(uintptr_t slot) { return slot != 0 && !IsLink(slot); }
    static int LinkTarget(uintptr_t slot) { return static_cast<int>(slot >> 1); }
    static uintptr_t LinkTo(int block) { return 2 * static_cast<uintptr_t>(block) + 1; }
    static TNode* Node(uintptr_t slot) { return reinterpret_cast<TNode*>(slot); }
    static uint32_t HashOf(uintptr_t slot) { return Node(slot)->Hash; }

    // Visits the chain of a hash in walk order until `stop` accepts a slot;
    // answers that slot, or -1 with `last` set to the last slot visited.
    // A home slot ends the walk; in a block the walk ends at the fourth
    // slot, and a link in the next slot leads to the first slot of its block.
    template <typename TStop>
    int Walk(uint32_t hash, int& last, TStop stop) const {
        int i = static_cast<int>(hash % static_cast<uint32_t>(m_hashSize));
        if (!IsLink(m_slots[i])) {
            last = i;
            return stop(m_slots[i]) ? i : -1;
        }
        i = LinkTarget(m_slots[i]);
        for (;;) {
            // Links only ever end a block: anything else is a corrupted index.
            VOBJ_VERIFY(i >= m_hashSize && i < m_slots.GetCount() && !IsLink(m_slots[i]));
            if (stop(m_slots[i]))
                return i;
            if ((i - m_hashSize) % 4 == 3) {
                last = i;
                return -1;
            }
            uintptr_t next = m_slots[i + 1];
            i = IsLink(next) ? LinkTarget(next) : i + 1;
        }
    }

    void Place(TNode* node) {
        if (m_hashSize == 0) {
            m_slots.SetSize(m_initialHashSize);
            m_hashSize = m_initialHashSize;
        }
        uintptr_t slot = reinterpret_cast<uintptr_t>(node);
        while (!TryPlace(slot, HashOf(slot)))
            Rehash();
    }

    // Puts a node into the first empty slot of its chain or into a new
    // block; false when the block would pass the limit.
    bool TryPlace(uintptr_t node, uint32_t hash) {
        int last = 0;
        int empty = Walk(hash, last, [](uintptr_t slot) { return slot == 0; });
        if (empty >= 0) {
            m_slots[empty] = node;
            return true;
        }
        int block = m_slots.GetCount();
        if (block + 4 > m_hashSize + (m_hashSize / 2 + 3) / 4 * 4)
            return false;
        VOBJ_VERIFY(IsNode(m_slots[last]));
        m_slots.SetSize(block + 4);
        m_slots[block] = m_slots[last];
        m_slots[block + 1] = node;
        m_slots[last] = LinkTo(block);
        return true;
    }

    // Places every node again under the next prime hash size (and the next,
    // while one is refused). On failure the old index is put back.
    void Rehash() {
        CArray<uintptr_t> old;
        m_slots.MoveTo(old);
        const int oldHashSize = m_hashSize;
        try {
            for (bool placed = false; !placed;) {
                m_hashSize = UpperPrimeNumber(m_hashSize);
                m_slots.RemoveAll();
                m_slots.SetSize(m_hashSize);
                placed = true;
                for (int i = 0; i < old.GetCount() && placed; ++i)
                    if (IsNode(old[i]))
                        placed = TryPlace(old[i], HashOf(old[i]));
            }
        } catch (...) {
            old.MoveTo(m_slots);
            m_hashSize = oldHashSize;
            throw;
        }
    }

    CArray<uintptr_t> m_slots;
    int m_count = 0;
    int m_hashSize = 0;
    int m_initialHashSize;
    CBlockAllocator<TNode> m_allocator;
};

} // namespace VObj
