/*
 * Builds expressions through the shared ExpressionBuilder and checks each result against one
 * obtained by another route: a node made directly with find, the diagram encoded from a scalar
 * result, or printed text. Nodes are shared, so comparing two node pointers compares whole
 * formulas, while diagrams are compared with equals. The operand kind steers the Boolean
 * operators: diagrams alone give a diagram, and a single scalar operand makes the result scalar.
 * The tests start from the variables of BuilderEnv and declare further symbols before making
 * handles of them. Returned handles belong to the caller, which is why they go straight into
 * Owned.
 */
#include "expression_api/expression_builder.h"

#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/wff/expr_mgr.h"
#include "expression_api/expression_util.h"
#include "tests/expression_api/builder_env.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using brannoc::BddExpression;
using brannoc::BddExpressionImpl;
using brannoc::Declaration;
using brannoc::Expression;
using brannoc::ExpressionBuilder;
using brannoc::ExpressionSet;
using brannoc::ScalarExpression;
using brannoc::ScalarExpressionImpl;
using brannoc::Type;
using Owned = BuilderEnv::Owned;

// Adds the way back from a diagram to a node, which the tests need to predict what a scalar
// operator makes of a BDD operand.
class BuilderTest : public BuilderEnv {
protected:
    // The node that the BDD of a variable converts back to.
    node_ptr converted(const Expression& e) {
        // to_scalar hands over a new handle, which is freed on return. The node can still be given
        // out, because it lives in the expression manager and not in the handle.
        std::unique_ptr<ScalarExpression> s(BddExpressionImpl::get(e).to_scalar(*api));
        return body(*s);
    }
};

using Binary = Expression* (ExpressionBuilder::*)(brannoc::Environment&, const Expression&,
                                                  const Expression&) const;

// The operation is a member pointer, so one loop body can run every operator on the same operands.
struct BooleanCase {
    const char* name;
    Binary operation;
    int kind; // top node when nothing simplifies
};

// Each Boolean operator: scalar operands give its node, a BDD operand is converted and the
// result stays scalar, two BDD operands give the diagram of the scalar result.
TEST_F(BuilderTest, BooleanOperatorsFollowTheirOperands) {
    // The implies row expects OR because the builder writes a -> b as !a | b. The other rows keep
    // a node type of their own.
    const BooleanCase cases[] = {
        {"and", &ExpressionBuilder::expression_and, AND},
        {"or", &ExpressionBuilder::expression_or, OR},
        {"xor", &ExpressionBuilder::expression_xor, XOR},
        {"xnor", &ExpressionBuilder::expression_xnor, XNOR},
        {"iff", &ExpressionBuilder::expression_iff, IFF},
        {"implies", &ExpressionBuilder::expression_implies, OR},
        {"equal", &ExpressionBuilder::expression_equal, EQUAL},
        {"not_equal", &ExpressionBuilder::expression_not_equal, NOTEQUAL},
    };
    Owned a = scalar("a"), b = scalar("b");
    Owned a_bdd = bdd("a"), b_bdd = bdd("b");
    for (const BooleanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // a and b are distinct variables, so nothing can fold and the top node is predictable.
        Owned plain((builder().*c.operation)(*api, *a, *b));
        ASSERT_TRUE(is_scalar(plain));
        EXPECT_EQ(node_get_type(body(*plain)), c.kind);
        // Only the implication changes an operand: its left child is !a, where the other operators
        // keep a. The right child is b for every row.
        EXPECT_EQ(car(body(*plain)), c.operation == &ExpressionBuilder::expression_implies
                                         ? find(NOT, var("a"))
                                         : var("a"));
        EXPECT_EQ(cdr(body(*plain)), var("b"));

        Owned mixed((builder().*c.operation)(*api, *a, *b_bdd));
        ASSERT_TRUE(is_scalar(mixed));
        EXPECT_EQ(node_get_type(body(*mixed)), c.kind);
        // The diagram is turned into a node before the operator is applied, so the right child has
        // to be the very node that a separate conversion of b_bdd gives.
        EXPECT_EQ(cdr(body(*mixed)), converted(*b_bdd));
        Owned mixed_left((builder().*c.operation)(*api, *a_bdd, *b));
        EXPECT_TRUE(is_scalar(mixed_left));

        Owned diagram((builder().*c.operation)(*api, *a_bdd, *b_bdd));
        ASSERT_TRUE(is_bdd(diagram));
        // The scalar result is encoded afresh and compared with the diagram computed directly.
        // This needs no special case for implies, since !a | b and a -> b have the same diagram.
        EXPECT_TRUE(diagram->equals(*bdd(*plain)));
    }
}

// Random formulas built by the Boolean operators over BDD leaves, scalar leaves and a mix of
// both: the direct diagram equals the encoding of the scalar result.
TEST_F(BuilderTest, RandomFormulasAgreeAcrossKinds) {
    // The draw further down takes random() % 8, so the length of this table and that modulus have
    // to change together.
    const Binary binaries[] = {
        &ExpressionBuilder::expression_and,   &ExpressionBuilder::expression_or,
        &ExpressionBuilder::expression_xor,   &ExpressionBuilder::expression_xnor,
        &ExpressionBuilder::expression_iff,   &ExpressionBuilder::expression_implies,
        &ExpressionBuilder::expression_equal, &ExpressionBuilder::expression_not_equal,
    };
    const char* names[] = {"a", "b", "c"};
    // The seed is fixed and the standard defines the sequence of mt19937, so every run builds the
    // same formulas and a failure can be reproduced.
    std::mt19937 random(7);
    // One formula in three forms: over BDD leaves, over scalar leaves, over mixed leaves.
    struct Forms {
        Owned bdd, scalar, mixed;
    };
    // Returns one random formula of at most the given depth. It is a std::function because the
    // lambda calls itself by name, and it captures by reference so that all levels of the
    // recursion advance the same generator.
    std::function<Forms(int)> build = [&](int depth) -> Forms {
        // Of the ten values, 0 and 1 make a leaf, 2 a negation, 3 an if-then-else and 4 to 9 a
        // binary operator. At depth 0 the value is drawn but has no influence, which ends the
        // recursion.
        unsigned int pick = random() % 10;
        if (depth == 0 || pick < 2) {
            const char* name = names[random() % 3];
            Forms leaf{bdd(name), scalar(name), nullptr};
            // The kind of the mixed leaf is drawn leaf by leaf, so one formula can hold both
            // kinds. The variable is the same in all three forms.
            leaf.mixed = random() % 2 == 0 ? bdd(name) : scalar(name);
            return leaf;
        }
        if (pick == 2) {
            Forms operand = build(depth - 1);
            // All three forms receive the same operator at the same place, so they differ in
            // nothing but the kind of their leaves.
            return {Owned(builder().expression_not(*api, *operand.bdd)),
                    Owned(builder().expression_not(*api, *operand.scalar)),
                    Owned(builder().expression_not(*api, *operand.mixed))};
        }
        if (pick == 3) {
            // Declarators are evaluated from left to right, so the three subformulas take their
            // random numbers in a fixed order. Calls written as arguments of one function have no
            // such order, and the formulas could then differ between compilers.
            Forms c = build(depth - 1), t = build(depth - 1), e = build(depth - 1);
            return {Owned(builder().expression_ite(*api, *c.bdd, *t.bdd, *e.bdd)),
                    Owned(builder().expression_ite(*api, *c.scalar, *t.scalar, *e.scalar)),
                    Owned(builder().expression_ite(*api, *c.mixed, *t.mixed, *e.mixed))};
        }
        Binary operation = binaries[random() % 8];
        // Left is built before right for the same reason: both draw from the one generator.
        Forms left = build(depth - 1), right = build(depth - 1);
        return {Owned((builder().*operation)(*api, *left.bdd, *right.bdd)),
                Owned((builder().*operation)(*api, *left.scalar, *right.scalar)),
                Owned((builder().*operation)(*api, *left.mixed, *right.mixed))};
    };
    // With depth 4 a formula has at most 3^4 = 81 leaves, reached when every level is an
    // if-then-else, so sixty rounds stay cheap.
    for (int round = 0; round < 60; ++round) {
        Forms f = build(4);
        // Leaves of one kind must give a root of that kind. These two checks stop the test early
        // because the encoding below casts its argument to a scalar expression without a check.
        ASSERT_TRUE(is_bdd(f.bdd));
        ASSERT_TRUE(is_scalar(f.scalar));
        Owned encoded = bdd(*f.scalar);
        ASSERT_NE(encoded, nullptr);
        EXPECT_TRUE(f.bdd->equals(*encoded)) << f.scalar->to_string();
        // The mixed form is a diagram when all its leaves happened to be diagrams, and is then
        // cloned because Owned needs a handle of its own. Otherwise its root is scalar and has to
        // be encoded before the comparison.
        Owned mixed = is_bdd(f.mixed) ? Owned(f.mixed->clone()) : bdd(*f.mixed);
        EXPECT_TRUE(f.bdd->equals(*mixed)) << f.mixed->to_string();
    }
}

// On Boolean operands iff, xnor and equal are one function, true when a and b agree. Their scalar
// nodes differ in type (IFF, XNOR, EQUAL), but a diagram depends on the function alone, so here
// they must coincide.
TEST_F(BuilderTest, EquivalencesGiveOneDiagramOnBdds) {
    Owned a = bdd("a"), b = bdd("b");
    Owned iff(builder().expression_iff(*api, *a, *b));
    Owned xnor(builder().expression_xnor(*api, *a, *b));
    Owned equal(builder().expression_equal(*api, *a, *b));
    Owned different(builder().expression_not_equal(*api, *a, *b));
    Owned negated(builder().expression_not(*api, *iff));
    EXPECT_TRUE(xnor->equals(*iff));
    EXPECT_TRUE(equal->equals(*iff));
    EXPECT_TRUE(different->equals(*negated));
    // Equal expressions must also hash alike, or a hashed container would treat them as different
    // keys.
    EXPECT_EQ(xnor->hash_code(), iff->hash_code());
}

TEST_F(BuilderTest, NegationAndIfThenElse) {
    Owned a = scalar("a"), b = scalar("b"), c = scalar("c");
    Owned not_a(builder().expression_not(*api, *a));
    EXPECT_EQ(body(*not_a), find(NOT, var("a")));
    // The temporary handle lives until the end of the full expression, long enough for the builder
    // to read it. The result is a handle of its own.
    Owned not_bdd(builder().expression_not(*api, *bdd("a")));
    ASSERT_TRUE(is_bdd(not_bdd));
    EXPECT_TRUE(not_bdd->equals(*bdd(*not_a)));

    Owned ite(builder().expression_ite(*api, *a, *b, *c));
    ASSERT_TRUE(is_scalar(ite));
    // An if-then-else is stored as a pair: the left child is COLON(condition, then) and the right
    // child is the else branch. For ite(a, b, c) that is CASE(COLON(a, b), c).
    node_ptr n = body(*ite);
    ASSERT_EQ(node_get_type(n), CASE);
    EXPECT_EQ(car(n), find(COLON, var("a"), var("b")));
    EXPECT_EQ(cdr(n), var("c"));

    Owned ite_bdd(builder().expression_ite(*api, *bdd("a"), *bdd("b"), *bdd("c")));
    ASSERT_TRUE(is_bdd(ite_bdd));
    EXPECT_TRUE(ite_bdd->equals(*bdd(*ite)));
    // One scalar among the three operands, here the then branch, is enough to make the result
    // scalar.
    Owned ite_mixed(builder().expression_ite(*api, *bdd("a"), *b, *bdd("c")));
    EXPECT_TRUE(is_scalar(ite_mixed));
}

// Shared by the arithmetic and the word tests. Here kind is the exact node type expected, as these
// operators do not rewrite their operands.
struct ScalarCase {
    const char* name;
    Binary operation;
    int kind;
};

// Comparisons and arithmetic are scalar whatever their operands.
TEST_F(BuilderTest, ScalarOperatorsBuildTheirNodes) {
    const ScalarCase cases[] = {
        {"lt", &ExpressionBuilder::expression_lt, LT},
        {"le", &ExpressionBuilder::expression_le, LE},
        {"gt", &ExpressionBuilder::expression_gt, GT},
        {"ge", &ExpressionBuilder::expression_ge, GE},
        {"plus", &ExpressionBuilder::expression_plus, PLUS},
        {"minus", &ExpressionBuilder::expression_minus, MINUS},
        {"times", &ExpressionBuilder::expression_times, TIMES},
        {"div", &ExpressionBuilder::expression_div, DIVIDE},
        {"mod", &ExpressionBuilder::expression_mod, MOD},
    };
    Owned x = scalar("x"), y = scalar("y");
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both operands are variables, so no constant folding interferes and the whole node can be
        // compared, not just its type.
        Owned result((builder().*c.operation)(*api, *x, *y));
        ASSERT_TRUE(is_scalar(result));
        EXPECT_EQ(body(*result), find(c.kind, var("x"), var("y")));
    }
    Owned negated(builder().expression_uminus(*api, *x));
    EXPECT_EQ(body(*negated), find(UMINUS, var("x")));

    // Two BDD operands of a comparison are compared as their conversions.
    Owned a = bdd("a"), b = bdd("b");
    // An order on Booleans has no diagram form in the builder: even with two diagrams the result
    // is an LT node over the two converted operands.
    Owned less(builder().expression_lt(*api, *a, *b));
    ASSERT_TRUE(is_scalar(less));
    EXPECT_EQ(body(*less), find(LT, converted(*a), converted(*b)));

    // Constants fold.
    Owned two(builder().expression_number(*api, "2"));
    Owned three(builder().expression_number(*api, "3"));
    // 2 + 3 has to come back as the number node 5 and not as PLUS(2, 3). The comparison with
    // ExprMgr_number works because equal numbers share one node.
    Owned five(builder().expression_plus(*api, *two, *three));
    EXPECT_EQ(body(*five), ExprMgr_number(exprs, 5));
}

TEST_F(BuilderTest, WordOperatorsBuildTheirNodes) {
    std::unique_ptr<Type> word(Type::new_unsigned_word_type(*api, 8));
    std::unique_ptr<Type> signed_word(Type::new_signed_word_type(*api, 8));
    std::unique_ptr<Type> bit(Type::new_unsigned_word_type(*api, 1));
    // declare_variable returns a declaration that the caller owns. Deleting it frees that object
    // only; the variable stays declared, and the handles below are made from its name.
    delete api->declare_variable("u", *word);
    delete api->declare_variable("v", *word);
    delete api->declare_variable("s", *signed_word);
    delete api->declare_variable("w1", *bit);
    Owned u = scalar("u"), v = scalar("v"), s = scalar("s"), w1 = scalar("w1");
    // The integer variable x serves as the shift and rotation amount, so the amount need not be a
    // constant or a word.
    Owned x = scalar("x");

    const ScalarCase cases[] = {
        {"lsh", &ExpressionBuilder::expression_word_lsh, LSHIFT},
        {"lrsh", &ExpressionBuilder::expression_word_lrsh, RSHIFT},
        {"lrot", &ExpressionBuilder::expression_word_lrot, LROTATE},
        {"rrot", &ExpressionBuilder::expression_word_rrot, RROTATE},
    };
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE(c.name);
        Owned result((builder().*c.operation)(*api, *u, *x));
        EXPECT_EQ(body(*result), find(c.kind, var("u"), var("x")));
    }
    Owned concat(builder().expression_word_concat(*api, *u, *v));
    EXPECT_EQ(body(*concat), find(CONCATENATION, var("u"), var("v")));
    // The new width is kept as a number node in the right child, so resizing the 8-bit u to 4
    // gives WRESIZE with 4 there.
    Owned resized(builder().expression_word_resize(*api, *u, 4));
    EXPECT_EQ(node_get_type(body(*resized)), WRESIZE);
    EXPECT_EQ(cdr(body(*resized)), num(4));

    // Each conversion is a cast node around its unchanged operand. w1 is declared one bit wide
    // because this cast turns a one-bit word into a Boolean.
    Owned to_bool(builder().expression_word1_to_bool(*api, *w1));
    EXPECT_EQ(body(*to_bool), find(CAST_BOOL, var("w1")));
    Owned to_word(builder().expression_bool_to_word1(*api, *scalar("a")));
    EXPECT_EQ(body(*to_word), find(CAST_WORD1, var("a")));
    Owned to_unsigned(builder().expression_signed_word_to_unsigned(*api, *s));
    EXPECT_EQ(body(*to_unsigned), find(CAST_UNSIGNED, var("s")));
    Owned to_signed(builder().expression_unsigned_word_to_signed(*api, *u));
    EXPECT_EQ(body(*to_signed), find(CAST_SIGNED, var("u")));
}

TEST_F(BuilderTest, StateForms) {
    Owned a = scalar("a"), b = scalar("b");
    Owned next(builder().expression_next(*api, *a));
    EXPECT_EQ(body(*next), find(NEXT, var("a")));
    // expression_shift gives the same expression as expression_next, so callers may use either
    // name.
    Owned shift(builder().expression_shift(*api, *a));
    EXPECT_TRUE(shift->equals(*next));
    Owned truth(builder().expression_true(*api));
    // A constant has the same value in every state, so next of TRUE is TRUE itself and no NEXT
    // node is made.
    Owned next_truth(builder().expression_next(*api, *truth));
    EXPECT_TRUE(next_truth->equals(*truth));

    Owned init(builder().expression_init(*api, *a));
    EXPECT_EQ(body(*init), find(SMALLINIT, var("a")));
    // init gives a scalar even for a diagram: the operand is converted first and then wrapped in
    // SMALLINIT.
    Owned init_bdd(builder().expression_init(*api, *bdd("a")));
    EXPECT_EQ(body(*init_bdd), find(SMALLINIT, converted(*bdd("a"))));

    Owned eqdef(builder().expression_eqdef(*api, *next, *b));
    EXPECT_EQ(body(*eqdef), find(EQDEF, find(NEXT, var("a")), var("b")));
    // A definition over two diagrams is refused with null, unlike the Boolean operators, which
    // would combine them. With one scalar side the other is converted, as the next case shows.
    EXPECT_EQ(builder().expression_eqdef(*api, *bdd("a"), *bdd("b")), nullptr);
    Owned half(builder().expression_eqdef(*api, *bdd("a"), *b));
    ASSERT_TRUE(is_scalar(half));
    EXPECT_EQ(body(*half), find(EQDEF, converted(*bdd("a")), var("b")));
}

TEST_F(BuilderTest, Constants) {
    Owned t1(builder().expression_true(*api));
    Owned t2(builder().expression_true(*api));
    // Each call makes a new handle, so both can be owned and deleted independently. They still
    // hash alike and refer to the one TRUE node of the manager.
    EXPECT_NE(t1.get(), t2.get());
    EXPECT_EQ(t1->hash_code(), t2->hash_code());
    EXPECT_EQ(body(*t1), ExprMgr_true(exprs));
    Owned f(builder().scalar_expression_false(*api));
    EXPECT_EQ(body(*f), ExprMgr_false(exprs));

    Owned bdd_true(builder().bdd_expression_true(*api));
    Owned bdd_false(builder().bdd_expression_false(*api));
    ASSERT_TRUE(is_bdd(bdd_true));
    EXPECT_TRUE(bdd_is_true(api->get_dd_manager(), BddExpressionImpl::get(*bdd_true).body()));
    EXPECT_TRUE(bdd_is_false(api->get_dd_manager(), BddExpressionImpl::get(*bdd_false).body()));
    // Encoding the scalar TRUE must reach the same diagram as asking the builder for the constant
    // directly.
    EXPECT_TRUE(bdd_true->equals(*bdd(*t1)));
}

// Gives a text and what the builder must make of it. For rows with kind -1 the printed text is not
// looked at.
struct NumberCase {
    const char* text;
    int kind;            // node type of the constant, or -1 for no result
    const char* printed; // its printed text
};

// Decimals within the solver's 32-bit integers stay integers; wider ones keep their exact value
// as a real "N.0" and are never wrapped.
TEST_F(BuilderTest, NumbersFromText) {
    // The limit is tested from both sides: 2147483646 is still an integer, while 2147483647, which
    // is 2^31 - 1, already becomes a real. 4294967297 is 2^32 + 1 and would turn into 1 if it were
    // cut to 32 bits. The word constant 0d8_5 is printed with its signedness spelled out, as
    // 0ud8_5.
    const NumberCase cases[] = {
        {"12345678", NUMBER, "12345678"},
        {"123456789", NUMBER, "123456789"},
        {"2147483646", NUMBER, "2147483646"},
        {"2147483647", NUMBER_REAL, "2147483647.0"},
        {"99999999999", NUMBER_REAL, "99999999999.0"},
        {"4294967297", NUMBER_REAL, "4294967297.0"},
        {"1.5", NUMBER_REAL, "1.5"},
        {"0d8_5", NUMBER_UNSIGNED_WORD, "0ud8_5"},
        {"1 +", -1, ""},
        {"(", -1, ""},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        Owned number(builder().expression_number(*api, c.text));
        // Text that does not parse gives null, so the loop has to move on before it reads a node
        // from the handle.
        if (c.kind < 0) {
            EXPECT_EQ(number, nullptr);
            continue;
        }
        ASSERT_TRUE(is_scalar(number));
        EXPECT_EQ(node_get_type(body(*number)), c.kind);
        EXPECT_EQ(number->to_string(), c.printed);
    }
    Owned big(builder().expression_number(*api, "123456789"));
    EXPECT_EQ(body(*big), ExprMgr_number(exprs, 123456789));
    // Equal numbers are one shared node.
    Owned seven(builder().expression_number(*api, "7"));
    Owned again(builder().expression_number(*api, "7"));
    EXPECT_TRUE(seven->equals(*again));
    EXPECT_EQ(body(*seven), ExprMgr_number(exprs, 7));
}

TEST_F(BuilderTest, ExpressionsFromText) {
    Owned conjunction(builder().build_expression(*api, "a & b"));
    ASSERT_TRUE(is_scalar(conjunction));
    EXPECT_EQ(body(*conjunction), find(AND, var("a"), var("b")));
    // The sum has to end up below the comparison, as LT(x, PLUS(y, 1)), because + binds more
    // tightly than <.
    Owned less(builder().build_expression(*api, "x < y + 1"));
    ASSERT_TRUE(is_scalar(less));
    EXPECT_EQ(body(*less), find(LT, var("x"), find(PLUS, var("y"), num(1))));
    // Incomplete text gives null, so callers must test the result before using it.
    EXPECT_EQ(builder().build_expression(*api, "a &"), nullptr);
}

TEST_F(BuilderTest, VariablesAndPredicateVariables) {
    std::unique_ptr<Declaration> a(api->declaration("a"));
    Owned variable(builder().expression_variable(*api, *a));
    EXPECT_EQ(body(*variable), var("a"));
    // The caller deletes the result, so it must not be the object that the declaration itself
    // hands out.
    EXPECT_NE(variable.get(), a->identifier_expression());

    std::unique_ptr<brannoc::Definition> d(api->declare_definition("d", *scalar("a")));
    Owned defined(builder().expression_definition(*api, *d));
    // The result stands for the name d, equal to the definition's own identifier expression, and
    // is not replaced by the body a.
    EXPECT_TRUE(defined->equals(*d->identifier_expression()));

    Owned predicate(builder().expression_lt(*api, *scalar("x"), *scalar("y")));
    // The size of the map shows whether a declaration was added. The first call declares a
    // variable for the predicate and the second finds it again, so two calls add just one entry.
    size_t before = api->declarations_map().size();
    Owned first(builder().expression_assoc_variable(*api, *predicate));
    Owned second(builder().expression_assoc_variable(*api, *predicate));
    EXPECT_EQ(api->declarations_map().size(), before + 1);
    EXPECT_EQ(first->hash_code(), second->hash_code());
    // The associated variable is named by the predicate's printed text in double quotes, so the
    // same predicate always leads to the same name.
    std::string name = "\"" + predicate->to_string() + "\"";
    std::unique_ptr<Declaration> declared(api->declaration(name));
    ASSERT_NE(declared, nullptr);
    EXPECT_TRUE(declared->type()->is_boolean());
    EXPECT_TRUE(first->equals(*declared->identifier_expression()));
}

TEST_F(BuilderTest, FunctionApplications) {
    std::unique_ptr<Type> integer(Type::new_integer_type(*api));
    // Both parameters share the one type object, and the vector holds plain pointers, so integer
    // keeps the ownership.
    std::vector<Type*> two{integer.get(), integer.get()};
    std::unique_ptr<Declaration> declared(api->declare_uif("f", *integer, two));
    const auto& f = static_cast<const brannoc::UIFDeclaration&>(*declared);
    Owned x = scalar("x"), y = scalar("y");
    std::vector<const Expression*> arguments{x.get(), y.get()};
    node_ptr f_node = static_cast<const brannoc::UIFDeclarationImpl&>(f).brannoc_identifier();
    // The arguments form a CONS list that ends after y, and the function's own identifier is the
    // left child: NFUNCTION(f, CONS(x, CONS(y))).
    node_ptr application = find(NFUNCTION, f_node, find(CONS, var("x"), find(CONS, var("y"))));

    Owned applied(builder().expression_uif(*api, f, arguments));
    EXPECT_EQ(body(*applied), application);

    // get_option returns a reference, so the assignments change the option itself. It is shared
    // through the static Manager::options and must be set back for later tests.
    bool& use_uf = brannoc::Manager::options().get_option<bool>("use_uf");
    use_uf = false;
    size_t before = api->declarations_map().size();
    Owned first(builder().expression_uif(*api, f, arguments));
    Owned second(builder().expression_uif(*api, f, arguments));
    Owned no_arguments(builder().expression_uif(*api, f, {}));
    // Set back before the checks, because a failing ASSERT leaves the test at once and would keep
    // the option off.
    use_uf = true;
    // With use_uf off an application is replaced by a variable. Three calls add one declaration:
    // the first makes it, the second reuses it for the same arguments, and the call without
    // arguments adds none.
    EXPECT_EQ(api->declarations_map().size(), before + 1);
    EXPECT_TRUE(first->equals(*second));
    std::string name = first->to_string();
    // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
    // name has this prefix.
    EXPECT_EQ(name.rfind("__UIF_", 0), 0u) << name;
    std::unique_ptr<Declaration> variable(api->declaration(name));
    ASSERT_NE(variable, nullptr);
    EXPECT_TRUE(variable->type()->is_integer());
    // Without arguments the application stays a function node even with the option off, and its
    // argument list is null.
    EXPECT_EQ(body(*no_arguments), find(NFUNCTION, f_node, nullptr));
}

TEST_F(BuilderTest, CubesAndQuantification) {
    Owned a = scalar("a"), b = scalar("b");
    ExpressionSet just_a{a.get()};
    std::unique_ptr<BddExpression> cube(builder().vars_cube(*api, just_a));
    Owned both(builder().expression_and(*api, *bdd("a"), *bdd("b")));
    Owned either(builder().expression_or(*api, *bdd("a"), *bdd("b")));
    // The cast is valid because and and or over two diagrams give a diagram. Removing a from a & b
    // means (0 & b) | (1 & b), which is b.
    std::unique_ptr<BddExpression> some(
        builder().for_some_vars(static_cast<const BddExpression&>(*both), *cube));
    // For all values of a, a | b means (0 | b) & (1 | b), which is b again, so both quantifiers
    // are checked against the same diagram.
    std::unique_ptr<BddExpression> all(
        builder().for_all_vars(static_cast<const BddExpression&>(*either), *cube));
    EXPECT_TRUE(some->equals(*bdd("b")));
    EXPECT_TRUE(all->equals(*bdd("b")));

    // Current and next state variables swap and come back.
    Owned next_a(builder().expression_next(*api, *a));
    Owned next_bdd = bdd(*next_a);
    Owned a_bdd = bdd("a");
    // Renaming the variable in the diagram must agree with encoding the scalar next(a), which ties
    // the two ways of expressing the next state together.
    std::unique_ptr<BddExpression> moved(
        builder().current_to_next(*api, static_cast<const BddExpression&>(*a_bdd)));
    EXPECT_TRUE(moved->equals(*next_bdd));
    std::unique_ptr<BddExpression> back(builder().next_to_current(*api, *moved));
    EXPECT_TRUE(back->equals(*a_bdd));

    ExpressionSet with_next{next_a.get()};
    std::unique_ptr<BddExpression> next_cube(builder().vars_cube(*api, with_next));
    // The cube now holds the next state variable, the only one in moved. Some value of it makes
    // the diagram true, so the constant true remains.
    std::unique_ptr<BddExpression> gone(builder().for_some_vars(*moved, *next_cube));
    EXPECT_TRUE(builder().is_expression_true(*api, *gone));
}

TEST_F(BuilderTest, CubeOfAnIntegerVariableIsReported) {
    Owned a = scalar("a"), x = scalar("x");
    ExpressionSet variables{a.get(), x.get()};
    // The message goes to stderr and not into the result, so the stream is captured around this
    // one call.
    testing::internal::CaptureStderr();
    std::unique_ptr<BddExpression> cube(builder().vars_cube(*api, variables));
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "Error : variable x is not booleanizable\n");
    ASSERT_NE(cube, nullptr);
    // x is left out but a is kept. A cube without any variable would be the constant true, so this
    // shows that the cube is not empty.
    EXPECT_FALSE(builder().is_expression_true(*api, *cube));
}

} // namespace
