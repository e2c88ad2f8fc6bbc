/*
 * Runs the type checker over whole models and compares its complete error text, error count and
 * resulting scope. Most tests start from one correct ring model, change a single spot and expect
 * the messages with their line numbers; others use small models written in place or syntax trees
 * built by hand for constructs the parser cannot deliver. Texts go through check_text, which
 * parses them and hands the tree to check_unit; hand-made trees enter at check_unit directly. Both
 * return a Checked, which outlives the checker.
 */
#include "src/bip_type_system/type_checker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "src/frontend/ast.h"
#include "src/frontend/parse_driver.h"

namespace tarnwick {
namespace {

// What remains of a check once the checker is gone. After a failed parse it keeps its defaults: no
// errors, count 0 and a null scope. Tests therefore assert that the scope is not null before they
// look into it.
struct Checked {
    std::string errors;
    std::int32_t error_count = 0;
    // Owned here, taken out of the checker. It is also filled when errors were reported, so tests
    // can look at what was bound in spite of them.
    std::unique_ptr<Scope> scope;
};

// Visits the unit with a new checker, so no names or counts carry over from one check to the next.
Checked check_unit(const ASTTranslationUnit& unit) {
    std::ostringstream errors;
    Checked checked;
    {
        // The stream is declared outside this block because the checker writes to it and must not
        // outlive it. Count and scope are fetched before the block ends, since the checker is
        // destroyed there.
        TypeChecker checker(errors);
        unit.accept(checker);
        checked.error_count = checker.error_count();
        // Ownership moves out of the checker here; without this step there would be no scope to
        // inspect after the block.
        checked.scope = checker.take_scope();
    }
    checked.errors = errors.str();
    return checked;
}

// Parses the text under the fixed name ring.bip, whichever model it holds. That is why expected
// messages start with "ring.bip:" even for the small models written inside the tests.
Checked check_text(const std::string& text) {
    ParseContext context;
    Driver driver(context);
    if (!driver.parse_string(text, "ring.bip")) {
        // ADD_FAILURE marks the test as failed but lets it go on. The fatal assertions of the
        // framework cannot be used here, because they need a function that returns void.
        ADD_FAILURE() << "the model does not parse:\n" << text;
        return {};
    }
    // The context is local, so whatever it owns is gone when the caller gets the result. The scope
    // must not borrow from it: tests still read component arguments from the scope afterwards.
    return check_unit(*context.unit);
}

// If the file cannot be opened, nothing is copied and the result is an empty string. A mutation
// test then stops at its first assertion, because the text to replace is not found.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string& ring_model() {
    // Read once, at the first call, and shared from then on. Tests that change the model first
    // copy it into a string of their own, so the shared text stays as it was read.
    static const std::string text =
        read_file(std::string(TARNWICK_TEST_DATA) + "/src/bip_type_system/ring.bip");
    return text;
}

std::string scope_text(const Scope& scope) {
    std::ostringstream out;
    out << scope;
    return out.str();
}

// This is the baseline for the mutations: since the unchanged model gives no message, each message
// after a change comes from that change.
TEST(TypeChecker, AcceptsTheRingModelSilently) {
    Checked checked = check_text(ring_model());
    EXPECT_EQ(checked.errors, "");
    EXPECT_EQ(checked.error_count, 0);
    ASSERT_NE(checked.scope, nullptr);
}

// One instance's bindings, in table order: recv (bucket 18), busy (45), id (46),
// x (120), tick (164), send (180).
std::string ring_instance_text(const std::string& name) {
    // The two instances differ in the name alone. x is printed as global because the port send
    // carries it, while busy and id stay local.
    return name +
           " --> \n"
           "--------------\n"
           "component " +
           name +
           " : atomic type Node_t\n"
           "-- BEGIN component scope --\n"
           "BEGIN SCOPE\n"
           "===========\n"
           "recv --> \n"
           "--------------\n"
           "port recv : port type Val_t\n"
           "busy --> \n"
           "--------------\n"
           "local variable busy : bool\n"
           "id --> \n"
           "--------------\n"
           "local variable id : int\n"
           "x --> \n"
           "--------------\n"
           "global variable x : int\n"
           "tick --> \n"
           "--------------\n"
           "port tick : port type Sync_t\n"
           "send --> \n"
           "--------------\n"
           "port send : port type Val_t\n"
           "END SCOPE\n"
           "=========\n"
           "-- END component scope --\n"
           "\n";
}

// The expected text holds the two components and nothing else: port types, the atom type, the
// connector type and the connectors ab and ba leave no entry in the global scope. "a" and "b" lie
// in buckets 97 and 98, which gives their order.
TEST(TypeChecker, RingModelScopeHasOneComponentPerInstance) {
    Checked checked = check_text(ring_model());
    ASSERT_NE(checked.scope, nullptr);
    EXPECT_EQ(scope_text(*checked.scope), "BEGIN SCOPE\n===========\n" + ring_instance_text("a") +
                                              ring_instance_text("b") + "END SCOPE\n=========\n");
}

TEST(TypeChecker, ComponentsCarryTypesArgumentsVariablesAndPorts) {
    Checked checked = check_text(ring_model());
    ASSERT_NE(checked.scope, nullptr);
    const Scope& global = *checked.scope;
    EXPECT_EQ(global.names(), (std::vector<std::string>{"a", "b"}));
    // lookup returns the general binding type. The cast gives null both for a missing name and for
    // a binding of another kind, so the one assertion below covers both cases.
    const auto* a = dynamic_cast<const Component*>(global.lookup("a"));
    ASSERT_NE(a, nullptr);
    // The back pointer still holds after the scope went from the checker into Checked, because
    // that moved the owning pointer and not the scope object.
    EXPECT_EQ(a->scope(), &global);

    const auto* type = dynamic_cast<const ComponentType*>(a->type());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name(), "Node_t");
    EXPECT_EQ(type->tag(), 0);
    ASSERT_EQ(type->parameters().size(), 1u);
    EXPECT_EQ(type->parameters()[0]->name(), "id");
    // The parameter belongs to the scope of instance a, not to the global scope or to a scope of
    // the type. Code that changes how instances are made has to keep this link per instance.
    EXPECT_EQ(type->parameters()[0]->scope(), &a->component_scope());

    ASSERT_EQ(a->arguments().size(), 1u);
    // The argument is kept as an expression node, so its value is the source text "0" and not a
    // number.
    const auto* argument = dynamic_cast<const ASTLiteralExpression*>(a->arguments()[0].get());
    ASSERT_NE(argument, nullptr);
    EXPECT_EQ(argument->value(), "0");

    const ComponentScope& inner = a->component_scope();
    EXPECT_EQ(&inner.component(), a);
    // Insertion order: first the parameter id, then the data, then the ports. The printed scope
    // shows the same six names in table order, beginning with recv.
    EXPECT_EQ(inner.names(), (std::vector<std::string>{"id", "x", "busy", "send", "recv", "tick"}));
    const auto* x = dynamic_cast<const DataVariable*>(inner.lookup("x"));
    ASSERT_NE(x, nullptr);
    // x became global by being an argument of a port; its declaration alone leaves a variable
    // local, as busy shows.
    EXPECT_TRUE(x->global());
    EXPECT_EQ(x->scope(), &inner);

    const auto* send = dynamic_cast<const Port*>(inner.lookup("send"));
    ASSERT_NE(send, nullptr);
    ASSERT_EQ(send->variables().size(), 1u);
    EXPECT_EQ(send->variables()[0]->name(), "x");
    EXPECT_EQ(send->variables()[0]->scope(), &inner);
    // The port holds its own variable object for x. It has the same name and scope as the bound
    // one but is not marked global, so the flag has to be read from the variable found by lookup.
    EXPECT_FALSE(send->variables()[0]->global());
    const auto* tick = dynamic_cast<const Port*>(inner.lookup("tick"));
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->variables().empty());

    // The ports of one port type in both instances have equal types, so a
    // connector can join them.
    const auto* b = dynamic_cast<const Component*>(global.lookup("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(send->type()->equals(*b->component_scope().lookup("recv")->type()));
    // Val_t has one int parameter and Sync_t none, so the two types must differ.
    EXPECT_FALSE(send->type()->equals(*tick->type()));
}

// One change to the ring model and the messages it must cause. All members point to string
// literals, so the table can be copied and kept without owning anything.
struct Mutation {
    // Becomes the test's name once its other characters are turned into underscores, so two rows
    // must not end up with the same name.
    const char* behaviour;
    const char* from; // occurs once in the ring model
    // Keeps the number of line breaks found in the replaced text. Otherwise the rows would have to
    // count shifted lines in their messages.
    const char* to;
    // The complete output in the order of reporting, one message per line; empty if the changed
    // model is still accepted.
    const char* errors;
};

const Mutation mutations[] = {
    // Port types.
    {"repeated port parameter", "Val_t(int v)", "Val_t(int v, bool v)",
     "ring.bip:3: error: redeclaration of port parameters\n"},
    {"parameterless port type defined twice", "port type Sync_t()",
     "port type Sync_t() port type Sync_t()", "ring.bip:2: error: redeclaration of port type\n"},
    {"port type with a parameter defined twice", "port type Val_t(int v)",
     "port type Val_t(int v) port type Val_t(int v)", ""},
    // Connector types.
    {"unknown port type of a formal port", "Pass_t(Val_t s, Val_t r)", "Pass_t(Val_t s, Vol_t r)",
     "ring.bip:4: error: unknown reference to the port type\n"
     "ring.bip:6: error: undeclared port.\n"},
    {"repeated formal port", "Pass_t(Val_t s, Val_t r)", "Pass_t(Val_t s, Val_t s)",
     "ring.bip:4: error: redeclaration of connector parameters\n"
     "ring.bip:5: error: error in defining interaction.\n"
     "ring.bip:6: error: undeclared port.\n"},
    {"defined name that is no formal port", "define s r", "define s q",
     "ring.bip:5: error: error in defining interaction.\n"
     "ring.bip:6: error: unknown defined interaction.\n"},
    {"formal port defined twice", "define s r", "define s r s",
     "ring.bip:5: error: error in interaction definition (redeclaration of ports).\n"
     "ring.bip:6: error: unknown defined interaction.\n"},
    {"one defined name for two formal ports", "define s r", "define s",
     "ring.bip:4: error: error in defining interaction.\n"
     "ring.bip:6: error: unknown defined interaction.\n"},
    {"single formal port defined under another name", "Pass_t(Val_t s, Val_t r)\n  define s r",
     "Pass_t(Val_t s)\n  define q",
     "ring.bip:5: error: error in defining interaction.\n"
     "ring.bip:6: error: unknown defined interaction.\n"
     "ring.bip:6: error: undeclared port.\n"},
    {"interaction over other ports than the defined ones", "on s r provided", "on r s provided",
     "ring.bip:6: error: unknown defined interaction.\n"},
    {"two interactions", "down { r.v = s.v; }", "down { r.v = s.v; } on s r provided (true)",
     "ring.bip:6: error: error in interaction definition (we only support strong "
     "synchronization).\n"},
    {"portless connector type defined twice", "end\natom type",
     "end connector type Q_t(X_t p) define p end connector type Q_t(X_t p) define p end\n"
     "atom type",
     "ring.bip:7: error: unknown reference to the port type\n"
     "ring.bip:7: error: unknown reference to the port type\n"
     "ring.bip:7: error: redeclaration of connector type\n"},
    // Expressions of interactions.
    {"plain name in a connector guard", "provided (s.v >= 0)", "provided (v >= 0)",
     "ring.bip:6: error: illegal expression in the down action.\n"},
    {"unknown port in a down action", "r.v = s.v;", "r.v = t.v;",
     "ring.bip:6: error: undeclared port.\n"},
    {"unknown port variable in a down action", "r.v = s.v;", "r.v = s.w;",
     "ring.bip:6: error: undeclared variable (port type error or variable undefined).\n"},
    {"literal assigned in a down action", "r.v = s.v;", "3 = s.v;",
     "ring.bip:6: error: illegal expression in the down action.\n"},
    // Atom types: data and parameters.
    {"missing component argument", "component Node_t a(0)", "component Node_t a()",
     "ring.bip:8: error: mismatching between atom type definition and declaration (number of "
     "parameters).\n"},
    {"extra component argument", "component Node_t b(1)", "component Node_t b(1, 2)",
     "ring.bip:8: error: mismatching between atom type definition and declaration (number of "
     "parameters).\n"},
    {"variable declared twice in an atom type with two instances", "data bool busy", "data bool x",
     "ring.bip:10: error: redeclaration of variable (or parameter).\n"
     "ring.bip:10: error: redeclaration of variable (or parameter).\n"
     "ring.bip:15: error: undeclared variable.\n"
     "ring.bip:16: error: undeclared variable.\n"
     "ring.bip:17: error: undeclared variable.\n"
     "ring.bip:19: error: undeclared variable.\n"},
    // Atom types: ports.
    {"unknown port type", "port Sync_t tick()", "port Snyc_t tick()",
     "ring.bip:13: error: unknown port type (or parameter error).\n"
     "ring.bip:18: error: undeclared of port name.\n"},
    {"port argument of another kind", "send(x)", "send(busy)",
     "ring.bip:11: error: unknown port type (or parameter error).\n"
     "ring.bip:16: error: undeclared of port name.\n"
     "ring.bip:24: error: illegal connector parameter found (port name not found).\n"
     "ring.bip:25: error: illegal connector parameter found (port name not found).\n"},
    {"unknown port argument", "send(x)", "send(y)",
     "ring.bip:11: error: unknown variable.\n"
     "ring.bip:11: error: unknown port type (or parameter error).\n"
     "ring.bip:16: error: undeclared of port name.\n"
     "ring.bip:24: error: illegal connector parameter found (port name not found).\n"
     "ring.bip:25: error: illegal connector parameter found (port name not found).\n"},
    {"port argument count that fits no port type", "port Sync_t tick()", "port Sync_t tick(x)",
     "ring.bip:13: error: unknown port type (or parameter error).\n"
     "ring.bip:18: error: undeclared of port name.\n"},
    {"port declared twice", "port Sync_t tick()", "port Sync_t send()",
     "ring.bip:13: error: redeclaration of port name.\n"
     "ring.bip:18: error: undeclared of port name.\n"},
    {"port named like a variable", "port Sync_t tick()", "port Sync_t busy()",
     "ring.bip:13: error: used name (we assume variables and ports use different names. Please "
     "rename the port or variable to avoid conflicts).\n"
     "ring.bip:18: error: undeclared of port name.\n"},
    // Atom types: transitions.
    {"unknown initial location", "initial to idle", "initial to idel",
     "ring.bip:15: error: undefined initial control location.\n"},
    {"unknown source and target", "from idle to idle", "from idel to idel",
     "ring.bip:18: error: undefined source or target control location.\n"},
    {"unknown target", "from idle to idle", "from idle to idel",
     "ring.bip:18: error: undefined source or target control location.\n"},
    {"transition on an undeclared port", "on tick", "on tock",
     "ring.bip:18: error: undeclared of port name.\n"},
    {"undeclared variable in a guard", "provided (x >= 0)", "provided (y >= 0)",
     "ring.bip:16: error: undeclared variable.\n"},
    {"undeclared variable in an initial action", "x = id;", "x = ident;",
     "ring.bip:15: error: undeclared variable.\n"},
    {"undeclared variable in an else branch", "else x = 0;", "else x = z;",
     "ring.bip:17: error: undeclared variable.\n"},
    {"qualified name in a transition", "x = x + 1;", "x = a.x + 1;",
     "ring.bip:17: error: illegal expression in the transition.\n"},
    {"qualified name assigned in a transition", "x = x + 1;", "a.x = x + 1;",
     "ring.bip:17: error: illegal expression in the transition.\n"},
    {"literal assigned in a transition", "else x = 0;", "else 3 = x;",
     "ring.bip:17: error: illegal expression in the transition.\n"},
    {"expression assigned in a transition", "busy = true;", "(x + 1) = 2;",
     "ring.bip:16: error: illegal expression in the transition.\n"},
    {"port assigned in a transition", "busy = true;", "tick = true;",
     "ring.bip:16: error: illegal expression in the transition.\n"},
    {"port read in a guard", "provided (busy)", "provided (tick)",
     "ring.bip:19: error: illegal expression in the transition.\n"},
    // Atom types: places.
    {"repeated place", "place idle, ready, done", "place idle, ready, idle, done",
     "ring.bip:14: error: redeclaration of control location.\n"},
    // Kinds of guards, conditions and assignments.
    {"int assigned to a bool", "busy = true;", "busy = 5;",
     "ring.bip:16: error: type mismatch in assignment (an int value is assigned to a bool "
     "variable).\n"},
    {"float assigned to an int", "else x = 0;", "else x = 0.5;",
     "ring.bip:17: error: type mismatch in assignment (a float value is assigned to an int "
     "variable).\n"},
    {"condition assigned to an int in a down action", "r.v = s.v;", "r.v = s.v > 0;",
     "ring.bip:6: error: type mismatch in assignment (a bool value is assigned to an int "
     "variable).\n"},
    {"bool in arithmetic", "x = x + 1;", "x = busy + 1;",
     "ring.bip:17: error: type mismatch in expression (an operand of an arithmetic operator is a "
     "bool).\n"},
    {"negated bool", "x = x + 1;", "x = -busy;",
     "ring.bip:17: error: type mismatch in expression (the operand of - is a bool).\n"},
    {"number as a guard", "provided (busy)", "provided (x)",
     "ring.bip:19: error: type mismatch in expression (the guard is a number).\n"},
    {"number as an if condition", "if (x < 10)", "if (x / 10)",
     "ring.bip:17: error: type mismatch in expression (the condition of an if statement is a "
     "number).\n"},
    {"number as a connector guard", "provided (s.v >= 0)", "provided (s.v)",
     "ring.bip:6: error: type mismatch in expression (the guard is a number).\n"},
    {"bool compared with a number", "provided (x >= 0)", "provided (busy == 0)",
     "ring.bip:16: error: type mismatch in expression (a bool is compared with a number).\n"},
    {"bool ordered", "provided (x >= 0)", "provided (busy >= 0)",
     "ring.bip:16: error: type mismatch in expression (an operand of an ordering is a bool).\n"},
    {"number negated as a condition", "provided (busy)", "provided (!x)",
     "ring.bip:19: error: type mismatch in expression (the operand of ! is a number).\n"},
    {"number in a connective", "provided (busy)", "provided (busy && x)",
     "ring.bip:19: error: type mismatch in expression (an operand of a connective is a "
     "number).\n"},
    {"float argument for an int parameter", "component Node_t b(1)", "component Node_t b(1.5)",
     "ring.bip:23: error: mismatching between atom type definition and declaration (type of "
     "parameters).\n"},
    {"bool argument for an int parameter", "component Node_t a(0)", "component Node_t a(true)",
     "ring.bip:22: error: mismatching between atom type definition and declaration (type of "
     "parameters).\n"},
    // Compound types.
    {"undeclared atom type", "component Node_t b(1)", "component Node_x b(1)",
     "ring.bip:23: error: undeclared atom component type.\n"
     "ring.bip:24: error: illegal connector parameter found (port name not found).\n"
     "ring.bip:25: error: illegal connector parameter found (port name not found).\n"},
    {"component declared twice", "component Node_t b(1)", "component Node_t a(1)",
     "ring.bip:23: error: redeclaration of atom component.\n"
     "ring.bip:24: error: illegal connector parameter found (component name not found).\n"
     "ring.bip:25: error: illegal connector parameter found (component name not found).\n"},
    {"component argument that is no literal", "component Node_t a(0)", "component Node_t a(-1)",
     "ring.bip:22: error: illegal component parameter found (only literals are allowed).\n"},
    {"unknown connector type", "connector Pass_t ba(", "connector Pass_x ba(",
     "ring.bip:25: error: connector type not found.\n"
     "ring.bip:25: error: illegal connector parameter found (port type mismatches).\n"
     "ring.bip:25: error: illegal connector parameter found (port type mismatches).\n"},
    {"connector declared twice", "connector Pass_t ba(", "connector Pass_t ab(",
     "ring.bip:25: error: redeclaration of connector name.\n"},
    {"two ports of one component", "ba(b.send, a.recv)", "ba(b.send, b.recv)",
     "ring.bip:25: error: illegal connector parameter found (connecting ports from the same "
     "component).\n"},
    {"unknown component in a connector", "a.recv)", "c.recv)",
     "ring.bip:25: error: illegal connector parameter found (component name not found).\n"},
    {"unknown port in a connector", "ba(b.send", "ba(b.sned",
     "ring.bip:25: error: illegal connector parameter found (port name not found).\n"},
    {"port of another type in a connector", "ab(a.send, b.recv)", "ab(a.send, b.tick)",
     "ring.bip:24: error: illegal connector parameter found (port type mismatches).\n"},
    {"variable in a connector", "ab(a.send, b.recv)", "ab(a.send, b.x)",
     "ring.bip:24: error: illegal connector parameter found (port type mismatches).\n"},
    {"plain name as the only connector argument", "ab(a.send, b.recv)", "ab(send)",
     "ring.bip:24: error: illegal connector parameter found.\n"},
    {"plain name among connector arguments", "ab(a.send, b.recv)", "ab(a.send, recv)",
     "ring.bip:24: error: illegal connector parameter found.\n"},
    // Target states.
    {"unknown component in the target", "(a.done)", "(c.done)",
     "ring.bip:28: error: unknown component in the target state specification.\n"},
    {"unknown location in the target", "(a.done)", "(a.dome)",
     "ring.bip:28: error: unknown control location in the target state specification.\n"},
    {"list of targets", "(a.done)", "(a.done, b.dome, c.idle)",
     "ring.bip:28: error: unknown control location in the target state specification.\n"
     "ring.bip:28: error: unknown component in the target state specification.\n"},
    {"plain name as target", "(a.done)", "(done)",
     "ring.bip:28: error: unknown control location in the target state specification.\n"},
};

// Needs no state of its own: each run gets its row through GetParam().
class TypeErrorMutation : public ::testing::TestWithParam<Mutation> {};

// Applies one row to a copy of the model and compares the whole output, so an extra, missing or
// reordered message fails just like a wrong one.
TEST_P(TypeErrorMutation, ReportsEachErrorAtItsLine) {
    const Mutation& mutation = GetParam();
    std::string text = ring_model();
    std::size_t at = text.find(mutation.from);
    ASSERT_NE(at, std::string::npos) << mutation.from;
    // A second occurrence would make it unclear which place the row means, so the row is refused
    // before anything is replaced. Searching from at + 1 also finds an occurrence that overlaps
    // the first.
    ASSERT_EQ(text.find(mutation.from, at + 1), std::string::npos) << mutation.from;
    text.replace(at, std::string(mutation.from).size(), mutation.to);

    Checked checked = check_text(text);
    EXPECT_EQ(checked.errors, mutation.errors);
    std::string errors = mutation.errors;
    // Each message ends with one line break, so counting them gives the number of errors. The row
    // "repeated formal port" has three lines and must yield 3; an accepted change has none and
    // must yield 0.
    EXPECT_EQ(checked.error_count, std::count(errors.begin(), errors.end(), '\n'));
}

// Creates one test per row. Without the function below the tests would be numbered, and a failure
// would not tell which change caused it.
INSTANTIATE_TEST_SUITE_P(RingModel, TypeErrorMutation, ::testing::ValuesIn(mutations),
                         [](const ::testing::TestParamInfo<Mutation>& info) {
                             std::string name;
                             for (char c : std::string(info.param.behaviour)) {
                                 // Test names may hold letters, digits and underscores: "negated
                                 // bool" becomes "negated_bool". The cast is needed because
                                 // isalnum is undefined for negative char values.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// An integer is no bool and a bool no number: each wrong use is an error at its line.
TEST(TypeChecker, RefusesAnIntegerAssignedToABoolAndABoolUsedAsANumber) {
    Checked checked = check_text("package p port type S_t()\n"
                                 "atom type A_t() data bool b data int n export port S_t go()\n"
                                 "place s0, goal\n"
                                 "initial to s0 do { b = 5; n = b + 1; }\n"
                                 "on go from s0 to goal end\n"
                                 "connector type K_t(S_t p) define p end\n"
                                 "compound type C_t() component A_t a() connector K_t k(a.go) end\n"
                                 "end BIPTARGET (a.goal)");
    EXPECT_EQ(checked.errors,
              "ring.bip:4: error: type mismatch in assignment (an int value is assigned to a bool "
              "variable).\n"
              "ring.bip:4: error: type mismatch in expression (an operand of an arithmetic "
              "operator is a bool).\n");
    EXPECT_EQ(checked.error_count, 2);
}

// Float data takes int values; int and float mix in arithmetic and comparisons.
TEST(TypeChecker, AcceptsIntAndFloatMixed) {
    // Covers each place where an int may meet a float: the assignment f = n, arithmetic such as f
    // / 2, comparisons such as n != 2.5, the argument 2 for the float parameter start, and the
    // guard and down action of the connector. The opposite direction, a float stored in an int, is
    // an error in the mutations above.
    Checked checked = check_text(
        "package p port type S_t() port type F_t(float v)\n"
        "atom type A_t(float start) data float f data int n export port F_t go(f)\n"
        "place s0, goal\n"
        "initial to s0 do { n = 3; f = n; f = f / 2 + 1.5e-3 * n - start; }\n"
        "on go from s0 to goal provided (f > n && n != 2.5 && -f <= 1) do {\n"
        "  if (f == 0.1) then f = 0; fi }\n"
        "end\n"
        "connector type K_t(F_t p) define p on p provided (p.v < 1) down { p.v = p.v * 3; } end\n"
        "compound type C_t() component A_t a(2) connector K_t k(a.go) end\n"
        "end BIPTARGET (a.goal)");
    EXPECT_EQ(checked.errors, "");
    EXPECT_NE(checked.scope, nullptr);
}

// Empty text still parses to a unit. Neither a compound type nor a target is demanded, and the
// caller gets an empty scope, not a null one.
TEST(TypeChecker, AnEmptyModelIsWellTypedAndEmpty) {
    Checked checked = check_text("");
    EXPECT_EQ(checked.errors, "");
    ASSERT_NE(checked.scope, nullptr);
    EXPECT_EQ(checked.scope->bindings().size(), 0u);
}

// Without instances, an atom type is checked against a private instance: its
// errors are reported once and it adds nothing to the global scope.
TEST(TypeChecker, ChecksAnAtomTypeWithoutInstances) {
    std::string text = ring_model();
    const std::string extra = "atom type Idle_t() data int x data int x "
                              "port Sync_t go() place p initial to p "
                              "on go from p to p do { y = x; } end\n";
    text.insert(text.find("compound type"), extra);
    Checked checked = check_text(text);
    EXPECT_EQ(checked.errors, "ring.bip:21: error: redeclaration of variable (or parameter).\n"
                              "ring.bip:21: error: undeclared variable.\n");
    ASSERT_NE(checked.scope, nullptr);
    // Idle_t left neither its own name nor its variable x here.
    EXPECT_EQ(checked.scope->names(), (std::vector<std::string>{"a", "b"}));
}

TEST(TypeChecker, AcceptsAModelWithoutCompoundType) {
    Checked checked = check_text("package p port type P_t() "
                                 "atom type A_t() port P_t go() place l initial to l "
                                 "on go from l to l end end BIPTARGET (a.l)");
    EXPECT_EQ(checked.errors,
              "ring.bip:1: error: unknown component in the target state specification.\n");
}

// Two port types of one name may coexist if they have parameters. Instance ports search on until
// one fits, while formal ports of a connector take the first. The four mismatches are the two
// arguments of each of the connectors ab and ba.
TEST(TypeChecker, TakesTheFirstFittingOfSeveralPortTypesOfOneName) {
    // The replacement below covers 22 characters, the length of "port type Val_t(int v)". It adds
    // no line break, so later lines keep their numbers.
    std::string text = ring_model();
    // Val_t(bool) does not fit send(x); the second Val_t(int) does.
    text.replace(text.find("port type Val_t(int v)"), 22,
                 "port type Val_t(bool v) port type Val_t(int v)");
    Checked checked = check_text(text);
    // The connector type's formal ports take the first Val_t, so its guard orders a bool: the
    // instances' ports are of the second.
    EXPECT_EQ(checked.errors,
              "ring.bip:6: error: type mismatch in expression (an operand of an ordering is a "
              "bool).\n"
              "ring.bip:24: error: illegal connector parameter found (port type mismatches).\n"
              "ring.bip:24: error: illegal connector parameter found (port type mismatches).\n"
              "ring.bip:25: error: illegal connector parameter found (port type mismatches).\n"
              "ring.bip:25: error: illegal connector parameter found (port type mismatches).\n");
}

TEST(TypeChecker, OneFittingArgumentOfSeveralMakesThePortTypeFit) {
    // x is an int like v, but y is a bool where w is an int; the port is accepted all the same.
    // The connector type P_c does not exist, which gives one message for the connector and one for
    // its single argument, a.go. In the ring model the same mistake gives two mismatches, as ba
    // has two arguments.
    Checked checked = check_text("package p port type P_t(int v, int w) "
                                 "atom type A_t() data int x data bool y port P_t go(x, y) "
                                 "place l initial to l on go from l to l end "
                                 "compound type C_t() component A_t a() connector P_c c(a.go) end "
                                 "end BIPTARGET (a.l)");
    EXPECT_EQ(checked.errors, "ring.bip:1: error: connector type not found.\n"
                              "ring.bip:1: error: illegal connector parameter found (port type "
                              "mismatches).\n");
    ASSERT_NE(checked.scope, nullptr);
    const auto* a = dynamic_cast<const Component*>(checked.scope->lookup("a"));
    ASSERT_NE(a, nullptr);
    const Scope& inner = a->component_scope();
    // Fitting is judged per argument: x matches its parameter and becomes global, y does not match
    // and stays local.
    EXPECT_TRUE(static_cast<const DataVariable*>(inner.lookup("x"))->global());
    EXPECT_FALSE(static_cast<const DataVariable*>(inner.lookup("y"))->global());
    const auto* go = dynamic_cast<const Port*>(inner.lookup("go"));
    ASSERT_NE(go, nullptr);
    // The port keeps both arguments in their written order, also the one that did not fit.
    ASSERT_EQ(go->variables().size(), 2u);
    EXPECT_EQ(go->variables()[1]->name(), "y");
}

// Constructs the grammar never produces.

ASTIdExpression* id(const std::string& name) {
    // The node gets no location here. Tests set one with at_line on the nodes whose line a message
    // is expected to show.
    return new ASTIdExpression(new ASTName(name));
}

// Gives a node the same first and last line and returns it with its own type, so that the call can
// stand inside an append or a constructor call.
template <class Node> Node* at_line(Node* node, std::uint32_t line) {
    node->set_location("tree.bip", line, 1, line, 1);
    return node;
}

// A kind of definition that the checker has no case for. It takes the checker to its general
// handling of definitions, which parsed text does not reach.
class OddDefinition : public ASTDefinition {
public:
    bool accept(ASTVisitor& visitor) const override {
        // The cast selects the visit overload for the base class. The visitor's result is turned
        // into a bool, with 0 meaning false.
        return visitor.visit(static_cast<const ASTDefinition*>(this)) != 0;
    }
    std::unique_ptr<ASTDefinition> clone() const override {
        // There are no members to copy, so a new object is a full clone.
        return std::make_unique<OddDefinition>();
    }
    bool equals(const ASTDefinition* other) const override {
        // Any two objects of this type are equal. A null argument gives a null cast and therefore
        // false.
        return dynamic_cast<const OddDefinition*>(other) != nullptr;
    }
};

TEST(TypeChecker, ReportsConstructsOutsideTheGrammar) {
    ASTTranslationUnit unit;
    unit.append(at_line(new OddDefinition(), 1));

    // A port type whose parameter list holds a port declaration.
    auto* port_parameters = new ASTDeclarationList();
    port_parameters->append(new ASTPortDeclaration(id("P_t"), id("q"), nullptr));
    unit.append(at_line(new ASTPortDefinition(id("P_t"), port_parameters), 2));

    // A connector type whose formal ports hold a data declaration and whose
    // defined names hold a dotted name.
    unit.append(at_line(new ASTPortDefinition(id("S_t"), nullptr), 3));
    auto* formal = new ASTDeclarationList();
    formal->append(new ASTDataDeclaration(id("x")));
    auto* port = new ASTPortDeclaration(id("S_t"), id("p"), nullptr);
    port->set_parameter(true);
    formal->append(port);
    auto* defined = at_line(new ASTExpressionList(), 5);
    defined->append(new ASTQualifiedIdExpression(new ASTName("p"), new ASTName("x")));
    unit.append(at_line(new ASTConnectorDefinition(id("C_t"), formal, defined, nullptr), 4));

    // A single formal port without defined names.
    auto* single = new ASTPortDeclaration(id("S_t"), id("p"), nullptr);
    unit.append(at_line(new ASTConnectorDefinition(id("D_t"), single, nullptr, nullptr), 6));

    // The tree goes in directly, without the parser. Its messages start with tree.bip, the file
    // name stored in the nodes by at_line.
    Checked checked = check_unit(unit);
    EXPECT_EQ(checked.errors,
              "tree.bip:1: error: unknown type definition.\n"
              "tree.bip:2: error: wrong variable declaration in port type definition\n"
              "tree.bip:4: error: error in port declaration in connector type definition\n"
              "tree.bip:5: error: error in defining in interaction.\n"
              "tree.bip:6: error: error in defining interaction.\n");
}

// Calls error() directly, without visiting any tree, to test the form of a message on its own.
TEST(TypeChecker, ReportsAtTheLastLineOnRequest) {
    std::ostringstream errors;
    TypeChecker checker(errors);
    ASTName node("n");
    node.set_location("m.bip", 3, 1, 7, 2);
    checker.error(node, "first");
    // The third argument selects the last line, 7; without it the message above uses the first
    // line, 3.
    checker.error(node, "last", true);
    EXPECT_EQ(errors.str(), "m.bip:3: error: first\nm.bip:7: error: last\n");
    // error() itself does the counting, so messages count even when no visit caused them.
    EXPECT_EQ(checker.error_count(), 2);
}

} // namespace
} // namespace tarnwick
