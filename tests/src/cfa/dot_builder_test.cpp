/*
 * Compares the DOT text written by DotBuilder character by character with text put together from
 * the real node ids, which differ with the number of nodes made earlier in the process. Drawing
 * builds a small automaton and supplies the expected lines for its nodes and edges. The expected
 * strings also fix the walk: the statement of the entry comes first, then, for each outgoing edge
 * of the node being expanded, the statement of the destination unless it was already expanded, and
 * then the edge itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/src/cfa/cfa_helpers.h"

namespace tarnwick::testing {
namespace {

// Allocated for an edge or an expression tree that takes it over, so each use needs a new one.
ASTIdExpression* edge_port(const std::string& name) {
    return new ASTIdExpression(new ASTName(name));
}

std::string id(const CFANode* node) {
    return std::to_string(node->id());
}

struct Drawing {
    std::unique_ptr<CFA> cfa = std::make_unique<CFA>("A");
    std::vector<CFANode*> nodes;

    // Node 0 is the entry.
    explicit Drawing(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            nodes.push_back(cfa->create_node());
        }
        // Needs a count of at least 1, since nodes[0] is read.
        cfa->set_entry(nodes[0]);
    }
    void edge(std::size_t from, std::size_t to) {
        cfa->add_edge(nodes[from], nullptr, nullptr, nullptr, nodes[to], false, false);
    }
    std::string node_line(std::size_t i, const std::string& shape) const {
        return id(nodes[i]) + " [ shape=" + shape + ", label=\"" + nodes[i]->name() + "\" ];\n";
    }
    // Without a line end, as draw_cfa_edge writes a single edge; edge_line adds the line end found
    // in a complete drawing.
    std::string edge_statement(std::size_t from, std::size_t to, const std::string& label) const {
        return id(nodes[from]) + " -> " + id(nodes[to]) + " [ label=\"" + label + "\" ];";
    }
    std::string edge_line(std::size_t from, std::size_t to, const std::string& label) const {
        return edge_statement(from, to, label) + "\n";
    }
};

TEST(DotBuilder, InitialisationEdgeAutomaton) {
    Drawing drawing(2);
    drawing.nodes[0]->set_name("Init");
    drawing.nodes[1]->set_name("l0");
    drawing.cfa->add_edge(drawing.nodes[0], edge_port("BIPInitialization"), nullptr, nullptr,
                          drawing.nodes[1], true, false);
    EXPECT_EQ(dot_of(*drawing.cfa), "digraph A { \n" + drawing.node_line(0, "doublecircle") +
                                        drawing.node_line(1, "circle") +
                                        drawing.edge_line(0, 1, "BIPInitialization") + "}\n");
}

// Being the entry outweighs being a target: node 0 is both and gets doublecircle, node 1 is only a
// target and gets Mcircle, and node 2 is neither and gets circle.
TEST(DotBuilder, Shapes) {
    Drawing drawing(3);
    drawing.nodes[0]->set_target(true);
    drawing.nodes[1]->set_target(true);
    drawing.edge(0, 1);
    drawing.edge(0, 2);
    EXPECT_EQ(dot_of(*drawing.cfa),
              "digraph A { \n" + drawing.node_line(0, "doublecircle") +
                  drawing.node_line(1, "Mcircle") + drawing.edge_line(0, 1, "") +
                  drawing.node_line(2, "circle") + drawing.edge_line(0, 2, "") + "}\n");
}

TEST(DotBuilder, EdgeLabels) {
    // One combination of the optional parts of an edge and the label expected for it; a null port
    // stands for an edge without one.
    struct Case {
        const char* port;
        bool wait;
        bool guard;
        bool action;
        std::string label;
    };
    // The label is the port name, or "wait()" for a wait edge without a port, followed by the
    // guard in brackets and then the action. So a wait edge with only the guard x>0 gives "wait()"
    // and "[(x>0)]", while a port name replaces "wait()". The "; " at the end comes with the text
    // of the action statement.
    const std::vector<Case> cases = {
        {nullptr, false, false, false, ""},
        {nullptr, true, false, false, "wait()"},
        {"wait_primitive", true, false, false, "wait_primitive"},
        {"p", false, true, false, "p[(x>0)]"},
        {"p", false, false, true, "p(x=(x-1)) ; "},
        {"p", false, true, true, "p[(x>0)](x=(x-1)) ; "},
        {nullptr, false, true, true, "[(x>0)](x=(x-1)) ; "},
        {nullptr, true, true, false, "wait()[(x>0)]"},
    };
    for (const Case& c : cases) {
        // A new automaton for each case, and new guard and action trees below, because the edge
        // takes them over. The node ids therefore change from case to case, and edge_statement
        // reads them from the nodes.
        Drawing drawing(2);
        ASTExpression* guard = nullptr;
        ASTStatement* action = nullptr;
        if (c.guard) {
            guard = new ASTBinaryExpression(
                edge_port("x"), ASTBinaryExpression::OP_GT,
                new ASTLiteralExpression("0", ASTLiteralExpression::LIT_INT));
        }
        if (c.action) {
            action = new ASTExpressionStatement(new ASTBinaryExpression(
                edge_port("x"), ASTBinaryExpression::OP_ASSIGN,
                new ASTBinaryExpression(
                    edge_port("x"), ASTBinaryExpression::OP_MINUS,
                    new ASTLiteralExpression("1", ASTLiteralExpression::LIT_INT))));
        }
        const CFAEdge* edge =
            drawing.cfa->add_edge(drawing.nodes[0], c.port != nullptr ? edge_port(c.port) : nullptr,
                                  guard, action, drawing.nodes[1], false, c.wait);
        std::ostringstream out;
        DotBuilder(out).draw_cfa_edge(*edge);
        EXPECT_EQ(out.str(), drawing.edge_statement(0, 1, c.label));
    }
}

// Node 1 is written once for every edge that reaches it before it is expanded.
TEST(DotBuilder, NodeStatementRepeatsPerEdgeBeforeExpansion) {
    // The node met last is expanded first. Expanding 0 writes nodes 1 and 2, then 2 is expanded
    // while 1 still waits, so the edge 2 -> 1 writes the statement of node 1 a second time.
    Drawing before(3);
    before.edge(0, 1);
    before.edge(0, 2);
    before.edge(2, 1);
    EXPECT_EQ(dot_of(*before.cfa), "digraph A { \n" + before.node_line(0, "doublecircle") +
                                       before.node_line(1, "circle") + before.edge_line(0, 1, "") +
                                       before.node_line(2, "circle") + before.edge_line(0, 2, "") +
                                       before.node_line(1, "circle") + before.edge_line(2, 1, "") +
                                       "}\n");

    // The same edges with the first two created in the opposite order. Now 1 is met last and
    // expanded before 2, so the edge 2 -> 1 is written without repeating the node.
    Drawing after(3);
    after.edge(0, 2);
    after.edge(0, 1);
    after.edge(2, 1);
    EXPECT_EQ(dot_of(*after.cfa), "digraph A { \n" + after.node_line(0, "doublecircle") +
                                      after.node_line(2, "circle") + after.edge_line(0, 2, "") +
                                      after.node_line(1, "circle") + after.edge_line(0, 1, "") +
                                      after.edge_line(2, 1, "") + "}\n");
}

// Node 1 counts as expanded while its own edges are drawn, so the self-loop does not repeat its
// statement. Nodes 2 and 3 cannot be reached, and the edge 3 -> 1 is left out although it ends at
// a drawn node.
TEST(DotBuilder, SelfLoopAndUnreachableNodes) {
    Drawing drawing(4);
    drawing.edge(0, 1);
    drawing.edge(1, 1);
    drawing.edge(3, 1);
    EXPECT_EQ(dot_of(*drawing.cfa), "digraph A { \n" + drawing.node_line(0, "doublecircle") +
                                        drawing.node_line(1, "circle") +
                                        drawing.edge_line(0, 1, "") + drawing.edge_line(1, 1, "") +
                                        "}\n");
}

TEST(DotBuilder, UnnamedAutomaton) {
    CFA cfa("");
    cfa.set_entry(cfa.create_node());
    // The empty name still has a space on either side, which gives the two spaces after "digraph".
    EXPECT_EQ(dot_of(cfa),
              "digraph  { \n" + id(cfa.entry()) + " [ shape=doublecircle, label=\"\" ];\n}\n");
}

TEST(DotBuilder, NodeLabelIsTheDecimalId) {
    EXPECT_EQ(DotBuilder::node_label(0), "0");
    // The largest unsigned 64-bit value; a conversion through a signed or narrower type would
    // print something else, such as -1.
    EXPECT_EQ(DotBuilder::node_label(18446744073709551615u), "18446744073709551615");
}

} // namespace
} // namespace tarnwick::testing
