/*
 * Builds syntax trees by hand, runs the printer over them and compares the exact text, including
 * blanks and newlines. Trees that need no further handling go through a table whose rows are
 * printed and freed one after another; larger definitions and whole units live on the stack and
 * own the heap nodes given to them. The last test drives the printer directly rather than through
 * the shared helper, because it needs the result of the walk and the output left behind when it
 * stops.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/frontend/ast.h"
#include "src/frontend/ast_printer.h"
#include "tests/src/frontend/ast_builders.h"

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
using Bin = ASTBinaryExpression;

// Takes over the node and deletes its whole tree once the text is made. The node must therefore be
// a heap-allocated root that nothing else owns, and it must not be used after the call.
std::string print_owned(ASTNode* node) {
    std::unique_ptr<ASTNode> owned(node);
    return printed(*owned);
}

// The parameter flag changes the printed form: with true a bool x gives "bool x", with false a
// float x gives "data float x\n", keyword and newline included.
ASTDataDeclaration* data(const std::string& name, ASTDataDeclaration::NativeType type,
                         bool parameter) {
    auto* declaration = new ASTDataDeclaration(id(name));
    declaration->set_data_type(type);
    declaration->set_parameter(parameter);
    return declaration;
}

// The null third argument means the port carries no data. As a parameter it prints as "Port p",
// while the same declaration without the flag prints as "port Port p()\n".
ASTPortDeclaration* port_parameter(const std::string& type, const std::string& name) {
    auto* declaration = new ASTPortDeclaration(id(type), id(name), nullptr);
    declaration->set_parameter(true);
    return declaration;
}

TEST(ASTPrinter, ExpressionsAndStatements) {
    // The node is a raw pointer that the loop below hands to print_owned, so a row gives up its
    // node and no node may appear in two rows.
    struct Case {
        ASTNode* node;
        const char* text;
    };
    // These trees need setters or append calls after construction, so they are finished before the
    // table and then owned by their row like the others.
    auto* exported = new ASTPortDeclaration(id("Port"), id("p"), id("x"));
    exported->set_exported(true);
    auto* two_params = new ASTDeclarationList();
    two_params->append(data("a", ASTDataDeclaration::TYPE_INT, true));
    two_params->append(data("b", ASTDataDeclaration::TYPE_BOOL, true));
    auto* two_statements = new ASTCompoundStatement();
    two_statements->append(assign("x", integer("1")));
    two_statements->append(assign("y", integer("2")));
    // Binary expressions always bring their own parentheses, so grouping shows in the text:
    // (a-b)-c gives "((a-b)-c)". The operators made by a cast, 9 and 13, print no sign at all,
    // hence "(x)" and "(ab)". A plain expression list puts a blank after each element, giving "a b
    // c ", whereas connector arguments also get a comma between them, giving "a.p , b.q ".
    // Optional parts passed as null leave out their keyword too, such as "do" or "provided".
    const Case cases[] = {
        {id("x"), "x"},
        {qid("a", "p"), "a.p"},
        {new ASTLiteralExpression("0x1Fu", ASTLiteralExpression::LIT_INT), "0x1Fu"},
        {new ASTUnaryExpression(ASTUnaryExpression::OP_NOT, id("x")), "(!x)"},
        {new ASTUnaryExpression(ASTUnaryExpression::OP_MINUS, id("x")), "(-x)"},
        {new ASTUnaryExpression(static_cast<ASTUnaryExpression::Operator>(9), id("x")), "(x)"},
        {binary(binary(id("a"), Bin::OP_MINUS, id("b")), Bin::OP_MINUS, id("c")), "((a-b)-c)"},
        {binary(id("a"), Bin::OP_OR, binary(id("b"), Bin::OP_AND, id("c"))), "(a||(b&&c))"},
        {binary(id("a"), Bin::OP_NE, id("b")), "(a!=b)"},
        {binary(id("a"), Bin::OP_GE, id("b")), "(a>=b)"},
        {binary(id("a"), Bin::OP_LE, id("b")), "(a<=b)"},
        {binary(id("a"), Bin::OP_GT, id("b")), "(a>b)"},
        {binary(id("a"), Bin::OP_EQ, id("b")), "(a==b)"},
        {binary(id("a"), Bin::OP_DIV, id("b")), "(a/b)"},
        {binary(id("a"), Bin::OP_MULT, id("b")), "(a*b)"},
        {binary(id("a"), static_cast<Bin::Operator>(13), id("b")), "(ab)"},
        {expression_list({id("a"), id("b"), id("c")}), "a b c "},
        {assign("x", binary(id("x"), Bin::OP_PLUS, integer("1"))), "(x=(x+1)) ; "},
        {two_statements, "(x=1) ; (y=2) ; "},
        {new ASTIfStatement(id("c"), assign("x", integer("1")), nullptr), "if(c)then (x=1) ; fi"},
        {data("x", ASTDataDeclaration::TYPE_FLOAT, false), "data float x\n"},
        {data("x", ASTDataDeclaration::TYPE_NONE, false), "data x\n"},
        {data("x", ASTDataDeclaration::TYPE_BOOL, true), "bool x"},
        {two_params, "int abool b"},
        {exported, "export port Port p(x)\n"},
        {new ASTPortDeclaration(id("Port"), id("p"), nullptr), "port Port p()\n"},
        {port_parameter("Port", "p"), "Port p"},
        {new ASTAtomDeclaration(id("A"), id("a"), expression_list({integer("1"), integer("2")})),
         "component A a(1 2 )\n"},
        {new ASTConnectorDeclaration(id("Sync"), id("s"),
                                     expression_list({qid("a", "p"), qid("b", "q")})),
         "connector Sync s(a.p , b.q )\n"},
        {new ASTInitialTransition(id("l0"), assign("x", integer("0"))),
         "initial to l0 do {(x=0) ; }\n"},
        {new ASTInitialTransition(id("l0"), nullptr), "initial to l0\n"},
        {new ASTSingleTransition(id("p"), id("l0"), id("l1"), binary(id("x"), Bin::OP_LT, id("n")),
                                 assign("x", integer("1"))),
         "on p from l0 to l1 provided( (x<n))  do { (x=1) ;  }\n"},
        {new ASTInteraction(expression_list({id("p"), id("q")}),
                            binary(id("x"), Bin::OP_GT, integer("0")), assign("x", integer("1"))),
         "on p q  provided( (x>0) ) down {(x=1) ;  }\n"},
        {new ASTInteraction(id("p"), nullptr, assign("x", integer("1"))),
         "on p down {(x=1) ;  }\n"},
        {new ASTPortDefinition(id("Port"), data("v", ASTDataDeclaration::TYPE_INT, true)),
         "port type Port(int v)\n"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so the remaining rows are
    // still checked and their nodes freed.
    for (const Case& c : cases) {
        EXPECT_EQ(print_owned(c.node), c.text);
    }
}

TEST(ASTPrinter, InternalTransitionStartsWithItsKeyword) {
    // The null guard and action leave no "provided" or "do" in the text.
    auto transition =
        std::make_unique<ASTSingleTransition>(id("internal"), id("a"), id("b"), nullptr, nullptr);
    // With the flag set, the line opens with "internal" where a port transition has "on p".
    transition->set_internal(true);
    EXPECT_EQ(printed(*transition), "internal from a to b\n");
}

TEST(ASTPrinter, IfStatementWithElse) {
    ASTIfStatement conditional(binary(id("x"), Bin::OP_GT, integer("0")), assign("y", integer("1")),
                               assign("y", integer("2")));
    // The two blanks before "else" come from two places: the first statement ends in "; " and the
    // else part begins with a blank of its own.
    EXPECT_EQ(printed(conditional), "if((x>0))then (y=1) ;  else (y=2) ; fi");
}

TEST(ASTPrinter, Definitions) {
    // In a definition header the parameters are joined with ", ", unlike the bare declaration list
    // in the table above, which prints "int abool b" with nothing between.
    auto* ports = new ASTDeclarationList();
    ports->append(port_parameter("Port", "p"));
    ports->append(port_parameter("Port", "q"));
    // The interaction has neither guard nor action, so it shrinks to "on p q \n". The blank before
    // the newline belongs to the port list.
    ASTConnectorDefinition connector(
        id("Sync"), ports, expression_list({id("p"), id("q")}),
        new ASTInteraction(expression_list({id("p"), id("q")}), nullptr, nullptr));
    EXPECT_EQ(printed(connector),
              "connector type Sync(Port p, Port q)\n  define p q \non p q \nend\n");

    // A single parameter and a single id stand here directly, without a list around them. That is
    // why "define p" has no trailing blank, and the null interaction leaves no "on" line.
    ASTConnectorDefinition no_interaction(id("Single"), port_parameter("Port", "p"), id("p"),
                                          nullptr);
    EXPECT_EQ(printed(no_interaction), "connector type Single(Port p)\n  define p\nend\n");

    auto* transitions = new ASTTransitionList();
    transitions->append(new ASTSingleTransition(id("p"), id("l0"), id("l1"), nullptr, nullptr));
    transitions->append(new ASTSingleTransition(id("q"), id("l1"), id("l0"), nullptr, nullptr));
    // The null parameters print as "A()". The sections come out in a fixed order: data, ports,
    // places, initial transition, transitions. Place l2 is listed although no transition uses it,
    // since the printer writes what the tree holds without checking its meaning.
    ASTAtomDefinition atom(id("A"), nullptr, data("x", ASTDataDeclaration::TYPE_INT, false),
                           new ASTPortDeclaration(id("Port"), id("p"), nullptr),
                           expression_list({id("l0"), id("l1"), id("l2")}),
                           new ASTInitialTransition(id("l0"), nullptr), transitions);
    EXPECT_EQ(printed(atom), "atom type A()\n"
                             "data int x\n"
                             "port Port p()\n"
                             "place l0 , l1 , l2 \n"
                             "initial to l0\n"
                             "on p from l0 to l1\n"
                             "on q from l1 to l0\n"
                             "end\n");

    // The null connectors add no line between the component and "end", and the null argument of
    // the instance gives "a()".
    ASTCompoundDefinition compound(id("C"), new ASTAtomDeclaration(id("A"), id("a"), nullptr),
                                   nullptr);
    EXPECT_EQ(printed(compound), "compound type C()\ncomponent A a()\nend\n");
}

TEST(ASTPrinter, TranslationUnitTargets) {
    ASTTranslationUnit unit;
    unit.set_package_name(new ASTName("P"));
    unit.append(new ASTPortDefinition(id("Port"), nullptr));
    // The same unit is printed three times with different targets. Setting a target replaces the
    // one before, so only the text in the BIPTARGET parentheses changes.
    unit.set_target(qid("a", "l1"));
    EXPECT_EQ(printed(unit), "package P\nport type Port()\nend\nBIPTARGET (a.l1)\n");
    unit.set_target(expression_list({qid("a", "l1"), qid("b", "l2")}));
    EXPECT_EQ(printed(unit), "package P\nport type Port()\nend\nBIPTARGET (a.l1 b.l2 )\n");
    unit.set_target(nullptr);
    EXPECT_EQ(printed(unit), "package P\nport type Port()\nend\nBIPTARGET ()\n");

    // Without a package name the keyword keeps its trailing blank, and the closing lines are still
    // written.
    ASTTranslationUnit empty;
    EXPECT_EQ(printed(empty), "package \nend\nBIPTARGET ()\n");
}

// A definition class the printer does not know.
class StrangeDefinition : public ASTDefinition {
public:
    // Only visits, without walking children or calling leave. A zero from the visitor becomes
    // false, which is how the refusal reaches the unit's own accept.
    bool accept(ASTVisitor& visitor) const override {
        return visitor.visit(static_cast<const ASTDefinition*>(this)) != 0;
    }
    // The class has no fields of its own, so a new object serves as the copy; the location and
    // parent are not carried over.
    std::unique_ptr<ASTDefinition> clone() const override {
        return std::make_unique<StrangeDefinition>();
    }
    // Two objects of this class are equal whatever their location. A null argument gives false,
    // because dynamic_cast of a null pointer yields null.
    bool equals(const ASTDefinition* other) const override {
        return dynamic_cast<const StrangeDefinition*>(other) != nullptr;
    }
};

TEST(ASTPrinter, UnknownDefinitionStopsTheWalk) {
    ASTTranslationUnit unit;
    unit.set_package_name(new ASTName("P"));
    // The unknown definition stands before a valid one, so the output can show that the walk did
    // not go on to the port type.
    unit.append(new StrangeDefinition());
    unit.append(new ASTPortDefinition(id("Port"), nullptr));
    std::ostringstream out;
    ASTPrinter printer(out);
    ::testing::internal::CaptureStderr();
    // The printer reports the problem on standard error, not in its own stream, so that output is
    // captured around this call.
    EXPECT_FALSE(unit.accept(printer));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Type Error: unknown ASTDefinition type (Port, Connector, Atom and Compound)!\n");
    // What was written before the stop stays in the stream; the port type, "end" and BIPTARGET are
    // absent.
    EXPECT_EQ(out.str(), "package P\n");
}

} // namespace
} // namespace tarnwick
