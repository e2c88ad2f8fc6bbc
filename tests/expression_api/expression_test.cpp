/*
 * Checks the handles that wrap scalar formulas and decision diagrams: their identity, lifetime,
 * sizes, printing, use in sets and conversion in both directions. Scalar handles are made from
 * nodes, and bdd_of converts such a handle into a diagram. Equality, hashing and set membership
 * follow the wrapped node and its kind, not the handle's address. Sets hold raw pointers, so the
 * tests decide by release or get whether a set owns its members, and the owning sets are emptied
 * with set_clear. The conversions are checked against truth tables computed independently by
 * evaluate.
 */
#include "expression_api/expression.h"

#include "core/dd/dd.h"
#include "core/enc/bdd/BddEnc.h"
#include "expression_api/expression_util.h"
#include "tests/expression_api/api_env.h"

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <vector>

namespace {

using brannoc::BddExpression;
using brannoc::BddExpressionImpl;
using brannoc::Expression;
using brannoc::ExpressionBuilder;
using brannoc::ExpressionSet;
using brannoc::ScalarExpression;
using brannoc::ScalarExpressionImpl;

class ExpressionTest : public ApiEnv {
protected:
    void SetUp() override {
        ApiEnv::SetUp();
        for (const char* name : {"a", "b", "c", "d"}) {
            declare_boolean(name);
            // The position in this vector is also the variable's bit in the truth-table test, a
            // being bit 0.
            booleans.push_back(var(name));
        }
        // Left out of booleans, so random formulas never contain an integer.
        declare_integer("n");
        dd = api->get_dd_manager();
    }
    node_ptr a() const { return booleans[0]; }
    node_ptr b() const { return booleans[1]; }
    // The result is null when the formula has no diagram, so callers check it before use. The cast
    // relies on handle() producing a scalar.
    std::unique_ptr<Expression> bdd_of(node_ptr n) {
        std::unique_ptr<Expression> scalar = handle(n);
        return std::unique_ptr<Expression>(static_cast<ScalarExpression&>(*scalar).to_bdd(*api));
    }

    std::vector<node_ptr> booleans;
    DDMgr_ptr dd = nullptr;
};

TEST_F(ExpressionTest, HandlesOfOneNodeShareTheirIdentity) {
    node_ptr conjunction = find(AND, a(), b());
    std::unique_ptr<Expression> first = handle(conjunction);
    std::unique_ptr<Expression> second = handle(conjunction);
    std::unique_ptr<Expression> other = handle(find(OR, a(), b()));
    EXPECT_GT(first->hash_code(), 0u);
    EXPECT_EQ(first->hash_code(), second->hash_code());
    EXPECT_NE(first->hash_code(), other->hash_code());
    EXPECT_TRUE(first->equals(*second));
    EXPECT_FALSE(first->equals(*other));
    // first and second count as one key, which leaves two members. The set only borrows the
    // pointers, so it must not be used once first is destroyed below.
    ExpressionSet set{first.get(), second.get(), other.get()};
    EXPECT_EQ(set.size(), 2u);
    first.reset();
    EXPECT_EQ(second->to_string(), "(a & b)");

    // A scalar and a BDD handle of one formula never meet.
    std::unique_ptr<Expression> bdd = bdd_of(conjunction);
    ASSERT_NE(bdd, nullptr);
    // Identifiers differ between the kinds even for equivalent formulas, so the two never collide
    // in a set.
    EXPECT_NE(bdd->hash_code(), second->hash_code());
    EXPECT_FALSE(bdd->equals(*second));
    EXPECT_FALSE(second->equals(*bdd));
    EXPECT_TRUE(ScalarExpression::is_expression_scalar(*second));
    EXPECT_FALSE(ScalarExpression::is_expression_scalar(*bdd));
    EXPECT_FALSE(ScalarExpression::is_expression_scalar(nullptr));
    EXPECT_TRUE(BddExpression::is_expression_bdd(bdd.get()));
    EXPECT_FALSE(BddExpression::is_expression_bdd(second.get()));
    EXPECT_FALSE(BddExpression::is_expression_bdd(nullptr));
}

TEST_F(ExpressionTest, BddHandlesHoldTheirOwnReference) {
    std::unique_ptr<Expression> original = bdd_of(find(OR, a(), find(AND, b(), booleans[2])));
    ASSERT_NE(original, nullptr);
    // Borrowed from the handle. It stays valid after original is gone because copy holds a
    // reference of its own.
    DdNode* node = BddExpressionImpl::get(*original).body();
    size_t size = original->size();
    std::string cubes = original->to_string();
    std::unique_ptr<Expression> copy(original->clone());
    EXPECT_EQ(copy->hash_code(), original->hash_code());
    // Both values are saved now because original is destroyed on the next line.
    size_t id = original->hash_code();
    original.reset();
    EXPECT_EQ(BddExpressionImpl::get(*copy).body(), node);
    EXPECT_EQ(copy->size(), size);
    EXPECT_EQ(copy->to_string(), cubes);

    // Once every handle of the node is gone, a new handle of it gets a new, larger identifier.
    bdd_ptr kept = bdd_dup(node);
    // kept already holds a separate reference, so the node survives its last handle and the new
    // handle wraps the very same node.
    copy.reset();
    std::unique_ptr<Expression> again(
        ExpressionBuilder::get_instance().new_BddExpressionImpl(kept));
    EXPECT_GT(again->hash_code(), id);
}

TEST_F(ExpressionTest, SizesOfBothKinds) {
    node_ptr shared = find(OR, a(), b());
    std::unique_ptr<Expression> twice = handle(find(AND, shared, find(NOT, shared)));
    // The tree size counts a | b at both of its places, while size counts the shared node once.
    EXPECT_GT(twice->tree_size(), twice->size());
    std::unique_ptr<Expression> constant = handle(find(TRUE));
    EXPECT_EQ(constant->size(), 1u);
    EXPECT_EQ(constant->tree_size(), 1u);
    std::unique_ptr<Expression> bdd = bdd_of(shared);
    const BddExpression& as_bdd = static_cast<const BddExpression&>(*bdd);
    // Diagrams have no tree form, so their tree size is 0 and size gives the number of diagram
    // nodes.
    EXPECT_EQ(bdd->tree_size(), 0u);
    EXPECT_EQ(bdd->size(),
              static_cast<size_t>(::bdd_size(dd, BddExpressionImpl::get(*bdd).body())));
    EXPECT_EQ(as_bdd.bdd_size(), bdd->size());
    // Over two variables a | b is true in three of four assignments; only both false fails.
    EXPECT_DOUBLE_EQ(as_bdd.count_minterm(2), 3.0);
}

TEST_F(ExpressionTest, SetOperations) {
    node_ptr n1 = find(AND, a(), b());
    node_ptr n2 = find(OR, a(), b());
    node_ptr n3 = find(XOR, a(), b());
    // Each set owns its handles, and n2 is in both through different ones, so the union meets a
    // duplicate.
    ExpressionSet target{handle(n1).release(), handle(n2).release()};
    ExpressionSet source{handle(n2).release(), handle(n3).release()};
    // Moving empties the source, and the duplicate n2 does not count again: 2 + 2 - 1 = 3.
    brannoc::set_union_move(target, source);
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(target.size(), 3u);

    ExpressionSet only{handle(n1).release()};
    // The copy has handles of its own, since both sets are changed and cleared separately later.
    std::unique_ptr<ExpressionSet> copy(brannoc::set_copy(target));
    brannoc::set_intersection(*copy, only);
    ASSERT_EQ(copy->size(), 1u);
    EXPECT_TRUE((*copy->begin())->equals(*handle(n1)));
    // Only adds copies: target keeps its three members, as checked at the end.
    brannoc::set_union(*copy, target);
    EXPECT_EQ(copy->size(), 3u);
    // Removes n1 and leaves n2 and n3. Members are matched by identity, so a fresh handle of n1
    // serves for the count below.
    brannoc::set_difference(*copy, only);
    EXPECT_EQ(copy->size(), 2u);
    EXPECT_EQ(copy->count(handle(n1).get()), 0u);
    EXPECT_EQ(target.size(), 3u);

    // Frees the members only; the set object itself is freed by its unique_ptr.
    brannoc::set_clear(copy.get());
    EXPECT_TRUE(copy->empty());
    brannoc::set_clear(only);
    brannoc::set_clear(target);
}

TEST_F(ExpressionTest, Printing) {
    std::unique_ptr<Expression> first = handle(a());
    std::unique_ptr<Expression> second = handle(b());
    std::ostringstream empty;
    empty << ExpressionSet{};
    EXPECT_EQ(empty.str(), "{}");
    // A set is ordered by the handles' identifiers, which earlier tests in
    // the process may have given to these nodes in either order.
    const ExpressionSet pair{second.get(), first.get()};
    std::ostringstream two;
    two << pair;
    EXPECT_EQ(two.str(), *pair.begin() == first.get() ? "{a, b}" : "{b, a}");
    std::unique_ptr<Expression> conjunction = handle(find(AND, a(), b()));
    // The predicate name is the formula's text inside double quotes.
    EXPECT_EQ(brannoc::BrannocExpressionUtil::predicate_name(*conjunction), "\"(a & b)\"");
    std::ostringstream streamed;
    streamed << *conjunction;
    EXPECT_EQ(streamed.str(), conjunction->to_string());

    // A BDD prints as its cubes: one line per path to a true leaf.
    std::unique_ptr<Expression> bdd = bdd_of(a());
    std::string cubes = bdd->to_string();
    // The diagram of a single variable has one path to true, hence one line.
    EXPECT_EQ(std::count(cubes.begin(), cubes.end(), '\n'), 1);
    EXPECT_NE(cubes.find('1'), std::string::npos);
}

// Truth value of a Boolean expression under an assignment of the declared variables.
bool evaluate(node_ptr n, const std::map<node_ptr, bool>& values) {
    switch (node_get_type(n)) {
    case TRUE:
        return true;
    case FALSE:
        return false;
    // Constants may also appear as numbers, where anything but 0 counts as true.
    case NUMBER:
        return node_get_int(n) != 0;
    case NOT:
        return !evaluate(car(n), values);
    case AND:
        return evaluate(car(n), values) && evaluate(cdr(n), values);
    case OR:
        return evaluate(car(n), values) || evaluate(cdr(n), values);
    case XOR:
        return evaluate(car(n), values) != evaluate(cdr(n), values);
    case XNOR:
    case IFF:
        return evaluate(car(n), values) == evaluate(cdr(n), values);
    case IMPLIES:
        return !evaluate(car(n), values) || evaluate(cdr(n), values);
    case IFTHENELSE:
    case CASE:
        // The left child is a pair of condition and value, and the right child is the alternative.
        // In a case expression that alternative may be the next branch, which the recursion
        // handles.
        return evaluate(car(car(n)), values) ? evaluate(cdr(car(n)), values)
                                             : evaluate(cdr(n), values);
    default: {
        // Variables are found by node address. An unknown node marks the test as failed and counts
        // as false, so evaluation can go on.
        auto it = values.find(n);
        if (it == values.end()) {
            ADD_FAILURE() << "unexpected node type " << node_get_type(n);
            return false;
        }
        return it->second;
    }
    }
}

node_ptr random_formula(ApiEnv& fixture, const std::vector<node_ptr>& leaves, std::mt19937& random,
                        int depth) {
    // A leaf is certain at depth 0 and has one chance in four above it, so the depth is an upper
    // bound.
    if (depth == 0 || random() % 4 == 0) {
        return leaves[random() % leaves.size()];
    }
    static const int operators[] = {AND, OR, XOR, IFF, IMPLIES, NOT};
    int op = operators[random() % 6];
    // The left side is drawn in its own statement before the right one, which fixes the order of
    // the draws and makes a seed reproduce the same formula.
    node_ptr left = random_formula(fixture, leaves, random, depth - 1);
    if (op == NOT) {
        return fixture.find(NOT, left);
    }
    return fixture.find(op, left, random_formula(fixture, leaves, random, depth - 1));
}

// to_bdd agrees with the BDD assembled from the formula's truth table, and to_scalar of that BDD
// has the formula's truth table.
TEST_F(ExpressionTest, ToBddMatchesTheTruthTable) {
    std::mt19937 random(41);
    // Must follow the declarations: the request commits their layer, without which the variables
    // could not be encoded.
    BddEnc_ptr enc = api->bdd_encoder();
    std::vector<bdd_ptr> variables;
    for (node_ptr v : booleans) {
        variables.push_back(BddEnc_expr_to_bdd(enc, v, nullptr));
    }
    std::vector<node_ptr> leaves = booleans;
    // With the constants among the leaves, conversion also meets true and false inside larger
    // formulas.
    leaves.push_back(find(TRUE));
    leaves.push_back(find(FALSE));
    for (int round = 0; round < 60; ++round) {
        node_ptr formula = random_formula(*this, leaves, random, 4);
        // Starts as false and gains one cube for each assignment that satisfies the formula.
        bdd_ptr expected = bdd_false(dd);
        std::vector<std::map<node_ptr, bool>> assignments;
        for (unsigned bits = 0; bits < 16; ++bits) {
            std::map<node_ptr, bool> values;
            bdd_ptr cube = bdd_true(dd);
            for (size_t i = 0; i < booleans.size(); ++i) {
                // For bits = 5, binary 0101, a and c are true while b and d are false.
                bool value = ((bits >> i) & 1) != 0;
                values[booleans[i]] = value;
                // Both branches yield a reference of our own, the plain variable through bdd_dup,
                // so the same bdd_free fits either case.
                bdd_ptr literal = value ? bdd_dup(variables[i]) : bdd_not(dd, variables[i]);
                bdd_and_accumulate(dd, &cube, literal);
                bdd_free(dd, literal);
            }
            if (evaluate(formula, values)) {
                bdd_or_accumulate(dd, &expected, cube);
            }
            bdd_free(dd, cube);
            assignments.push_back(values);
        }
        std::unique_ptr<Expression> bdd = bdd_of(formula);
        ASSERT_NE(bdd, nullptr);
        // Equal functions share one diagram node, so comparing pointers compares the whole truth
        // table.
        EXPECT_EQ(BddExpressionImpl::get(*bdd).body(), expected) << round;
        bdd_free(dd, expected);

        std::unique_ptr<ScalarExpression> back(static_cast<BddExpression&>(*bdd).to_scalar(*api));
        node_ptr scalar = ScalarExpressionImpl::get(*back).body();
        for (const auto& values : assignments) {
            // The scalar made from a diagram may have another shape than the original, so only the
            // values under all 16 assignments are compared.
            EXPECT_EQ(evaluate(scalar, values), evaluate(formula, values)) << round;
        }
    }
    // Releases the references obtained before the loop, which every round needed.
    for (bdd_ptr v : variables) {
        bdd_free(dd, v);
    }
}

TEST_F(ExpressionTest, ToBddOfAnIntegerFormulaIsNull) {
    // n = 1 is true or false, but it reads an integer variable. The answer is a null pointer and
    // not an error.
    EXPECT_EQ(bdd_of(find(EQUAL, var("n"), num(1))), nullptr);
}

} // namespace
