/*
 * Runs the internal node helpers directly on core nodes: substitution, removal of time and next,
 * predicate extraction, size counts, printing and freeing of parse trees. The fixture declares a
 * few variables and keeps their nodes, and the tests combine them with find or with resolve. Most
 * checks compare node pointers, which relies on equal structure giving the same node. A result is
 * therefore expected to be the identical node, not merely an equivalent formula.
 */
#include "expression_api/internal.h"

#include "core/utils/assoc.h"
#include "tests/expression_api/api_env.h"

#include <set>
#include <sstream>

namespace {

using namespace brannoc_internal;

class InternalTest : public ApiEnv {
protected:
    void SetUp() override {
        ApiEnv::SetUp();
        declare_boolean("a");
        declare_boolean("b");
        declare_boolean("c");
        declare_range("x", 0, 3);
        mgr = api->get_expr_manager();
        st = api->brannoc_symbol_table();
        map = new_assoc();
        a = var("a");
        b = var("b");
        c = var("c");
        x = var("x");
    }
    void TearDown() override {
        free_assoc(map);
        ApiEnv::TearDown();
    }
    // Builds an expected node through the expression manager instead of taking it literally as
    // find does, so any folding the manager performs is part of the expectation. Unary operators
    // such as NOT leave the right operand null.
    node_ptr resolve(int type, node_ptr left, node_ptr right = nullptr) {
        return ExprMgr_resolve(mgr, st, type, left, right);
    }

    ExprMgr_ptr mgr = nullptr;
    SymbTable_ptr st = nullptr;
    // Created afresh for each test and freed in TearDown; a test that needs a second map frees
    // that one itself.
    hash_ptr map = nullptr;
    node_ptr a = nullptr, b = nullptr, c = nullptr, x = nullptr;
};

TEST_F(InternalTest, SubstitutingVariables) {
    // A shared sub-expression gives one shared result.
    node_ptr shared = find(OR, a, b);
    insert_assoc(map, a, c);
    // With a -> c, (a | b) & !(a | b) must become (c | b) & !(c | b), with the same node for both
    // copies of c | b.
    node_ptr result =
        ExprMgr_substitute_variables(mgr, st, find(AND, shared, find(NOT, shared)), map);
    node_ptr image = resolve(OR, c, b);
    EXPECT_EQ(result, resolve(AND, image, resolve(NOT, image)));

    // Rebuilding folds constants: a & (b | c) with a -> FALSE.
    hash_ptr to_false = new_assoc();
    insert_assoc(to_false, a, ExprMgr_false(mgr));
    EXPECT_EQ(ExprMgr_substitute_variables(mgr, st, find(AND, a, find(OR, b, c)), to_false),
              ExprMgr_false(mgr));
    free_assoc(to_false);
}

TEST_F(InternalTest, BitNumbersAreNeverSubstituted) {
    node_ptr bit_number = num(2);
    node_ptr bit = find(BIT, a, bit_number);
    // The map has an entry for the very node used as the bit number. If the substitution descended
    // into the right child of BIT, a[2] would become b[3]; the expected result is b[2].
    insert_assoc(map, bit_number, num(3));
    insert_assoc(map, a, b);
    node_ptr result = ExprMgr_substitute_variables(mgr, st, bit, map);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(car(result), b);
    EXPECT_EQ(cdr(result), bit_number);
}

TEST_F(InternalTest, SubstitutingWholeExpressions) {
    node_ptr conjunction = find(AND, a, b);
    insert_assoc(map, conjunction, c);
    insert_assoc(map, ExprMgr_true(mgr), ExprMgr_false(mgr));
    // The conjunction goes as a whole; its parts elsewhere stay.
    EXPECT_EQ(ExprMgr_substitute_expressions(mgr, st, find(OR, conjunction, a), map),
              resolve(OR, c, a));
    // Leaves are never replaced, so the TRUE entry has no effect.
    node_ptr with_true = find(IFF, a, ExprMgr_true(mgr));
    EXPECT_EQ(ExprMgr_substitute_expressions(mgr, st, with_true, map),
              resolve(IFF, a, ExprMgr_true(mgr)));
}

TEST_F(InternalTest, RemovingTimeAndNext) {
    node_ptr conjunction = find(AND, a, b);
    // The time step is the right child of ATTIME and disappears with the operator, which leaves
    // the original conjunction node.
    EXPECT_EQ(ExprMgr_remove_time(mgr, st, find(ATTIME, conjunction, num(3))), conjunction);
    EXPECT_EQ(ExprMgr_remove_time(mgr, st, find(NEXT, a)), a);
    EXPECT_EQ(ExprMgr_remove_time(mgr, st, find(OR, find(NEXT, a), find(ATTIME, b, num(1)))),
              find(OR, a, b));
    EXPECT_EQ(ExprMgr_unprime(mgr, st, find(NEXT, a)), a);
    // b is not under NEXT and must come through unchanged.
    EXPECT_EQ(ExprMgr_unprime(mgr, st, find(AND, find(NEXT, a), b)), resolve(AND, a, b));
}

TEST_F(InternalTest, ExtractingPredicates) {
    node_ptr equality = find(EQUAL, x, num(1));
    node_ptr exclusive = find(XOR, a, b);
    // The formula is (a & x = 1) & !(a xor b). AND and NOT are looked through, while the equality
    // and the XOR are kept whole, so b, which occurs only inside the XOR, is not a predicate of
    // its own.
    node_ptr formula = find(AND, find(AND, a, equality), find(NOT, exclusive));
    Set_t predicates = extract_predicates(st, formula);
    // Copying the members into a std::set makes the comparison independent of iteration order and
    // lets the original set be released before the check.
    std::set<node_ptr> found;
    for (Set_Iterator_t it = Set_GetFirstIter(predicates); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        found.insert(Set_GetMember(predicates, it));
    }
    Set_ReleaseSet(predicates);
    EXPECT_EQ(found, (std::set<node_ptr>{a, equality, exclusive}));

    // TRUE adds no predicate, so a is the only member.
    Set_t constants = extract_predicates(st, find(AND, a, ExprMgr_true(mgr)));
    EXPECT_EQ(Set_GiveCardinality(constants), 1);
    Set_ReleaseSet(constants);
}

TEST_F(InternalTest, NodeSizes) {
    node_ptr shared = find(OR, a, b);
    node_ptr twice = find(AND, shared, find(NOT, shared));
    struct Case {
        node_ptr expression;
        size_t size;
        size_t tree_size;
    };
    // The first number counts distinct nodes, the second every occurrence. For (a | b) & !(a | b)
    // the distinct nodes are AND, NOT, OR, a and b, which gives 5; as a tree it is AND, NOT and
    // twice the 3 nodes of a | b, which gives 8. An identifier counts as one node although it is a
    // DOT, and the number under ATTIME or BIT is not counted: 1 + 3 = 4 and 1 + 1 = 2.
    const Case cases[] = {
        {nullptr, 0, 0},
        {ExprMgr_true(mgr), 1, 1},
        {a, 1, 1},
        {shared, 3, 3},
        {twice, 5, 8},
        {find(ATTIME, shared, num(4)), 4, 4},
        {find(BIT, a, num(1)), 2, 2},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(node_size(test.expression), test.size);
        EXPECT_EQ(node_tree_size(test.expression), test.tree_size);
    }
}

TEST_F(InternalTest, PrintingToAStream) {
    std::ostringstream out;
    EXPECT_EQ(print_node_to_stream(env, out, find(AND, a, b)), 1);
    EXPECT_EQ(out.str(), "(a & b)");
    std::ostringstream failed;
    // With badbit set every insertion fails, so the function has to report 0 instead of 1.
    failed.setstate(std::ios::badbit);
    EXPECT_EQ(print_node_to_stream(env, failed, find(AND, a, b)), 0);
}

TEST_F(InternalTest, FreeingAParseTreeKeepsSharedNodes) {
    node_ptr parsed = nullptr;
    ASSERT_EQ(api->read_simple_expression_from_string("a & (b | c)", &parsed), 0);
    free_parse_tree(nodes, parsed);
    // The shared identifiers are still the declared ones.
    EXPECT_EQ(var("a"), a);
    // The pointer dates from SetUp, before the parse, so this reads the old node's content and not
    // just its address.
    EXPECT_EQ(node_get_type(a), DOT);
}

} // namespace
