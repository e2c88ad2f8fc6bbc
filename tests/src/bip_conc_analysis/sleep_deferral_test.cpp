#include "src/bip_conc_analysis/sleep_deferral.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick {
namespace {

// A tree node as the rules read it; children keep their creation order.
struct Node {
    Node* up = nullptr;
    std::uint32_t level = 0;
    std::uint32_t deferred = no_deferral;
    std::vector<std::unique_ptr<Node>> children;

    Node* parent() const { return up; }
    std::uint32_t depth() const { return level; }
    std::uint32_t deferred_to() const { return deferred; }
    void set_deferred_to(std::uint32_t depth) { deferred = depth; }
    Node& add() {
        children.push_back(std::make_unique<Node>());
        children.back()->up = this;
        children.back()->level = level + 1;
        return *children.back();
    }
};

// The branch explored before the one on the path: the ancestor's first child.
const Node* first_child(const Node& ancestor, const Node& on_path) {
    const Node* first = ancestor.children.front().get();
    return first != &on_path ? first : nullptr;
}

// root -> a -> a1 (covered) and root -> b -> b1: b1 sleeps on what a explored.
TEST(SleepDeferral, ACoverByAnAncestorKeepsTheStepAwakeBelowIt) {
    Node root;
    Node& a = root.add();
    Node& a1 = a.add();
    Node& b = root.add();
    Node& b1 = b.add();
    EXPECT_TRUE(sleep_settled(b1, first_child));

    // a1 covered by a, inside the branch: the branch explored it.
    note_cover_deferral(a1, a);
    EXPECT_EQ(a1.deferred_to(), 1u);
    EXPECT_EQ(a.deferred_to(), no_deferral);
    EXPECT_TRUE(sleep_settled(b1, first_child));

    // a1 covered by the root, still open: the branch defers to it, b takes the step itself.
    note_cover_deferral(a1, root);
    EXPECT_EQ(a1.deferred_to(), 0u);
    EXPECT_EQ(a.deferred_to(), 0u);
    EXPECT_EQ(root.deferred_to(), no_deferral);
    EXPECT_FALSE(sleep_settled(b1, first_child));
}

// A cover by a node of another branch defers as far as that node's subtree does, when that is a
// common ancestor; a branch below the common ancestor was explored whole.
TEST(SleepDeferral, ACoverByAnotherBranchDefersWhereThatBranchDoes) {
    Node root;
    Node& a = root.add();
    Node& a1 = a.add();
    Node& a2 = a1.add();
    Node& b = root.add();
    Node& b1 = b.add();
    Node& c = root.add();
    Node& c1 = c.add();

    // b1 covered by a1, whose subtree defers to nothing: b's branch is explored.
    note_cover_deferral(b1, a1);
    EXPECT_EQ(b1.deferred_to(), no_deferral);
    EXPECT_TRUE(sleep_settled(c1, first_child));

    // a2 covered by a: a's subtree defers to a (depth 1), not to a common ancestor of b1.
    note_cover_deferral(a2, a);
    EXPECT_EQ(a1.deferred_to(), 1u);
    note_cover_deferral(b1, a1);
    EXPECT_EQ(b1.deferred_to(), no_deferral);

    // a2 covered by the root: a1's subtree now defers to the root, and so does b1's cover.
    note_cover_deferral(a2, root);
    EXPECT_EQ(a1.deferred_to(), 0u);
    note_cover_deferral(b1, a1);
    EXPECT_EQ(b1.deferred_to(), 0u);
    EXPECT_EQ(b.deferred_to(), 0u);
    // c1 sleeps on what a explored, which defers to the root.
    EXPECT_FALSE(sleep_settled(c1, first_child));
}

} // namespace
} // namespace tarnwick
