/*
 * Checks how connectors of a parsed BIP model become interactions with small automata. Model text
 * is parsed and handed to the extractor, through build_model or by calling parse and
 * extract_interactions directly. The tests then read the resulting interactions: the guard and
 * action on the edge leaving the automaton's entry node, the connected ports, the ids and the
 * target port count. Most checks compare label_of output with exact text, so spacing and
 * parentheses in the expected strings matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/cfa/cfa_helpers.h"
#include "src/cfa/interaction_extractor.h"

namespace tarnwick::testing {
namespace {

using Texts = std::vector<std::string>;

// a.p exports (t, u) and b.q exports (v, z), both as P(w, x).
std::string connected_model(const std::string& interaction, const std::string& arguments) {
    return "package P\n"
           "port type P(int w, int x)\n"
           "atom type A()\n"
           "  data int t\n"
           "  data int u\n"
           "  export port P p(t, u)\n"
           "  place s\n"
           "  initial to s\n"
           "  on p from s to s\n"
           "end\n"
           "atom type B()\n"
           "  data int v\n"
           "  data int z\n"
           "  export port P q(v, z)\n"
           "  place s\n"
           "  initial to s\n"
           "  on q from s to s\n"
           "end\n"
           "connector type T(P f1, P f2)\n"
           "  define f1 f2\n  " +
           interaction +
           "\nend\n"
           "compound type Top()\n"
           "  component A a()\n"
           "  component B b()\n"
           "  connector T k(" +
           arguments +
           ")\n"
           "end\n"
           "end\n"
           "BIPTARGET (a.s)\n";
}

// Dereferences the automaton, its entry and the first outgoing edge without checks, so the
// interaction must have an automaton whose entry has an outgoing edge.
const CFAEdge& only_edge(const BIPInteraction& interaction) {
    return **interaction.cfa()->entry()->out_edges().begin();
}

// Rewriting takes two steps: a formal such as f1 selects the connected port by argument position,
// then the parameter's position in P selects the variable that port exports.
TEST(InteractionExtractor, PortVariablesBecomeComponentVariables) {
    struct Case {
        std::string interaction;
        std::string arguments;
        std::string label;
    };
    // With "a.p, b.q", f1.x is the second parameter of a.p, hence a.u, and f2.w is the first of
    // b.q, hence b.v. Swapping the arguments turns the same text into b.z=a.t. In labels the guard
    // stands in brackets before the actions, and an assignment ends in " ; ", also inside the
    // branches of an if.
    const std::vector<Case> cases = {
        {"on f1 f2 down { f1.x = f2.w; }", "a.p, b.q", "(a.u=b.v) ; "},
        {"on f1 f2 down { f1.x = f2.w; }", "b.q, a.p", "(b.z=a.t) ; "},
        {"on f1 f2 provided (f1.w < f2.x)", "a.p, b.q", "[(a.t<b.z)]"},
        {"on f1 f2 provided (!(f1.w == 0) && true) down { f1.w = -f2.x; f1.x = f1.w + 1; }",
         "a.p, b.q", "[((!(a.t==0))&&true)](a.t=(-b.z)) ; (a.u=(a.t+1)) ; "},
        {"on f1 f2 provided (f2.w > 0) down { if (f2.w > 1) then f1.x = f2.w; else f1.w = 0; fi }",
         "a.p, b.q", "[(b.v>0)]if((b.v>1))then (a.u=b.v) ;  else (a.t=0) ; fi"},
    };
    for (const Case& c : cases) {
        const BuiltModel built = build_model(connected_model(c.interaction, c.arguments));
        // Guards the index 0 below; a failure here ends the test, so the remaining cases do not
        // run.
        ASSERT_EQ(built.interactions->interactions().size(), 1u);
        EXPECT_EQ(label_of(only_edge(*built.interactions->interactions()[0])), c.label)
            << c.interaction << " over " << c.arguments;
    }
}

// Each formal port reads its own port type's parameters.
TEST(InteractionExtractor, PortTypesOfTheFormalsPairParametersByPosition) {
    const std::string text = "package P port type P1(int w, int x) port type P2(int y) "
                             "atom type A() data int t data int u export port P1 p(t, u) "
                             "place s initial to s on p from s to s end "
                             "atom type B() data int v export port P2 q(v) "
                             "place s initial to s on q from s to s end "
                             "connector type T(P1 f1, P2 f2) define f1 f2 "
                             "on f1 f2 down { f1.x = f2.y; } end "
                             "compound type Top() component A a() component B b() "
                             "connector T k(a.p, b.q) end end BIPTARGET (a.s)";
    // Here x is the second parameter of P1 and gives a.u, while y is the first of P2 and gives
    // b.v. Looking up y among P1's parameters would find nothing, so the pairing has to use the
    // port type of f2.
    const std::unique_ptr<ASTTranslationUnit> unit = parse(text);
    const std::unique_ptr<InteractionModel> model = extract_interactions(*unit);
    EXPECT_EQ(label_of(only_edge(*model->interactions()[0])), "(a.u=b.v) ; ");
}

// A guard without a "down" part is used so that the edge carries a condition while its action
// stays null.
TEST(InteractionExtractor, InteractionAutomatonHasOneEdge) {
    const BuiltModel built =
        build_model(connected_model("on f1 f2 provided (f1.w < f2.x)", "a.p, b.q"));
    const BIPInteraction& interaction = *built.interactions->interactions()[0];
    EXPECT_EQ(interaction.name(), "k");
    EXPECT_EQ(interaction.rank(), 0u);
    const CFA& cfa = *interaction.cfa();
    // The automaton and its nodes have empty names; the connector's name k is held by the
    // interaction itself.
    EXPECT_EQ(cfa.name(), "");
    // The two nodes are the entry and the target of the single edge; the target has no outgoing
    // edges, so the automaton ends after one step.
    EXPECT_EQ(cfa.nodes().size(), 2u);
    EXPECT_EQ(cfa.entry()->name(), "");
    const CFAEdge& edge = only_edge(interaction);
    EXPECT_EQ(edge.port(), nullptr);
    EXPECT_EQ(edge.action(), nullptr);
    EXPECT_FALSE(edge.internal());
    EXPECT_FALSE(edge.wait());
    EXPECT_EQ(edge.to().name(), "");
    // The connector declaration stands on line 26.
    EXPECT_EQ(edge.to().line_no(), 26u);
    EXPECT_TRUE(edge.to().out_edges().empty());
}

TEST(InteractionExtractor, PortsAndInvolvement) {
    const BuiltModel built =
        build_model(connected_model("on f1 f2 down { f1.x = f2.w; }", "a.p, b.q"));
    const BIPInteraction& interaction = *built.interactions->interactions()[0];
    ASSERT_EQ(interaction.ports().size(), 2u);
    // Ports keep the order of the connector's arguments, a.p before b.q.
    EXPECT_EQ(interaction.ports()[0]->port_name(), "p");
    EXPECT_EQ(interaction.ports()[0]->component_name(), "a");
    EXPECT_EQ(interaction.ports()[1]->port_name(), "q");
    EXPECT_EQ(interaction.ports()[1]->component_name(), "b");
    EXPECT_TRUE(interaction.involved_port("a", "p"));
    EXPECT_TRUE(interaction.involved_port("b", "q"));
    EXPECT_FALSE(interaction.involved_port("b", "p"));
    // The component comes first and the port second; swapping the two names finds nothing.
    EXPECT_FALSE(interaction.involved_port("p", "a"));
    ASSERT_NE(interaction.port_of("a"), nullptr);
    // port_of returns a pointer that is null for an unknown component, hence the null checks
    // before it is dereferenced.
    EXPECT_EQ(*interaction.port_of("a"), "p");
    ASSERT_NE(interaction.port_of("b"), nullptr);
    EXPECT_EQ(*interaction.port_of("b"), "q");
    EXPECT_EQ(interaction.port_of("p"), nullptr);
    // The target (a.s) names component a alone, so of a.p and b.q just the first one counts.
    EXPECT_EQ(interaction.target_port_count(), 1u);
}

// Type checking refuses a port connected twice; extraction still counts each connection.
TEST(InteractionExtractor, RepeatedPortIsOnePairButCountsTwice) {
    std::string text = connected_model("on f1 f2 down { f1.x = f2.w; }", "a.p, a.p");
    // Extraction runs on the parsed unit directly here, since a.p is passed for both formals.
    const std::unique_ptr<ASTTranslationUnit> unit = parse(text);
    const std::unique_ptr<InteractionModel> model = extract_interactions(*unit);
    const BIPInteraction& interaction = *model->interactions()[0];
    // The port list merges equal port and component pairs, whereas the target count adds one per
    // connection. With a.p given twice and a in the target, that makes one port and a count of
    // two.
    EXPECT_EQ(interaction.ports().size(), 1u);
    EXPECT_EQ(interaction.target_port_count(), 2u);
}

// Connector names are collected in model order: k1 and k2 from compound X, then k3 from Y.
TEST(InteractionExtractor, IdsFollowDeclarationsAcrossCompounds) {
    const std::string text =
        "package P port type E() atom type A() export port E p() place s initial to s "
        "on p from s to s end connector type K(E x) define x on x provided (true) end "
        "compound type X() component A a() connector K k1(a.p) connector K k2(a.p) end "
        "compound type Y() component A b() connector K k3(b.p) end end BIPTARGET (b.s)";
    const std::unique_ptr<ASTTranslationUnit> unit = parse(text);
    const std::unique_ptr<InteractionModel> model = extract_interactions(*unit);
    Texts names;
    std::vector<std::uint64_t> ids;
    for (const auto& interaction : model->interactions()) {
        names.push_back(interaction->name());
        ids.push_back(interaction->id());
    }
    EXPECT_EQ(names, (Texts{"k1", "k2", "k3"}));
    ASSERT_EQ(ids.size(), 3u);
    // Ids are compared relative to the first one because the counter is shared by the whole
    // process, and other tests may already have drawn from it.
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(ids[2], ids[0] + 2);
    // The static counter holds the next id to hand out, so no interaction may be created between
    // the extraction and this check.
    EXPECT_EQ(BIPInteraction::fresh_id_, ids[2] + 1);
    // The target is b.s: k3 connects b.p and counts one, k1 connects a.p and counts none.
    EXPECT_EQ(model->interactions()[2]->target_port_count(), 1u);
    EXPECT_EQ(model->interactions()[0]->target_port_count(), 0u);
}

TEST(InteractionExtractor, ConnectorWithoutInteractionHasNoAutomaton) {
    const std::string text =
        "package P port type E() atom type A() export port E p() place s initial to s "
        "on p from s to s end connector type K(E x) define x end "
        "compound type X() component A a() connector K k(a.p) end end BIPTARGET (a.s)";
    const BuiltModel built = build_model(text);
    const BIPInteraction& interaction = *built.interactions->interactions()[0];
    // The connector still yields an interaction with its port, but callers have to expect a null
    // automaton.
    EXPECT_EQ(interaction.cfa(), nullptr);
    EXPECT_EQ(interaction.ports().size(), 1u);
    const std::vector<const CFA*> drawn = cfa_dump_order(*built.interactions, built.cfas);
    // The dump order skips the interaction without an automaton, leaving just the automaton of the
    // atom.
    EXPECT_EQ(drawn, std::vector<const CFA*>{built.cfas[0].get()});
}

TEST(InteractionExtractor, InteractionWithoutGuardAndActionHasAnEmptyLabel) {
    const std::unique_ptr<ASTTranslationUnit> unit =
        parse(connected_model("on f1 f2 provided (true)", "a.p, b.q"));
    for (const auto& definition : unit->definitions()) {
        if (auto* connector = dynamic_cast<ASTConnectorDefinition*>(definition.get())) {
            // Swaps the parsed interaction for one with a null guard and a null action. The ports
            // are cloned so that the new node has a list of its own, and release() hands that copy
            // over as a raw pointer.
            connector->set_interaction(new ASTInteraction(
                connector->defined_ports()->clone().release(), nullptr, nullptr));
        }
    }
    const std::unique_ptr<InteractionModel> model = extract_interactions(*unit);
    const CFAEdge& edge = only_edge(*model->interactions()[0]);
    EXPECT_EQ(edge.guard(), nullptr);
    EXPECT_EQ(edge.action(), nullptr);
    EXPECT_EQ(label_of(edge), "");
}

// No unit has been walked, so the extractor knows no connection for f.x. It still returns a
// qualified name, with both parts empty instead of null, and null input gives null output.
TEST(InteractionExtractor, UnresolvedPortVariableKeepsAnEmptyName) {
    InteractionExtractor extractor;
    const std::unique_ptr<ASTQualifiedIdExpression> name(
        new ASTQualifiedIdExpression(new ASTName("f"), new ASTName("x")));
    const std::unique_ptr<ASTExpression> rewritten = extractor.visit_expression(name.get());
    const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(rewritten.get());
    ASSERT_NE(qualified, nullptr);
    EXPECT_EQ(qualified->qualifier()->name(), "");
    EXPECT_EQ(qualified->name()->name(), "");
    EXPECT_EQ(extractor.visit_expression(nullptr), nullptr);
    EXPECT_EQ(extractor.visit_action(nullptr), nullptr);
    EXPECT_EQ(extractor.model(), nullptr);
}

TEST(InteractionExtractor, AnotherWalkReplacesTheModel) {
    const std::unique_ptr<ASTTranslationUnit> unit =
        parse(connected_model("on f1 f2 provided (true)", "a.p, b.q"));
    InteractionExtractor extractor;
    unit->accept(extractor);
    // This pointer is tested before the second walk and not used afterwards, because that walk
    // replaces the model it refers to.
    const InteractionModel* first = extractor.model();
    ASSERT_NE(first, nullptr);
    unit->accept(extractor);
    ASSERT_NE(extractor.model(), nullptr);
    // One interaction, not two: the second walk starts a new model instead of appending to the
    // first.
    EXPECT_EQ(extractor.model()->interactions().size(), 1u);
    std::unique_ptr<InteractionModel> taken = extractor.take_model();
    EXPECT_NE(taken, nullptr);
    // Taking the model moves ownership to the caller and leaves the extractor with null.
    EXPECT_EQ(extractor.model(), nullptr);
}

} // namespace
} // namespace tarnwick::testing
