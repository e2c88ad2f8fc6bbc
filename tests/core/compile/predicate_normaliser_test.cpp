// Predicate normalisation: the rows of pushed conditionals, DEFINE expansion, the shared memo,
// predicate listing, and random expressions that keep every defined value under every assignment.

#include "core/compile/PredicateNormaliser.h"
#include "tests/core/compile/expr_gen.h"
#include "tests/support/captured_file.h"

#include <set>
#include <string>
#include <vector>

namespace {

class PredicateNormaliserTest : public RandomModelEnv {
protected:
    void SetUp() override {
        RandomModelEnv::SetUp();
        normaliser = PredicateNormaliser_create(st);
    }
    void TearDown() override {
        PredicateNormaliser_destroy(normaliser);
        RandomModelEnv::TearDown();
    }

public:
    std::string normalised(const std::string& text) {
        return shown(PredicateNormaliser_normalise_expr(normaliser, parse(text)));
    }
    std::set<std::string> predicates(node_ptr normal) {
        Set_t set = Set_MakeEmpty();
        PredicateNormaliser_get_predicates_only(normaliser, &set, normal);
        std::set<std::string> result;
        for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            result.insert(shown((node_ptr)Set_GetMember(set, it)));
        }
        Set_ReleaseSet(set);
        return result;
    }

    PredicateNormaliser_ptr normaliser = nullptr;
};

TEST_F(PredicateNormaliserTest, ConditionalsArePushedAboveTerms) {
    struct Row {
        const char* input;
        const char* expected;
    } rows[] = {
        {"(case c : r; TRUE : r + 1; esac) = 3", "case c : r = 3; TRUE : r + 1 = 3; esac"},
        {"(case c : r; TRUE : r + 1; esac) + 1 = 3",
         "case c : r + 1 = 3; TRUE : (r + 1) + 1 = 3; esac"},
        // The constructor's simplifications apply.
        {"(case c : r; TRUE : 2; esac) = 3", "(c & r = 3)"},
        {"next(case c : a; TRUE : b; esac)", "case next(c) : next(a); TRUE : next(b); esac"},
        // A missing default stays the FAILURE of the conditional.
        {"(case c : r; esac) = 1", "case c : r = 1; esac"},
        {"e = (a ? red : blue)", "case a : e = red; TRUE : e = blue; esac"},
        // A Boolean used as a number is converted, and the constructor gives it back.
        {"a + 1 = 2", "a + 1 = 2"},
        {"word1(a) = 0ub1_1", "a"},
        // Connectives of words are bitwise: no Boolean complement rule applies.
        {"(u2 | !u2) = 0ub2_10", "(u2 | !u2) = 0ud2_2"},
        {"(u2 -> u2) = 0ub2_10", "(u2 -> u2) = 0ud2_2"},
    };
    for (const Row& row : rows) {
        std::string result = normalised(row.input);
        EXPECT_EQ(0u, result.find(row.expected)) << row.input << " gave " << result;
    }
}

// The form the solver takes keeps conditionals over integers inside arithmetic and comparisons,
// where lifting them would copy every later term once per earlier condition; others are lifted
// as ever (a null `solver` is the lifted form).
TEST_F(PredicateNormaliserTest, SolverFormKeepsConditionalsOverIntegers) {
    state_var("i", integer());
    struct Row {
        const char* input;
        const char* solver;
        const char* lifted;
    } rows[] = {
        {"(case c : i; TRUE : i + 1; esac) + 1 = 3", "case c : i; TRUE : i + 1; esac + 1 = 3",
         "case c : i + 1 = 3; TRUE : (i + 1) + 1 = 3; esac"},
        {"(case c : i; TRUE : 2; esac) < i", "case c : i; TRUE : 2; esac < i", "(!c & 2 < i)"},
        {"(case c : u2; TRUE : 0ud2_1; esac) = 0ud2_3", nullptr, nullptr},
        {"next(case c : a; TRUE : b; esac)", nullptr,
         "case next(c) : next(a); TRUE : next(b); esac"},
    };
    for (const Row& row : rows) {
        node_ptr expr = parse(row.input);
        const std::string lifted = shown(PredicateNormaliser_normalise_expr(normaliser, expr));
        if (row.lifted != nullptr) {
            EXPECT_EQ(row.lifted, lifted) << row.input;
        }
        EXPECT_EQ(row.solver != nullptr ? row.solver : lifted,
                  shown(PredicateNormaliser_normalise_for_solver(normaliser, expr)))
            << row.input;
    }
}

TEST_F(PredicateNormaliserTest, DefinesExpandOnlyWhenAsked) {
    define("d", "", "case c : r; TRUE : 0; esac");
    node_ptr expr = parse("d = 1");
    EXPECT_EQ("d = 1", shown(PredicateNormaliser_normalise_expr_no_expand(normaliser, expr)));
    EXPECT_EQ("(c & r = 1)", shown(PredicateNormaliser_normalise_expr(normaliser, expr)));
}

TEST_F(PredicateNormaliserTest, NormalisersOfOneTableShareTheirResults) {
    node_ptr expr = parse("(case c : r; TRUE : 2; esac) = 3 & a");
    node_ptr first = PredicateNormaliser_normalise_expr(normaliser, expr);
    PredicateNormaliser_ptr second = PredicateNormaliser_create(st);
    EXPECT_EQ(first, PredicateNormaliser_normalise_expr(second, expr));
    PredicateNormaliser_destroy(second);
    EXPECT_EQ(nullptr, PredicateNormaliser_normalise_expr(normaliser, nullptr));
}

TEST_F(PredicateNormaliserTest, PredicatesOfNormalisedExpressions) {
    node_ptr normal = PredicateNormaliser_normalise_expr(
        normaliser, parse("(case c : r; TRUE : (e = red ? r : 2); "
                          "esac) = 3 & a & bool(u1)"));
    EXPECT_EQ((std::set<std::string>{"r = 3", "e = red", "u1 = 0ud1_1"}), predicates(normal));
    // Relations between Booleans are connectives, not predicates.
    EXPECT_TRUE(
        predicates(PredicateNormaliser_normalise_expr(normaliser, parse("a = (b | c)"))).empty());

    test_support::CapturedFile file;
    PredicateNormaliser_print_predicates_only(normaliser, file.get(), ExprMgr_true(exprs));
    EXPECT_EQ("", file.text());
    test_support::CapturedFile two;
    PredicateNormaliser_print_predicates_only(
        normaliser, two.get(), PredicateNormaliser_normalise_expr(normaliser, parse("r = 1 | a")));
    EXPECT_EQ("r = 1\n\n", two.text());
}

TEST_F(PredicateNormaliserTest, RandomExpressionsKeepTheirValue) {
    ExprGen gen(31415u, [this](bool left, std::string operand, std::string amount) {
        return rotation(left, operand, amount);
    });
    int checked = 0;
    for (int attempt = 0; attempt < 600 && checked < 150 && !HasFailure(); ++attempt) {
        std::string text = gen.boolean(3);
        node_ptr expr = parse(text);
        node_ptr flat = nullptr;
        node_ptr normal = nullptr;
        std::string error = error_of([&] {
            flat = Compile_FlattenSexpExpandDefine(st, expr, nullptr);
            normal = PredicateNormaliser_normalise_expr(normaliser, expr);
        });
        ASSERT_EQ("no error", error) << text;
        std::vector<node_ptr> vars;
        collect_vars(flat, false, &vars);
        if (bit_count(vars) > 10) {
            continue;
        }
        ++checked;
        for (const Assignment& values : assignments(vars)) {
            node_ptr before = eval3(flat, values);
            node_ptr after = eval3(normal, values);
            // The constructors drop a FAILURE beside a constant branch (with a warning), so an
            // undefined value may become defined; a defined one is kept.
            if (before != after && before != nullptr) {
                ADD_FAILURE() << text << "\n  normalised " << shown(normal) << "\n  "
                              << (before == nullptr ? "undefined" : shown(before)) << " became "
                              << (after == nullptr ? "undefined" : shown(after));
                break;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

} // namespace
