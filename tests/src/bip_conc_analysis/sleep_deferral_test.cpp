#include "src/bip_conc_analysis/sleep_deferral.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace tarnwick {
namespace {

// A tree node as the rules read it; children keep their creation order.
struct Node {
    Node* up = nullptr;
    std::uint32_t level = 0;
    std::uint32_t deferred = no_deferral;
    const Node* skip = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    Node* parent() const { return up; }
    std::uint32_t depth() const { return level; }
    std::uint32_t deferred_to() const { return deferred; }
    void set_deferred_to(std::uint32_t depth) { deferred = depth; }
    const Node* jump() const { return skip != nullptr ? skip : this; }
    Node& add() {
        children.push_back(std::make_unique<Node>());
        children.back()->up = this;
        children.back()->level = level + 1;
        children.back()->skip = jump_of_child(*this);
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
// The rules walked one parent at a time, as the oracle of the jumps.
const Node* naive_ancestor_at(const Node* node, std::uint32_t depth) {
    while (node->depth() > depth) {
        node = node->parent();
    }
    return node;
}

const Node* naive_common_ancestor(const Node* a, const Node* b) {
    while (a != b) {
        a = a->parent();
        b = b->parent();
    }
    return a;
}

void naive_note_cover_deferral(Node& covered, const Node& covering) {
    const Node* a = naive_ancestor_at(&covered, covering.depth());
    if (a != &covering && covering.deferred_to() == no_deferral) {
        return;
    }
    a = naive_common_ancestor(a, naive_ancestor_at(&covering, a->depth()));
    std::uint32_t target = covering.depth();
    if (a != &covering) {
        if (covering.deferred_to() > a->depth()) {
            return;
        }
        target = covering.deferred_to();
    }
    for (Node* node = &covered; node != nullptr && node->depth() > target; node = node->parent()) {
        if (node->deferred_to() <= target) {
            break;
        }
        node->set_deferred_to(target);
    }
}

// Random trees, some deep and thin, some bushy: the jumps find the ancestors and common
// ancestors a parent-by-parent walk finds, and covers defer as that walk says.
TEST(SleepDeferral, JumpsAgreeWithParentWalksOnRandomTrees) {
    std::mt19937 random(20261229);
    for (int round = 0; round < 40; ++round) {
        Node roots[2];
        std::vector<Node*> nodes[2];
        for (int t = 0; t < 2; ++t) {
            nodes[t].push_back(&roots[t]);
            const int size = 50 + round * 20;
            // Low rounds grow from the newest nodes (long paths), high ones from any node.
            const int window = round < 20 ? 3 : size;
            for (int i = 1; i < size; ++i) {
                const int from = std::max(0, static_cast<int>(nodes[t].size()) - window);
                std::uniform_int_distribution<int> pick(from, static_cast<int>(nodes[t].size()) - 1);
                nodes[t].push_back(&nodes[t][static_cast<std::size_t>(pick(random))]->add());
            }
        }
        // A mirror of tree 0 that takes the covers the naive way.
        Node mirror_root;
        std::vector<Node*> mirror{&mirror_root};
        for (std::size_t i = 1; i < nodes[0].size(); ++i) {
            std::size_t parent = 0;
            while (nodes[0][parent] != nodes[0][i]->parent()) {
                ++parent;
            }
            mirror.push_back(&mirror[parent]->add());
        }
        std::uniform_int_distribution<std::size_t> any(0, nodes[0].size() - 1);
        for (int q = 0; q < 200; ++q) {
            const Node* a = nodes[0][any(random)];
            const Node* b = nodes[0][any(random)];
            const std::uint32_t depth = std::min(a->depth(), b->depth());
            ASSERT_EQ(ancestor_at(a, depth), naive_ancestor_at(a, depth));
            const Node* a_up = naive_ancestor_at(a, depth);
            const Node* b_up = naive_ancestor_at(b, depth);
            ASSERT_EQ(common_ancestor(a_up, b_up), naive_common_ancestor(a_up, b_up));
            const Node* other = nodes[1][std::min(nodes[1].size() - 1, any(random))];
            const std::uint32_t shared = std::min(a->depth(), other->depth());
            EXPECT_EQ(common_ancestor(ancestor_at(a, shared), ancestor_at(other, shared)), nullptr);

            const std::size_t covered = any(random);
            const std::size_t covering = any(random);
            note_cover_deferral(*nodes[0][covered], *nodes[0][covering]);
            naive_note_cover_deferral(*mirror[covered], *mirror[covering]);
        }
        for (std::size_t i = 0; i < mirror.size(); ++i) {
            ASSERT_EQ(nodes[0][i]->deferred_to(), mirror[i]->deferred_to()) << "round " << round;
        }
    }
}

} // namespace tarnwick
