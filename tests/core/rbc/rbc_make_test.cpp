/*
 * Checks that the circuit constructors simplify, keep the meaning of their operation and give
 * equal formulas one shared vertex. Most expectations compare pointers; where the shape depends on
 * the order of vertices, truth tables and the number of AND vertices are compared instead. Random
 * circuits and random recipes reach combinations that the fixed table of rules does not list. The
 * other tests cover the growth of the variable table, dependency lists, collection and statistics.
 */
#include "tests/core/rbc/circuit_oracle.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using circuit_oracle::Op;
using circuit_oracle::RandomCircuits;
using circuit_oracle::RbcEnv;
using circuit_oracle::Table;
using circuit_oracle::truth_table;

using circuit_oracle::variable_table;

using RbcMakeTest = RbcEnv;

// The AND vertices below a circuit.
size_t and_vertices(Rbc_ptr f) {
    // A vertex reached along several paths is counted once, which is what makes the count show
    // sharing.
    std::set<Rbc_t*> seen;
    // A reference may carry a complement mark. Stripping it makes f and ~f the same vertex and
    // gives a pointer that can be followed.
    std::vector<Rbc_t*> work = {Dag_VertexGetRef(f)};
    size_t count = 0;
    while (!work.empty()) {
        Rbc_t* v = work.back();
        work.pop_back();
        if (!seen.insert(v).second) {
            continue;
        }
        // The starting vertex counts too, so a plain x & y gives 1.
        count += v->symbol == RBCAND ? 1 : 0;
        for (unsigned i = 0; i < v->sonCount; ++i) {
            work.push_back(Dag_VertexGetRef(v->sons[i]));
        }
    }
    return count;
}

TEST_F(RbcMakeTest, TheConstructorsSimplifyAsTheRulesSay) {
    Rbc_ptr x = var(1);
    Rbc_ptr y = var(2);
    Rbc_ptr z = var(3);
    Rbc_ptr c = var(4);
    Rbc_ptr e = var(5);
    Rbc_ptr xy = And(x, y);
    Rbc_ptr xz = And(x, z);
    Rbc_ptr yz = And(y, z);
    struct Case {
        const char* name;
        Rbc_ptr got;
        Rbc_ptr expected;
    };
    // Each row builds both sides through the constructors and expects one pointer. For instance
    // ~(x & y) & x is (~x | ~y) & x, which leaves ~y & x; and in (x & y) & ~(~x & z) the first
    // part makes x true, so the second holds anyway and is dropped.
    const Case cases[] = {
        {"And(x, x) = x", And(x, x), x},
        {"And(x, ~x) = zero", And(x, neg(x)), zero()},
        {"And(x, zero) = zero", And(zero(), x), zero()},
        {"And(x, one) = x", And(x, one()), x},
        {"And(one, x) = x", And(one(), x), x},
        {"Or(x, ~x) = one", Or(x, neg(x)), one()},
        {"And(y, x) = And(x, y)", And(y, x), xy},
        {"And(And(x, y), ~x) = zero", And(xy, neg(x)), zero()},
        {"And(And(x, y), y) = And(x, y)", And(xy, y), xy},
        {"And(~And(x, y), x) = And(~y, x)", And(neg(xy), x), And(neg(y), x)},
        {"And(~And(x, y), ~x) = ~x", And(neg(xy), neg(x)), neg(x)},
        {"And(x, ~And(x, y)) = And(x, ~y)", And(x, neg(xy)), And(x, neg(y))},
        {"And(~x, ~And(x, y)) = ~x", And(neg(x), neg(xy)), neg(x)},
        {"And(~And(x, y), ~And(x, ~y)) = ~x", And(neg(xy), neg(And(x, neg(y)))), neg(x)},
        {"And(~And(x, y), ~And(~x, y)) = ~y", And(neg(xy), neg(And(neg(x), y))), neg(y)},
        {"And(And(x, y), And(~x, z)) = zero", And(xy, And(neg(x), z)), zero()},
        {"And(And(x, y), ~And(~x, z)) = And(x, y)", And(xy, neg(And(neg(x), z))), xy},
        {"And(And(x, y), ~And(x, z)) = And(And(x, y), ~z)", And(xy, neg(xz)), And(xy, neg(z))},
        {"And(~And(x, y), And(~x, z)) = And(~x, z)", And(neg(xy), And(neg(x), z)), And(neg(x), z)},
        {"And(~And(x, y), And(x, z)) = And(~y, And(x, z))", And(neg(xy), xz), And(neg(y), xz)},
        {"Iff(x, x) = one", Iff(x, x), one()},
        {"Iff(x, ~x) = zero", Iff(x, neg(x)), zero()},
        {"Iff(zero, x) = ~x", Iff(zero(), x), neg(x)},
        {"Iff(x, one) = x", Iff(x, one()), x},
        {"Iff(~x, y) = ~Iff(x, y)", Iff(neg(x), y), neg(Iff(x, y))},
        {"Iff(~x, ~y) = Iff(x, y)", Iff(neg(x), neg(y)), Iff(x, y)},
        {"Iff(y, x) = Iff(x, y)", Iff(y, x), Iff(x, y)},
        {"Xor(x, x) = zero", Xor(x, x), zero()},
        {"Xor(x, y) = ~Iff(x, y)", Xor(x, y), neg(Iff(x, y))},
        {"Ite(one, x, y) = x", Ite(one(), x, y), x},
        {"Ite(zero, x, y) = y", Ite(zero(), x, y), y},
        {"Ite(c, one, e) = Or(c, e)", Ite(c, one(), e), Or(c, e)},
        {"Ite(c, zero, e) = And(~c, e)", Ite(c, zero(), e), And(neg(c), e)},
        {"Ite(c, x, one) = Or(~c, x)", Ite(c, x, one()), Or(neg(c), x)},
        {"Ite(c, x, zero) = And(c, x)", Ite(c, x, zero()), And(c, x)},
        {"Ite(c, c, e) = Or(c, e)", Ite(c, c, e), Or(c, e)},
        {"Ite(c, x, c) = And(c, x)", Ite(c, x, c), And(c, x)},
        {"Ite(c, x, x) = x", Ite(c, x, x), x},
        {"Ite(c, ~c, e) = And(~c, e)", Ite(c, neg(c), e), And(neg(c), e)},
        {"Ite(c, x, ~c) = Or(~c, x)", Ite(c, x, neg(c)), Or(neg(c), x)},
        {"Ite(c, x, ~x) = Iff(c, x)", Ite(c, x, neg(x)), Iff(c, x)},
        {"negated Ite = Ite with sign", Rbc_MakeIte(rbcm, c, x, e, 1), neg(Ite(c, x, e))},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(t.expected, t.got) << t.name;
    }
    // Two positive ANDs sharing a son lose the repetition; which son goes depends on the order of
    // the vertices, so only the result's function and size are fixed.
    for (Rbc_ptr f : {And(xy, xz), And(xy, yz), And(xz, xy)}) {
        EXPECT_TRUE(Rbc_is_and(f));
        // Without the rule (x & y) & (x & z) would need three AND vertices. Dropping one x leaves
        // a form such as (x & y) & z, which needs two.
        EXPECT_EQ(2u, and_vertices(f));
    }
    EXPECT_EQ(truth_table(xy) & truth_table(z), truth_table(And(xy, xz)));
    EXPECT_EQ(truth_table(xy) & truth_table(z), truth_table(And(xy, yz)));
    // Different formulas stay different vertices.
    EXPECT_NE(And(neg(x), y), neg(xy));
    // Both have the same truth table, so different pointers do not prove different functions; only
    // equal pointers prove equal ones.
    EXPECT_NE(Ite(c, x, e), Ite(neg(c), e, x)); // the ITE keeps its sons as passed
    EXPECT_TRUE(Rbc_is_ite(Ite(c, x, e)));
    // The complement of ~x moves to the result, so this reference is a negated IFF, and the type
    // test looks through the mark.
    EXPECT_TRUE(Rbc_is_iff(Iff(neg(x), y)));
    // An IFF vertex never has complemented sons.
    Rbc_ptr iff = Iff(neg(x), neg(z));
    EXPECT_EQ(0, Dag_VertexIsSet(Rbc_GetLeftOpnd(iff)));
    EXPECT_EQ(0, Dag_VertexIsSet(Rbc_GetRightOpnd(iff)));
}

// The reference meaning of each operation, computed on whole tables without the constructors under
// test. Not uses only its first operand.
Table apply_table(Op op, const Table& a, const Table& b, const Table& c) {
    switch (op) {
    case Op::And:
        return a & b;
    case Op::Or:
        return a | b;
    case Op::Iff:
        return ~(a ^ b);
    case Op::Xor:
        return a ^ b;
    case Op::Ite:
        // Where a holds the row comes from b, elsewhere from c.
        return (a & b) | (~a & c);
    case Op::Not:
        return ~a;
    }
    return Table();
}

TEST_F(RbcMakeTest, EveryConstructorHasTheTruthTableOfItsOperation) {
    for (unsigned seed = 0; seed < 60; ++seed) {
        // The count runs from 1 (seed 0) to 8 (seed 7) and starts again. With few variables equal
        // and opposite operands are frequent, so the simplifications are used often.
        const int vars = 1 + (int)(seed % 8);
        RandomCircuits random(rbcm, seed, 0, vars);
        for (int step = 0; step < 40; ++step) {
            const Op op = random.random_op();
            Rbc_ptr a = random.operand();
            Rbc_ptr b = random.operand();
            Rbc_ptr c = random.operand();
            const int sign = random.coin() ? 1 : 0;
            Rbc_ptr f = random.apply(op, a, b, c, sign);
            Table expected = apply_table(op, truth_table(a), truth_table(b), truth_table(c));
            // The sign negates the result of an operation, except for Not, where the expected
            // table ignores it.
            if (sign && op != Op::Not) {
                expected = ~expected;
            }
            // The comparison stops the test at the first mismatch, and the message gives the seed
            // and step needed to repeat it.
            ASSERT_EQ(expected, truth_table(f)) << "seed " << seed << " step " << step;
            // Built again, the same formula is the same vertex.
            EXPECT_EQ(f, random.apply(op, a, b, c, sign));
            random.grow();
        }
    }
}

// A formula as a tree of operations over variables, built into circuits twice.
struct Recipe {
    Op op;
    int variable; // a leaf when op is Not and there are no children
    // In a leaf this negates the variable; in an operation it is passed as the sign of the
    // constructor.
    bool negated;
    std::vector<Recipe> children;
};

// Draws a tree at most depth operations high. The generator is passed by reference and moves on
// with each draw, so sibling subtrees differ while a fixed seed repeats the whole tree.
Recipe random_recipe(std::mt19937& rng, int depth, int vars) {
    std::uniform_int_distribution<int> pick(0, 99);
    // The values in braces are evaluated from left to right, so the order of the draws is fixed.
    Recipe r{Op::Not, pick(rng) % vars, pick(rng) % 2 == 0, {}};
    // At depth 0 no number is drawn. Above it, 20 of the 100 values end the branch early, which
    // gives trees of uneven height.
    if (depth == 0 || pick(rng) < 20) {
        return r;
    }
    // The first five values of Op must be the four binary operations and Ite. A Not with two
    // children would reach the default case of build with a null third operand.
    r.op = (Op)(pick(rng) % 5);
    const int arity = r.op == Op::Ite ? 3 : 2;
    for (int i = 0; i < arity; ++i) {
        r.children.push_back(random_recipe(rng, depth - 1, vars));
    }
    return r;
}

// Builds the operands first and then their operation. The recipe holds no circuit pointers, so a
// second call goes through the constructors again from the variables up.
Rbc_ptr build(RbcEnv& env, const Recipe& r) {
    if (r.children.empty()) {
        Rbc_ptr v = env.var(r.variable);
        return r.negated ? env.neg(v) : v;
    }
    Rbc_ptr a = build(env, r.children[0]);
    Rbc_ptr b = build(env, r.children[1]);
    // Only Ite has a third child; the binary operations never look at c.
    Rbc_ptr c = r.children.size() > 2 ? build(env, r.children[2]) : nullptr;
    switch (r.op) {
    case Op::And:
        return Rbc_MakeAnd(env.rbcm, a, b, r.negated);
    case Op::Or:
        return Rbc_MakeOr(env.rbcm, a, b, r.negated);
    case Op::Iff:
        return Rbc_MakeIff(env.rbcm, a, b, r.negated);
    case Op::Xor:
        return Rbc_MakeXor(env.rbcm, a, b, r.negated);
    default:
        return Rbc_MakeIte(env.rbcm, a, b, c, r.negated);
    }
}

TEST_F(RbcMakeTest, BuildingTheSameFormulaTwiceGivesTheSameVertex) {
    std::mt19937 rng(11);
    for (int i = 0; i < 100; ++i) {
        const Recipe r = random_recipe(rng, 5, 6);
        // Any simplification that depended on what already exists in the manager would make the
        // second build differ from the first.
        Rbc_ptr first = build(*this, r);
        Rbc_ptr second = build(*this, r);
        EXPECT_EQ(first, second);
    }
}

TEST_F(RbcMakeTest, VariablesAreCreatedOnceAndTheTableGrowsToTheIndex) {
    EXPECT_EQ(0, Rbc_ManagerCapacity(rbcm));
    Rbc_ptr v = var(17);
    // The capacity is the highest index plus one, so asking for variable 17 in an empty table
    // gives 18.
    EXPECT_EQ(18, Rbc_ManagerCapacity(rbcm));
    EXPECT_EQ(17, Rbc_GetVarIndex(v));
    EXPECT_EQ(v, var(17));
    EXPECT_TRUE(Rbc_is_var(v));
    // A variable has no operands, and both accessors return the variable itself.
    EXPECT_EQ(v, Rbc_GetLeftOpnd(v));
    EXPECT_EQ(v, Rbc_GetRightOpnd(v));
    // A reservation below the present size changes nothing; a larger one sets the size to exactly
    // the number asked for.
    Rbc_ManagerReserve(rbcm, 10);
    EXPECT_EQ(18, Rbc_ManagerCapacity(rbcm));
    Rbc_ManagerReserve(rbcm, 40);
    EXPECT_EQ(40, Rbc_ManagerCapacity(rbcm));
    // Growing the table must not move or recreate a variable, since circuits hold pointers to it.
    EXPECT_EQ(v, var(17));
    Rbc_ptr f = And(var(1), neg(var(2)));
    EXPECT_EQ(-1, Rbc_GetVarIndex(f));
    EXPECT_TRUE(Rbc_is_and(f));
    EXPECT_TRUE(Rbc_is_top(one()));
    EXPECT_TRUE(Rbc_IsConstant(rbcm, zero()));
    EXPECT_FALSE(Rbc_IsConstant(rbcm, f));
    // A negative capacity is refused with null.
    EXPECT_EQ(nullptr, Rbc_ManagerAlloc(env, -1));
}

// Returns the variables as a set and the raw length of the list in count. The set alone would hide
// a variable listed twice.
std::set<Rbc_ptr> dependencies(Rbc_Manager_ptr rbcm, Rbc_ptr f, size_t* count) {
    Slist_ptr list = RbcUtils_get_dependencies(rbcm, f, true);
    std::set<Rbc_ptr> vars;
    for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
        vars.insert((Rbc_ptr)Siter_element(it));
    }
    *count = Slist_get_size(list);
    // The list is the caller's to destroy; the variables in it stay with the manager.
    Slist_destroy(list);
    return vars;
}

TEST_F(RbcMakeTest, DependenciesListEachVariableOnce) {
    size_t count = 0;
    EXPECT_TRUE(dependencies(rbcm, one(), &count).empty());
    EXPECT_TRUE(dependencies(rbcm, zero(), &count).empty());
    Rbc_ptr x = var(1);
    Rbc_ptr y = var(2);
    Rbc_ptr z = var(3);
    // x occurs twice and z only negated, and the root is passed negated below. The list must still
    // hold x, y and z once each, without complements.
    Rbc_ptr f = And(x, Ite(x, y, neg(z)));
    EXPECT_EQ((std::set<Rbc_ptr>{x, y, z}), dependencies(rbcm, neg(f), &count));
    EXPECT_EQ(3u, count);
}

TEST_F(RbcMakeTest, CollectionKeepsMarkedCircuitsAndVariables) {
    Rbc_ptr x = var(1);
    Rbc_ptr y = var(2);
    Rbc_ptr kept = And(x, y);
    // The mark protects this circuit and what lies below it from the collection.
    Rbc_Mark(rbcm, kept);
    // This parent is unmarked, so the collection may free it, but not the marked son it refers to.
    Rbc_ptr dropped = Or(kept, var(3));
    (void)dropped;
    Rbc_ManagerGC(rbcm);
    // Getting the same pointer for the swapped operands shows that the vertex is still found by
    // lookup and was not built anew.
    EXPECT_EQ(kept, And(y, x));
    EXPECT_EQ(Table(variable_table(1) & variable_table(2)), truth_table(kept));
    Rbc_Unmark(rbcm, kept);
    // The AND has lost its mark and its pointer must not be used after this. The variables were
    // never marked and must survive all the same.
    Rbc_ManagerGC(rbcm);
    EXPECT_EQ(x, var(1));
}

TEST_F(RbcMakeTest, StatisticsGoThroughTheVertexManager) {
    And(var(1), var(2));
    std::string text = written([&](FILE* f) { Rbc_PrintStats(rbcm, 0, f); });
    // The newline belongs to the match, so the total is exactly 1 and not a longer number that
    // begins with it.
    EXPECT_NE(std::string::npos, text.find("Total             1\n"));
}

} // namespace
