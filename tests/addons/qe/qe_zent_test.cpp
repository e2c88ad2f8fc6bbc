// The SMT projection against a brute-force one: every value of the Boolean and bounded integer
// variables is enumerated, and the assignments of the important variables that extend to a model
// form the expected BDD.

#include "tests/addons/qe/qe_env.h"

#include "addons/src/addons/qe/zent/qe_zent.h"
#include "core/dd/dd.h"
#include "core/set/set.h"
#include "core/utils/entry_points.h"
#include "core/wff/expr_mgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Four Booleans and three integers of four values each give 16 * 64 = 1024 points per formula, few
// enough to try them all.
const int BOOLS = 4;
const int INTS = 3;
// Both ends are inclusive. bounds() writes them into the formula and brute_force() enumerates
// between them, so the solver and the enumeration see the same box.
const int LOW = -1;
const int HIGH = 2;

// One full assignment; the indices are those of bool_name() and int_name().
struct Point {
    bool p[BOOLS];
    int x[INTS];
};

// The text goes to the parser and eval judges a Point. Both must mean the same formula, or the
// comparison tests nothing.
struct Formula {
    std::string text;
    std::function<bool(const Point&)> eval;
};

const char* bool_name(int i) {
    static const char* const names[] = {"p0", "p1", "p2", "p3"};
    return names[i];
}
const char* int_name(int i) {
    static const char* const names[] = {"x", "y", "z"};
    return names[i];
}

// Draws random formulas and builds text and evaluator side by side. Every draw advances the one
// generator, so adding, removing or reordering a pick() changes all the formulas after it.
class FormulaGen {
public:
    explicit FormulaGen(unsigned seed) : rng(seed) {}
    // Uniform over 0 to n - 1; n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // a * v + b * w <op> c
    Formula comparison() {
        // v and w may be the same variable and a coefficient may be 0, so degenerate comparisons
        // such as (0 * x + 0 * x < 1) occur too. The coefficients lie in -2..2 and c in -3..3.
        int v = pick(INTS), w = pick(INTS);
        int a = pick(5) - 2, b = pick(5) - 2, c = pick(7) - 3;
        int op = pick(4);
        static const char* const ops[] = {"<", "<=", "=", "!="};
        std::string text = "(" + std::to_string(a) + " * " + int_name(v) + " + " +
                           std::to_string(b) + " * " + int_name(w) + " " + ops[op] + " " +
                           std::to_string(c) + ")";
        // Captured by value, because the evaluator outlives this call. The case numbers are the
        // indices of ops.
        return {text, [=](const Point& s) {
                    long long l = (long long)a * s.x[v] + (long long)b * s.x[w];
                    switch (op) {
                    case 0:
                        return l < c;
                    case 1:
                        return l <= c;
                    case 2:
                        return l == c;
                    default:
                        return l != c;
                    }
                }};
    }
    Formula formula(int depth) {
        // At depth 0 only the two atoms, choices 0 and 1, can be drawn, which ends the recursion.
        int choice = depth == 0 ? pick(2) : pick(6);
        if (choice == 0) {
            int i = pick(BOOLS);
            return {bool_name(i), [i](const Point& s) { return s.p[i]; }};
        }
        if (choice == 1) {
            return comparison();
        }
        if (choice == 2) {
            Formula f = formula(depth - 1);
            // No parentheses are needed: the operand is a name, a parenthesised formula or another
            // negation, so the ! covers all of it.
            return {"!" + f.text, [f](const Point& s) { return !f.eval(s); }};
        }
        Formula l = formula(depth - 1), r = formula(depth - 1);
        static const char* const ops[] = {" & ", " | ", " <-> ", " -> "};
        // Choice 3 gives & or |, choice 4 gives | or <->, and choice 5 gives <-> or ->. The switch
        // below follows the order of ops.
        int op = choice - 3 + pick(2);
        return {"(" + l.text + ops[op] + r.text + ")", [l, r, op](const Point& s) {
                    bool a = l.eval(s), b = r.eval(s);
                    switch (op) {
                    case 0:
                        return a && b;
                    case 1:
                        return a || b;
                    case 2:
                        return a == b;
                    default:
                        return !a || b;
                    }
                }};
    }

    std::mt19937 rng;
};

class QeZent : public QeEnv {
public:
    void declare() {
        for (int i = 0; i < BOOLS; ++i) {
            state_var(bool_name(i), boolean());
        }
        for (int i = 0; i < INTS; ++i) {
            state_var(int_name(i), integer());
        }
        ready();
    }
    // Conjoins the box as text, starting with x >= -1 & x <= 2 & y >= -1.
    std::string bounds() {
        std::string text;
        for (int i = 0; i < INTS; ++i) {
            text += std::string(i == 0 ? "" : " & ") + int_name(i) + " >= " + std::to_string(LOW) +
                    " & " + int_name(i) + " <= " + std::to_string(HIGH);
        }
        return text;
    }
    // The projection by enumeration, as a BDD over the important Boolean variables.
    bdd_ptr brute_force(const Formula& f, const std::vector<int>& important) {
        ExprMgr_ptr exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
        std::set<unsigned> seen;
        node_ptr expected = ExprMgr_false(exprs);
        int range = HIGH - LOW + 1;
        int ints = 1;
        for (int i = 0; i < INTS; ++i) {
            ints *= range;
        }
        for (unsigned bits = 0; bits < (1u << BOOLS); ++bits) {
            for (int n = 0; n < ints; ++n) {
                Point s;
                for (int i = 0; i < BOOLS; ++i) {
                    s.p[i] = ((bits >> i) & 1) != 0;
                }
                // n is read as a number in base 4, one digit per integer. For n = 27 the digits
                // are 3, 2, 1, which gives x = 2, y = 1, z = 0.
                int rest = n;
                for (int i = 0; i < INTS; ++i) {
                    s.x[i] = LOW + rest % range;
                    rest /= range;
                }
                if (!f.eval(s)) {
                    continue;
                }
                // The key has one bit per important variable that is true: with important {0, 3}
                // and both true it is 1 + 8 = 9. With no important variable it stays 0 and the
                // cube stays TRUE, so one model makes the result TRUE.
                unsigned key = 0;
                node_ptr cube = ExprMgr_true(exprs);
                for (int i : important) {
                    key |= (s.p[i] ? 1u : 0u) << i;
                    node_ptr v = qname(bool_name(i));
                    cube = ExprMgr_and(exprs, cube, s.p[i] ? v : ExprMgr_not(exprs, v));
                }
                // insert reports whether the key is new, so models that differ only in the other
                // variables add nothing.
                if (seen.insert(key).second) {
                    expected = ExprMgr_or(exprs, expected, cube);
                }
            }
        }
        return to_bdd(expected);
    }
    // The laps recorded by the timer of the cube enumeration.
    int laps() { return Qe_utils_get_mtimer_laps(env, QE_ZENT_MTIMER_CUBES); }
};

TEST_F(QeZent, AllSmtEqualsTheEnumeratedProjection) {
    declare();
    QeZentOpts options = Qe_Zent_get_default(opts);
    auto check = [&](const Formula& f, const std::vector<int>& important) {
        // Only the text gets the bounds. The evaluator is never asked about a point outside them.
        Formula whole{bounds() + " & " + f.text, f.eval};
        Set_t set = Set_MakeEmpty();
        for (int i : important) {
            set = Set_AddMember(set, (Set_Element_t)qname(bool_name(i)));
        }
        bdd_ptr projection = keep(Qe_Zent_allsmt(options, env, set, flat(whole.text)));
        Set_ReleaseSet(set);
        // Equal functions share one node within a BDD manager, so comparing the pointers decides
        // equivalence.
        EXPECT_EQ(brute_force(whole, important), projection) << whole.text;
    };
    // Worked cases: a formula that fixes a Boolean through arithmetic, one that does not
    // constrain its important atoms, one without models.
    const std::vector<std::pair<Formula, std::vector<int>>> table = {
        {{"(p0 <-> x + y > 2) & (p1 <-> x < y)",
          [](const Point& s) {
              // Within the box all four pairs of p0 and p1 have a model: x = 1, y = 2 for both, x
              // = 2, y = 1 for p0 alone, x = 0, y = 1 for p1 alone and x = y = 0 for neither. The
              // projection is therefore TRUE.
              return s.p[0] == (s.x[0] + s.x[1] > 2) && s.p[1] == (s.x[0] < s.x[1]);
          }},
         {0, 1}},
        {{"(p0 | !p0) & (p1 -> x = z)", [](const Point& s) { return !s.p[1] || s.x[0] == s.x[2]; }},
         {0, 1, 2, 3}},
        {{"x > y & y > x", [](const Point& s) { return s.x[0] > s.x[1] && s.x[1] > s.x[0]; }},
         {0, 3}},
        {{"p2 & (p3 <-> 2 * x = 3)",
          [](const Point& s) { return s.p[2] && s.p[3] == (2 * s.x[0] == 3); }},
         {2, 3}},
    };
    // In the last row 2 * x = 3 has no integer solution, so p3 must be false and the projection is
    // p2 & !p3.
    for (const auto& row : table) {
        check(row.first, row.second);
    }
    // A fixed seed repeats the same formulas on every run with the same standard library.
    FormulaGen gen(20261217);
    for (int round = 0; round < 25; ++round) {
        Formula f = gen.formula(3);
        std::vector<int> important;
        for (int i = 0; i < BOOLS; ++i) {
            // Each Boolean is important with probability one half. The set may come out empty, and
            // these draws also shift the formulas of later rounds.
            if (gen.pick(2) == 1) {
                important.push_back(i);
            }
        }
        check(f, important);
    }
}

TEST_F(QeZent, EmptyImportantSetGivesTrueOrFalseWithoutALap) {
    declare();
    DDMgr_ptr dd = BddEnc_get_dd_manager(bdd_enc);
    QeZentOpts options = Qe_Zent_get_default(opts);
    Set_t empty = Set_MakeEmpty();
    bdd_ptr sat = keep(Qe_Zent_allsmt(options, env, empty, flat("x > y & p0")));
    bdd_ptr unsat = keep(Qe_Zent_allsmt(options, env, empty, flat("x > y & y > x")));
    EXPECT_TRUE(bdd_is_true(dd, sat));
    EXPECT_TRUE(bdd_is_false(dd, unsat));
    // With nothing to project onto, one satisfiability answer settles the result and no cube is
    // enumerated.
    EXPECT_EQ(0, laps());

    // With an important variable the same call does record laps, which shows that the 0 above was
    // not just an idle timer.
    Set_t set = set_of({"p0"});
    keep(Qe_Zent_allsmt(options, env, set, flat("p0 | x = 1")));
    EXPECT_GT(laps(), 0);
    Set_ReleaseSet(set);
    Set_ReleaseSet(empty);
    // Empties the captured output, so that the search below sees only the benchmark text.
    std::string printed = take_output();
    FILE* out = StreamMgr_get_output_stream(streams);
    Qe_Zent_print_benchmark(env, out);
    EXPECT_NE(std::string::npos, take_output().find("MTIMER qe_zent_mtimer_cubes # tot # "));
    (void)printed;
}

TEST_F(QeZent, UntimedAllSmtLeavesTheEncoderAsItFoundIt) {
    declare();
    ZentEnc_ptr enc = encoder();
    ZentEnc_assert_expr(enc, flat(bounds() + " & (p0 <-> x > 0) & (p1 -> y + 2 < x)"));
    const char* probes[] = {"p0 & x = 0", "p1 & y = 2", "!p0 & x = 1", "p0 & p1", "x = 3"};
    // Asks the solver each probe on top of the standing assertion. Equal answers before and after
    // the enumeration show that no blocking clause stayed behind.
    auto answers = [&]() {
        std::vector<int> result;
        for (const char* probe : probes) {
            result.push_back(solve_under(enc, flat(probe)));
        }
        return result;
    };
    std::vector<int> before = answers();
    int depth = ZentEnc_get_backtrack_count(enc);
    Set_t set = set_of({"p0", "p1"});
    node_ptr cubes = Qe_Zent_untimed_allsmt(enc, set);
    Set_ReleaseSet(set);
    // p1 needs y + 2 < x, which the box allows only for y = -1 and x = 2, and then x > 0 makes p0
    // true. Just p1 without p0 is excluded, which is p0 | !p1.
    EXPECT_EQ(to_bdd(flat("p0 | !p1")), to_bdd(cubes)) << shown(cubes);
    EXPECT_EQ(depth, ZentEnc_get_backtrack_count(enc));
    EXPECT_EQ(before, answers());
}

TEST_F(QeZent, QuantifierEliminationProjectsOntoTheFreeVariables) {
    declare();
    QeZentOpts options = Qe_Zent_get_default(opts);
    node_ptr formula =
        exists(qname("x"), flat("(p0 <-> x > 1) & (p1 <-> x < 0) & x >= -1 & x <= 2"));
    node_ptr result = Qe_Zent_quantifier_elimination(options, env, formula);
    // x = 2 gives p0 alone, x = -1 gives p1 alone and x = 0 gives neither, while no x is both
    // above 1 and below 0.
    EXPECT_EQ(to_bdd(flat("!(p0 & p1)")), to_bdd(result)) << shown(result);
}

// The solver's existential elimination under both engines: the eliminated variables (every
// bit of a scalar, current and next) leave the formula; a formula the solver refuses is an error.
TEST_F(QeZent, ExistentialEliminationRemovesTheVariables) {
    state_var("b", boolean());
    state_var("x", integer());
    state_var("y", integer());
    state_var("e", symbols({"ea", "eb", "ec"}));
    state_var("w", word(4));
    ready();
    ZentEnc_ptr enc = encoder();
    struct Row {
        std::vector<const char*> vars;
        const char* expected;
    };
    // Every row eliminates x and y. x > 1 & x < y always has a solution, such as x = 2 and y = 3,
    // so the arithmetic vanishes and only the conjuncts on b and e that were not eliminated
    // remain.
    const std::vector<Row> rows = {
        {{"x", "y"}, "b & e = eb"},
        {{"b", "x", "y"}, "e = eb"},
        {{"e", "x", "y"}, "b"},
        {{"b", "e", "x", "y"}, "TRUE"},
    };
    // Two engines, two settings of propagate and four rows make sixteen runs on one encoder, so
    // each run must leave it usable for the next.
    for (QeZentEngine engine : {QE_ZENT_FM, QE_ZENT_LW}) {
        for (bool propagate : {false, true}) {
            QeZentOpts options{engine, propagate, false, true};
            for (const Row& row : rows) {
                Set_t vars = Set_MakeEmpty();
                for (const char* v : row.vars) {
                    vars = Set_AddMember(vars, (Set_Element_t)qname(v));
                }
                node_ptr result = Qe_Zent_untimed_exist_elim(
                    enc, flat("b & x > 1 & x < y & e = eb"), vars, options);
                Set_ReleaseSet(vars);
                EXPECT_EQ(to_bdd(flat(row.expected)), to_bdd(result))
                    << engine << " " << row.expected << ": " << shown(result);
            }
        }
    }
    QeZentOpts options{QE_ZENT_FM, true, false, true};
    Set_t vars = set_of({"x"});
    std::string error = error_of(
        [&] { Qe_Zent_untimed_exist_elim(enc, flat("x > 1 & w = 0ud4_3"), vars, options); });
    Set_ReleaseSet(vars);
    EXPECT_NE(std::string::npos, error.find("existential elimination failed")) << error;
}

TEST_F(QeZent, RefusedEnumerationIsALibraryError) {
    declare();
    ZentEnc_ptr enc = encoder();
    ZentEnc_assert_expr(enc, flat("x > 0"));
    // An integer atom is not an enumeration atom: the solver refuses the enumeration.
    Set_t set = set_of({"x"});
    int depth = ZentEnc_get_backtrack_count(enc);
    std::string error = error_of([&] { Qe_Zent_untimed_allsmt(enc, set); });
    // The set still belongs to the test after the failed call.
    Set_ReleaseSet(set);
    EXPECT_NE(std::string::npos, error.find("all-SAT enumeration failed")) << error;
    // The failure must also restore the solver's backtrack depth, as a successful enumeration
    // does.
    EXPECT_EQ(depth, ZentEnc_get_backtrack_count(enc));
}

} // namespace
