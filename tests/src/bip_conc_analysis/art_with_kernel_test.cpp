/*
 * Checks a hash set whose iteration order is fixed by bucket and recency, and a tree of states
 * that keeps several indexes in step as it grows and shrinks. The table tests replay insertions
 * and erasures on a plain vector and derive the expected order from it by sorting. The tree tests
 * share a fixture with two small automata: its helpers build states and edge labels, the tests
 * hand these to nodes through create_node and add_child, and then compare leaves, location sets,
 * work lists, counters and covering links. Drawings are compared as exact text, and on a very deep
 * tree by counting statements.
 */
#include "src/bip_conc_analysis/art_with_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "src/analysis/abstract_state.h"
#include "src/cfa/cfa.h"
#include "src/cfa/interaction.h"
#include "tests/support/small_stack.h"

namespace tarnwick {
namespace {

// Returns the id itself, so a key's bucket is simply key % bucket_count(). The expected orders
// below compute buckets that way and would not hold with a hash that mixes bits.
struct IdHash {
    std::size_t operator()(std::uint64_t id) const { return static_cast<std::size_t>(id); }
};
struct IdEq {
    bool operator()(std::uint64_t a, std::uint64_t b) const { return a == b; }
};

// The visible order of a table against its definition: buckets ascending, newest first inside a
// bucket, over a growth past the first bucket count and after erasures.
TEST(BucketTableTest, IterationOrderFollowsBucketsAndRecency) {
    BucketSet<std::uint64_t, IdHash, IdEq> table;
    EXPECT_EQ(table.bucket_count(), 193u);
    std::vector<std::uint64_t> inserted;
    // Keys that collide modulo 193 and modulo the next bucket counts, in a scrambled order.
    for (std::uint64_t i = 0; i < 450; ++i) {
        // i = 1 gives 396, i = 2 gives 792, and i = 6 wraps from 2341 to 341, so buckets are not
        // filled in key order.
        const std::uint64_t key = (i * 389 + 7 * (i % 5)) % 2000;
        if (table.insert(key).second) {
            inserted.push_back(key);
        } else {
            // An insertion may be refused only while the key is still live. An erased key may come
            // back, and then it counts as the newest, because it is appended to the vector again.
            EXPECT_NE(std::find(inserted.begin(), inserted.end(), key), inserted.end());
        }
        if (i % 7 == 3) {
            // At i = 3 the vector holds 0, 396, 792 and 1188, so 792 goes. The vector is shortened
            // only after both erase calls, so the same index still names the erased key.
            const std::uint64_t gone = inserted[inserted.size() / 2];
            EXPECT_EQ(table.erase(gone), 1u);
            EXPECT_EQ(table.erase(gone), 0u);
            inserted.erase(inserted.begin() + static_cast<long>(inserted.size() / 2));
        }
        ASSERT_EQ(table.size(), inserted.size());
        // Holds after each round, so a table with more than 193 elements must already have grown.
        EXPECT_GE(table.bucket_count(), table.size());
    }
    // 64 of the 450 rounds erase a key, so at most 386 elements remain here.
    EXPECT_GE(table.bucket_count(), 389u);

    std::vector<std::tuple<std::size_t, std::size_t, std::uint64_t>> expected;
    for (std::size_t seq = 0; seq < inserted.size(); ++seq) {
        const std::uint64_t key = inserted[seq];
        // The middle field turns age around: the oldest key gets inserted.size() and the newest
        // gets 1, so an ascending sort puts newer keys first within a bucket. It is unique per
        // entry, so the key itself never decides the order.
        expected.emplace_back(key % table.bucket_count(), inserted.size() - seq, key);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::uint64_t> want;
    for (const auto& entry : expected) {
        want.push_back(std::get<2>(entry));
    }
    std::vector<std::uint64_t> got(table.begin(), table.end());
    EXPECT_EQ(got, want);
    for (std::uint64_t key : inserted) {
        EXPECT_TRUE(table.contains(key));
    }
}

// A table small enough to keep no buckets against the order its first buckets give: after every
// insertion and erasure, through the growth past the small size, and bucket by bucket.
TEST(BucketTableTest, SmallTablesKeepTheOrderOfTheirFirstBuckets) {
    using Table = BucketSet<std::uint64_t, IdHash, IdEq>;
    Table table;
    std::vector<std::uint64_t> inserted;
    // Captures the vector by reference, so each call describes the current contents. The modulus
    // is fixed at 193 because the bucket count must not change during this test.
    const auto expected_order = [&inserted]() {
        std::vector<std::tuple<std::size_t, std::size_t, std::uint64_t>> places;
        for (std::size_t seq = 0; seq < inserted.size(); ++seq) {
            places.emplace_back(inserted[seq] % 193, inserted.size() - seq, inserted[seq]);
        }
        std::sort(places.begin(), places.end());
        std::vector<std::uint64_t> want;
        for (const auto& place : places) {
            want.push_back(std::get<2>(place));
        }
        return want;
    };
    // Keys sharing buckets modulo 193 (5, 198, 391, ...), inserted out of order.
    const std::uint64_t keys[] = {391, 5,   198,  7,    200, 584,  2,   393,  195,
                                  777, 970, 9,    1163, 11,  202,  586, 1356, 4,
                                  197, 390, 1549, 1742, 13,  1935, 206, 399};
    for (std::size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
        ASSERT_TRUE(table.insert(keys[i]).second);
        inserted.push_back(keys[i]);
        // A refused insertion must also leave the order alone: the key keeps its place and does
        // not become the newest, which the comparison below would show.
        EXPECT_FALSE(table.insert(keys[i]).second);
        if (i % 4 == 3) {
            // At i = 3 the vector holds 391, 5, 198, 7 and loses 5. The expected order is then
            // 198, 391, 7: bucket 5 with the newer key first, then bucket 7.
            const std::uint64_t gone = inserted[1];
            EXPECT_EQ(table.erase(gone), 1u);
            inserted.erase(inserted.begin() + 1);
        }
        const std::vector<std::uint64_t> want = expected_order();
        ASSERT_EQ(std::vector<std::uint64_t>(table.begin(), table.end()), want) << "step " << i;
        EXPECT_EQ(table.bucket_count(), 193u);
        // A found element iterates on in table order.
        const auto found = table.find(want.front());
        ASSERT_NE(found, table.end());
        EXPECT_EQ(std::vector<std::uint64_t>(found, table.end()), want);
        // Bucket 2 is empty until key 2 arrives and bucket 9 until key 9 does, so the first steps
        // also check that visiting an empty bucket yields nothing.
        for (const std::size_t bucket : {std::size_t{2}, std::size_t{5}, std::size_t{9}}) {
            std::vector<std::uint64_t> in_bucket;
            table.visit_bucket(bucket, [&in_bucket](std::uint64_t key) {
                in_bucket.push_back(key);
                // True asks for the next key. Bucket 5 holds several keys at once, and stopping
                // after the first would fail the comparison.
                return true;
            });
            std::vector<std::uint64_t> want_bucket;
            for (const std::uint64_t key : want) {
                if (key % 193 == bucket) {
                    want_bucket.push_back(key);
                }
            }
            EXPECT_EQ(in_bucket, want_bucket) << "step " << i << ", bucket " << bucket;
        }
    }
    // 26 insertions and 6 erasures leave 20 elements. If the small limit were raised to 20 or
    // more, the loop would no longer prove that the order survives the change to real buckets, and
    // this line would say so.
    EXPECT_GT(inserted.size(), Table::small_limit);
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.begin(), table.end());
}

// Two components on small automata with ported edges.
class ARTTest : public ::testing::Test {
protected:
    ARTTest() : c1(*Symbol::symbol("c1")), c2(*Symbol::symbol("c2")) {}

    CFANode* node(CFA& cfa, const std::string& name) {
        CFANode* result = cfa.create_node();
        result->set_name(name);
        return result;
    }
    // A null port leaves the edge without any expression, which is different from an empty port
    // name; `internal` relies on this to get an empty label text.
    static CFAEdge* edge(CFA& cfa, CFANode* from, CFANode* to, const char* port,
                         bool wait = false) {
        return cfa.add_edge(from,
                            port != nullptr ? new ASTIdExpression(new ASTName(port)) : nullptr,
                            nullptr, nullptr, to, false, wait);
    }
    // A state with c1 at `a` and c2 at `b`; a null node leaves the component out.
    ConcAbstractState* at(const CFANode* a, const CFANode* b) const {
        // Each call makes a new object, so two nodes at the same location never share a state, and
        // the location index has to match them by content. The tests pass the result straight to a
        // node and do not delete it themselves.
        auto* state = new ConcAbstractState();
        if (a != nullptr) {
            state->add_thread_state(c1, new AbstractState(a, nullptr));
        }
        if (b != nullptr) {
            state->add_thread_state(c2, new AbstractState(b, nullptr));
        }
        return state;
    }
    static Label* edge_label(const CFAEdge* e) {
        auto* label = new Label();
        label->edge = e;
        return label;
    }
    // The copy follows the container's own order, so a test expecting more than one leaf sorts
    // both sides first.
    static std::vector<ARTWithKernel::ARTNode*> leaves_of(const ARTWithKernel& art) {
        return std::vector<ARTWithKernel::ARTNode*>(art.leaves().begin(), art.leaves().end());
    }
    // Gives 0 both for a location that was never a key and for a key whose set has become empty.
    // Tests that care about the difference also check loc_nodes().size().
    static std::size_t count_at(const ARTWithKernel& art, const ConcLoc& location) {
        const auto found = art.loc_nodes().find(&location);
        return found == art.loc_nodes().end() ? 0 : found->second->size();
    }
    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t pos = text.find(part); pos != std::string::npos;
             pos = text.find(part, pos + 1)) {
            ++n;
        }
        return n;
    }

    const Symbol& c1;
    const Symbol& c2;
    // Members are initialised in declaration order: the nodes need their automaton and the edges
    // need their nodes. Moving an edge above its nodes would pass pointers that are not set yet.
    CFA cfa1{"c1"};
    CFA cfa2{"c2"};
    CFANode* a0 = node(cfa1, "a0");
    CFANode* a1 = node(cfa1, "a1");
    CFANode* b0 = node(cfa2, "b0");
    CFANode* b1 = node(cfa2, "b1");
    CFAEdge* p = edge(cfa1, a0, a1, "p");
    CFAEdge* q = edge(cfa2, b0, b1, "q");
    CFAEdge* r = edge(cfa1, a1, a0, "r");
    CFAEdge* wait = edge(cfa2, b1, b0, "wait_primitive", true);
    CFAEdge* internal = edge(cfa1, a1, a1, nullptr);
};

// Pins the precedence among a label's sources. Ports in a list are joined in list order without a
// separator, an edge without a port adds nothing, and a wait edge replaces the whole text even
// from the middle of the list.
TEST_F(ARTTest, LabelTexts) {
    BIPInteraction interaction("pq");
    auto with_edges = [](std::vector<const CFAEdge*> edges) {
        auto label = std::make_unique<Label>();
        label->edges = new std::vector<const CFAEdge*>(std::move(edges));
        return label;
    };
    std::unique_ptr<Label> single(edge_label(p));
    EXPECT_EQ(single->to_string(), "p");
    std::unique_ptr<Label> portless(edge_label(internal));
    EXPECT_EQ(portless->to_string(), "");
    Label started;
    started.interaction = &interaction;
    EXPECT_EQ(started.to_string(), "pq");
    EXPECT_EQ(with_edges({p, q, r})->to_string(), "pqr");
    EXPECT_EQ(with_edges({p, internal, q})->to_string(), "pq");
    EXPECT_EQ(with_edges({p, wait, q})->to_string(), "wait_primitive");
    EXPECT_EQ(with_edges({})->to_string(), "");
    EXPECT_EQ(Label().to_string(), "");
    // An edge wins over the list and the interaction.
    std::unique_ptr<Label> both = with_edges({q, r});
    both->edge = p;
    both->interaction = &interaction;
    EXPECT_EQ(both->to_string(), "p");
}

TEST_F(ARTTest, GrowthKeepsLeavesLocationsAndCounters) {
    ARTWithKernel art;
    ARTWithKernel::ARTNode* root = art.create_node(at(a0, b0));
    art.set_root(root);
    EXPECT_EQ(leaves_of(art), std::vector<ARTWithKernel::ARTNode*>{root});
    // A node without children counts as fully expanded, so this holds for a fresh root that nobody
    // has worked on.
    EXPECT_TRUE(root->fully_expanded());
    EXPECT_EQ(root->mark(), ARTWithKernel::ARTNode::UNMARKED);
    EXPECT_EQ(root->stamp(), 0u);
    EXPECT_EQ(root->label(), nullptr);

    Label* lp = edge_label(p);
    ARTWithKernel::ARTNode* n1 = root->add_child(lp, at(a1, b0));
    Label* lq = edge_label(q);
    ARTWithKernel::ARTNode* n2 = root->add_child(lq, at(a0, b1));
    // Returns to the root's location with a separate state object, which gives one location set
    // with two members.
    ARTWithKernel::ARTNode* n3 = n1->add_child(edge_label(r), at(a0, b0));
    EXPECT_EQ(n1->parent(), root);
    EXPECT_EQ(n1->label(), lp);
    EXPECT_EQ(root->child(*lp), n1);
    EXPECT_EQ(root->child(*lq), n2);
    // Looking up a label that leads to no child yields null and must not add one.
    EXPECT_EQ(n2->child(*lp), nullptr);
    EXPECT_EQ(art.size(), 4u);
    EXPECT_EQ(art.created(), 4u);
    EXPECT_GT(n3->id(), n2->id());
    EXPECT_GT(n2->id(), n1->id());

    std::vector<ARTWithKernel::ARTNode*> leaves = leaves_of(art);
    // Sorting by address only makes the two sides comparable; the order of the leaves is not under
    // test.
    std::sort(leaves.begin(), leaves.end());
    std::vector<ARTWithKernel::ARTNode*> want{n2, n3};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(leaves, want);
    EXPECT_EQ(count_at(art, root->state()->conc_location()), 2u); // root and n3
    EXPECT_EQ(count_at(art, n1->state()->conc_location()), 1u);
    // Four nodes share three locations, because the root and n3 are both at (a0, b0).
    EXPECT_EQ(art.loc_nodes().size(), 3u);
}

// A covered node knows its covering node until it is marked otherwise or the covering node
// leaves the tree; a covering node that goes first leaves no dangling link behind.
TEST_F(ARTTest, CoveringLinksLastWhileBothNodesDo) {
    ARTWithKernel art;
    ARTWithKernel::ARTNode* root = art.create_node(at(a0, b0));
    art.set_root(root);
    ARTWithKernel::ARTNode* n1 = root->add_child(edge_label(p), at(a1, b0));
    ARTWithKernel::ARTNode* n2 = n1->add_child(edge_label(q), at(a1, b1));
    ARTWithKernel::ARTNode* n3 = root->add_child(edge_label(r), at(a1, b1));
    ARTWithKernel::ARTNode* n4 = root->add_child(edge_label(q), at(a1, b0));
    // n2 and n1 are stamped before n3 is covered, so the stamp comparison below shows that
    // covering also takes a fresh, later stamp.
    n2->mark_stamped(ARTWithKernel::ARTNode::EXPANDED);
    n1->mark_stamped(ARTWithKernel::ARTNode::EXPANDED);

    n3->cover_by(*n2);
    EXPECT_EQ(n3->mark(), ARTWithKernel::ARTNode::COVERED);
    EXPECT_GT(n3->stamp(), n1->stamp());
    EXPECT_EQ(n3->covering(), n2);
    // The link must end in each of two ways, through unmark and through a new mark. n4 is covered
    // again after each, so that it still has a link when n1 is deleted.
    n4->cover_by(*n1);
    n4->unmark();
    EXPECT_EQ(n4->covering(), nullptr);
    n4->cover_by(*n1);
    n4->mark_stamped(ARTWithKernel::ARTNode::EXPANDED);
    EXPECT_EQ(n4->covering(), nullptr);
    n4->cover_by(*n1);

    // The covering nodes go with n1's subtree; the covered ones stay, without a link.
    delete n1;
    EXPECT_EQ(n3->covering(), nullptr);
    EXPECT_EQ(n4->covering(), nullptr);
    EXPECT_EQ(n3->mark(), ARTWithKernel::ARTNode::COVERED);

    // A covered node that goes first leaves its covering node's list.
    ARTWithKernel::ARTNode* n5 = root->add_child(edge_label(p), at(a0, b1));
    n3->mark_stamped(ARTWithKernel::ARTNode::EXPANDED);
    // Deleting n5 first must take it off n3's list of covered nodes; otherwise deleting n3 would
    // reach into freed memory to clear a link.
    n5->cover_by(*n3);
    delete n5;
    delete n3;
    // The root and n4 are left.
    EXPECT_EQ(art.size(), 2u);
}

TEST_F(ARTTest, DeletingASubtreeCleansEveryIndex) {
    ARTWithKernel art;
    ARTWithKernel::ARTNode* root = art.create_node(at(a0, b0));
    art.set_root(root);
    ARTWithKernel::ARTNode* n1 = root->add_child(edge_label(p), at(a1, b0));
    ARTWithKernel::ARTNode* n2 = n1->add_child(edge_label(q), at(a1, b1));
    ARTWithKernel::ARTNode* n3 = n1->add_child(edge_label(r), at(a0, b0));
    ARTWithKernel::ARTNode* n4 = n2->add_child(edge_label(r), at(a0, b1));
    // n2 appears twice and the root sits between doomed nodes, so the cleanup has to remove every
    // occurrence and keep the survivor. Both lists are registered, as the tree must clean more
    // than one.
    auto* list = new ARTWithKernel::work_list_t{n2, root, n4, n2, n3};
    auto* other = new ARTWithKernel::work_list_t{n4};
    art.register_work_list(list);
    art.register_work_list(other);
    // Copied by value, like last_id below, because n2 and n4 no longer exist when the values are
    // compared.
    const ConcLoc a1b1 = n2->state()->conc_location();
    const std::size_t keys = art.loc_nodes().size();
    const std::uint64_t last_id = n4->id();

    delete n1;
    EXPECT_EQ(art.size(), 1u);
    EXPECT_EQ(art.created(), 5u);
    // Created and removed only count upwards, so the size is their difference: 5 - 4 = 1. Adding
    // n5 later gives 6 - 4 = 2.
    EXPECT_EQ(art.removed(), 4u);
    EXPECT_EQ(art.size(), art.created() - art.removed());
    EXPECT_EQ(*list, ARTWithKernel::work_list_t{root});
    EXPECT_TRUE(other->empty());
    EXPECT_TRUE(root->children().empty());
    // With its only child gone the root becomes a leaf again, and it stops being one once n5 is
    // added.
    EXPECT_EQ(leaves_of(art), std::vector<ARTWithKernel::ARTNode*>{root});
    // The keys stay, their sets lose the deleted nodes.
    EXPECT_EQ(art.loc_nodes().size(), keys);
    EXPECT_EQ(count_at(art, a1b1), 0u);
    EXPECT_EQ(count_at(art, root->state()->conc_location()), 1u);

    // Ids keep growing after deletions, for nodes and labels alike.
    Label* fresh = edge_label(p);
    ARTWithKernel::ARTNode* n5 = root->add_child(fresh, at(a1, b0));
    EXPECT_GT(n5->id(), last_id);
    EXPECT_EQ(art.size(), 2u);
    EXPECT_EQ(leaves_of(art), std::vector<ARTWithKernel::ARTNode*>{n5});
}

TEST_F(ARTTest, RestatingMovesANodeBetweenLocations) {
    ARTWithKernel art;
    ARTWithKernel::ARTNode* root = art.create_node(at(a0, b0));
    art.set_root(root);
    ARTWithKernel::ARTNode* n1 = root->add_child(edge_label(p), at(a1, b0));
    // A copy, so the lookup after the change does not depend on the state being replaced.
    const ConcLoc a1b0 = n1->state()->conc_location();
    const std::size_t keys = art.loc_nodes().size();

    n1->set_abstract_state(at(a1, b1));
    EXPECT_EQ(count_at(art, a1b0), 0u);
    EXPECT_EQ(count_at(art, n1->state()->conc_location()), 1u);
    // (a1, b1) is a new key, and (a1, b0) stays as a key with an empty set, so the index grows by
    // one although no node was added.
    EXPECT_EQ(art.loc_nodes().size(), keys + 1);

    // A state without a full location is in no set and prints an empty label.
    const ConcLoc a1b1 = n1->state()->conc_location();
    n1->set_abstract_state(at(a1, nullptr));
    EXPECT_EQ(count_at(art, a1b1), 0u);
    n1->set_abstract_state(nullptr);
    EXPECT_EQ(n1->state(), nullptr);
    // The parent has no state at all at this point, so adding a child must not read the parent's
    // location.
    ARTWithKernel::ARTNode* bare = n1->add_child(edge_label(r), new ConcAbstractState());
    EXPECT_EQ(ARTWithKernel::location_of(bare->state()), nullptr);
    std::ostringstream out;
    bare->build_dot_node(out);
    EXPECT_EQ(out.str(), std::to_string(bare->id()) + " [ shape=circle, label=\"\" ];");
}

// A tree far deeper than a small stack holds frames for: drawing it, deleting a subtree and
// deleting the tree walk it without recursion.
TEST_F(ARTTest, DeepTreesNeedNoDeepStack) {
    // The whole life of the tree runs inside the callback, so one stack frame per level would
    // overflow in any of the three walks.
    test_support::on_small_stack(
        [this] {
            auto art = std::make_unique<ARTWithKernel>();
            ARTWithKernel::ARTNode* node = art->create_node(at(a0, b0));
            art->set_root(node);
            const std::size_t depth = 10000;
            ARTWithKernel::ARTNode* middle = nullptr;
            for (std::size_t i = 1; i < depth; ++i) {
                node =
                    node->add_child(edge_label(i % 2 == 1 ? p : r), at(i % 2 == 1 ? a1 : a0, b0));
                // Remembers the node 5000 steps below the root. The path has 10000 nodes, so that
                // node's subtree holds the lower 5000 and the upper 5000 stay.
                middle = i == depth / 2 ? node : middle;
            }
            std::ostringstream out;
            art->build_dot(out);
            EXPECT_EQ(count(out.str(), "shape=circle"), depth);
            EXPECT_EQ(count(out.str(), " -> "), depth - 1);
            // The deepest edge statement comes first, the root's last.
            EXPECT_LT(out.str().find(std::to_string(node->parent()->id()) + " -> "),
                      out.str().find(std::to_string(art->root()->id()) + " -> "));

            // Read before the deletion, since middle cannot be asked afterwards. The parent then
            // has no child left and is the only leaf.
            ARTWithKernel::ARTNode* parent = middle->parent();
            delete middle;
            EXPECT_EQ(art->size(), depth / 2);
            EXPECT_EQ(art->removed(), depth / 2);
            EXPECT_EQ(leaves_of(*art), std::vector<ARTWithKernel::ARTNode*>{parent});
            // The two locations alternate along the path.
            EXPECT_EQ(count_at(*art, art->root()->state()->conc_location()) +
                          count_at(*art, parent->state()->conc_location()),
                      depth / 2);
            // Deletes the remaining 5000 nodes here, still on the small stack, and not later in
            // the unique_ptr's destructor.
            art.reset();
        },
        128);
}

TEST_F(ARTTest, DotText) {
    ARTWithKernel single;
    single.set_root(single.create_node(at(a0, b0)));
    std::ostringstream one;
    single.build_dot(one);
    const std::string root_id = std::to_string(single.root()->id());
    EXPECT_EQ(one.str(), "digraph ART { \n" + root_id +
                             " [ shape=circle, label=\"<[c1; a0], [c2; b0]>\" ];}\n");

    ARTWithKernel art;
    ARTWithKernel::ARTNode* root = art.create_node(at(a0, b0));
    art.set_root(root);
    ARTWithKernel::ARTNode* n1 = root->add_child(edge_label(p), at(a1, b0));
    ARTWithKernel::ARTNode* n2 = n1->add_child(edge_label(q), at(a1, b1));
    ARTWithKernel::ARTNode* n3 = root->add_child(edge_label(q), at(a0, b1));
    // n3's child is created just to be deleted with it; its id is saved first, as the node is gone
    // when the text is searched.
    const std::string gone = std::to_string(n3->add_child(edge_label(p), at(a1, b1))->id());
    delete n3;
    std::ostringstream out;
    art.build_dot(out);
    const std::string text = out.str();
    const auto id = [](const ARTWithKernel::ARTNode* n) { return std::to_string(n->id()); };
    // Node statements come parent first, while an edge statement comes after those of the subtree
    // below it: n1 -> n2 is written before root -> n1. Changing the walk changes this text even if
    // the graph stays the same.
    EXPECT_EQ(text,
              "digraph ART { \n" + id(root) + " [ shape=circle, label=\"<[c1; a0], [c2; b0]>\" ];" +
                  id(n1) + " [ shape=circle, label=\"<[c1; a1], [c2; b0]>\" ];" + id(n2) +
                  " [ shape=circle, label=\"<[c1; a1], [c2; b1]>\" ];" + id(n1) + " -> " + id(n2) +
                  " [ label=\"q\" ];" + id(root) + " -> " + id(n1) + " [ label=\"p\" ];}\n");
    EXPECT_EQ(count(text, "shape=circle"), art.size());
    // An id is followed by " [" both in its node statement and as the target of an edge, so this
    // one search covers both uses.
    EXPECT_EQ(count(text, gone + " ["), 0u);
}

} // namespace
} // namespace tarnwick
