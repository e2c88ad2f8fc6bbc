// Bounded LTL problems against the explicit oracle: for small models with and without justice,
// random formulas with and without past operators, every bound up to 5 and every loopback (none,
// each position, all), with the optimised and the forced past-LTL tableau each on and off, the
// problem is satisfiable exactly when some path refutes the formula; the checker's verdicts
// against the BDD LTL checker, its counterexamples replayed on the model.

#include "core/bmc/bmc_bmc.h"
#include "core/bmc/bmc_inc.h"
#include "core/bmc/bmc_model.h"
#include "core/bmc/bmc_tableau.h"
#include "core/ltl/ltl.h"
#include "core/prop/PropDb.h"
#include "core/trace/Trace.h"
#include "tests/core/bmc/bmc_env.h"
#include "tests/core/bmc/bmc_fixtures.h"
#include "tests/support/test_scale.h"

#include <random>

namespace {

using bmc_test::Fixture;
using bmc_test::fixtures;

// Compares bounded LTL checking with two independent judges, the enumerated paths of small models
// and the BDD checker. The class supplies random formulas over a fixture's atoms; the tests load a
// model, draw formulas and generate a problem or run a checker for a bound and a loopback. A path
// counts against a formula in its loop-free reading or as a lasso, and reported counterexamples
// are turned back into such paths and judged the same way. Output and error texts are drained
// between calls, so a dropped take_output or take_errors would shift old text into the next
// comparison.
class BmcLtlTest : public BmcEnv {
public:
    // Draws an operator and then operands one level shallower, so that each branch ends in an atom
    // after exactly depth operators: depth 2 with two levels of binary operators gives three
    // operators over four atoms. The atoms must not be empty, because size() - 1 would wrap
    // around.
    node_ptr random_formula(std::mt19937& rng, const std::vector<node_ptr>& atoms, int depth,
                            bool past, bool all_operators) {
        if (depth == 0) {
            return atoms[std::uniform_int_distribution<size_t>(0, atoms.size() - 1)(rng)];
        }
        // The choice is uniform over this list, so adding or reordering operators changes all
        // formulas drawn from a given seed, and with them the counts that the tests expect at
        // their end.
        std::vector<int> ops = {NOT, AND, OR, IMPLIES, IFF, X, G, F, U};
        // The BDD checker takes neither V nor T.
        if (all_operators) {
            ops.push_back(V);
        }
        if (past) {
            ops.insert(ops.end(), {Y, Z, H, O, S});
        }
        if (past && all_operators) {
            ops.push_back(T);
        }
        int op = ops[std::uniform_int_distribution<size_t>(0, ops.size() - 1)(rng)];
        // Drawn in a statement of its own, before the right operand. With both draws among the
        // arguments of one call their order would be unspecified, and one seed could give
        // different formulas.
        node_ptr left = random_formula(rng, atoms, depth - 1, past, all_operators);
        switch (op) {
        case NOT:
        case X:
        case G:
        case F:
        case Y:
        case Z:
        case H:
        case O:
            return find(op, left);
        default:
            return find(op, left, random_formula(rng, atoms, depth - 1, past, all_operators));
        }
    }
    // The tests call this anew after loading each fixture's model, so that the atoms belong to the
    // model being checked.
    std::vector<node_ptr> atoms_of(const Fixture& fixture) {
        std::vector<node_ptr> result;
        for (const char* text : fixture.atoms) {
            result.push_back(expanded(text));
        }
        return result;
    }
};

// Brute force: for a formula, a bound and a loopback it first decides from the enumerated paths
// whether a refutation exists, then asks the same of the generated problem under the sampled
// tableau settings. The expected answer does not depend on the setting, so a wrong tableau shows
// up as a mismatch.
TEST_F(BmcLtlTest, ProblemsAreSatisfiableExactlyWhenAPathRefutesTheFormula) {
    std::mt19937 rng(2026);
    int satisfiable_seen = 0;
    int unsatisfiable_seen = 0;
    std::size_t problem_index = 0;
    for (const Fixture& fixture : fixtures) {
        ASSERT_NO_FATAL_FAILURE(load_bmc_model(fixture.model));
        std::vector<node_ptr> atoms = atoms_of(fixture);
        // Entry k holds the paths of bound k. They depend on the model alone, so they are
        // enumerated once and serve all its formulas and loopbacks.
        std::vector<std::vector<bmc_test::Path>> by_length;
        for (int k = 0; k <= 5; ++k) {
            by_length.push_back(paths(k));
        }
        for (int n = 0; n < 4; ++n) {
            // Depth runs 1, 2, 3, 1 and past operators are allowed for odd n: n = 1 gives depth 2
            // with past, n = 2 gives depth 3 without.
            node_ptr f = random_formula(rng, atoms, 1 + n % 3, n % 2 == 1, true);
            // The problem is built from the negation while the oracle below judges f itself: a
            // satisfying assignment is a path on which f fails.
            node_ptr g = negated_nnf(f);
            for (int k = 0; k <= 5; ++k) {
                // A loop must return to a position before k, so bound 0 has just the two special
                // values and bound 5 has seven entries. Over bounds 0 to 5 this makes 2 + 3 + 4 +
                // 5 + 6 + 7 = 27 problems a formula.
                std::vector<int> loops = {BMC_NO_LOOPBACK, BMC_ALL_LOOPBACKS};
                for (int l = 0; l < k; ++l) {
                    loops.push_back(l);
                }
                for (int l : loops) {
                    bool expected = false;
                    for (const bmc_test::Path& p : by_length[(size_t)k]) {
                        bool no_loop = refutes_loop_free(f, p);
                        bool some_loop = false;
                        // With a single position only j == l is tried; with all loopbacks each j
                        // below k is tried until one refutes. At bound 0 the loop does not run, so
                        // some_loop stays false.
                        for (int j = 0; j < k && !some_loop; ++j) {
                            some_loop =
                                (l == j || l == BMC_ALL_LOOPBACKS) && refutes_lasso(f, p, j);
                        }
                        // A fixed position counts lassos alone: a path that refutes f without a
                        // loop is no hit there. All loopbacks accept either reading, and no
                        // loopback accepts the loop-free one alone.
                        bool hit = l == BMC_NO_LOOPBACK     ? no_loop
                                   : l == BMC_ALL_LOOPBACKS ? no_loop || some_loop
                                                            : some_loop;
                        // One refuting path is enough for satisfiability, so the remaining paths
                        // need no look.
                        if (hit) {
                            expected = true;
                            break;
                        }
                    }
                    // Two tableau settings a problem, taking turns; all four on request.
                    ++problem_index;
                    // Bit 0 of the setting forces the past tableau and bit 1 selects the optimised
                    // one, so setting 2 is optimised without forcing. Both options are written
                    // each time, since they would otherwise keep the value of the previous round.
                    for (int setting = 0; setting < 4; ++setting) {
                        if (!test_support::sampled(problem_index + (std::size_t)setting, 2)) {
                            continue;
                        }
                        (setting & 1) ? set_bmc_force_pltl_tableau(opts)
                                      : unset_bmc_force_pltl_tableau(opts);
                        (setting & 2) ? set_bmc_optimized_tableau(opts)
                                      : unset_bmc_optimized_tableau(opts);
                        // The same g is generated again under other options, so a tableau kept
                        // from the previous setting must not stand in for the new one.
                        forget_tableaux();
                        bool answer = satisfiable(Bmc_Gen_LtlProblem(be_fsm(), g, k, l));
                        EXPECT_EQ(expected, answer)
                            << fixture.name << ": " << shown(f) << " k=" << k << " l=" << l
                            << " forced=" << (setting & 1) << " optimised=" << (setting >> 1);
                    }
                    (expected ? satisfiable_seen : unsatisfiable_seen)++;
                }
            }
        }
    }
    // Guards against an empty success: if nearly all random problems had the same answer, the
    // comparison would show little. Each problem counts once by its expected answer, however many
    // settings were sampled for it.
    EXPECT_GT(satisfiable_seen, 40);
    EXPECT_GT(unsatisfiable_seen, 40);
}

// (!p) U (!q) on a path where q holds at times 0 to 2 and never after, p never: no loop-free
// path of bound 2 refutes it, whichever tableau is used.
TEST_F(BmcLtlTest, ReleaseWithoutLoopIsDischargedInThePastTableau) {
    // n runs 0, 1, 2, 3 and then stays at 3, so the model has a single path and q first fails at
    // time 3.
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(
        "MODULE main\nVAR n : 0..3;\nASSIGN init(n) := 0;\n"
        "  next(n) := case n < 3 : n + 1; TRUE : 3; esac;\nDEFINE q := n < 3; p := FALSE;\n"));
    node_ptr f = parse_ltl("(!p) U (!q)");
    // p and q are DEFINEs, so the formula is flattened down to the variable n before it is
    // negated.
    node_ptr flat = Compile_FlattenSexpExpandDefine(st, f, nullptr);
    for (bool forced : {false, true}) {
        forced ? set_bmc_force_pltl_tableau(opts) : unset_bmc_force_pltl_tableau(opts);
        forget_tableaux();
        // Bounds 0 to 2 end while q still holds, which leaves the until open and is no loop-free
        // refutation. At bound 3 the path reaches n = 3, where !q holds and the until is
        // fulfilled. The problem is therefore unsatisfiable throughout, for different reasons.
        for (int k = 0; k <= 3; ++k) {
            EXPECT_FALSE(
                satisfiable(Bmc_Gen_LtlProblem(be_fsm(), negated_nnf(flat), k, BMC_NO_LOOPBACK)))
                << "forced " << forced << " k " << k;
        }
    }
}

// Every "is false" of the checker comes with a counterexample of b + 1 states that replays from
// an initial state and refutes the formula on its loop-free or a lasso reading, and the BDD
// checker never proves such a formula; a formula without counterexample gets one line per bound.
TEST_F(BmcLtlTest, VerdictsAgreeWithTheBddCheckerAndCounterexamplesReplay) {
    std::mt19937 rng(2027);
    int refuted = 0;
    for (const Fixture& fixture : fixtures) {
        ASSERT_NO_FATAL_FAILURE(load_bmc_model(fixture.model));
        std::vector<node_ptr> atoms = atoms_of(fixture);
        for (int n = 0; n < 8; ++n) {
            node_ptr f = random_formula(rng, atoms, 1 + n % 3, n % 2 == 1, false);
            std::string where = std::string(fixture.name) + ": " + shown(f);
            // Each checker gets a property of its own for the same formula, because the verdict is
            // stored in the property and the two are compared below.
            Prop_ptr by_bdd = property(f, 103);
            EXPECT_EQ("no error", error_of([&] { Ltl_CheckLtlSpec(env, by_bdd); })) << where;
            Prop_ptr by_bmc = property(f, 103);
            // Discards what the BDD checker printed, so that out below starts with the first line
            // of the bounded check.
            take_output();
            int result = 0;
            EXPECT_EQ("no error", error_of([&] {
                          result = Bmc_GenSolveLtl(env, by_bmc, 5, BMC_ALL_LOOPBACKS, true, true, 0,
                                                   nullptr);
                      }))
                << where;
            EXPECT_EQ(0, result);
            std::string out = take_output();
            std::string lines;
            int bound = 0;
            // Matches the leading lines one bound at a time and stops at the first that differs.
            // Afterwards bound is the number of bounds passed: 2 if lines for bounds 0 and 1
            // precede the verdict, 6 if all bounds up to 5 passed. The offset never exceeds the
            // length of out, since lines is by then a matched prefix of it.
            for (; bound <= 5; ++bound) {
                std::string line =
                    "-- no counterexample found with bound " + std::to_string(bound) + "\n";
                if (out.compare(lines.size(), line.size(), line) != 0) {
                    break;
                }
                lines += line;
            }
            // Without a counterexample up to bound 5 the status stays unchecked, not true, as
            // longer paths were not examined. The BDD verdict is not compared here: it may well be
            // false through a longer counterexample.
            if (Prop_get_status(by_bmc) != Prop_False) {
                EXPECT_EQ(Prop_Unchecked, Prop_get_status(by_bmc)) << where;
                EXPECT_EQ(6, bound) << where << "\n" << out;
                EXPECT_EQ(lines, out) << where;
                continue;
            }
            ++refuted;
            EXPECT_NE(Prop_True, Prop_get_status(by_bdd)) << where;
            // The verdict must start directly where the matched lines end, with nothing printed
            // between them.
            EXPECT_EQ(lines.size(), out.find("-- specification ")) << where << "\n" << out;
            EXPECT_NE(std::string::npos,
                      out.find("  is false\n-- as demonstrated by the following execution "
                               "sequence\n",
                               lines.size()))
                << where << "\n"
                << out;
            Trace_ptr trace = trace_of(by_bmc);
            ASSERT_NE(nullptr, trace) << where;
            EXPECT_STREQ("BMC Counterexample", Trace_get_desc(trace));
            // The length counts transitions, not states: a counterexample at bound 2 has length 2
            // and three states. This ties the trace to the bound at which the printed lines
            // stopped.
            EXPECT_EQ(bound, Trace_get_length(trace)) << where;
            mc_test::ReadPath read = replay(m, trace, where);
            ASSERT_FALSE(read.states.empty());
            EXPECT_TRUE(m.initial[(size_t)read.states.front()]) << where;
            bmc_test::Path path;
            path.states = read.states;
            // Entry t is the input of the step into state t, so entry 0 belongs to no step and is
            // left out. A negative index is replaced by input 0 to keep it usable as an index.
            for (size_t t = 1; t < read.inputs.size(); ++t) {
                path.inputs.push_back(std::max(0, read.inputs[t]));
            }
            bool refutes = refutes_loop_free(f, path);
            // The trace is not asked where its loop starts; each position before the last state is
            // tried, and one refuting reading is enough. At bound 0 only the loop-free reading
            // remains.
            for (int l = 0; l < bound && !refutes; ++l) {
                refutes = refutes_lasso(f, path, l);
            }
            EXPECT_TRUE(refutes) << where << ": the counterexample does not refute the formula";
        }
    }
    // Keeps the counterexample checks above from passing merely because hardly any formula was
    // refuted.
    EXPECT_GT(refuted, 6);
}

// The properties of the model's database, checked up to bound 3 with the relative loopback -1 (the
// last state returns to the one before it); bound 0 is skipped. G !b fails on a lasso of two
// states; x cannot stay at 3, so the second property has no counterexample this short.
TEST_F(BmcLtlTest, DatabasePropertiesWithARelativeLoopback) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(std::string(fixtures[0].model) +
                                           "LTLSPEC G !b\nLTLSPEC G (x = 3 -> F x = 0)\n"));
    Prop_ptr first = PropDb_get_prop_at_index(db(), 0);
    Prop_ptr second = PropDb_get_prop_at_index(db(), 1);
    ASSERT_NE(nullptr, second);
    take_errors();
    take_output();
    // Loopback -1 means position k - 1: bound 0 would need position -1 and is refused, bound 1
    // returns to position 0 and bound 2 to position 1.
    Bmc_GenSolveLtl(env, first, 3, -1, true, true, 0, nullptr);
    EXPECT_EQ("\nWarning: problem with bound 0 and loopback -1 is not allowed: skipped\n",
              take_errors());
    std::string out = take_output();
    // The verdict follows the line of bound 1 directly, so the counterexample comes at bound 2.
    // The loop is printed as it was given, -1, and not as the position it stands for.
    EXPECT_EQ(0u, out.find("-- no counterexample found with bound 1 and loop at -1\n"
                           "-- specification "))
        << out;
    EXPECT_EQ(Prop_False, Prop_get_status(first));
    EXPECT_GT(Prop_get_trace(first), 0);
    Bmc_GenSolveLtl(env, second, 3, -1, true, true, 0, nullptr);
    EXPECT_EQ(Prop_Unchecked, Prop_get_status(second));
    // A checked property is left alone.
    take_output();
    EXPECT_EQ(0, Bmc_GenSolveLtl(env, first, 3, BMC_NO_LOOPBACK, true, true, 0, nullptr));
    EXPECT_EQ("", take_output());
}

// Loopback 2 with bound 3: bounds 0, 1 and 2 are skipped with the warning; a loopback of several
// digits is shown whole.
TEST_F(BmcLtlTest, SkippedBoundsAndLoopTexts) {
    ASSERT_NO_FATAL_FAILURE(
        load_bmc_model("MODULE main\nVAR v : boolean;\nASSIGN next(v) := v;\n"));
    // The formula is a tautology, so no bound yields a counterexample and the output consists of
    // bound lines alone.
    Prop_ptr prop = property(ltl_text("G (v | !v)"), 103);
    take_errors();
    take_output();
    // Position 2 lies before the last state only from bound 3 on, which leaves one bound to solve.
    Bmc_GenSolveLtl(env, prop, 3, 2, true, true, 0, nullptr);
    std::string warnings;
    for (int b = 0; b < 3; ++b) {
        warnings += "\nWarning: problem with bound " + std::to_string(b) +
                    " and loopback 2 is not allowed: skipped\n";
    }
    EXPECT_EQ(warnings, take_errors());
    EXPECT_EQ("-- no counterexample found with bound 3 and loop at 2\n", take_output());
    // With false in place of true only the given bound is solved: one line for 124, and no
    // warnings for the smaller bounds that loopback 123 would not fit.
    Bmc_GenSolveLtl(env, prop, 124, 123, false, true, 0, nullptr);
    EXPECT_EQ("-- no counterexample found with bound 124 and loop at 123\n", take_output());
    Bmc_GenSolveLtl(env, prop, 1, BMC_NO_LOOPBACK, false, true, 0, nullptr);
    EXPECT_EQ("-- no counterexample found with bound 1 and no loop\n", take_output());
    EXPECT_EQ("", take_errors());
}

// The incremental check prints the same lines and sets the same status as the plain one for every
// model, formula, bound and loopback of the brute-force check, one bound or all bounds up to it;
// its counterexamples replay and refute the formula.
TEST_F(BmcLtlTest, IncrementalCheckingAgreesWithThePlainCheck) {
    // The seed and the draws match those of the brute-force test, so both see the same formulas. A
    // change to the draws in one of them has to be made in the other as well.
    std::mt19937 rng(2026);
    int refuted = 0;
    std::size_t case_index = 0;
    for (const Fixture& fixture : fixtures) {
        ASSERT_NO_FATAL_FAILURE(load_bmc_model(fixture.model));
        std::vector<node_ptr> atoms = atoms_of(fixture);
        for (int n = 0; n < 4; ++n) {
            node_ptr f = random_formula(rng, atoms, 1 + n % 3, n % 2 == 1, true);
            for (int k = 0; k <= 5; ++k) {
                // Beyond the loopbacks of the brute-force test this adds -1 and, below, l = k.
                // These include combinations that are refused, such as bound 2 with loopback 2, so
                // the warnings of the two checks are compared too.
                std::vector<int> loops = {BMC_NO_LOOPBACK, BMC_ALL_LOOPBACKS, -1};
                for (int l = 0; l <= k; ++l) {
                    loops.push_back(l);
                }
                for (int l : loops) {
                    for (bool all_bounds : {false, true}) {
                        // A run over all bounds already passes through the smaller ones, so it is
                        // done once, at the largest k.
                        if (all_bounds && k < 5) {
                            continue;
                        }
                        if (!test_support::sampled(case_index++, 2)) {
                            continue;
                        }
                        std::string where = std::string(fixture.name) + ": " + shown(f) +
                                            " k=" + std::to_string(k) + " l=" + std::to_string(l) +
                                            (all_bounds ? " from 0" : "");
                        // Counterexamples are off while the texts are compared, which keeps them
                        // to bound lines and verdicts. They are turned on below for a separate run
                        // when the formula is refuted, so this has to be reset for each case.
                        unset_counter_examples(opts);
                        Prop_ptr plain = property(f, 103);
                        take_output();
                        take_errors();
                        EXPECT_EQ(0, Bmc_GenSolveLtl(env, plain, k, l, all_bounds, true, 0,
                                                     nullptr));
                        std::string plain_out = take_output();
                        std::string plain_err = take_errors();
                        Prop_ptr inc = property(f, 103);
                        EXPECT_EQ(0, Bmc_GenSolveLtlInc(env, inc, k, l, all_bounds)) << where;
                        EXPECT_EQ(plain_out, take_output()) << where;
                        EXPECT_EQ(plain_err, take_errors()) << where;
                        EXPECT_EQ(Prop_get_status(plain), Prop_get_status(inc)) << where;
                        if (Prop_get_status(inc) != Prop_False) {
                            continue;
                        }
                        ++refuted;
                        set_counter_examples(opts);
                        // A third property for the traced run, since inc already carries its
                        // verdict.
                        Prop_ptr traced = property(f, 103);
                        Bmc_GenSolveLtlInc(env, traced, k, l, all_bounds);
                        take_output();
                        Trace_ptr trace = trace_of(traced);
                        ASSERT_NE(nullptr, trace) << where;
                        EXPECT_STREQ("BMC Counterexample", Trace_get_desc(trace));
                        mc_test::ReadPath read = replay(m, trace, where);
                        ASSERT_FALSE(read.states.empty());
                        EXPECT_TRUE(m.initial[(size_t)read.states.front()]) << where;
                        bmc_test::Path path;
                        path.states = read.states;
                        for (size_t t = 1; t < read.inputs.size(); ++t) {
                            path.inputs.push_back(std::max(0, read.inputs[t]));
                        }
                        // Taken from the trace and not from k, because a run over all bounds can
                        // stop at a smaller one.
                        int bound = (int)path.states.size() - 1;
                        bool refutes = refutes_loop_free(f, path);
                        for (int j = 0; j < bound && !refutes; ++j) {
                            refutes = refutes_lasso(f, path, j);
                        }
                        EXPECT_TRUE(refutes) << where;
                    }
                }
            }
            // A case creates up to three properties; they are dropped before the next formula is
            // drawn.
            drop_properties();
        }
    }
    EXPECT_GT(refuted, 20);
}

// A PSL property of the LTL-like fragment goes to either checker; a CTL-like one is refused.
TEST_F(BmcLtlTest, PslPropertiesAreRoutedByTheirFragment) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(std::string(fixtures[0].model) +
                                           "PSLSPEC always (x < 2);\nPSLSPEC AG (x < 2);\n"));
    Prop_ptr ltl_like = PropDb_get_prop_at_index(db(), 0);
    Prop_ptr ctl_like = PropDb_get_prop_at_index(db(), 1);
    ASSERT_NE(nullptr, ctl_like);
    unset_counter_examples(opts);
    take_output();
    take_errors();
    // Bound 1 is too short to violate x < 2, so the property stays undecided and can be checked
    // again below, where bound 2 refutes it.
    EXPECT_EQ(0, Bmc_Gen_check_psl_property(env, ltl_like, false, false, false, 1,
                                            BMC_ALL_LOOPBACKS));
    EXPECT_EQ("-- no counterexample found with bound 0\n-- no counterexample found with bound 1\n",
              take_output());
    EXPECT_EQ(0, Bmc_Gen_check_psl_property(env, ltl_like, false, true, true, 2,
                                            BMC_ALL_LOOPBACKS));
    std::string out = take_output();
    EXPECT_EQ(0u, out.find("-- ")) << out;
    EXPECT_NE(std::string::npos, out.find("  is false\n")) << out;
    EXPECT_EQ(Prop_False, Prop_get_status(ltl_like));
    // The refusal returns 1, writes to the error stream alone and leaves the property unchecked.
    EXPECT_EQ(1, Bmc_Gen_check_psl_property(env, ctl_like, false, false, false, 3,
                                            BMC_ALL_LOOPBACKS));
    EXPECT_EQ("BMC can be used only with Psl/ltl properties.\n", take_errors());
    EXPECT_EQ("", take_output());
    EXPECT_EQ(Prop_Unchecked, Prop_get_status(ctl_like));
}

} // namespace
