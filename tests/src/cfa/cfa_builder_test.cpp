/*
 * Checks the automata built from BIP models written as text. Each model is assembled from atom
 * types, component declarations, one connected port and a target list, then turned into one
 * automaton per component. The tests look automata up by component name and nodes by location
 * name, and compare edges as printed labels in order. One test runs the steps by hand: parse, type
 * check, take the scope from the checker, then let the builder visit the same tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/cfa/cfa_helpers.h"
#include "src/cfa/cfa_builder.h"

namespace tarnwick::testing {
namespace {

using Texts = std::vector<std::string>;

// A model of the given atom types whose compound declares `components` and connects the
// port `connected` (component "." port).
std::string model(const std::string& atoms, const std::string& components,
                  const std::string& connected, const std::string& target) {
    return "package P\n"
           "port type E()\n"
           "port type V(int v)\n" +
           atoms + "connector type K(E e)\n  define e\n  on e provided (true)\nend\n" +
           "compound type Top()\n" + components + "  connector K k(" + connected +
           ")\nend\nend\nBIPTARGET (" + target + ")\n";
}

// Covers a guarded transition, a self-loop with an action, an internal transition and a place that
// no transition mentions. Several tests rely on the order of these lines, both for edge order and
// for line numbers.
const std::string atom_a = "atom type A()\n"
                           "  data int x\n"
                           "  export port E p()\n"
                           "  place a0, a1, unused\n"
                           "  initial to a0\n"
                           "  on p from a0 to a1 provided (x > 0)\n"
                           "  on p from a1 to a1 do { x = x + 1; }\n"
                           "  internal from a1 to a0\n"
                           "end\n";
// Takes an argument and reads it in the initial action, so k must have its value before y = k
// runs.
const std::string atom_b = "atom type B(int k)\n"
                           "  data int y\n"
                           "  export port E q()\n"
                           "  place b0\n"
                           "  initial to b0 do { y = k; }\n"
                           "  on q from b0 to b0\n"
                           "end\n";

TEST(CFABuilder, AutomataComeGroupedByAtomTypeInDefinitionOrder) {
    const BuiltModel built = build_model(model(atom_a + atom_b,
                                               "  component B c1(1)\n"
                                               "  component A c2()\n"
                                               "  component B c3(2)\n",
                                               "c1.q", "c2.a1"));
    // Type A is defined first, so c2 leads although it is declared second. Within type B, c1 and
    // c3 keep their order of declaration.
    EXPECT_EQ(built.cfa_names(), (Texts{"c2", "c1", "c3"}));
}

TEST(CFABuilder, AtomTypeWithoutInstanceIsSkipped) {
    const BuiltModel built =
        build_model(model(atom_a + atom_b, "  component B c1(1)\n", "c1.q", "c1.b0"));
    EXPECT_EQ(built.cfa_names(), (Texts{"c1"}));
}

TEST(CFABuilder, EdgesFollowTheAtomType) {
    const BuiltModel built = build_model(model(atom_a, "  component A c()\n", "c.p", "c.a1"));
    const CFA& cfa = built.cfa("c");
    EXPECT_EQ(cfa.entry()->name(), "Init");
    // Edges come in source order after the initialization edge. A guard prints in square brackets
    // after the port name and an action in parentheses; the initialization edge has neither here,
    // so its bare name remains.
    EXPECT_EQ(edges_of(cfa), (Texts{"Init -> a0 : BIPInitialization", "a0 -> a1 : p[(x>0)]",
                                    "a1 -> a1 : p(x=(x+1)) ; ", "a1 -> a0 : internal"}));
    // One node per used location: "unused" gets none.
    EXPECT_EQ(cfa.nodes().size(), 3u);
    // The three nodes are the entry, a0 and a1. A name without a node gives null, which the other
    // tests guard against or use directly.
    EXPECT_EQ(node_named(cfa, "unused"), nullptr);

    std::vector<bool> internal;
    const CFANode* a1 = node_named(cfa, "a1");
    ASSERT_NE(a1, nullptr);
    for (const CFAEdge* edge : a1->out_edges()) {
        internal.push_back(edge->internal());
        EXPECT_FALSE(edge->wait());
    }
    // Outgoing edges keep source order as well: the self-loop on p comes first, then the internal
    // transition.
    EXPECT_EQ(internal, (std::vector<bool>{false, true}));
    const CFAEdge* initialization = *cfa.entry()->out_edges().begin();
    // The initialization edge counts as internal, and without arguments or an initial action it
    // carries null rather than an empty statement.
    EXPECT_TRUE(initialization->internal());
    EXPECT_EQ(initialization->action(), nullptr);
    EXPECT_EQ(initialization->guard(), nullptr);
}

TEST(CFABuilder, LocationsCarryTheirSourceLines) {
    const BuiltModel built = build_model(model(atom_a, "  component A c()\n", "c.p", "c.a1"));
    const CFA& cfa = built.cfa("c");
    // Line 8 holds the initial transition, line 9 the first transition.
    EXPECT_EQ(node_named(cfa, "a0")->line_no(), 8u);
    EXPECT_EQ(node_named(cfa, "a1")->line_no(), 9u);
    EXPECT_EQ(cfa.entry()->line_no(), 0u);
}

TEST(CFABuilder, LocationOnlyReachedAsDestinationGetsANode) {
    const std::string atom = "atom type A()\n"
                             "  export port E p()\n"
                             "  place s, t\n"
                             "  initial to s\n"
                             "  on p from s to t\n"
                             "end\n";
    // No transition leaves t, so its node can only come from the destination side of the
    // transition.
    const BuiltModel built = build_model(model(atom, "  component A c()\n", "c.p", "c.s"));
    EXPECT_EQ(edges_of(built.cfa("c")), (Texts{"Init -> s : BIPInitialization", "s -> t : p"}));
}

TEST(CFABuilder, ArgumentsAssignParametersBeforeTheInitialAction) {
    struct Case {
        std::string parameters;
        std::string arguments;
        std::string initial_action;
        std::string label;
    };
    // Arguments become assignments in parameter order, followed by the initial action. For "int k,
    // bool b" with "3, true" the label runs k=3, b=true, y=k; with the action first, y would read
    // k before it had a value. Without arguments or action no statement is printed.
    const std::vector<Case> cases = {
        {"", "", "", "BIPInitialization"},
        {"", "", "do { y = 2; }", "BIPInitialization(y=2) ; "},
        {"int k", "1", "", "BIPInitialization(k=1) ; "},
        {"int k", "1", "do { y = k; }", "BIPInitialization(k=1) ; (y=k) ; "},
        {"int k, bool b", "3, true", "do { y = k; }",
         "BIPInitialization(k=3) ; (b=true) ; (y=k) ; "},
    };
    for (const Case& c : cases) {
        const std::string atom = "atom type B(" + c.parameters +
                                 ")\n"
                                 "  data int y\n"
                                 "  export port E q()\n"
                                 "  place b0\n"
                                 "  initial to b0 " +
                                 c.initial_action +
                                 "\n"
                                 "  on q from b0 to b0\n"
                                 "end\n";
        const BuiltModel built =
            build_model(model(atom, "  component B c(" + c.arguments + ")\n", "c.q", "c.b0"));
        const CFA& cfa = built.cfa("c");
        // The first star takes the edge pointer out of the iterator, the second the edge itself.
        // The parameter list is printed on failure to tell the cases apart.
        EXPECT_EQ(label_of(**cfa.entry()->out_edges().begin()), c.label) << c.parameters;
    }
}

TEST(CFABuilder, InitialActionWithArgumentIsASequence) {
    const BuiltModel built = build_model(model(atom_b, "  component B c(1)\n", "c.q", "c.b0"));
    const CFAEdge* edge = *built.cfa("c").entry()->out_edges().begin();
    // The argument and the initial action make two statements, k = 1 and y = k, inside one
    // compound statement. The cast gives null for any other class, so each ASSERT must stop the
    // test before the pointer is used.
    const auto* sequence = dynamic_cast<const ASTCompoundStatement*>(edge->action());
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->statements().size(), 2u);
    const auto* first =
        dynamic_cast<const ASTExpressionStatement*>(sequence->statements()[0].get());
    ASSERT_NE(first, nullptr);
    const auto* assignment = dynamic_cast<const ASTBinaryExpression*>(first->expression());
    ASSERT_NE(assignment, nullptr);
    EXPECT_EQ(assignment->bin_operator(), ASTBinaryExpression::OP_ASSIGN);
}

TEST(CFABuilder, TargetsMarkOnlyTheirComponentsLocations) {
    // Both components share one atom type but have different targets, so marks must be kept per
    // component. A mark stored with the type would also flag c1.a0 and c2.a1.
    const BuiltModel built = build_model(
        model(atom_a, "  component A c1()\n  component A c2()\n", "c1.p", "c1.a1, c2.a0"));
    const CFA& c1 = built.cfa("c1");
    const CFA& c2 = built.cfa("c2");
    EXPECT_TRUE(node_named(c1, "a1")->target());
    EXPECT_FALSE(node_named(c1, "a0")->target());
    EXPECT_TRUE(node_named(c2, "a0")->target());
    EXPECT_FALSE(node_named(c2, "a1")->target());
    EXPECT_FALSE(c1.entry()->target());
    EXPECT_TRUE(c1.has_target());
    EXPECT_TRUE(c2.has_target());
}

TEST(CFABuilder, ComponentOutsideTheTargetsHasNoTarget) {
    const BuiltModel built =
        build_model(model(atom_a, "  component A c1()\n  component A c2()\n", "c1.p", "c1.a1"));
    // Having the same atom type as c1, which does have a target, must not carry over to c2.
    EXPECT_FALSE(built.cfa("c2").has_target());
    for (const CFANode* node : built.cfa("c2").nodes()) {
        EXPECT_FALSE(node->target());
    }
}

// Such a place is never occupied: its component has a target that is never reached, rather
// than none at all.
TEST(CFABuilder, TargetOnAPlaceNoTransitionUsesStillGivesATarget) {
    const BuiltModel built = build_model(model(atom_a, "  component A c()\n", "c.p", "c.unused"));
    const CFA& cfa = built.cfa("c");
    // has_target is true while no node is marked, so it cannot be worked out from the nodes alone.
    EXPECT_TRUE(cfa.has_target());
    for (const CFANode* node : cfa.nodes()) {
        EXPECT_FALSE(node->target()) << node->name();
    }
}

TEST(CFABuilder, PlaceNamedInitIsNotTheEntry) {
    const std::string atom = "atom type A()\n"
                             "  export port E p()\n"
                             "  place Init, s\n"
                             "  initial to s\n"
                             "  on p from s to Init\n"
                             "  on p from Init to s\n"
                             "end\n";
    const BuiltModel built = build_model(model(atom, "  component A c()\n", "c.p", "c.Init"));
    const CFA& cfa = built.cfa("c");
    // Two nodes bear the name Init here, and the lookup is expected to return the place, not the
    // entry.
    const CFANode* init = node_named(cfa, "Init");
    ASSERT_NE(init, nullptr);
    EXPECT_TRUE(init->target());
    EXPECT_FALSE(cfa.entry()->target());
    // The edges show that the nodes are separate. The place has one edge in from s and one out to
    // s; merged with the entry, it would have two edges out, the second being the initialization.
    EXPECT_EQ(init->in_edges().size(), 1u);
    EXPECT_EQ(init->out_edges().size(), 1u);
    EXPECT_EQ(cfa.entry()->in_edges().size(), 0u);
}

TEST(CFABuilder, CfasHandsTheAutomataOver) {
    const std::unique_ptr<ASTTranslationUnit> unit =
        parse(model(atom_a, "  component A c()\n", "c.p", "c.a0"));
    TypeChecker checker;
    unit->accept(checker);
    // The builder works on the scope filled by the checker, so the type check has to come first
    // and the scope has to stay alive while the builder visits the tree.
    std::unique_ptr<Scope> scope = checker.take_scope();
    CFABuilder builder(*scope);
    unit->accept(builder);
    // The first call moves the automata out, so the second finds none. Callers must keep the
    // result of their one call, and these two checks cannot be swapped.
    EXPECT_EQ(builder.cfas().size(), 1u);
    EXPECT_TRUE(builder.cfas().empty());
}

TEST(CFABuilder, ModelWithoutAtomTypeGivesNoAutomaton) {
    const std::unique_ptr<ASTTranslationUnit> unit =
        parse("package P port type E() connector type K(E a) define a on a provided (true) end "
              "end BIPTARGET (c.l)");
    // An empty scope is enough, even though the target names a component that this text does not
    // declare. The result is an empty list, not an error.
    Scope scope;
    EXPECT_TRUE(build_cfa(*unit, scope).empty());
}

} // namespace
} // namespace tarnwick::testing
