/*
 * Keeps the parent, sibling and end pointers of the tree and its child counts in step. The four
 * insertion calls all reduce to Link, given a parent and the two future neighbours, with null
 * standing for an end of the list. Unlink reverses it for both Detach and the destructor.
 */
#include "platform/veltobj/Tree.h"

#include "platform/veltobj/Exception.h"

namespace VObj {

CTreeBase::~CTreeBase() {
    DeleteChildren();
    if (m_parent)
        Unlink();
}

int CTreeBase::GetIndex() const {
    int index = 0;
    for (const CTreeBase* node = m_prev; node; node = node->m_prev)
        ++index;
    return index;
}

CTreeBase* CTreeBase::GetChild(int index) const {
    if (index < 0 || index >= m_childCount)
        return nullptr;
    CTreeBase* node = nullptr;
    // With 10 children, index 7 is reached from the last child in two steps back.
    if (index <= m_childCount / 2) {
        node = m_first;
        for (int i = 0; i < index; ++i)
            node = node->m_next;
    } else {
        node = m_last;
        for (int i = m_childCount - 1; i > index; --i)
            node = node->m_prev;
    }
    return node;
}

bool CTreeBase::Contains(const CTreeBase* node) const {
    for (; node; node = node->m_parent)
        if (node == this)
            return true;
    return false;
}

CTreeBase* CTreeBase::LinkFirst(CTreeBase* node) {
    return Link(node, this, nullptr, m_first);
}

CTreeBase* CTreeBase::LinkLast(CTreeBase* node) {
    return Link(node, this, m_last, nullptr);
}

CTreeBase* CTreeBase::LinkNext(CTreeBase* node) {
    VOBJ_VERIFY(m_parent != nullptr);
    return Link(node, m_parent, this, m_next);
}

CTreeBase* CTreeBase::LinkPrev(CTreeBase* node) {
    VOBJ_VERIFY(m_parent != nullptr);
    return Link(node, m_parent, m_prev, this);
}

std::unique_ptr<CTreeBase> CTreeBase::Detach() {
    VOBJ_VERIFY(m_parent != nullptr);
    Unlink();
    return std::unique_ptr<CTreeBase>(this);
}

void CTreeBase::DeleteChildren() {
    // Each child's destructor takes it out of the list.
    while (m_last)
        delete m_last;
}

CTreeBase* CTreeBase::Link(CTreeBase* node, CTreeBase* parent, CTreeBase* prev, CTreeBase* next) {
    VOBJ_VERIFY(node != nullptr && node->m_parent == nullptr);
    // Walks up from the new parent; meeting the node on the way, or at once, would mean a cycle.
    // Both checks come before the first pointer is written.
    VOBJ_VERIFY(!node->Contains(parent));
    node->m_parent = parent;
    node->m_prev = prev;
    node->m_next = next;
    (prev ? prev->m_next : parent->m_first) = node;
    (next ? next->m_prev : parent->m_last) = node;
    ++parent->m_childCount;
    return node;
}

void CTreeBase::Unlink() {
    (m_prev ? m_prev->m_next : m_parent->m_first) = m_next;
    (m_next ? m_next->m_prev : m_parent->m_last) = m_prev;
    --m_parent->m_childCount;
    // The node's own children stay attached, so its subtree moves with it. The cleared parent is
    // what lets Link accept the node again.
    m_parent = m_prev = m_next = nullptr;
}

} // namespace VObj
