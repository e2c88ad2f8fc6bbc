// BDD arrays against the BDDs they stand for: cofactors, forced values and the threshold merge
// are compared with the conjunction of the elements; no reference outlives a test.

#include "addons/src/addons/qe/hybrid/BddArray.h"

#include "core/dd/dd.h"
#include "tests/addons/qe/qe_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds BDD arrays from expression texts over the four Boolean variables a to d and checks their
// elements, or the conjunction of their elements, against diagrams parsed from the expected texts.
// Diagrams are compared as pointers, which is enough because one manager holds a single canonical
// node for equal functions. Arrays are registered through own and computed diagrams through keep.
// TearDown gives both back before it asks the manager for remaining references, so a leak or a
// surplus release in array code can show up there even when the assertions of the test body hold.
class BddArrayTest : public QeEnv {
protected:
    void SetUp() override {
        QeEnv::SetUp();
        for (const char* v : {"a", "b", "c", "d"}) {
            state_var(v, boolean());
        }
        commit();
    }
    void TearDown() override {
        // Arrays hold references to their elements, so they have to go before the manager is asked
        // for remaining references.
        for (BddArray_ptr a : arrays) {
            BddArray_destroy(a);
        }
        arrays.clear();
        release_kept();
        // Only the encoding's own diagrams may remain.
        BddEnc_destroy(bdd_enc);
        // Both encodings are destroyed here rather than in the base class, because their diagrams
        // would otherwise be counted below. The members are nulled so that the base TearDown,
        // which runs last, finds no dangling pointers.
        bdd_enc = nullptr;
        BoolEnc_destroy(bool_enc);
        bool_enc = nullptr;
        EXPECT_EQ(0, dd_checkzeroref(dd));
        QeEnv::TearDown();
    }

public:
    // Hands the array over to TearDown and returns it, so a creation call can be wrapped in place.
    // An array registered here must not be destroyed by the test as well.
    BddArray_ptr own(BddArray_ptr a) {
        arrays.push_back(a);
        return a;
    }
    // Inserts the texts in the given order, which tests on exact element lists rely on. An empty
    // list yields an array without elements.
    BddArray_ptr of(std::initializer_list<const char*> texts) {
        BddArray_ptr a = own(BddArray_create(dd, 1));
        for (const char* t : texts) {
            BddArray_insert(a, to_bdd(t));
        }
        return a;
    }
    bdd_ptr whole(BddArray_ptr a) { return keep(BddArray_get_monolithicbdd(a)); }
    // The pointers are borrowed from the array: no reference is taken, so they are good only while
    // the array still holds those elements.
    std::vector<bdd_ptr> elements(BddArray_ptr a) {
        std::vector<bdd_ptr> result;
        int32_t it;
        for (BddArray_gen_iter(a, &it); !BddArray_iter_is_end(a, it); BddArray_iter_next(&it)) {
            result.push_back(BddArray_iter_get_element(a, it));
        }
        return result;
    }
    // Gives the position in the current variable order, not the variable's index; the cofactor
    // functions expect this position.
    int level_of(const char* var) { return bdd_readperm(dd, to_bdd(var)); }

    std::vector<BddArray_ptr> arrays;
};

TEST_F(BddArrayTest, FromExpressionKeepsConjunctsAndDropsTrue) {
    // TRUE survives only when it is the whole expression: "TRUE" gives [TRUE], while "a & TRUE &
    // (b | c)" gives two elements. Nested conjunctions are flattened, and a disjunction stays one
    // element.
    struct Row {
        const char* text;
        std::vector<const char*> expected;
    };
    const std::vector<Row> rows = {
        {"TRUE", {"TRUE"}},
        {"FALSE", {"FALSE"}},
        {"a & TRUE & (b | c)", {"a", "b | c"}},
        {"(a & b) & (c -> d)", {"a", "b", "c -> d"}},
        {"a | b", {"a | b"}},
    };
    for (const Row& row : rows) {
        BddArray_ptr a = own(BddArray_create_from_expr(bdd_enc, flat(row.text)));
        std::vector<bdd_ptr> expected;
        for (const char* e : row.expected) {
            expected.push_back(to_bdd(e));
        }
        EXPECT_EQ(expected, elements(a)) << row.text;
        EXPECT_EQ(to_bdd(row.text), whole(a)) << row.text;
    }
}

// Cofactors against the cofactor of the conjunction, with the exact shapes [FALSE] and [TRUE].
TEST_F(BddArrayTest, CofactorsAtTheTopLevel) {
    // With a true, the first row turns a & b into b and !a | c into c, and leaves d. With a false,
    // a & b becomes FALSE and the whole result shrinks to [FALSE]. Elements that become TRUE are
    // dropped, as in a -> b with a false, unless nothing else is left: then a single TRUE remains.
    // The last row has no element that depends on a and must come through unchanged.
    struct Row {
        std::vector<const char*> elements;
        const char* var;
        std::vector<const char*> then_part;
        std::vector<const char*> else_part;
    };
    const std::vector<Row> rows = {
        {{"a & b", "!a | c", "d"}, "a", {"b", "c", "d"}, {"FALSE"}},
        {{"a", "a | b"}, "a", {"TRUE"}, {"FALSE"}},
        {{"a -> b", "c"}, "a", {"b", "c"}, {"c"}},
        {{"b", "c"}, "a", {"b", "c"}, {"b", "c"}},
    };
    for (const Row& row : rows) {
        BddArray_ptr source = own(BddArray_create(dd, 1));
        for (const char* e : row.elements) {
            BddArray_insert(source, to_bdd(e));
        }
        int level = level_of(row.var);
        for (bool positive : {true, false}) {
            BddArray_ptr dest = own(BddArray_create(dd, 1));
            if (positive) {
                BddArray_then_at_level(source, dest, level);
            } else {
                BddArray_else_at_level(source, dest, level);
            }
            std::vector<bdd_ptr> expected;
            for (const char* e : positive ? row.then_part : row.else_part) {
                expected.push_back(to_bdd(e));
            }
            EXPECT_EQ(expected, elements(dest)) << row.elements[0] << " " << positive;
            // The cofactor by a negative literal is the else branch, so one call on the
            // conjunction serves as reference for both directions.
            bdd_ptr literal = to_bdd(positive ? row.var : (std::string("!") + row.var).c_str());
            bdd_ptr restricted = keep(bdd_cofactor(dd, whole(source), literal));
            EXPECT_EQ(restricted, whole(dest));
        }
    }
}

TEST_F(BddArrayTest, ForcedValuesAndContradictions) {
    // The rows fix the codes for a: 0 when both a and !a are forced, 1 when a is forced true, 2
    // when it is forced false, 3 when it is open. The value is also found inside a larger element,
    // as in !a & c. any_zero is 1 for a FALSE element and also for the pair a, !a, where no single
    // element is FALSE.
    struct Row {
        std::vector<const char*> elements;
        int value_of_a;
        int any_zero;
    };
    const std::vector<Row> rows = {
        {{"a", "!a"}, 0, 1},         {{"a"}, 1, 0},          {{"!a"}, 2, 0},
        {{"a | b"}, 3, 0},           {{"a", "a & b"}, 1, 0}, {{"!a", "!a | b"}, 2, 0},
        {{"a", "FALSE"}, 1, 1},      {{"b", "c"}, 3, 0},     {{"TRUE"}, 3, 0},
        {{"!a & c", "a | b"}, 2, 0},
    };
    for (const Row& row : rows) {
        BddArray_ptr a = own(BddArray_create(dd, 1));
        for (const char* e : row.elements) {
            BddArray_insert(a, to_bdd(e));
        }
        EXPECT_EQ(row.value_of_a, BddArray_get_value(a, to_bdd("a"))) << row.elements[0];
        EXPECT_EQ(row.any_zero, BddArray_any_zero(a)) << row.elements[0];
    }
    // An empty array is the empty conjunction, hence true.
    EXPECT_EQ(1, BddArray_all_one(of({})));
    EXPECT_EQ(1, BddArray_all_one(of({"TRUE", "TRUE"})));
    EXPECT_EQ(0, BddArray_all_one(of({"TRUE", "a"})));
}

// The merge keeps the conjunction; no merged group is both small and accompanied by another
// small group it could have joined, and large elements stand alone.
TEST_F(BddArrayTest, ThresholdMergeKeepsTheConjunction) {
    BddArray_ptr source = of({"a", "b | c", "(a <-> d) & (b xor c)", "d -> c", "!b | a"});
    bdd_ptr expected = whole(source);
    for (int threshold : {0, 1, 2, 3, 5, 300}) {
        BddArray_ptr merged = own(BddArray_apply_threshold(source, threshold));
        EXPECT_EQ(expected, whole(merged)) << threshold;
        for (bdd_ptr e : elements(merged)) {
            // TRUE adds nothing to a conjunction, so it must not appear as a group of its own.
            EXPECT_FALSE(bdd_is_true(dd, e)) << threshold;
        }
    }
    BddArray_ptr one = own(BddArray_apply_threshold(source, 300));
    EXPECT_EQ(std::vector<bdd_ptr>{expected}, elements(one));
    // Unlike creation from an expression, the merge leaves no TRUE behind: two TRUE elements give
    // an array of size 0.
    BddArray_ptr none = own(BddArray_apply_threshold(of({"TRUE", "TRUE"}), 300));
    EXPECT_EQ(0u, BddArray_get_size(none));
    // With threshold 0 every non-constant element stands alone.
    EXPECT_EQ(5u, BddArray_get_size(own(BddArray_apply_threshold(source, 0))));
    // The merge builds a new array; the source keeps its five elements after all the calls above.
    EXPECT_EQ(5u, BddArray_get_size(source));
}

TEST_F(BddArrayTest, SupportLevelsAndSorting) {
    // The support is a cube of positive variables, so !c contributes c and TRUE contributes
    // nothing. A FALSE element makes the result FALSE, and an empty array gives TRUE.
    EXPECT_EQ(to_bdd("a & b & c"), keep(BddArray_get_supportbdd(of({"a | b", "TRUE", "!c"}))));
    EXPECT_TRUE(bdd_is_false(dd, keep(BddArray_get_supportbdd(of({"a | b", "FALSE"})))));
    EXPECT_TRUE(bdd_is_true(dd, keep(BddArray_get_supportbdd(of({})))));

    // The topmost variable among the elements decides level and index, here a, although it sits in
    // the second element.
    BddArray_ptr a = of({"c", "a & d", "b"});
    EXPECT_EQ(level_of("a"), BddArray_level(a));
    EXPECT_EQ(bdd_index(dd, to_bdd("a")), BddArray_index(a));
    BddArray_sort_by_level(a);
    std::vector<bdd_ptr> sorted = elements(a);
    for (size_t i = 1; i < sorted.size(); ++i) {
        // Sorting puts the deepest elements first, so levels never increase along the array.
        EXPECT_GE(bdd_readperm(dd, sorted[i - 1]), bdd_readperm(dd, sorted[i]));
    }
    int32_t it;
    BddArray_gen_iter(a, &it);
    EXPECT_TRUE(BddArray_iter_is_first(a, it));
    BddArray_iter_next(&it);
    BddArray_iter_next(&it);
    EXPECT_TRUE(BddArray_iter_is_last(a, it));
    EXPECT_FALSE(BddArray_iter_is_first(of({}), 0));
}

// Clearing releases each reference once; the next insert reuses slot 0, and a reset by a FALSE
// cofactor keeps the stale slots owned.
TEST_F(BddArrayTest, ClearThenInsertReusesTheSlots) {
    BddArray_ptr a = of({"a", "b", "c"});
    BddArray_clear(a);
    EXPECT_EQ(0u, BddArray_get_size(a));
    EXPECT_EQ(1, BddArray_all_one(a));
    BddArray_insert(a, to_bdd("d"));
    EXPECT_EQ(std::vector<bdd_ptr>{to_bdd("d")}, elements(a));
    // The level must follow the new content; a value remembered from a, b and c would be too high
    // in the order.
    EXPECT_EQ(bdd_readperm(dd, to_bdd("d")), BddArray_level(a));

    BddArray_ptr dest = of({"b", "c", "d"});
    // With a true, !a becomes FALSE, so the three old elements of dest give way to the single
    // FALSE. Clearing and inserting afterwards tests that the slots behind it are still released
    // correctly, which the reference count in TearDown confirms.
    BddArray_then_at_level(of({"!a"}), dest, level_of("a"));
    EXPECT_EQ(std::vector<bdd_ptr>{to_bdd("FALSE")}, elements(dest));
    BddArray_clear(dest);
    BddArray_insert(dest, to_bdd("a"));
    EXPECT_EQ(std::vector<bdd_ptr>{to_bdd("a")}, elements(dest));
}

TEST_F(BddArrayTest, StackAndPrinting) {
    BddArrayStack_ptr stack = BddArrayStack_create(dd, 3, 2);
    BddArray_ptr bottom = BddArrayStack_top(stack);
    BddArrayStack_push(stack);
    BddArray_ptr middle = BddArrayStack_top(stack);
    EXPECT_NE(bottom, middle);
    BddArray_insert(middle, to_bdd("a"));
    // Pop returns the array that was on top; the stack still owns it, so it is not passed to own.
    EXPECT_EQ(middle, BddArrayStack_pop(stack));
    EXPECT_EQ(bottom, BddArrayStack_top(stack));
    BddArrayStack_push(stack);
    // The second push exposes the popped array with its element still inside. Neither pop nor push
    // clears it, so a user who needs an empty array has to clear it first.
    EXPECT_EQ(1u, BddArray_get_size(BddArrayStack_top(stack)));
    BddArrayStack_destroy(stack);

    BddArray_ptr a = of({"a & b", "c"});
    test_support::CapturedFile file;
    BddArray_print_sizes(a, file.get());
    BddArray_print_wff_at_index(a, bdd_enc, file.get(), 1);
    // Sizes are node counts with the constant included: a & b has two variable nodes and one
    // constant, giving 3, and c gives 2. The number in parentheses is the element count, and index
    // 1 names the second element.
    EXPECT_EQ("[[ ( 2) :   3;  2;]]\nBDD at index 1 : c\n", file.text());
}

} // namespace
