/*
 * Checks the transformation that splits a location into the location and a wait location. A
 * reachable location that has outgoing steps and is not the entry keeps a single wait_primitive
 * edge to a new node named "I_" plus its own name, and that node takes over the old steps. The
 * tests build small graphs by node index, transform them in place and compare edges_of, which
 * lists edges by creation, so moved edges come before the new wait edges. Edges are moved and not
 * copied, which is why pointers obtained earlier stay usable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/cfa/cfa_helpers.h"
#include "src/cfa/cfa_transformer.h"

namespace tarnwick::testing {
namespace {

using Texts = std::vector<std::string>;

// The caller hands the new expression to an edge, which takes it over.
ASTIdExpression* port_id(const std::string& name) {
    return new ASTIdExpression(new ASTName(name));
}

// An automaton built by hand: node 0 is the entry "Init", the others are named by `names`.
struct Automaton {
    std::vector<std::unique_ptr<CFA>> cfas;
    std::vector<CFANode*> nodes;

    explicit Automaton(const Texts& names) {
        cfas.push_back(std::make_unique<CFA>("c"));
        CFA& cfa = *cfas.back();
        cfa.set_entry(cfa.create_node());
        cfa.entry()->set_name("Init");
        nodes.push_back(cfa.entry());
        for (const std::string& name : names) {
            nodes.push_back(cfa.create_node());
            nodes.back()->set_name(name);
            nodes.back()->set_line_no(static_cast<std::uint32_t>(nodes.size()));
        }
    }
    CFA& cfa() { return *cfas.front(); }
    CFAEdge* edge(std::size_t from, std::size_t to, const std::string& label, bool internal) {
        return cfa().add_edge(nodes[from], port_id(label), nullptr, nullptr, nodes[to], internal,
                              false);
    }
    void transform() { CFATransformer().transform_cfa(cfas); }
};

TEST(CFATransformer, WaitLocationTakesOverTheOutEdges) {
    Automaton a({"l0", "l1"});
    a.edge(0, 1, "BIPInitialization", true);
    CFAEdge* forward = a.edge(1, 2, "p", false);
    CFAEdge* loop = a.edge(1, 1, "q", true);
    const std::uint64_t forward_id = forward->id();
    a.transform();

    // l1 has no outgoing step and is not split. The loop q now runs from I_l0 to l0 and not back
    // to I_l0, so every round passes through the wait edge again.
    EXPECT_EQ(edges_of(a.cfa()), (Texts{"Init -> l0 : BIPInitialization", "I_l0 -> l1 : p",
                                        "I_l0 -> l0 : q", "l0 -> I_l0 : wait_primitive"}));
    const CFANode& l0 = *a.nodes[1];
    ASSERT_EQ(l0.out_degree(), 1u);
    const CFAEdge& wait = **l0.out_edges().begin();
    EXPECT_TRUE(wait.wait());
    EXPECT_FALSE(wait.internal());
    EXPECT_EQ(wait.guard(), nullptr);
    EXPECT_EQ(wait.action(), nullptr);
    const CFANode& waiting = wait.to();
    EXPECT_TRUE(waiting.wait_location());
    EXPECT_FALSE(l0.wait_location());
    EXPECT_EQ(waiting.line_no(), l0.line_no());
    EXPECT_EQ(forward->id(), forward_id);
    EXPECT_TRUE(loop->internal());
    EXPECT_EQ(&loop->from(), &waiting);
    EXPECT_EQ(&loop->to(), &l0);
}

TEST(CFATransformer, LocationReachedTwiceGetsOneWaitLocation) {
    Automaton a({"s", "u", "t"});
    a.edge(0, 1, "init", true);
    a.edge(1, 2, "p", false);
    a.edge(1, 3, "p", false);
    a.edge(2, 3, "q", false);
    a.edge(3, 1, "r", false);
    a.transform();
    // t is reached from s and from u but is split once. The wait edge of t comes before that of u,
    // although the edge to u was created first: the walk continues with the destination it met
    // last.
    EXPECT_EQ(edges_of(a.cfa()), (Texts{"Init -> s : init", "I_s -> u : p", "I_s -> t : p",
                                        "I_u -> t : q", "I_t -> s : r", "s -> I_s : wait_primitive",
                                        "t -> I_t : wait_primitive", "u -> I_u : wait_primitive"}));
}

// Three reasons to stay unsplit: Init is the entry, dead has no outgoing step, and island has one
// but cannot be reached, so its edge to s keeps its source.
TEST(CFATransformer, EntryDeadlocksAndUnreachableLocationsStay) {
    Automaton a({"s", "dead", "island"});
    a.edge(0, 1, "init", true);
    a.edge(1, 2, "p", false);
    a.edge(3, 1, "q", false);
    a.transform();
    EXPECT_EQ(edges_of(a.cfa()), (Texts{"Init -> s : init", "I_s -> dead : p", "island -> s : q",
                                        "s -> I_s : wait_primitive"}));
}

TEST(CFATransformer, NewIdsFollowTheWalk) {
    Automaton a({"s", "t"});
    a.edge(0, 1, "init", true);
    a.edge(1, 2, "p", false);
    a.edge(2, 1, "q", false);
    // fresh_id is the next id to be handed out, so reading both counters before the run predicts
    // the new ids: s takes these values and t the ones after them.
    const std::uint64_t node_id = CFANode::fresh_id;
    const std::uint64_t edge_id = CFAEdge::fresh_id;
    a.transform();
    const CFAEdge& wait_s = **a.nodes[1]->out_edges().begin();
    const CFAEdge& wait_t = **a.nodes[2]->out_edges().begin();
    EXPECT_EQ(wait_s.to().id(), node_id);
    EXPECT_EQ(wait_s.id(), edge_id);
    EXPECT_EQ(wait_t.to().id(), node_id + 1);
    EXPECT_EQ(wait_t.id(), edge_id + 1);
}

// The transformation does not detect an earlier run. The second one moves the wait edge of s to
// another new node, giving s -> second -> first -> s, while the existing wait location is not
// split again.
TEST(CFATransformer, SecondRunAddsASecondWaitStep) {
    Automaton a({"s"});
    a.edge(0, 1, "init", true);
    a.edge(1, 1, "p", false);
    a.transform();
    const CFANode& first = (*a.nodes[1]->out_edges().begin())->to();
    a.transform();
    ASSERT_EQ(a.nodes[1]->out_degree(), 1u);
    const CFAEdge& step = **a.nodes[1]->out_edges().begin();
    const CFANode& second = step.to();
    EXPECT_NE(&second, &first);
    EXPECT_TRUE(step.wait());
    ASSERT_EQ(second.out_degree(), 1u);
    EXPECT_TRUE((*second.out_edges().begin())->wait());
    EXPECT_EQ(&(*second.out_edges().begin())->to(), &first);
    // "I_s -> I_s" is no self-loop: it joins two different nodes that carry the same name.
    EXPECT_EQ(edges_of(a.cfa()),
              (Texts{"Init -> s : init", "I_s -> s : p", "I_s -> I_s : wait_primitive",
                     "s -> I_s : wait_primitive"}));
}

TEST(CFATransformer, ListIsTransformedInOrder) {
    BuiltModel built =
        build_model("package P port type E() atom type A() export port E p() place a "
                    "initial to a on p from a to a end connector type K(E x) define x on x "
                    "provided (true) end compound type T() component A c1() component A c2() "
                    "connector K k(c1.p) end end BIPTARGET (c1.a)");
    std::vector<std::unique_ptr<CFA>>& cfas = built.cfas;
    ASSERT_EQ(cfas.size(), 2u);
    // Both components have a single location with one step, so each automaton gains exactly one
    // node, and the ids show that the first in the list was handled first.
    const std::uint64_t node_id = CFANode::fresh_id;
    CFATransformer().transform_cfa(cfas);
    EXPECT_EQ(node_named(*cfas[0], "I_a")->id(), node_id);
    EXPECT_EQ(node_named(*cfas[1], "I_a")->id(), node_id + 1);
}

} // namespace
} // namespace tarnwick::testing
