/*
 * Checks the automaton graph itself: how ids are handed out, and how nodes and edges are added,
 * moved and removed. An edge is recorded twice, in the out_edges of its source and the in_edges of
 * its destination, and the tests look at both sides after a change. Operations that involve a node
 * or edge of another automaton are expected to change nothing. Id counters are shared by the
 * automata of the process, so ids are compared with one another or with fresh_id, not with literal
 * numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "src/cfa/cfa.h"

namespace tarnwick {
namespace {

// Returns a raw pointer that the edge takes over when add_edge succeeds; after a refusal it still
// belongs to the caller.
ASTIdExpression* port(const std::string& name) {
    return new ASTIdExpression(new ASTName(name));
}

// Keeps the iteration order of the set without sorting, so comparing the result also checks the
// order of the edges.
std::vector<std::uint64_t> ids_of(const CFANode::EdgeSet& edges) {
    std::vector<std::uint64_t> ids;
    for (const CFAEdge* edge : edges) {
        ids.push_back(edge->id());
    }
    return ids;
}

// An automaton with its entry, as the builders make them.
std::unique_ptr<CFA> automaton(const std::string& name) {
    auto cfa = std::make_unique<CFA>(name);
    cfa->set_entry(cfa->create_node());
    return cfa;
}

// With n as the id of the first entry, the second node gets n+1 and the entry of the other
// automaton n+2.
TEST(CFA, NodeIdsRunOnAcrossAutomata) {
    auto first = automaton("a");
    CFANode* last = first->create_node();
    auto second = automaton("b");
    EXPECT_EQ(second->entry()->id(), last->id() + 1);
    EXPECT_EQ(first->entry()->id() + 1, last->id());
}

TEST(CFA, NewNodeIsBlank) {
    auto cfa = automaton("a");
    CFANode* node = cfa->create_node();
    EXPECT_EQ(node->name(), "");
    EXPECT_FALSE(node->target());
    EXPECT_FALSE(node->wait_location());
    EXPECT_EQ(node->line_no(), 0u);
    EXPECT_TRUE(node->in_edges().empty());
    EXPECT_TRUE(node->out_edges().empty());
    EXPECT_EQ(&node->cfa(), cfa.get());
    EXPECT_EQ(cfa->nodes().size(), 2u);
    EXPECT_FALSE(cfa->has_target());
}

TEST(CFA, ParallelEdgesAreKeptInCreationOrder) {
    auto cfa = automaton("a");
    CFANode* to = cfa->create_node();
    CFAEdge* first = cfa->add_edge(cfa->entry(), port("p"), nullptr, nullptr, to, false, false);
    // The last two flags are internal and wait, in that order, as the checks on `second` confirm.
    // The edge has the same ends as the first one, and the sets must still keep both.
    CFAEdge* second = cfa->add_edge(cfa->entry(), port("q"), nullptr, nullptr, to, true, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->id(), first->id() + 1);
    EXPECT_EQ(ids_of(cfa->entry()->out_edges()),
              (std::vector<std::uint64_t>{first->id(), second->id()}));
    EXPECT_EQ(ids_of(to->in_edges()), ids_of(cfa->entry()->out_edges()));
    EXPECT_EQ(second->port()->name()->name(), "q");
    EXPECT_TRUE(second->internal());
    EXPECT_FALSE(second->wait());
}

TEST(CFA, EdgeWithForeignNodeIsRefused) {
    auto cfa = automaton("a");
    auto other = automaton("b");
    // Remembered to show that a refusal comes before an id is taken; otherwise a failed call would
    // leave a gap in the numbering.
    const std::uint64_t next_edge = CFAEdge::fresh_id;
    std::unique_ptr<ASTIdExpression> label(port("p"));
    EXPECT_EQ(
        cfa->add_edge(cfa->entry(), label.get(), nullptr, nullptr, other->entry(), false, false),
        nullptr);
    EXPECT_EQ(CFAEdge::fresh_id, next_edge);
    EXPECT_TRUE(cfa->entry()->out_edges().empty());
    EXPECT_TRUE(other->entry()->in_edges().empty());
    // The refused port is still the caller's: `label` frees it.
}

TEST(CFA, EntryIsNeverRemovedByRemoveNode) {
    auto cfa = automaton("a");
    CFANode* entry = cfa->entry();
    cfa->remove_node(entry);
    EXPECT_EQ(cfa->entry(), entry);
    EXPECT_EQ(cfa->nodes().size(), 1u);
}

// The self-loop is in both edge sets of the node, so a removal that goes through the two sets
// meets it twice but may delete it only once. The edges from the entry and to `after` must also
// leave the sets of those surviving nodes.
TEST(CFA, RemovingANodeDeletesItsEdgesAndASelfLoopOnce) {
    auto cfa = automaton("a");
    CFANode* node = cfa->create_node();
    CFANode* after = cfa->create_node();
    cfa->add_edge(cfa->entry(), nullptr, nullptr, nullptr, node, true, false);
    cfa->add_edge(node, port("loop"), nullptr, nullptr, node, false, false);
    cfa->add_edge(node, port("on"), nullptr, nullptr, after, false, false);
    cfa->remove_node(node);
    EXPECT_EQ(cfa->nodes().size(), 2u);
    EXPECT_TRUE(cfa->entry()->out_edges().empty());
    EXPECT_TRUE(after->in_edges().empty());
}

TEST(CFA, MovedEdgeChangesEndsOnly) {
    auto cfa = automaton("a");
    CFANode* a = cfa->create_node();
    CFANode* b = cfa->create_node();
    CFAEdge* edge = cfa->add_edge(cfa->entry(), port("p"), nullptr, nullptr, a, false, false);
    const std::uint64_t id = edge->id();

    // The edge starts as entry -> a, is for a moment the self-loop a -> a, and ends as a -> b.
    // Each move must take it out of the old set and put it into the new one while its id stays the
    // same.
    cfa->move_edge_from(edge, a);
    cfa->move_edge_to(edge, b);
    EXPECT_EQ(&edge->from(), a);
    EXPECT_EQ(&edge->to(), b);
    EXPECT_EQ(edge->id(), id);
    EXPECT_TRUE(cfa->entry()->out_edges().empty());
    EXPECT_TRUE(a->in_edges().empty());
    EXPECT_EQ(ids_of(a->out_edges()), std::vector<std::uint64_t>{id});
    EXPECT_EQ(ids_of(b->in_edges()), std::vector<std::uint64_t>{id});

    // Moves to a node of another automaton are ignored, and so is a removal requested from an
    // automaton that does not hold the edge.
    auto other = automaton("b");
    cfa->move_edge_from(edge, other->entry());
    cfa->move_edge_to(edge, other->entry());
    EXPECT_EQ(&edge->from(), a);
    EXPECT_EQ(&edge->to(), b);
    other->remove_edge(edge);
    EXPECT_EQ(a->out_degree(), 1u);
    cfa->remove_edge(edge);
    EXPECT_EQ(a->out_degree(), 0u);
    EXPECT_TRUE(b->in_edges().empty());
}

TEST(CFA, NodeAddsOnlyEdgesThatEndAtIt) {
    auto cfa = automaton("a");
    CFANode* a = cfa->create_node();
    CFANode* b = cfa->create_node();
    CFAEdge* edge = cfa->add_edge(a, nullptr, nullptr, nullptr, b, false, false);
    // The edge runs from a to b, so a refuses it as incoming and b refuses it as outgoing.
    a->add_in_edge(*edge);
    b->add_out_edge(*edge);
    EXPECT_TRUE(a->in_edges().empty());
    EXPECT_TRUE(b->out_edges().empty());
    // Removing an edge that the set does not hold has no effect.
    a->remove_in_edge(*edge);
    // This takes the edge out of one side only; a still lists it as outgoing until add_in_edge
    // restores the pair below.
    b->remove_in_edge(*edge);
    EXPECT_TRUE(b->in_edges().empty());
    b->add_in_edge(*edge);
    EXPECT_EQ(b->in_edges().size(), 1u);
}

TEST(CFA, SetEntryRefusesForeignNode) {
    auto cfa = automaton("a");
    auto other = automaton("b");
    CFANode* entry = cfa->entry();
    cfa->set_entry(other->entry());
    EXPECT_EQ(cfa->entry(), entry);
}

// Reachability from the entry decides, not the number of incoming edges: behind_orphan has one,
// but only from orphan. The edge from behind_orphan to reached goes too, so reached drops from
// three incoming edges to two, from the entry and from loop.
TEST(CFA, RemoveUnreachableNodes) {
    auto cfa = automaton("a");
    CFANode* reached = cfa->create_node();
    CFANode* loop = cfa->create_node();
    CFANode* orphan = cfa->create_node();
    CFANode* behind_orphan = cfa->create_node();
    cfa->add_edge(cfa->entry(), nullptr, nullptr, nullptr, reached, true, false);
    cfa->add_edge(reached, nullptr, nullptr, nullptr, loop, false, false);
    cfa->add_edge(loop, nullptr, nullptr, nullptr, reached, false, false);
    cfa->add_edge(orphan, nullptr, nullptr, nullptr, behind_orphan, false, false);
    cfa->add_edge(behind_orphan, nullptr, nullptr, nullptr, reached, false, false);
    // Copied now, since both nodes are gone after the call.
    const std::uint64_t orphan_id = orphan->id();
    const std::uint64_t behind_id = behind_orphan->id();

    cfa->remove_unreachable_nodes();
    std::vector<std::uint64_t> left;
    for (const CFANode* node : cfa->nodes()) {
        left.push_back(node->id());
    }
    // Sorting makes the check independent of the order of nodes(); the expected ids rise because
    // the nodes were created in that order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::uint64_t>{cfa->entry()->id(), reached->id(), loop->id()}));
    EXPECT_EQ(std::count(left.begin(), left.end(), orphan_id), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), behind_id), 0);
    EXPECT_EQ(reached->in_edges().size(), 2u);

    cfa->remove_unreachable_nodes();
    EXPECT_EQ(cfa->nodes().size(), 3u);
}

} // namespace
} // namespace tarnwick
