#include "src/bip_conc_analysis/art.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/analysis/abstract_state.h"
#include "src/cfa/cfa.h"
#include "tests/support/small_stack.h"

namespace tarnwick {
namespace {

// Components A (places a0, a1) and B (b0, b1); states place them anywhere.
class InteractionTreeTest : public ::testing::Test {
protected:
    InteractionTreeTest() : a_("A"), b_("B") {
        for (const char* name : {"a0", "a1"}) {
            a_.create_node()->set_name(name);
        }
        for (const char* name : {"b0", "b1"}) {
            b_.create_node()->set_name(name);
        }
    }

    const CFANode* place(const CFA& cfa, const std::string& name) const {
        for (const CFANode* node : cfa.nodes()) {
            if (node->name() == name) {
                return node;
            }
        }
        ADD_FAILURE() << name;
        return nullptr;
    }

    ConcAbstractState* state(const std::string& a, const std::string& b) const {
        auto* s = new ConcAbstractState();
        s->add_thread_state(*Symbol::symbol("A"), new AbstractState(place(a_, a), nullptr));
        s->add_thread_state(*Symbol::symbol("B"), new AbstractState(place(b_, b), nullptr));
        return s;
    }

    BIPInteraction* interaction(const std::string& name, std::uint64_t id) {
        BIPInteraction::fresh_id_ = id;
        interactions_.push_back(std::make_unique<BIPInteraction>(name));
        return interactions_.back().get();
    }

    static std::string dot(const ART& art) {
        std::ostringstream out;
        art.build_dot(out);
        return out.str();
    }

    static std::size_t at(const ART& art, const ConcAbstractState& s) {
        const auto it = art.loc_nodes().find(&s.conc_location());
        return it == art.loc_nodes().end() ? 0 : it->second->size();
    }

    CFA a_;
    CFA b_;
    std::vector<std::unique_ptr<BIPInteraction>> interactions_;
};

TEST_F(InteractionTreeTest, OneNodeTree) {
    ART art;
    ART::ARTNode* root = art.create_node(state("a0", "b0"));
    art.set_root(root);
    const std::string id = std::to_string(root->id());
    EXPECT_EQ(dot(art),
              "digraph ART { \n" + id + " [ shape=circle, label=\"<[A; a0], [B; b0]>\" ];}\n");
    EXPECT_EQ(art.size(), 1u);
    EXPECT_EQ(art.leaves().size(), 1u);
    EXPECT_EQ(root->child(static_cast<const BIPInteraction*>(nullptr)), nullptr);
    EXPECT_EQ(root->mark(), ART::ARTNode::UNMARKED);
    EXPECT_TRUE(root->fully_expanded());
    EXPECT_EQ(root->stamp(), 0u);
}

// Children print in table order: buckets by id modulo 193 ascending, newest first in a bucket.
// Several children of one interaction coexist under different choices; each edge carries the
// interaction's name.
TEST_F(InteractionTreeTest, KeyedChildrenAndTheirDotText) {
    ART art;
    ART::ARTNode* root = art.create_node(state("a0", "b0"));
    art.set_root(root);
    BIPInteraction* x = interaction("x", 5);
    BIPInteraction* y = interaction("y", 5 + 193);
    BIPInteraction* z = interaction("z", 3);
    ART::ARTNode* cx = root->add_child(x, state("a1", "b0"));
    ART::ARTNode* cy = root->add_child(y, state("a0", "b1"));
    ART::ARTNode* cz = root->add_child(z, state("a1", "b1"));
    ART::ARTNode* cx1 = root->add_child(ART::ChildKey{x, 1}, state("a1", "b1"));
    const auto n = [](const ART::ARTNode* node) { return std::to_string(node->id()); };
    const auto statement = [&](const ART::ARTNode* node, const std::string& label) {
        return n(node) + " [ shape=circle, label=\"" + label + "\" ];";
    };
    const auto edge = [&](const ART::ARTNode* child, const std::string& name) {
        return n(root) + " -> " + n(child) + " [ label=\"" + name + "\" ];";
    };
    EXPECT_EQ(dot(art), "digraph ART { \n" + statement(root, "<[A; a0], [B; b0]>") +
                            statement(cz, "<[A; a1], [B; b1]>") + edge(cz, "z") +
                            statement(cx1, "<[A; a1], [B; b1]>") + edge(cx1, "x") +
                            statement(cy, "<[A; a0], [B; b1]>") + edge(cy, "y") +
                            statement(cx, "<[A; a1], [B; b0]>") + edge(cx, "x") + "}\n");

    EXPECT_EQ(root->child(x), cx);
    EXPECT_EQ(root->child(ART::ChildKey{x, 1}), cx1);
    EXPECT_EQ(root->children_of(x).size(), 2u);
    EXPECT_EQ(cx1->interaction(), x);
    EXPECT_EQ(cx1->key().choice, 1u);
    EXPECT_EQ(art.size(), 5u);
    EXPECT_EQ(art.leaves().size(), 4u);
    EXPECT_EQ(at(art, *cz->state()), 2u) << "cz and cx1 share a location";

    // Recorded edges per key, in the order added.
    CFANode* a0 = const_cast<CFANode*>(place(a_, "a0"));
    CFANode* a1 = const_cast<CFANode*>(place(a_, "a1"));
    CFAEdge* e1 = a_.add_edge(a0, nullptr, nullptr, nullptr, a1, true, false);
    CFAEdge* e2 = a_.add_edge(a1, nullptr, nullptr, nullptr, a0, true, false);
    root->add_transition(x, e1);
    root->add_transition(x, e2);
    root->add_transition(ART::ChildKey{x, 1}, e2);
    ASSERT_NE(root->transitions_of(ART::ChildKey{x, 0}), nullptr);
    EXPECT_EQ(*root->transitions_of(ART::ChildKey{x, 0}), (ART::edges_t{e1, e2}));
    EXPECT_EQ(*cx1->incoming_transitions(), (ART::edges_t{e2}));
    EXPECT_EQ(cy->incoming_transitions(), nullptr);
    EXPECT_EQ(root->incoming_transitions(), nullptr);
}

// A child deleted and made again under the same key records its edges afresh: a repair that
// re-expands a node must not compose the old step's edges with the new ones.
TEST_F(InteractionTreeTest, RecordedEdgesGoWithTheirChild) {
    ART art;
    ART::ARTNode* root = art.create_node(state("a0", "b0"));
    art.set_root(root);
    BIPInteraction* x = interaction("x", 7);
    CFANode* a0 = const_cast<CFANode*>(place(a_, "a0"));
    CFANode* a1 = const_cast<CFANode*>(place(a_, "a1"));
    CFAEdge* e1 = a_.add_edge(a0, nullptr, nullptr, nullptr, a1, true, false);
    ART::ARTNode* child = root->add_child(x, state("a1", "b0"));
    root->add_transition(x, e1);
    delete child;
    EXPECT_EQ(root->transitions_of(ART::ChildKey{x, 0}), nullptr);
    child = root->add_child(x, state("a1", "b0"));
    root->add_transition(x, e1);
    EXPECT_EQ(*child->incoming_transitions(), (ART::edges_t{e1}));
    // Replacing a child under an equal key starts its record anew too.
    ART::ARTNode* replaced = root->add_child(x, state("a1", "b1"));
    EXPECT_EQ(replaced->incoming_transitions(), nullptr);
    root->add_transition(x, e1);
    EXPECT_EQ(*replaced->incoming_transitions(), (ART::edges_t{e1}));
}

// Adding the first child takes the parent out of the leaves, deleting the last one puts it back;
// deleting a subtree counts its nodes and takes them out of the leaves, the location sets and
// every work list.
TEST_F(InteractionTreeTest, DeletingSubtrees) {
    ART art;
    ART::ARTNode* root = art.create_node(state("a0", "b0"));
    art.set_root(root);
    auto* work = new ART::work_list_t();
    art.register_work_list(work);
    BIPInteraction* p = interaction("p", 10);
    BIPInteraction* q = interaction("q", 11);
    ART::ARTNode* child = root->add_child(p, state("a1", "b0"));
    EXPECT_FALSE(art.leaves().contains(root));
    ART::ARTNode* grandchild = child->add_child(q, state("a1", "b1"));
    ART::ARTNode* other = child->add_child(p, state("a0", "b1"));
    work->push_back(grandchild);
    work->push_back(root);
    work->push_back(other);
    work->push_back(grandchild);
    EXPECT_EQ(art.created(), 4u);

    ConcAbstractState* probe = state("a1", "b1");
    EXPECT_EQ(at(art, *probe), 1u);
    delete child;
    EXPECT_EQ(art.size(), 1u);
    EXPECT_EQ(art.removed(), 3u);
    EXPECT_EQ(art.created() - art.removed(), art.size());
    EXPECT_EQ(*work, (ART::work_list_t{root}));
    EXPECT_TRUE(art.leaves().contains(root));
    EXPECT_EQ(art.leaves().size(), 1u);
    EXPECT_EQ(at(art, *probe), 0u) << "the set stays, empty";
    EXPECT_TRUE(root->children().empty());
    delete probe;
}

// A tree far deeper than a small stack holds frames for: drawing it, deleting a subtree and
// deleting the tree walk it without recursion.
TEST_F(InteractionTreeTest, DeepTreesNeedNoDeepStack) {
    BIPInteraction* step = interaction("step", 20);
    test_support::on_small_stack(
        [this, step] {
            auto art = std::make_unique<ART>();
            ART::ARTNode* node = art->create_node(state("a0", "b0"));
            art->set_root(node);
            const std::size_t depth = 10000;
            ART::ARTNode* middle = nullptr;
            for (std::size_t i = 1; i < depth; ++i) {
                node = node->add_child(step, state(i % 2 == 1 ? "a1" : "a0", "b0"));
                middle = i == depth / 2 ? node : middle;
            }
            const std::string text = dot(*art);
            std::size_t edges = 0;
            for (std::size_t at = text.find(" -> "); at != std::string::npos;
                 at = text.find(" -> ", at + 1)) {
                ++edges;
            }
            EXPECT_EQ(edges, depth - 1);
            // The deepest edge statement comes first, the root's last.
            EXPECT_LT(text.find(std::to_string(node->parent()->id()) + " -> "),
                      text.find(std::to_string(art->root()->id()) + " -> "));

            ART::ARTNode* parent = middle->parent();
            delete middle;
            EXPECT_EQ(art->size(), depth / 2);
            EXPECT_EQ(art->removed(), depth / 2);
            EXPECT_EQ(art->leaves().size(), 1u);
            EXPECT_TRUE(art->leaves().contains(parent));
            EXPECT_TRUE(parent->children().empty());
            art.reset();
        },
        128);
}

// The node under which an internal interaction labels a child frees it once no child hangs
// under it (the sanitizer's leak check sees a missed one).
TEST_F(InteractionTreeTest, InternalInteractionsGoWithTheirChildren) {
    ART art;
    ART::ARTNode* root = art.create_node(state("a0", "b0"));
    art.set_root(root);
    auto* first = new BIPInteraction(ART::internal_interaction_name);
    auto* second = new BIPInteraction(ART::internal_interaction_name);
    ART::ARTNode* left = root->add_child(first, state("a1", "b0"));
    root->add_child(second, state("a0", "b1"));
    ART::ARTNode* below =
        left->add_child(new BIPInteraction(ART::internal_interaction_name), state("a1", "b1"));
    EXPECT_EQ(below->interaction()->name(), "BIP_Internal_Interaction");
    delete left;
    EXPECT_EQ(root->children().size(), 1u);
    // The rest goes with the tree.
}

TEST_F(InteractionTreeTest, StatesWithoutLocationAndRestating) {
    ART art;
    ART::ARTNode* root = art.create_node(new ConcAbstractState());
    art.set_root(root);
    EXPECT_EQ(dot(art), "digraph ART { \n" + std::to_string(root->id()) +
                            " [ shape=circle, label=\"\" ];}\n");
    EXPECT_EQ(art.loc_nodes().size(), 0u);

    ConcAbstractState* probe = state("a1", "b1");
    root->set_abstract_state(state("a1", "b1"));
    EXPECT_EQ(at(art, *probe), 1u);
    root->set_abstract_state(state("a0", "b0"));
    EXPECT_EQ(at(art, *probe), 0u);
    root->set_abstract_state(nullptr);
    EXPECT_EQ(root->state(), nullptr);
    delete probe;
}

TEST_F(InteractionTreeTest, MarksAndStamps) {
    ART art;
    ART::ARTNode* root = art.create_node(state("a0", "b0"));
    art.set_root(root);
    const std::uint64_t before = ART::ARTNode::time_stamp;
    root->mark_stamped(ART::ARTNode::EXPANDED);
    EXPECT_EQ(root->stamp(), before + 1);
    root->mark_stamped(ART::ARTNode::COVERED);
    EXPECT_EQ(root->stamp(), before + 2);
    EXPECT_EQ(root->mark(), ART::ARTNode::COVERED);
    root->unmark();
    EXPECT_EQ(root->stamp(), 0u);
    EXPECT_EQ(root->mark(), ART::ARTNode::UNMARKED);
}

// A node covers another under sleep sets only when the sleep set it was expanded with is a
// subset of the other's; its own sleep set grows during the expansion and does not count.
TEST_F(InteractionTreeTest, SleepSetsOfCoverage) {
    ART art;
    ART::ARTNode* root = art.create_node(state("a0", "b0"));
    art.set_root(root);
    BIPInteraction* p = interaction("p", 20);
    BIPInteraction* q = interaction("q", 21);
    ART::ARTNode* m = root->add_child(p, state("a1", "b0"));
    ART::ARTNode* n = root->add_child(q, state("a1", "b0"));
    EXPECT_FALSE(m->sleep_set_allows_cover(*n)) << "m was never expanded";

    struct Case {
        std::vector<BIPInteraction*> covering;
        std::vector<BIPInteraction*> covered;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {{}, {}, true},      {{}, {p}, true},      {{p}, {}, false},
        {{p}, {p, q}, true}, {{p, q}, {q}, false}, {{q}, {p}, false},
    };
    for (const Case& c : cases) {
        m->sleep_set().clear();
        n->sleep_set().clear();
        for (BIPInteraction* i : c.covering) {
            m->sleep_set().insert(i);
        }
        for (BIPInteraction* i : c.covered) {
            n->sleep_set().insert(i);
        }
        m->record_expansion_sleep_set();
        // Made while m expands: not part of what it was expanded with.
        m->sleep_set().insert(p);
        m->sleep_set().insert(q);
        EXPECT_EQ(m->sleep_set_allows_cover(*n), c.allowed)
            << c.covering.size() << " " << c.covered.size();
    }
}

// The tree may outlive the automata its states point into: its destructor hashes no location.
TEST(InteractionTreeLifetime, TreeOutlivesItsAutomata) {
    auto automaton = std::make_unique<CFA>("L");
    CFANode* place = automaton->create_node();
    place->set_name("l0");
    auto art = std::make_unique<ART>();
    auto* state = new ConcAbstractState();
    state->add_thread_state(*Symbol::symbol("L"), new AbstractState(place, nullptr));
    ART::ARTNode* root = art->create_node(state);
    art->set_root(root);
    auto* other = new ConcAbstractState();
    other->add_thread_state(*Symbol::symbol("L"), new AbstractState(place, nullptr));
    BIPInteraction step("step");
    root->add_child(&step, other);
    automaton.reset();
    art.reset();
}

} // namespace
} // namespace tarnwick
