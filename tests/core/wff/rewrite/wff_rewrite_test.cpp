// Property rewriting: monitors for inputs and next values, and invariants recognised in LTL.

#include "core/compile/FlatHierarchy.h"
#include "tests/core/compile/flatten_env.h"
#include "core/utils/tuple.h"
#include "core/wff/rewrite/wff_rewrite.h"

#include <map>
#include <regex>
#include <string>

namespace {

// Provides a small model with state variables x, p and q and one input, i. Monitors go into a
// layer of their own, so counting its variables counts nothing but monitors, and h collects the
// initial, invariant and transition constraints a rewriting adds. Both last for a whole test,
// which is why tests with several rewritings clear members of h in between.
class WffRewriteTest : public FlattenEnv {
protected:
    void SetUp() override {
        FlattenEnv::SetUp();
        state_var("x", range(0, 3));
        state_var("p", boolean());
        state_var("q", boolean());
        input_var("i", boolean());
        monitors = SymbTable_create_layer(st, "monitors", SYMB_LAYER_POS_DEFAULT);
        h = FlatHierarchy_create(st);
    }
    // h was created from the symbol table st, so it is destroyed before the base class cleans up.
    void TearDown() override {
        FlatHierarchy_destroy(h);
        FlattenEnv::TearDown();
    }
    struct Result {
        std::string formula;
        int type;
    };
    // Turns the returned pair into a Result. The first half is the new formula; the second is the
    // property type stored in a pointer, hence the cast through intptr_t. The caller owns the
    // pair, so both halves are read before it is destroyed.
    Result rewrite(WffRewriteMethod method, WffRewriteKind kind, node_ptr formula, int type,
                   bool initial_value = true) {
        Pair_ptr pair = Wff_Rewrite_rewrite_formula_generic(env, method, kind, monitors, h, formula,
                                                            type, initial_value, false);
        Result result{shown((node_ptr)Pair_get_first(pair)), (int)(intptr_t)Pair_get_second(pair)};
        Pair_destroy(pair);
        return result;
    }
    // An absent member stands for TRUE.
    std::string member(node_ptr expr) { return expr == nullptr ? "TRUE" : shown(expr); }
    // The monitors' names in a text replaced by m1, m2, ... in order of appearance.
    std::string generic(const std::string& text) {
        std::string result;
        std::map<std::string, std::string> names;
        std::regex monitor("__WFF_MONITOR_[0-9]+");
        auto begin = std::sregex_iterator(text.begin(), text.end(), monitor);
        size_t last = 0;
        for (auto it = begin; it != std::sregex_iterator(); ++it) {
            std::string found = it->str();
            if (names.count(found) == 0) {
                // The size has to be read before names[found] inserts its element. Since C++17 the
                // right side of an assignment is evaluated first, so the first name gets 1.
                names[found] = "m" + std::to_string(names.size() + 1);
            }
            // Copies the text between the previous match and this one, then the short name; last
            // then moves past the match.
            result += text.substr(last, (size_t)it->position() - last) + names[found];
            last = (size_t)(it->position() + it->length());
        }
        // Adds what follows the last match, or the whole text when there was none.
        return result + text.substr(last);
    }
    int monitor_count() { return SymbLayer_get_vars_num(monitors); }

    SymbLayer_ptr monitors = nullptr;
    FlatHierarchy_ptr h = nullptr;
};

TEST_F(WffRewriteTest, NextValuesGetMonitorsOfEitherMethod) {
    // In the same-step method the monitor equals the condition in the same state, so it replaces
    // the condition directly and needs no initial value. The new variable shows up both in the
    // layer and among the variables of h.
    Result same = rewrite(WFF_REWRITE_METHOD_SAME_STEP, WFF_REWRITE_INPUT_NEXT,
                          parse_ltl("G (x = next(x))"), LTLSPEC);
    EXPECT_EQ(LTLSPEC, same.type);
    EXPECT_EQ(" G m1", generic(same.formula));
    EXPECT_EQ("(m1 <-> x = next(x))", generic(shown(FlatHierarchy_get_trans(h))));
    EXPECT_EQ(nullptr, FlatHierarchy_get_init(h));
    EXPECT_EQ(1, monitor_count());
    EXPECT_EQ(1, Set_GiveCardinality(FlatHierarchy_get_vars(h)));

    // Clears the first monitor's constraint, so that the check below sees the delayed one alone.
    FlatHierarchy_set_trans(h, nullptr);
    // The delayed method stores the condition in the next value of the monitor. The formula
    // therefore reads it one step later, through X, and the monitor needs an initial value, true
    // by default.
    Result delayed = rewrite(WFF_REWRITE_METHOD_DELAYED, WFF_REWRITE_INPUT_NEXT,
                             parse_ltl("G (x = next(x))"), LTLSPEC);
    std::smatch match;
    // Captures the real name instead of using generic(), because the next checks must find this
    // same monitor in the initial and transition constraints. The assertion is fatal since
    // match[1] is used right after.
    ASSERT_TRUE(
        std::regex_match(delayed.formula, match, std::regex(R"( G \( X (__WFF_MONITOR_[0-9]+)\))")))
        << delayed.formula;
    std::string m = match[1];
    EXPECT_EQ(m, shown(FlatHierarchy_get_init(h)));
    EXPECT_EQ("(next(" + m + ") <-> x = next(x))", shown(FlatHierarchy_get_trans(h)));
    // A monitor that starts false.
    FlatHierarchy_set_init(h, nullptr);
    rewrite(WFF_REWRITE_METHOD_DELAYED, WFF_REWRITE_INPUT_NEXT, parse_ltl("F i"), LTLSPEC, false);
    EXPECT_TRUE(
        std::regex_match(shown(FlatHierarchy_get_init(h)), std::regex(R"(!__WFF_MONITOR_[0-9]+)")))
        << shown(FlatHierarchy_get_init(h));
}

TEST_F(WffRewriteTest, InvariantsOverInputsBecomeOneMonitor) {
    // The input occurs in one operand only, yet the whole of p & i goes behind the monitor, not
    // just i.
    Result result =
        rewrite(WFF_REWRITE_METHOD_SAME_STEP, WFF_REWRITE_INPUT_NEXT, parse("p & i"), INVARSPEC);
    EXPECT_EQ(INVARSPEC, result.type);
    EXPECT_EQ("m1", generic(result.formula));
    EXPECT_EQ("(m1 <-> (p & i))", generic(shown(FlatHierarchy_get_trans(h))));
}

TEST_F(WffRewriteTest, OnlyTheOffendingOperandOfATemporalOperatorIsReplaced) {
    // The left operand p | i is replaced as a unit, while q mentions no input and stays as it is.
    Result result = rewrite(WFF_REWRITE_METHOD_SAME_STEP, WFF_REWRITE_INPUT_NEXT,
                            parse_ltl("(p | i) U q"), LTLSPEC);
    EXPECT_EQ("(m1 U q)", generic(result.formula));
    EXPECT_EQ("(m1 <-> (p | i))", generic(shown(FlatHierarchy_get_trans(h))));
    // A temporal operand beside an offending one: the offending side gets the monitor.
    FlatHierarchy_set_trans(h, nullptr);
    // G p remains outside the monitor, whose constraint holds no temporal operator. The two spaces
    // in the expected text arise because G is printed with a leading blank.
    Result mixed = rewrite(WFF_REWRITE_METHOD_SAME_STEP, WFF_REWRITE_INPUT_NEXT,
                           parse_ltl("i & G p"), LTLSPEC);
    EXPECT_EQ("(m1 &  G p)", generic(mixed.formula));
}

TEST_F(WffRewriteTest, PropertiesThatNeedNoRewritingComeBackAsCopies) {
    node_ptr formula = parse_ltl("G (p -> F q)");
    ASSERT_FALSE(Wff_Rewrite_is_rewriting_needed(st, formula, nullptr));
    Pair_ptr pair = Wff_Rewrite_rewrite_formula(
        env, WFF_REWRITE_METHOD_SAME_STEP, WFF_REWRITE_INPUT_NEXT, monitors, h, formula, LTLSPEC);
    auto copy = (node_ptr)Pair_get_first(pair);
    // The copy is shallow: a new top node with the same type and the same left child, so a caller
    // can tell the two properties apart by pointer.
    EXPECT_NE(formula, copy);
    EXPECT_EQ(node_get_type(formula), node_get_type(copy));
    EXPECT_EQ(car(formula), car(copy));
    EXPECT_EQ(LTLSPEC, (int)(intptr_t)Pair_get_second(pair));
    Pair_destroy(pair);
    EXPECT_EQ(0, monitor_count());
    // A null formula yields null instead of a pair, so a caller has to test the result before
    // unpacking it.
    EXPECT_EQ(nullptr,
              Wff_Rewrite_rewrite_formula(env, WFF_REWRITE_METHOD_SAME_STEP, WFF_REWRITE_INPUT_NEXT,
                                          monitors, h, nullptr, LTLSPEC));
    EXPECT_TRUE(Wff_Rewrite_is_rewriting_needed(st, parse("next(p)"), nullptr));
    EXPECT_TRUE(Wff_Rewrite_is_rewriting_needed(st, parse("i"), nullptr));
    // The text of d names no input, but its body does; the check has to look through the
    // definition to notice that.
    define("d", "", "i | p");
    EXPECT_TRUE(Wff_Rewrite_is_rewriting_needed(st, parse("d"), nullptr));
}

TEST_F(WffRewriteTest, InvariantShapedLtlBecomesAnInvariant) {
    // The premise of the implication moves into the model and the conclusion becomes the
    // invariant. A premise p about the first state goes to init, G p goes to invar, and G i, being
    // over an input, goes to trans. "!p | G q" is read as p -> G q. In the last row the conclusion
    // itself depends on an input, so a monitor takes its place.
    const struct {
        const char* ltl;
        const char* formula;
        const char* init;
        const char* invar;
        const char* trans;
    } rows[] = {
        {"G p", "p", "TRUE", "TRUE", "TRUE"},
        {"G p & G q", "(p & q)", "TRUE", "TRUE", "TRUE"},
        {"p -> G q", "q", "p", "TRUE", "TRUE"},
        {"!p | G q", "q", "p", "TRUE", "TRUE"},
        {"G p -> G q", "q", "TRUE", "p", "TRUE"},
        {"G i -> G q", "q", "TRUE", "TRUE", "i"},
        {"p -> G i", "m1", "p", "TRUE", "(m1 <-> i)"},
    };
    for (const auto& row : rows) {
        // Adds the LTL text of the row to failure messages, since the checks below are the same
        // lines for every row.
        SCOPED_TRACE(row.ltl);
        // h outlives a row, so the three members are emptied to keep constraints of one row out of
        // the next.
        FlatHierarchy_set_init(h, nullptr);
        FlatHierarchy_set_invar(h, nullptr);
        FlatHierarchy_set_trans(h, nullptr);
        Result result = rewrite(WFF_REWRITE_METHOD_SAME_STEP, WFF_REWRITE_GENERALISED,
                                parse_ltl(row.ltl), LTLSPEC);
        EXPECT_EQ(INVARSPEC, result.type);
        EXPECT_EQ(row.formula, generic(result.formula));
        EXPECT_EQ(row.init, generic(member(FlatHierarchy_get_init(h))));
        EXPECT_EQ(row.invar, generic(member(FlatHierarchy_get_invar(h))));
        EXPECT_EQ(row.trans, generic(member(FlatHierarchy_get_trans(h))));
    }
    // A premise over inputs is carried by a monitor that holds in the initial state only.
    FlatHierarchy_set_init(h, nullptr);
    FlatHierarchy_set_trans(h, nullptr);
    // init sets m1, and !next(m1) makes it false after every transition. The part !m1 | i thus
    // demands i on the first transition and holds trivially later, which restricts the input in
    // the initial state alone.
    Result with_input = rewrite(WFF_REWRITE_METHOD_SAME_STEP, WFF_REWRITE_GENERALISED,
                                parse_ltl("i -> G q"), LTLSPEC);
    EXPECT_EQ("q", with_input.formula);
    EXPECT_EQ("m1", generic(shown(FlatHierarchy_get_init(h))));
    EXPECT_EQ("(!next(m1) & (!m1 | i))", generic(shown(FlatHierarchy_get_trans(h))));
    // Formulas of other shapes stay LTL.
    Result other =
        rewrite(WFF_REWRITE_METHOD_SAME_STEP, WFF_REWRITE_GENERALISED, parse_ltl("F p"), LTLSPEC);
    EXPECT_EQ(LTLSPEC, other.type);
    EXPECT_EQ(" F p", other.formula);
    // An invariant is always rewritten in the generalised form.
    Result invariant =
        rewrite(WFF_REWRITE_METHOD_SAME_STEP, WFF_REWRITE_GENERALISED, parse("p"), INVARSPEC);
    EXPECT_EQ("p", invariant.formula);
}

// A plain TEST without the fixture: the pointers are null, so the call has to stop at the type 107
// before it needs any of them. The exit code here is 4, not 1.
TEST(WffRewriteDeathTest, UnknownPropertyTypesStop) {
    EXPECT_EXIT(Wff_Rewrite_rewrite_formula_generic(nullptr, WFF_REWRITE_METHOD_SAME_STEP,
                                                    WFF_REWRITE_INPUT_NEXT, nullptr, nullptr,
                                                    nullptr, 107, true, false),
                ::testing::ExitedWithCode(4), "reached invalid code");
}

} // namespace
