#pragma once

#include <memory>
#include <type_traits>

namespace VObj {

// Node of an ordered owning tree. A node owns its children, kept in a
// doubly linked list with a count, so adding, inserting, detaching and
// stepping to a neighbour take constant time however many siblings there
// are. Destroying a node destroys its subtree (last child first) and takes
// the node out of its parent's list. The children go in the base's
// destructor, after the derived parts of the node: a class whose children
// use their parent while they go calls DeleteChildren in its own destructor. A node enters a tree
// only while it has no parent; misuse (inserting an attached node, a sibling of a root, a node
// under itself) is an internal error and changes nothing. Main thread only.
class CTreeBase {
public:
    CTreeBase() = default;
    CTreeBase(const CTreeBase&) = delete;
    CTreeBase& operator=(const CTreeBase&) = delete;
    virtual ~CTreeBase();

    CTreeBase* Parent() const { return m_parent; }
    CTreeBase* First() const { return m_first; }
    CTreeBase* Last() const { return m_last; }
    CTreeBase* Next() const { return m_next; }
    CTreeBase* Prev() const { return m_prev; }
    int GetChildCount() const { return m_childCount; }
    bool HasChildren() const { return m_first != nullptr; }

    // The node's 0-based place among its siblings (0 for a root); walks
    // the siblings before it.
    int GetIndex() const;
    // The child at a 0-based place, null when out of range; walks from the
    // nearer end.
    CTreeBase* GetChild(int index) const;
    // Whether the node is this one or lies below it.
    bool Contains(const CTreeBase* node) const;

    // Take ownership of a parentless node and answer it. On an internal
    // error the caller keeps the node.
    CTreeBase& AddFirst(std::unique_ptr<CTreeBase>&& child) {
        return Own(child, LinkFirst(child.get()));
    }
    CTreeBase& AddLast(std::unique_ptr<CTreeBase>&& child) {
        return Own(child, LinkLast(child.get()));
    }
    // Insert a parentless node as the sibling behind (InsertNext) or before
    // (InsertPrev) this node, which must have a parent.
    CTreeBase& InsertNext(std::unique_ptr<CTreeBase>&& sibling) {
        return Own(sibling, LinkNext(sibling.get()));
    }
    CTreeBase& InsertPrev(std::unique_ptr<CTreeBase>&& sibling) {
        return Own(sibling, LinkPrev(sibling.get()));
    }
    // Takes the node with its subtree out of its parent and hands it to the
    // caller; a root is already its owner's, so detaching one is an
    // internal error.
    std::unique_ptr<CTreeBase> Detach();
    // Destroys every child, last first.
    void DeleteChildren();

protected:
    // Check a node and link it in; ownership passes once they return.
    CTreeBase* LinkFirst(CTreeBase* node);
    CTreeBase* LinkLast(CTreeBase* node);
    CTreeBase* LinkNext(CTreeBase* node);
    CTreeBase* LinkPrev(CTreeBase* node);
    // Hands over a node that the link call before it has placed.
    template <typename U>
    static U& Own(std::unique_ptr<U>& node, CTreeBase*) {
        return *node.release();
    }

private:
    static CTreeBase* Link(CTreeBase* node, CTreeBase* parent, CTreeBase* prev, CTreeBase* next);
    void Unlink();

    CTreeBase* m_parent = nullptr;
    CTreeBase* m_first = nullptr;
    CTreeBase* m_last = nullptr;
    CTreeBase* m_next = nullptr;
    CTreeBase* m_prev = nullptr;
    int m_childCount = 0;
};

// The typed tree: T derives from CTree<T>, and every neighbour is a T.
//   class CWorkspaceItem : public VObj::CTree<CWorkspaceItem> { ... };
template <typename T>
class CTree : public CTreeBase {
public:
    T* Parent() const { return Cast(CTreeBase::Parent()); }
    T* First() const { return Cast(CTreeBase::First()); }
    T* Last() const { return Cast(CTreeBase::Last()); }
    T* Next() const { return Cast(CTreeBase::Next()); }
    T* Prev() const { return Cast(CTreeBase::Prev()); }
    T* GetChild(int index) const { return Cast(CTreeBase::GetChild(index)); }

    template <typename U>
    U& AddFirst(std::unique_ptr<U>&& child) {
        return Own(child, LinkFirst(Base(child.get())));
    }
    template <typename U>
    U& AddLast(std::unique_ptr<U>&& child) {
        return Own(child, LinkLast(Base(child.get())));
    }
    template <typename U>
    U& InsertNext(std::unique_ptr<U>&& sibling) {
        return Own(sibling, LinkNext(Base(sibling.get())));
    }
    template <typename U>
    U& InsertPrev(std::unique_ptr<U>&& sibling) {
        return Own(sibling, LinkPrev(Base(sibling.get())));
    }
    std::unique_ptr<T> Detach() {
        return std::unique_ptr<T>(static_cast<T*>(CTreeBase::Detach().release()));
    }

private:
    static T* Cast(CTreeBase* node) { return static_cast<T*>(node); }
    template <typename U>
    static CTreeBase* Base(U* node) {
        static_assert(std::is_base_of_v<T, U>, "a node of another tree");
        return static_cast<T*>(node);
    }
};

} // namespace VObj
