// Random scripts of every logic without arrays and floating point through
// every mode of the theory solvers: each sat answer's model makes every
// active assertion true under the tests' own evaluator, each unsat answer is
// the one of z3 or cvc5 where installed, the modes and the SMT-LIB 2 driver
// agree. A failing script is minimised and written out, to join the
// fixtures, which every run replays.
//
// The suite runs a small seeded sample per logic; on request
//   ZENTROV_DIFFERENTIAL_COUNT=n     scripts per logic (TARNWICK_FULL_TESTS: 400)
//   ZENTROV_DIFFERENTIAL_SEED=s      the first seed
//   ZENTROV_DIFFERENTIAL_LOGIC=name  one logic only
//   ZENTROV_DIFFERENTIAL_MODE=name   one mode only
//   ZENTROV_DIFFERENTIAL_FIXTURES=dir  the fixture scripts of another directory
//   ZENTROV_DIFFERENTIAL_VERBOSE=1   every seed named as it starts
//   ZENTROV_DIFFERENTIAL_SECONDS=s   the time of one check before it is stopped (60)
//   ZENTROV_DIFFERENTIAL_DEEP_COUNT=n  deep scripts per logic under random options
//                                      (TARNWICK_FULL_TESTS: 100)
//   ZENTROV_DIFFERENTIAL_KEEP_GOING=1  deep scripts go on after three failing ones
//   ZENTROV_DIFFERENTIAL_FORCE=name=value,...  options the deep scripts take over
//                                              their random ones
#include "tests/support/test_scale.h"
#include "tests/zentrov/differential/options.h"
#include "tests/zentrov/differential/runner.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace differential {
namespace {

const std::string fixture_dir = TARNWICK_TEST_DATA "/zentrov/differential";

std::string setting(const char* name, const std::string& otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? value : otherwise;
}

Referees referees() {
    return {installed_peers(), ZENTROV_SMT2_PATH};
}

std::vector<Mode> selected_modes(const Logic& logic) {
    std::vector<Mode> modes = modes_of(logic);
    const std::string only = setting("ZENTROV_DIFFERENTIAL_MODE", "");
    if (!only.empty()) {
        modes.erase(std::remove_if(modes.begin(), modes.end(),
                                   [&](const Mode& m) { return m.name != only; }),
                    modes.end());
    }
    return modes;
}

// The referees a fault needs: the driver or the peers only where one of
// them disagreed, none where the flat run failed by itself.
Referees needed_referees(const std::vector<std::string>& faults, const Referees& r) {
    Referees needed;
    for (const std::string& f : faults) {
        if (f.compare(0, 8, "driver: ") == 0) {
            needed.driver = r.driver;
        }
        for (const Peer& p : r.peers) {
            if (f.compare(0, p.name.size() + 2, p.name + ": ") == 0) {
                needed.peers = r.peers;
            }
        }
    }
    return needed;
}

// The smallest script that still fails in the failing mode, written out.
std::string minimised_fixture(const Logic& logic, const std::vector<std::string>& commands,
                              const std::vector<Mode>& modes, const Referees& all,
                              const std::string& name, const std::vector<std::string>& faults) {
    const Referees r = needed_referees(faults, all);
    std::vector<Mode> failing;
    for (const Mode& m : modes) {
        if (!judge(commands, {m}, r, 20).faults.empty()) {
            failing.push_back(m);
            break;
        }
    }
    if (failing.empty()) {
        failing = modes;
    }
    const std::vector<std::string> small =
        minimise(commands, [&](const std::vector<std::string>& c) {
            const Verdict v = judge(c, failing, r, 20);
            return !v.refused && !v.faults.empty();
        });
    const std::string path = "/tmp/zentrov_differential_" + name + ".smt2";
    std::ofstream(path) << "; " << logic.name << ", failing in " << failing[0].name << "\n"
                        << script_text(small);
    return path + ":\n" + script_text(small);
}

TEST(ZentrovDifferential, RandomScriptsOfEveryLogic) {
    const int count = std::atoi(
        setting("ZENTROV_DIFFERENTIAL_COUNT", test_support::full_tests() ? "400" : "2").c_str());
    const unsigned first_seed =
        static_cast<unsigned>(std::stoul(setting("ZENTROV_DIFFERENTIAL_SEED", "20260301")));
    const std::string only = setting("ZENTROV_DIFFERENTIAL_LOGIC", "");
    const bool verbose = !setting("ZENTROV_DIFFERENTIAL_VERBOSE", "").empty();
    const double seconds = std::stod(setting("ZENTROV_DIFFERENTIAL_SECONDS", "60"));
    const Referees r = referees();
    for (const Logic& logic : logics) {
        if (!only.empty() && only != logic.name) {
            continue;
        }
        const std::vector<Mode> modes = selected_modes(logic);
        Verdict total;
        int failed = 0;
        for (int n = 0; n < count; ++n) {
            const unsigned seed = first_seed + static_cast<unsigned>(n);
            if (verbose) {
                std::cout << logic.name << " seed " << seed << std::endl;
            }
            ScriptGenerator generator(logic, seed);
            const std::vector<std::string> commands = generator.script();
            const Verdict v = judge(commands, modes, r, seconds);
            total.checks += v.checks;
            total.sat += v.sat;
            total.unsat += v.unsat;
            total.unknown += v.unknown;
            total.refereed += v.refereed;
            if (!v.faults.empty()) {
                ++failed;
                const std::string minimised =
                    v.refused
                        ? std::string("(a command was refused)\n")
                        : minimised_fixture(logic, commands, modes, r,
                                            std::string(logic.name) + "_" + std::to_string(seed),
                                            v.faults);
                std::string faults;
                for (const std::string& f : v.faults) {
                    faults += "  " + f + "\n";
                }
                ADD_FAILURE() << logic.name << ", seed " << seed << ":\n"
                              << faults << "minimised: " << minimised;
                if (failed >= 3) {
                    break;
                }
            }
        }
        std::cout << logic.name << ": " << count << " scripts x " << modes.size() << " modes, "
                  << total.checks << " checks: " << total.sat << " sat, " << total.unsat
                  << " unsat, " << total.unknown << " unknown, " << total.refereed
                  << " refereed by a peer" << std::endl;
        EXPECT_GT(total.sat, 0) << logic.name;
    }
}

// The option prefixes that concern a logic.
std::vector<std::string> option_prefixes(const Logic& logic) {
    std::vector<std::string> p = {"preprocessor.", "theory.eq_propagation",
                                  "theory.interface_eq_policy", "theory.pairwise_interface_eq",
                                  "theory.pure_literal_filtering"};
    if (logic.arithmetic != Logic::NO_ARITHMETIC) {
        p.push_back("theory.la.");
    }
    if (logic.uninterpreted_functions || logic.uninterpreted_sort) {
        p.push_back("theory.euf.");
    }
    if (logic.bit_vectors) {
        p.push_back("theory.bv.");
    }
    return p;
}

// Deep scripts, 10 to 40 assertions with lets and shared subterms, each
// under its own random setting of the options of its theories.
TEST(ZentrovDifferential, DeepScriptsUnderRandomOptions) {
    const int count = std::atoi(
        setting("ZENTROV_DIFFERENTIAL_DEEP_COUNT", test_support::full_tests() ? "100" : "2")
            .c_str());
    const unsigned first_seed =
        static_cast<unsigned>(std::stoul(setting("ZENTROV_DIFFERENTIAL_SEED", "20261233")));
    const std::string only = setting("ZENTROV_DIFFERENTIAL_LOGIC", "");
    const bool verbose = !setting("ZENTROV_DIFFERENTIAL_VERBOSE", "").empty();
    const double seconds = std::stod(setting("ZENTROV_DIFFERENTIAL_SECONDS", "60"));
    const std::string forced = forced_options();
    const Referees r = referees();
    for (const Logic& logic : logics) {
        if (!only.empty() && only != logic.name) {
            continue;
        }
        Verdict total;
        int failed = 0;
        int wrong_answers = 0;
        int wrong_models = 0;
        int errors = 0;
        int scripts = 0;
        for (int n = 0; n < count; ++n) {
            const unsigned seed = first_seed + static_cast<unsigned>(n);
            ++scripts;
            std::mt19937 rng(seed);
            Mode mode{"random options",
                      forced_over(random_options(rng, option_prefixes(logic)), forced)};
            std::string settings;
            for (const auto& o : mode.options) {
                settings += " " + o.first + "=" + o.second;
                // Without interface equalities combined theories are undecided.
                mode.may_decline = mode.may_decline ||
                                   (o.first == "theory.interface_eq_policy" && o.second == "3");
            }
            if (verbose) {
                std::cout << logic.name << " seed " << seed << settings << std::endl;
            }
            ScriptGenerator generator(logic, seed, deep_shape(seed));
            const std::vector<std::string> commands = generator.script();
            const Verdict v = judge(commands, {mode}, r, seconds);
            total.checks += v.checks;
            total.sat += v.sat;
            total.unsat += v.unsat;
            total.unknown += v.unknown;
            total.refereed += v.refereed;
            total.stopped += v.stopped;
            total.flat_seconds += v.flat_seconds;
            total.driver_seconds += v.driver_seconds;
            total.peer_seconds += v.peer_seconds;
            if (!v.faults.empty()) {
                ++failed;
                bool answer = false;
                bool model = false;
                for (const std::string& f : v.faults) {
                    answer = answer || f.find(" answers ") != std::string::npos;
                    model = model || f.find("(sat): the model makes") != std::string::npos;
                }
                wrong_answers += answer ? 1 : 0;
                wrong_models += model ? 1 : 0;
                errors += answer || model ? 0 : 1;
                const std::string minimised =
                    v.refused || failed > 3
                        ? std::string("(not minimised)\n")
                        : minimised_fixture(
                              logic, commands, {mode}, r,
                              std::string(logic.name) + "_deep_" + std::to_string(seed), v.faults);
                std::string faults;
                for (const std::string& f : v.faults) {
                    faults += "  " + f + "\n";
                }
                ADD_FAILURE() << logic.name << ", deep seed " << seed << ", options" << settings
                              << ":\n"
                              << faults << "minimised: " << minimised;
                if (failed >= 3 && setting("ZENTROV_DIFFERENTIAL_KEEP_GOING", "").empty()) {
                    break;
                }
            }
        }
        std::cout << logic.name << " (deep): " << scripts << " scripts, " << total.checks
                  << " checks: " << total.sat << " sat, " << total.unsat << " unsat, "
                  << total.unknown << " unknown (" << total.stopped << " at the time limit), "
                  << total.refereed << " refereed by a peer; " << failed
                  << " failing scripts: " << wrong_answers << " with a wrong answer, "
                  << wrong_models << " with a wrong model, " << errors << " with an error; "
                  << "seconds: " << total.flat_seconds << " flat, " << total.driver_seconds
                  << " driver, " << total.peer_seconds << " peers" << std::endl;
    }
}

// Deep scripts that once failed, under the setting they failed in (the
// default one or their random one): answers and models hold, and no check
// ends in an error.
// They push twice, make the scope unsat, check under assumptions there and
// pop before the next check; or leave the equality fragment of arithmetic
// inside a pushed scope; or keep two alien terms apart by a delayed
// disequality (theory.la.delay_alien with theory.la.split_rat_eq=false); or
// keep two interface terms of the integer layer apart beside rational
// disequalities; or move two rational disequalities by one separation; or
// join two interface variables the abstract model kept apart by a delayed
// equality; or retract at a pop an equality the lazy words took before the
// atoms told after it.
TEST(ZentrovDifferential, DeepScriptsOfFoundFaults) {
    struct Case {
        const char* logic;
        unsigned seed;
        bool random;
    };
    const Case cases[] = {
        {"QF_BV", 31000061, false},    {"QF_LIA", 31000414, false},  {"QF_UF", 31000229, false},
        {"QF_UF", 31000249, false},    {"QF_UF", 31000686, false},   {"QF_IDL", 31000889, true},
        {"QF_UFLRA", 34000065, true},  {"QF_UFLRA", 34000095, true}, {"QF_UFLRA", 36100536, true},
        {"QF_UFLRA", 36104272, true},  {"QF_LRA", 39108601, true},   {"QF_UFLIA", 37000077, true},
        {"QF_UFLIA", 41500139, false}, {"QF_UFBV", 39800299, true},  {"QF_UFBV", 42300011, true},
    };
    const Referees r = referees();
    for (const Case& c : cases) {
        const Logic* logic = logic_named(c.logic);
        ASSERT_NE(nullptr, logic) << c.logic;
        std::mt19937 rng(c.seed);
        Mode mode{"random options", random_options(rng, option_prefixes(*logic))};
        for (const auto& o : mode.options) {
            mode.may_decline =
                mode.may_decline || (o.first == "theory.interface_eq_policy" && o.second == "3");
        }
        ScriptGenerator generator(*logic, c.seed, deep_shape(c.seed));
        const Verdict v = judge(generator.script(), {c.random ? mode : Mode{"default", {}}}, r, 60);
        std::string faults;
        for (const std::string& f : v.faults) {
            faults += "  " + f + "\n";
        }
        EXPECT_TRUE(v.faults.empty()) << c.logic << ", deep seed " << c.seed << ":\n" << faults;
    }
}

// Deep scripts whose checks once ran without end in the default setting,
// each check decided within a budget of termination tests. Pins of
// substituted rows below the last equation of the Diophantine system were
// dropped, and branch and bound crept along a relaxation without integer
// points (QF_LIA 50000358, check 9). Every internal search over the
// substituted rows stopped at its limit while the rows as asserted had an
// integral point, and the outer branching crept until the memory ran out
// (QF_LIA 59001134, check 4).
TEST(ZentrovDifferential, DeepScriptsDecidedWithinABudget) {
    struct Case {
        const char* logic;
        unsigned seed;
        std::uint64_t budget;
    };
    const Case cases[] = {
        {"QF_LIA", 50000358, 100000},
        {"QF_LIA", 59001134, 100000},
    };
    // The driver has no budget: the peers alone referee.
    const Referees r{installed_peers(), ""};
    for (const Case& c : cases) {
        const Logic* logic = logic_named(c.logic);
        ASSERT_NE(nullptr, logic) << c.logic;
        ScriptGenerator generator(*logic, c.seed, deep_shape(c.seed));
        Mode mode{"default", {}};
        mode.budget = c.budget;
        const Verdict v = judge(generator.script(), {mode}, r, 60);
        std::string faults;
        for (const std::string& f : v.faults) {
            faults += "  " + f + "\n";
        }
        EXPECT_TRUE(v.faults.empty()) << c.logic << ", deep seed " << c.seed << ":\n" << faults;
        EXPECT_EQ(0, v.stopped) << c.logic << ", deep seed " << c.seed;
    }
}

// Fixtures that failed only in one setting, judged in it.
TEST(ZentrovDifferential, FixtureScriptsInTheirSetting) {
    struct Case {
        const char* file;
        Options options;
    };
    const Case cases[] = {
        // The mutation of the abstract model left the delayed equalities
        // out; the next complete check moved the values the equalities with
        // the functions had been agreed on ("build_model: too many
        // iterations").
        {"delayed_equalities_bound_the_model_mutation.smt2",
         {{"preprocessor.toplevel_propagation", "false"},
          {"theory.la.split_rat_eq", "false"},
          {"theory.la.delay_alien", "true"},
          {"theory.la.pure_equality_filtering", "true"},
          {"theory.la.detect_euf_fragment", "true"},
          {"theory.la.laz_internal_branch_and_bound", "false"}}},
        // The complete check after the interface equalities solved the
        // words again and, with random decisions, found another model: the
        // equality solver kept (f 1) apart from (f (bvudiv ...)) whose
        // argument now was 1 ("Invalid model").
        {"lazy_bit_vector_model_found_again_by_the_last_check.smt2",
         {{"theory.pure_literal_filtering", "true"},
          {"theory.bv.eager", "false"},
          {"theory.bv.lazydpll.branching_random_frequency", "0.1"},
          {"theory.bv.lazydpll.glucose_var_activity", "true"}}},
        // The same pass under interface_eq_policy=1, where the interface
        // equalities are no decisions until a pass needs them: those it
        // needs after the last check are decided before the answer.
        {"interface_equalities_enabled_again_after_the_last_check.smt2",
         {{"theory.eq_propagation", "false"},
          {"theory.interface_eq_policy", "1"},
          {"theory.euf.dyn_ack_threshold", "5"},
          {"theory.euf.dyn_ack_limit", "1"},
          {"theory.bv.eager", "false"},
          {"theory.bv.lazydpll.branching_random_frequency", "0.1"},
          {"theory.bv.lazydpll.glucose_learnt_minimization", "true"}}},
        // An equality told to the lazy words as a propagated equality got a
        // variable of the main engine in the pushed scope; its retraction at
        // the pop forgot the bits of the atoms told after it, and the atoms
        // of the next check got fresh bits for the same terms (a model that
        // makes the second assertion false). It needs the first, the
        // fifth and the sixth option.
        {"equality_retracted_at_a_pop_keeps_the_bits_of_later_atoms.smt2",
         {{"theory.interface_eq_policy", "1"},
          {"theory.euf.dyn_ack", "1"},
          {"theory.euf.dyn_ack_limit", "10"},
          {"theory.bv.delay_propagated_eqs", "false"},
          {"theory.bv.eager", "false"},
          {"theory.bv.bit_blast_mode", "2"},
          {"theory.bv.lazydpll.restart_strategy", "1"}}},
        // Equalities the lazy words took as propagated equalities before the
        // pushes were made atoms of the main engine inside the inner scope
        // and retracted at its pop; each retraction forgot the bits of the
        // atoms told after the equality, which stayed ("Invalid model" for
        // the value of |3|). All four options are needed.
        {"equality_made_an_atom_after_a_push_keeps_the_bits_of_atoms_told_after_it.smt2",
         {{"theory.pure_literal_filtering", "true"},
          {"theory.bv.eager", "false"},
          {"theory.bv.lazydpll.branching_random_frequency", "0.1"},
          {"theory.bv.lazydpll.glucose_var_activity", "true"}}},
        // The same under interface_eq_policy=1, where the interface
        // equalities become decisions inside the pushed scopes: a model that
        // makes a named assertion false.
        {"equality_decided_after_a_push_keeps_the_bits_of_atoms_told_after_it.smt2",
         {{"theory.interface_eq_policy", "1"}, {"theory.bv.eager", "false"}}},
        // The interface equalities' words brought back variables that the
        // preprocessor had eliminated; their re-elimination at the next
        // complete check cut the trail back to the labels, and the check
        // took the empty assignment for a model (the assumption false).
        {"assumption_kept_when_interface_equalities_bring_back_eliminated_variables.smt2",
         {{"dpll.preprocessor.mode", "1"}, {"theory.interface_eq_policy", "1"}}},
        {"assumption_kept_when_interface_equalities_bring_back_eliminated_variables.smt2",
         {{"dpll.preprocessor.mode", "2"}, {"theory.interface_eq_policy", "1"}}},
        // The split lemma of x1 = |3| came inside the pushed scope and
        // outlived the pop; its literal !(x1 <= |3|) was thought pure again
        // and kept from the arithmetic, which then set x1 = |3| ("Invalid
        // model").
        {"split_lemma_literals_keep_their_polarity_after_a_pop.smt2",
         {{"theory.pure_literal_filtering", "true"}}},
        // Two rational disequalities x != 0 and y != 0 sat at delta and
        // -delta, and x + y had to stay non-zero: every retry moved both by
        // the same multiple ("adjust_model_for_disequalities: too many
        // iterations").
        {"disequalities_separated_by_their_own_multiples.smt2",
         {{"theory.eq_propagation", "false"},
          {"theory.interface_eq_policy", "0"},
          {"theory.la.split_rat_eq", "false"}}},
        // x and y had different values when the interface equalities were
        // chosen; the side x >= delta of x != 0 then put x on y ("Invalid
        // model").
        {"disequality_sides_keep_interface_terms_apart.smt2",
         {{"theory.la.split_rat_eq", "false"}}},
        // An interface variable set aside as unconstrained was read from its
        // stale value while the sides were chosen and through its equation
        // in the model, where it met another ("build_model: too many
        // iterations").
        {"disequality_repair_reads_eliminated_variables.smt2",
         {{"theory.la.split_rat_eq", "false"}}},
        // With the integer layer the model was built without the delayed
        // disequality (g ...) != (ite ...), and both got 4 ("Invalid model").
        {"delayed_disequality_holds_in_the_model_of_the_integer_layer.smt2",
         {{"theory.eq_propagation", "false"},
          {"theory.la.split_rat_eq", "false"},
          {"theory.la.delay_alien", "true"}}},
        // The equality |3| = (ite ...) occurred only positively when the
        // equality fragment withheld its split; the interface equalities then
        // took it in both polarities while it was false, and the simplex set
        // |3| on the if-then-else ("Invalid model").
        {"positive_only_equality_split_once_an_interface_equality_takes_it.smt2",
         {{"theory.interface_eq_policy", "0"},
          {"theory.pairwise_interface_eq", "false"},
          {"theory.la.pivoting_greedy_threshold", "1"},
          {"theory.la.detect_euf_fragment", "true"},
          {"theory.la.deduction_enabled", "false"},
          {"theory.la.laz_cuts_from_proofs_mode", "1"}}},
        // The mutation of the abstract model moved a basic variable that the
        // row of a set-aside integer variable reads, and left that variable
        // fractional ("type error" on the value 67/3).
        {"mutation_keeps_set_aside_integers_integral.smt2",
         {{"theory.la.laz_equality_elimination", "false"}}},
        // The model built with the interface pairs kept apart failed; the one
        // built without them started from the values the failed build's
        // disequality sides had moved, where some forms it kept non-zero were
        // zero already ("build_model: too many iterations").
        {"model_built_again_from_the_values_before_a_failed_build.smt2",
         {{"theory.la.split_rat_eq", "false"},
          {"theory.la.delay_alien", "true"},
          {"theory.la.pivoting_greedy_threshold", "5"}}},
        {"model_built_again_without_pairwise_interface_equalities.smt2",
         {{"theory.pairwise_interface_eq", "false"},
          {"theory.la.split_rat_eq", "false"},
          {"theory.la.delay_alien", "true"},
          {"theory.la.pivoting_greedy_threshold", "5"}}},
        // Branch and bound took the substitution's word for a variable that a
        // delayed equality substituted; the equality left the Diophantine
        // system when the check ended, and the model read the variable's own
        // fractional value ("type error").
        {"delayed_equalities_leave_the_substitution_with_their_check.smt2",
         {{"theory.pure_literal_filtering", "true"},
          {"theory.la.delay_alien", "true"},
          {"theory.la.laz_internal_branch_and_bound", "false"}}},
        // Scripts that once ended in an internal error in their setting.
        {"deep_rational_script_under_pure_equality_filtering_and_bland_pivoting.smt2",
         {{"theory.eq_propagation", "false"},
          {"theory.la.split_rat_eq", "false"},
          {"theory.la.delay_alien", "true"},
          {"theory.la.pivoting_greedy_threshold", "1"},
          {"theory.la.pure_equality_filtering", "true"},
          {"theory.la.deduction_enabled", "false"},
          {"theory.la.laz_internal_branch_and_bound_limit", "0"}}},
        {"deep_rational_script_under_the_equality_fragment_and_pure_literal_filtering.smt2",
         {{"theory.pairwise_interface_eq", "false"},
          {"theory.pure_literal_filtering", "true"},
          {"theory.la.split_rat_eq", "false"},
          {"theory.la.pivoting_greedy_threshold", "1"},
          {"theory.la.detect_euf_fragment", "true"},
          {"theory.la.deduction_enabled", "false"},
          {"theory.la.laz_equality_elimination", "false"},
          {"theory.euf.dyn_ack_threshold", "5"},
          {"theory.euf.dyn_ack_limit", "1"}}},
        {"deep_integer_script_under_delayed_aliens_and_outer_branch_and_bound.smt2",
         {{"theory.la.delay_alien", "true"},
          {"theory.la.pivoting_greedy_threshold", "5"},
          {"theory.la.laz_internal_branch_and_bound", "false"},
          {"theory.euf.dyn_ack_limit", "1"}}},
        {"integer_disequality_under_bland_pivoting.smt2",
         {{"theory.la.pivoting_greedy_threshold", "1"}}},
        {"deep_rational_script_under_policy_0_and_delayed_aliens.smt2",
         {{"preprocessor.toplevel_propagation", "false"},
          {"theory.interface_eq_policy", "0"},
          {"theory.la.split_rat_eq", "false"},
          {"theory.la.delay_alien", "true"},
          {"theory.la.lazy_expl_threshold", "0"},
          {"theory.euf.dyn_ack", "1"}}},
    };
    const Referees r = referees();
    for (const Case& c : cases) {
        std::ifstream in(fixture_dir + "/" + c.file);
        std::ostringstream text;
        text << in.rdbuf();
        const std::vector<std::string> commands = commands_of(text.str());
        ASSERT_FALSE(commands.empty()) << c.file;
        const Verdict v = judge(commands, {Mode{"its setting", c.options}}, r, 60);
        std::string faults;
        for (const std::string& f : v.faults) {
            faults += "  " + f + "\n";
        }
        EXPECT_TRUE(v.faults.empty()) << c.file << ":\n" << faults;
        EXPECT_GT(v.checks, 0) << c.file;
    }
}

TEST(ZentrovDifferential, FixtureScripts) {
    const std::string dir_name = setting("ZENTROV_DIFFERENTIAL_FIXTURES", fixture_dir);
    std::vector<std::string> names;
    if (DIR* dir = opendir(dir_name.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".smt2") == 0) {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    ASSERT_FALSE(names.empty()) << dir_name;
    std::sort(names.begin(), names.end());
    const Referees r = referees();
    for (const std::string& name : names) {
        std::ifstream in(dir_name + "/" + name);
        std::ostringstream text;
        text << in.rdbuf();
        const std::vector<std::string> commands = commands_of(text.str());
        ASSERT_FALSE(commands.empty()) << name;
        const Sexp first = read_all(commands[0]).at(0);
        const Logic* logic =
            command_name(commands[0]) == "set-logic" ? logic_named(first.list.at(1).atom) : nullptr;
        ASSERT_NE(nullptr, logic) << name << ": the first command sets a known logic";
        const Verdict v = judge(commands, modes_of(*logic), r, 60);
        std::string faults;
        for (const std::string& f : v.faults) {
            faults += "  " + f + "\n";
        }
        EXPECT_TRUE(v.faults.empty()) << name << ":\n" << faults;
        EXPECT_GT(v.checks, 0) << name;
    }
}

} // namespace
} // namespace differential
