/*
 * Checks a tree whose node class derives from CTree of itself and whose parents own their
 * children. Nodes go in as unique_ptr and come back out the same way through Detach, while the
 * tests keep plain references to nodes the tree holds. A helper reads a child list in both
 * directions, and a log filled by the node destructors makes ownership and the order of
 * destruction visible.
 */
#include "platform/veltobj/Tree.h"
#include "platform/veltobj/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A named node that writes its name into a log when it is destroyed; without a log it stays
// silent.
class CNode : public VObj::CTree<CNode> {
public:
    CNode(std::string name, std::vector<std::string>* destroyed = nullptr)
        : Name(std::move(name)), m_destroyed(destroyed) {}
    // This body runs before the CTree base is destroyed, so a node enters the log ahead of the
    // children it still owns.
    ~CNode() override {
        if (m_destroyed)
            m_destroyed->push_back(Name);
    }
    std::string Name;

private:
    // Not owned; the vector has to outlive the nodes that point to it.
    std::vector<std::string>* m_destroyed;
};

// Joins the names from first to last and checks on the way that the backward links and the stored
// count tell the same story, so each caller tests both directions at once.
std::string Children(const CNode& parent) {
    std::string names;
    int count = 0;
    for (const CNode* child = parent.First(); child; child = child->Next(), ++count)
        names += child->Name;
    std::string backwards;
    // Inserting at the front undoes the reversed walk: e, d, c becomes "cde".
    for (const CNode* child = parent.Last(); child; child = child->Prev())
        backwards.insert(0, child->Name);
    EXPECT_EQ(names, backwards);
    EXPECT_EQ(count, parent.GetChildCount());
    return names;
}

} // namespace

TEST(Tree, AddAndInsert_KeepOrderInBothDirections) {
    CNode root("root");
    CNode& b = root.AddLast(std::make_unique<CNode>("b"));
    root.AddFirst(std::make_unique<CNode>("a"));
    CNode& d = root.AddLast(std::make_unique<CNode>("d"));
    // The list is a, b, d at this point; c goes before d and e after it.
    d.InsertPrev(std::make_unique<CNode>("c"));
    d.InsertNext(std::make_unique<CNode>("e"));
    b.AddLast(std::make_unique<CNode>("x"));
    EXPECT_EQ(Children(root), "abcde");
    EXPECT_EQ(Children(b), "x");
    EXPECT_EQ(b.First()->Parent(), &b);
    EXPECT_EQ(b.Parent(), &root);
    EXPECT_EQ(root.Parent(), nullptr);
    // Counted from zero among the siblings: a, b and c come first. A root, which has no siblings,
    // answers 0.
    EXPECT_EQ(d.GetIndex(), 3);
    EXPECT_EQ(root.GetIndex(), 0);
    const std::pair<int, const char*> children[] = {{0, "a"}, {2, "c"}, {3, "d"}, {4, "e"}};
    for (auto [index, name] : children)
        EXPECT_EQ(root.GetChild(index)->Name, name) << index;
    // Five children have the indexes 0 to 4, so 5 and -1 are the nearest ones outside; both give
    // null instead of an exception.
    EXPECT_EQ(root.GetChild(5), nullptr);
    EXPECT_EQ(root.GetChild(-1), nullptr);
    // The node x is a grandchild of root, so the search has to go deeper than the direct children.
    EXPECT_TRUE(root.Contains(b.First()));
    EXPECT_FALSE(b.Contains(&d));
}

TEST(Tree, DetachAndDestroy_OwnSubtree) {
    // Declared before root so that it is still alive when the last node logs its name.
    std::vector<std::string> destroyed;
    auto root = std::make_unique<CNode>("root", &destroyed);
    CNode& a = root->AddLast(std::make_unique<CNode>("a", &destroyed));
    a.AddLast(std::make_unique<CNode>("a1", &destroyed));
    a.AddLast(std::make_unique<CNode>("a2", &destroyed));
    CNode& b = root->AddLast(std::make_unique<CNode>("b", &destroyed));
    root->AddLast(std::make_unique<CNode>("c", &destroyed));

    // Ownership returns to the caller, and the links to the parent and the siblings are cleared.
    std::unique_ptr<CNode> detached = b.Detach();
    EXPECT_EQ(Children(*root), "ac");
    EXPECT_EQ(detached->Parent(), nullptr);
    EXPECT_EQ(detached->Next(), nullptr);
    a.First()->InsertNext(std::move(detached));
    EXPECT_EQ(Children(a), "a1ba2");

    delete a.First(); // a node destroyed in place leaves its parent's list
    EXPECT_EQ(Children(a), "ba2");
    root.reset(); // a node's own destructor runs before its children go, last first
    // a1 went by the delete above. Then root logs itself, its children follow from the last, c
    // before a, and below a the same order gives a2 before b.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"a1", "root", "c", "a", "a2", "b"}));
}

TEST(Tree, Misuse_IsInternalErrorAndCallerKeepsNode) {
    CNode root("root");
    CNode& a = root.AddLast(std::make_unique<CNode>("a"));
    auto loose = std::make_unique<CNode>("loose");
    EXPECT_THROW(root.InsertNext(std::move(loose)), VObj::CInternalError); // a root has no siblings
    // std::move by itself moves nothing; a refused call must leave the pointer filled, or the node
    // would be lost with the exception.
    ASSERT_NE(loose, nullptr);
    EXPECT_THROW(root.Detach(), VObj::CInternalError);

    CNode& child = loose->AddLast(std::make_unique<CNode>("child"));
    // loose is the parent of child, so accepting it would close a ring in which the nodes own each
    // other.
    EXPECT_THROW(child.AddLast(std::move(loose)), VObj::CInternalError); // under itself
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(Children(*loose), "child");
    std::unique_ptr<CNode> empty;
    EXPECT_THROW(a.AddLast(std::move(empty)), VObj::CInternalError);
    EXPECT_EQ(Children(root), "a");
}

TEST(Tree, ManyChildren_StepsInConstantTime) {
    CNode root("root");
    CNode* middle = nullptr;
    for (int i = 0; i < 20000; ++i) {
        CNode& added = root.AddLast(std::make_unique<CNode>(std::to_string(i)));
        if (i == 10000)
            middle = &added;
    }
    // Each new node lands directly behind middle, so the index of middle stays 10000 while the
    // 9999 nodes after it move back by 10000 places.
    for (int i = 0; i < 10000; ++i)
        middle->InsertNext(std::make_unique<CNode>("n"));
    EXPECT_EQ(root.GetChildCount(), 30000);
    EXPECT_EQ(middle->GetIndex(), 10000);
    EXPECT_EQ(root.GetChild(29999)->Name, "19999");
    // Destroys the nodes, so middle must not be used from here on.
    root.DeleteChildren();
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(root.First(), nullptr);
}
