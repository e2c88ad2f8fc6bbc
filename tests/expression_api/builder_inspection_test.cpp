/*
 * Asks the builder about existing expressions: their kind, arity, arguments, variables, atoms and
 * time steps, and what substitution makes of them. Most inputs are assembled with handle and find,
 * which fixes the node under test, and the answers are compared by node pointer. Queries that
 * return a container pass on both the container and the handles in it, so the tests have to free
 * both. The last test dumps a model, with record_model put in the place of the compile package's
 * writer to see what the builder passes on.
 */
#include "expression_api/expression_builder.h"

#include "core/compile/FlatHierarchy.h"
#include "core/utils/entry_points.h"
#include "core/wff/expr_mgr.h"
#include "tests/expression_api/builder_env.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using brannoc::BddExpression;
using brannoc::Declaration;
using brannoc::Expression;
using brannoc::ExpressionBuilder;
using brannoc::ScalarExpression;
using brannoc::ScalarExpressionImpl;
using brannoc::Type;
using Owned = BuilderEnv::Owned;

// Adds a helper that reduces a returned set of handles to nodes, which can be compared as plain
// values.
class InspectionTest : public BuilderEnv {
protected:
    // The nodes of a set of handles, which the caller no longer owns afterwards.
    static std::set<node_ptr> nodes_of(std::set<Expression*>* handles) {
        // Handles are distinct objects even when they stand for the same formula. Their nodes are
        // shared, so two such handles become one entry.
        std::set<node_ptr> result;
        for (Expression* e : *handles) {
            // The node is read before its handle is deleted. It remains valid because the
            // expression manager keeps it.
            result.insert(body(*e));
            delete e;
        }
        delete handles;
        return result;
    }
};

TEST_F(InspectionTest, TruthIsIdentityForScalarsAndValidityForBdds) {
    Owned truth(builder().expression_true(*api));
    Owned falsity(builder().expression_false(*api));
    Owned bdd_true(builder().bdd_expression_true(*api));
    Owned a = scalar("a");
    Owned not_a(builder().expression_not(*api, *a));
    // Assembled with find and not with the builder's operators, so that no simplification can turn
    // these two formulas into constants beforehand.
    Owned valid = handle(find(OR, var("a"), find(NOT, var("a"))));
    Owned contradiction = handle(find(AND, var("a"), find(NOT, var("a"))));

    EXPECT_TRUE(builder().is_expression_true(*api, *truth));
    EXPECT_FALSE(builder().is_expression_true(*api, *falsity));
    EXPECT_TRUE(builder().is_expression_false(*api, *falsity));
    EXPECT_TRUE(builder().is_expression_true(*api, *bdd_true));
    // A scalar is true only if it is the constant TRUE: a | !a holds for every a but is still an
    // OR node. Its diagram is the constant true, so the next check succeeds.
    EXPECT_FALSE(builder().is_expression_true(*api, *valid));
    EXPECT_TRUE(builder().is_expression_true(*api, *bdd(*valid)));
    EXPECT_FALSE(builder().is_expression_false(*api, *contradiction));
    EXPECT_TRUE(builder().is_expression_false(*api, *bdd(*contradiction)));
    EXPECT_FALSE(builder().is_expression_true(*api, *bdd(*a)));
}

TEST_F(InspectionTest, VariablesAndDefinitions) {
    Owned a = scalar("a");
    Owned sum = handle(find(PLUS, var("x"), var("y")));
    EXPECT_TRUE(builder().is_expression_variable(*api, *a));
    EXPECT_FALSE(builder().is_expression_variable(*api, *sum));
    delete api->declare_definition("total", *sum);
    // The tested expression is x + y, the body of total, and not the name total. It counts as a
    // definition once one with that body is declared.
    EXPECT_TRUE(builder().is_expression_definition(*api, *sum));
    EXPECT_FALSE(builder().is_expression_definition(*api, *a));
}

// The member pointer lets the loops apply every test to every node.
struct KindCase {
    const char* name;
    bool (ExpressionBuilder::*test)(brannoc::Environment&, const Expression&) const;
    int kind;
};

// Each kind test holds for its own node type and for no other in the table.
TEST_F(InspectionTest, KindTests) {
    const KindCase cases[] = {
        {"number", &ExpressionBuilder::is_expression_number, NUMBER},
        {"next", &ExpressionBuilder::is_expression_next, NEXT},
        {"not", &ExpressionBuilder::is_expression_not, NOT},
        {"and", &ExpressionBuilder::is_expression_and, AND},
        {"or", &ExpressionBuilder::is_expression_or, OR},
        {"xor", &ExpressionBuilder::is_expression_xor, XOR},
        {"xnor", &ExpressionBuilder::is_expression_xnor, XNOR},
        {"iff", &ExpressionBuilder::is_expression_iff, IFF},
        {"implies", &ExpressionBuilder::is_expression_implies, IMPLIES},
        {"eqdef", &ExpressionBuilder::is_expression_eqdef, EQDEF},
        {"equal", &ExpressionBuilder::is_expression_equal, EQUAL},
        {"not_equal", &ExpressionBuilder::is_expression_not_equal, NOTEQUAL},
        {"lt", &ExpressionBuilder::is_expression_lt, LT},
        {"le", &ExpressionBuilder::is_expression_le, LE},
        {"gt", &ExpressionBuilder::is_expression_gt, GT},
        {"ge", &ExpressionBuilder::is_expression_ge, GE},
        {"plus", &ExpressionBuilder::is_expression_plus, PLUS},
        {"minus", &ExpressionBuilder::is_expression_minus, MINUS},
        {"times", &ExpressionBuilder::is_expression_times, TIMES},
        {"div", &ExpressionBuilder::is_expression_div, DIVIDE},
        {"mod", &ExpressionBuilder::is_expression_mod, MOD},
        {"uminus", &ExpressionBuilder::is_expression_uminus, UMINUS},
        {"lsh", &ExpressionBuilder::is_expression_word_lsh, LSHIFT},
        {"lrsh", &ExpressionBuilder::is_expression_word_lrsh, RSHIFT},
        {"lrot", &ExpressionBuilder::is_expression_word_lrot, LROTATE},
        {"rrot", &ExpressionBuilder::is_expression_word_rrot, RROTATE},
        {"bit_select", &ExpressionBuilder::is_expression_word_bit_select, BIT_SELECTION},
        {"concat", &ExpressionBuilder::is_expression_word_concat, CONCATENATION},
        {"uif", &ExpressionBuilder::is_expression_uif, NFUNCTION},
    };
    for (const KindCase& c : cases) {
        // Every node gets x and y as children, even for unary types such as NOT and for NUMBER.
        // The tests are expected to look at the top node only, so the node need not be well typed.
        Owned e = handle(find(c.kind, var("x"), var("y")));
        for (const KindCase& other : cases) {
            SCOPED_TRACE(std::string(c.name) + " tested as " + other.name);
            // The 29 rows give 29 * 29 = 841 combinations. The answer must be true exactly where
            // both rows name the same node type.
            EXPECT_EQ((builder().*other.test)(*api, *e), c.kind == other.kind);
        }
    }
    Owned next = handle(find(NEXT, var("a")));
    EXPECT_TRUE(builder().is_expression_shift(*api, *next));
    Owned case_node = handle(find(CASE, find(COLON, var("a"), var("b")), var("c")));
    Owned ite_node = handle(find(IFTHENELSE, find(COLON, var("a"), var("b")), var("c")));
    // CASE and IFTHENELSE are two node types with the same layout, and both count as if-then-else.
    EXPECT_TRUE(builder().is_expression_ite(*api, *case_node));
    EXPECT_TRUE(builder().is_expression_ite(*api, *ite_node));
    EXPECT_FALSE(builder().is_expression_ite(*api, *next));

    // The builder's implication is an OR; only parsed text holds IMPLIES.
    Owned implication(builder().expression_implies(*api, *scalar("a"), *scalar("b")));
    EXPECT_FALSE(builder().is_expression_implies(*api, *implication));
    EXPECT_TRUE(builder().is_expression_or(*api, *implication));
    Owned parsed(builder().build_expression(*api, "a -> b"));
    ASSERT_NE(parsed, nullptr);
    EXPECT_TRUE(builder().is_expression_implies(*api, *parsed));

    // A BDD is tested through its scalar form.
    Owned conjunction = bdd(*handle(find(AND, var("a"), var("b"))));
    // The scalar form of a diagram need not look like the formula it came from, so either shape of
    // a & b is accepted.
    EXPECT_TRUE(builder().is_expression_and(*api, *conjunction) ||
                builder().is_expression_ite(*api, *conjunction));
}

TEST_F(InspectionTest, WordSignedness) {
    std::unique_ptr<Type> unsigned_word(Type::new_unsigned_word_type(*api, 4));
    std::unique_ptr<Type> signed_word(Type::new_signed_word_type(*api, 4));
    delete api->declare_variable("u", *unsigned_word);
    delete api->declare_variable("s", *signed_word);
    Owned u = scalar("u"), s = scalar("s"), x = scalar("x");
    EXPECT_TRUE(builder().is_expression_unsigned_word(*api, *u));
    EXPECT_FALSE(builder().is_expression_signed_word(*api, *u));
    EXPECT_TRUE(builder().is_expression_signed_word(*api, *s));
    EXPECT_FALSE(builder().is_expression_unsigned_word(*api, *s));
    // An integer is not a word, so it is neither unsigned nor signed; one answer being false does
    // not make the other true.
    EXPECT_FALSE(builder().is_expression_unsigned_word(*api, *x));
}

TEST_F(InspectionTest, Atoms) {
    node_ptr a = var("a"), b = var("b");
    // An atom is a Boolean expression whose top node is not one of the connectives that get split.
    // XOR and XNOR count as atoms although IFF does not. PLUS and the variable x fail for another
    // reason: they are integers.
    struct {
        node_ptr node;
        bool atom;
    } cases[] = {
        {find(XOR, a, b), true},
        {find(XNOR, a, b), true},
        {find(LT, var("x"), var("y")), true},
        {a, true},
        {ExprMgr_true(exprs), true},
        {find(NEXT, a), true},
        {find(CASE, find(COLON, a, b), var("c")), true},
        {find(AND, a, b), false},
        {find(OR, a, b), false},
        {find(NOT, a), false},
        {find(IFF, a, b), false},
        {find(IMPLIES, a, b), false},
        {find(PLUS, var("x"), var("y")), false},
        {var("x"), false},
    };
    for (const auto& c : cases) {
        Owned e = handle(c.node);
        SCOPED_TRACE(e->to_string());
        EXPECT_EQ(builder().is_expression_atom(*api, *e), c.atom);
    }
}

TEST_F(InspectionTest, ArityAndArguments) {
    std::unique_ptr<Type> integer(Type::new_integer_type(*api));
    std::vector<Type*> two{integer.get(), integer.get()};
    std::unique_ptr<Declaration> f(api->declare_uif("f", *integer, two));
    Owned x = scalar("x"), y = scalar("y");
    Owned applied(builder().expression_uif(*api, static_cast<const brannoc::UIFDeclaration&>(*f),
                                           {x.get(), y.get()}));
    Owned number(builder().expression_number(*api, "3"));
    Owned ite(builder().expression_ite(*api, *scalar("a"), *x, *y));
    Owned sum(builder().expression_plus(*api, *x, *y));
    Owned negated(builder().expression_uminus(*api, *x));

    // Arity counts operands as a user sees them and not child nodes: an if-then-else has 3 though
    // its node has two children, and f(x, y) has 2 because the function's name is left out.
    EXPECT_EQ(builder().arity(*api, *number), 0u);
    EXPECT_EQ(builder().arity(*api, *x), 0u);
    EXPECT_EQ(builder().arity(*api, *negated), 1u);
    EXPECT_EQ(builder().arity(*api, *sum), 2u);
    EXPECT_EQ(builder().arity(*api, *ite), 3u);
    EXPECT_EQ(builder().arity(*api, *applied), 2u);

    // Gives the node of operand i, counted from 0, or null when there is no such operand. The
    // handle is freed on return while the node stays valid.
    auto argument = [&](const Expression& e, unsigned int i) -> node_ptr {
        std::unique_ptr<ScalarExpression> operand(
            builder().get_argument(static_cast<const ScalarExpression&>(e), i));
        return operand != nullptr ? body(*operand) : nullptr;
    };
    // The operands of an if-then-else are numbered condition, then, else, which means looking
    // through the inner COLON node. Index 3 is the first one past the end.
    EXPECT_EQ(argument(*ite, 0), var("a"));
    EXPECT_EQ(argument(*ite, 1), var("x"));
    EXPECT_EQ(argument(*ite, 2), var("y"));
    EXPECT_EQ(argument(*ite, 3), nullptr);
    EXPECT_EQ(argument(*sum, 0), var("x"));
    EXPECT_EQ(argument(*sum, 1), var("y"));
    EXPECT_EQ(argument(*sum, 2), nullptr);
    EXPECT_EQ(argument(*negated, 0), var("x"));
    EXPECT_EQ(argument(*negated, 1), nullptr);
    // Numbering starts at the first argument; the function itself cannot be reached by an index.
    EXPECT_EQ(argument(*applied, 0), var("x"));
    EXPECT_EQ(argument(*applied, 1), var("y"));
    EXPECT_EQ(argument(*applied, 2), nullptr);
    EXPECT_EQ(argument(*x, 0), nullptr);
    EXPECT_EQ(argument(*number, 0), nullptr);

    std::unique_ptr<Type> t(builder().type(*api, *sum));
    EXPECT_TRUE(t->is_integer());
}

TEST_F(InspectionTest, InternalEquality) {
    Owned a = scalar("a"), b = scalar("b");
    Owned ab(builder().expression_and(*api, *a, *b));
    Owned ab_again(builder().expression_and(*api, *a, *b));
    Owned a_or_b(builder().expression_or(*api, *a, *b));
    // The two conjunctions are separate handles with one shared node, so equality must not depend
    // on the address of the handle.
    EXPECT_TRUE(builder().are_internally_equal(*api, *ab, *ab_again));
    EXPECT_FALSE(builder().are_internally_equal(*api, *ab, *a_or_b));
    Owned ab_bdd = bdd(*ab);
    EXPECT_TRUE(builder().are_internally_equal(*api, *ab_bdd, *bdd(*ab_again)));
    EXPECT_FALSE(builder().are_internally_equal(*api, *ab_bdd, *bdd(*a_or_b)));
}

TEST_F(InspectionTest, TimeForms) {
    Owned truth(builder().expression_true(*api));
    Owned x = scalar("x");
    Owned timed_truth(builder().expression_timed(*api, *truth, 3));
    // A constant does not depend on time, so no ATTIME node is put around it.
    EXPECT_TRUE(timed_truth->equals(*truth));
    Owned timed(builder().expression_timed(*api, *x, 3));
    EXPECT_EQ(body(*timed), find(ATTIME, var("x"), num(3)));
    EXPECT_TRUE(builder().is_expression_timed(*api, *timed));
    EXPECT_FALSE(builder().is_expression_timed(*api, *x));
    Owned untimed(builder().expression_untimed(*api, *timed));
    // With a single time in the expression that time is the reference point, so x at 3 becomes
    // plain x.
    EXPECT_TRUE(untimed->equals(*x));

    // A step at t and one at t + 1 come back as current and next state.
    Owned y = scalar("y");
    Owned later(builder().expression_timed(*api, *y, 4));
    Owned step(builder().expression_lt(*api, *timed, *later));
    Owned relative(builder().expression_untimed(*api, *step));
    // The smallest time, 3, is taken as the current state. x at 3 therefore becomes x, and y at 4
    // is one step later and becomes next(y).
    EXPECT_EQ(body(*relative), find(LT, var("x"), find(NEXT, var("y"))));
    Owned removed(builder().expression_remove_time(*api, *step));
    // Removing time drops the steps altogether: y at 4 becomes y, where untiming gave next(y).
    EXPECT_EQ(body(*removed), find(LT, var("x"), var("y")));

    Owned next(builder().expression_next(*api, *x));
    Owned unshifted(builder().expression_unshift(*api, *next));
    EXPECT_TRUE(unshifted->equals(*x));
    Owned timed_next = handle(find(NEXT, find(ATTIME, var("x"), num(1))));
    // Only an ATTIME node at the top counts. Here it lies below a NEXT, so the expression as a
    // whole is not timed.
    EXPECT_FALSE(builder().is_expression_timed(*api, *timed_next));
}

TEST_F(InspectionTest, Substitution) {
    Owned x = scalar("x"), y = scalar("y");
    Owned sum(builder().expression_plus(*api, *x, *y));
    ExpressionBuilder::ExpressionMap none;
    Owned same(builder().substitute_variables(*api, *sum, none));
    EXPECT_TRUE(same->equals(*sum));
    // Even when nothing is replaced the result is a new handle, since the caller deletes it
    // separately from the input.
    EXPECT_NE(same.get(), sum.get());

    Owned two(builder().expression_number(*api, "2"));
    // The map holds plain pointers to handles that must outlive it. All replacements happen at
    // once: x + y becomes 2 + x. Applied one after the other, y -> x and then x -> 2 would give 2
    // + 2.
    ExpressionBuilder::ExpressionMap map{{x.get(), two.get()}, {y.get(), x.get()}};
    Owned swapped(builder().substitute_variables(*api, *sum, map));
    EXPECT_EQ(body(*swapped), find(PLUS, num(2), var("x")));

    // Here the key is a compound expression. In (x + y) * y the sum is replaced as a whole, giving
    // 2 * y, and the outer y stays because the map has no entry for it.
    ExpressionBuilder::ExpressionMap whole{{sum.get(), two.get()}};
    Owned doubled(builder().expression_times(*api, *sum, *y));
    Owned replaced(builder().substitute_expressions(*api, *doubled, whole));
    EXPECT_EQ(body(*replaced), find(TIMES, num(2), var("y")));

    // A BDD input still gives a scalar result.
    Owned a_bdd = bdd(*scalar("a"));
    Owned from_bdd(builder().substitute_variables(*api, *a_bdd, none));
    EXPECT_TRUE(ScalarExpression::is_expression_scalar(*from_bdd));
}

TEST_F(InspectionTest, VariablesAndDefinitionsUsed) {
    Owned x = scalar("x"), y = scalar("y"), a = scalar("a");
    Owned next_x(builder().expression_next(*api, *x));
    Owned step(builder().expression_lt(*api, *next_x, *y));
    // The variable is reported as x although it occurs only as next(x), so the result does not
    // tell the states apart.
    EXPECT_EQ(nodes_of(builder().all_variables(*api, *step)),
              (std::set<node_ptr>{var("x"), var("y")}));

    // c = a; d = !c: d uses c, both are reported; the variables of their bodies are not.
    std::unique_ptr<brannoc::Definition> c(api->declare_definition("c_def", *a));
    Owned not_c(builder().expression_not(*api, *c->identifier_expression()));
    std::unique_ptr<brannoc::Definition> d(api->declare_definition("d_def", *not_c));
    Owned uses_bool(builder().expression_and(*api, *d->identifier_expression(), *a));
    // d_def occurs in the formula and c_def only in the body of d_def, so the search has to follow
    // definitions into their bodies.
    EXPECT_EQ(
        nodes_of(builder().all_definitions(*api, *uses_bool)),
        (std::set<node_ptr>{body(*c->identifier_expression()), body(*d->identifier_expression())}));
    // a is reported because it is an operand of the conjunction itself, not because c_def is
    // defined by it.
    EXPECT_EQ(nodes_of(builder().all_variables(*api, *uses_bool)), (std::set<node_ptr>{var("a")}));

    Owned mixed(builder().expression_and(*api, *uses_bool, *step));
    // Atoms come as a vector and not as a set, so nodes_of does not fit and the handles and the
    // vector are freed by hand.
    std::vector<Expression*>* atoms = builder().extract_atoms(*api, *mixed);
    std::set<node_ptr> atom_nodes;
    for (Expression* e : *atoms) {
        atom_nodes.insert(body(*e));
        delete e;
    }
    delete atoms;
    EXPECT_TRUE(atom_nodes.count(body(*step)) == 1);
    EXPECT_TRUE(atom_nodes.count(find(AND, var("a"), var("y"))) == 0);
}

// Records what the model writer is handed, in place of the flat-model writer.
struct WrittenModel {
    bool called = false;
    std::string header;
    node_ptr init = nullptr;
    node_ptr trans = nullptr;
    node_ptr invarspec = nullptr;
    node_ptr assignment_of_next_v = nullptr;
    node_ptr next_v = nullptr;
};
// The writer is called through a plain function pointer that cannot carry captured data, so the
// record is reached through this global. It must point to a live record while record_model is
// installed.
WrittenModel* written = nullptr;

// Has the signature of the writer entry, so it can be assigned to it. It reads the hierarchy
// during the call and keeps only nodes and a copy of the header, so nothing depends on the
// hierarchy afterwards.
void record_model(BrannocEnv_ptr, FILE* out, SymbTable_ptr, const array_t*, const char* header,
                  FlatHierarchy_ptr hierarchy, bool) {
    written->called = true;
    written->header = header;
    written->init = FlatHierarchy_get_init(hierarchy);
    written->trans = FlatHierarchy_get_trans(hierarchy);
    written->invarspec = FlatHierarchy_get_invarspec(hierarchy);
    // Assignments are found by their left side, so the lookup needs the same next(v) node that the
    // test used as key.
    written->assignment_of_next_v = FlatHierarchy_lookup_assign(hierarchy, written->next_v);
    std::fputs("MODULE main\n", out);
}

TEST_F(InspectionTest, ModelDump) {
    std::unique_ptr<Type> boolean(Type::new_boolean_type(*api));
    delete api->declare_variable("v", *boolean);
    Owned v = scalar("v"), a = scalar("a");
    Owned next_v(builder().expression_next(*api, *v));
    Owned truth(builder().expression_true(*api));
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char directory[] = "/tmp/brannoc_model_XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    std::string file = std::string(directory) + "/model.smv";

    // A constant on the left side is no assignment: nothing is written.
    ExpressionBuilder::ExpressionMap bad{{truth.get(), a.get()}};
    EXPECT_FALSE(builder().print_model(*api, a.get(), nullptr, bad, {}, file));
    // The assignment is rejected before the file is opened, so the file must not even exist.
    EXPECT_FALSE(std::ifstream(file).good());

    WrittenModel record;
    record.next_v = body(*next_v);
    written = &record;
    // The reference gives access to the entry in the table, so assigning to it changes the
    // function the builder calls. saved keeps a copy of the old pointer.
    auto& entry = EntryPoints_compile().Compile_WriteFlattenModel;
    auto saved = entry;
    entry = record_model;
    ExpressionBuilder::ExpressionMap assignments{{next_v.get(), a.get()}};
    Owned invariant(builder().expression_or(*api, *a, *v));
    std::set<const Expression*> invariants{invariant.get()};
    // The answer is kept in a variable and checked only after the entry and the global are
    // restored. Otherwise a failed assertion could leave later tests with record_model and a
    // pointer to a dead local.
    bool ok = builder().print_model(*api, a.get(), next_v.get(), assignments, invariants, file);
    entry = saved;
    written = nullptr;
    EXPECT_TRUE(ok);
    EXPECT_TRUE(record.called);
    EXPECT_EQ(record.header, "MODULE main");
    EXPECT_EQ(record.init, var("a"));
    EXPECT_EQ(record.trans, body(*next_v));
    EXPECT_EQ(record.assignment_of_next_v, var("a"));
    ASSERT_NE(record.invarspec, nullptr);
    // The invariants arrive as a list, so its first element is taken. That is an INVARSPEC node
    // around the formula a | v in a CONTEXT with a null left side.
    node_ptr property = car(record.invarspec);
    EXPECT_EQ(node_get_type(property), INVARSPEC);
    EXPECT_EQ(car(property), find(CONTEXT, nullptr, body(*invariant)));
    EXPECT_TRUE(std::ifstream(file).good());
    // rmdir removes only empty directories, so the model file has to go first.
    std::remove(file.c_str());

    // An unopenable file.
    EXPECT_FALSE(builder().print_model(*api, nullptr, nullptr, {}, {},
                                       std::string(directory) + "/missing/model.smv"));
    rmdir(directory);
}

} // namespace
