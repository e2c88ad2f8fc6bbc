// LTL checking by tableau against the formula evaluated on words: single-path models (a lasso of
// positions with the atoms as DEFINEs) under backward and forward Emerson-Lei and the feasible
// states with compassion, branching models against every fair lasso up to length 8, and the
// check's texts, counters, options and clean-up.

#include "core/compile/compile_instantiation.h"
#include "core/ltl/ltl.h"
#include "core/ltl/ltl2smv/ltl2smv.h"
#include "core/mc/mc_names.h"
#include "tests/core/ltl/ltl_oracle.h"
#include "tests/core/mc/mc_env.h"

#include <random>
#include <set>

namespace {

using fsm_test::ExplicitModel;
using ltl_test::Lasso;
using ltl_test::LtlOracle;

// A single path: positions 0 .. n-1 with n-1 followed by the loop position, and the atoms a, b, c
// holding at the given positions.
struct Word {
    // The number of positions, so pos runs over 0 .. length - 1. The loop position must lie in
    // that range too, because the generated case assigns it to pos.
    int length;
    int loop;
    // Entry k lists the positions at which the k-th of the names a, b, c holds. More than three
    // entries would index past the names array in model(); with fewer, the later names stay
    // undefined in the model text.
    std::vector<std::set<int>> atoms;

    // Builds the model text. The last position is the first case branch, so pos + 1 is reached for
    // smaller positions only and stays in range. With length 3 and loop 1 the text says "pos = 2 :
    // 1; TRUE : pos + 1", which gives the path 0 1 2 1 2 and so on. The extra text goes after the
    // DEFINEs, so it has to start a new section such as COMPASSION.
    std::string model(const std::string& extra = "") const {
        std::string text = "MODULE main\nVAR pos : 0.." + std::to_string(length - 1) + ";\n" +
                           "ASSIGN init(pos) := 0;\n  next(pos) := case pos = " +
                           std::to_string(length - 1) + " : " + std::to_string(loop) +
                           "; TRUE : pos + 1; esac;\nDEFINE\n";
        const char* names[] = {"a", "b", "c"};
        for (size_t k = 0; k < atoms.size(); ++k) {
            // An atom holding at positions 0 and 2 becomes "pos = 0 | pos = 2". One that holds
            // nowhere has an empty body, which would not parse, so FALSE takes its place.
            std::string body;
            for (int p : atoms[k]) {
                body += (body.empty() ? "" : " | ") + std::string("pos = ") + std::to_string(p);
            }
            text += std::string("  ") + names[k] + " := " + (body.empty() ? "FALSE" : body) + ";\n";
        }
        return text + extra;
    }
};

class LtlCheckTest : public McEnv {
protected:
    // A failed ASSERT leaves a test body early, possibly with forward Emerson-Lei still selected.
    // Resetting the algorithm here covers that way out as well as the normal one.
    void TearDown() override {
        set_oreg_justice_emptiness_bdd_algorithm(opts, BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_BWD);
        McEnv::TearDown();
    }

public:
    Prop_ptr ltl(node_ptr formula) { return property(formula, 103); }

    // Runs the check and returns what it printed. The first take_output drops the output of
    // earlier steps, so the result belongs to this check alone. An unexpected error is recorded
    // without ending the test, and the caller still gets the text.
    std::string check(Prop_ptr prop) {
        take_output();
        std::string error = error_of([&] { Ltl_CheckLtlSpec(env, prop); });
        EXPECT_EQ("no error", error);
        return take_output();
    }

    // The check under an error handler; what the error stream received when an error ended it,
    // "no error" otherwise.
    std::string check_catching(Prop_ptr prop) {
        // Text left from earlier steps is dropped first, so what the catch branch returns was
        // written during this check. Without an error the handler registered below has to be
        // cancelled again before returning.
        take_errors();
        ErrorMgr_new_long_jmp(errors);
        try {
            Ltl_CheckLtlSpec(env, prop);
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            return take_errors();
        }
        return "no error";
    }

    // Draws a formula in which every branch of the syntax tree carries exactly depth operators
    // above its atom: depth 0 gives one of a, b, c, and depth 2 may give G (a U b) nested as G
    // over U over two atoms. V is left out of the operators because the translation rejects it, as
    // a later test expects.
    node_ptr random_formula(std::mt19937& rng, int depth) {
        std::uniform_int_distribution<int> pick(0, 2);
        if (depth == 0) {
            static const char* names[] = {"a", "b", "c"};
            return atom(names[pick(rng)]);
        }
        static const int ops[] = {NOT, AND, OR, IMPLIES, IFF, X, G, F, U, Y, Z, H, O, S};
        // The upper bound 13 is the last index of ops, which has 14 entries. An operator added
        // there needs a larger bound, and a binary one also needs a case label below, since the
        // default branch builds a single operand.
        int op = ops[std::uniform_int_distribution<int>(0, 13)(rng)];
        switch (op) {
        case AND:
        case OR:
        case IMPLIES:
        case IFF:
        case U:
        case S:
            return find(op, random_formula(rng, depth - 1), random_formula(rng, depth - 1));
        default:
            return find(op, random_formula(rng, depth - 1));
        }
    }

    // The atoms of the formula evaluated on states of the explicit machine.
    bool atom_holds(const ExplicitModel& m, node_ptr f, int state) {
        // A state of the explicit machine gives values to variables, while a, b and c are DEFINEs,
        // so the DEFINE has to be expanded before evaluation. With a defined as "pos = 0 | pos =
        // 2", the state with pos 2 yields true.
        return eval(Compile_FlattenSexpExpandDefine(st, f, nullptr), m.states[(size_t)state]).b;
    }

    // No symbol of the trace comes from the tableau.
    bool free_of_tableau(Trace_ptr trace) {
        // The tableau's variables are recognized by the text LTL_ in their names, so a test model
        // that used this text in a symbol of its own would fail here.
        NodeList_ptr symbols = Trace_get_symbols(trace);
        for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            if (shown(NodeList_get_elem_at(symbols, it)).find("LTL_") != std::string::npos) {
                return false;
            }
        }
        return true;
    }

    // The lassos of the read path: each earlier step whose state is the last one starts a loop.
    std::vector<Lasso> lassos_of(const mc_test::ReadPath& path) {
        // The last state of the path only marks where the loop closes, so it is left out of the
        // lasso's states. The path 0 1 2 1 gives states 0 1 2 with loop 1, and 1 2 1 2 1 gives
        // states 1 2 1 2 with the two loops 0 and 2. A path of fewer than two states has no
        // transition and yields nothing.
        std::vector<Lasso> result;
        if (path.states.size() < 2) {
            return result;
        }
        std::vector<int> states(path.states.begin(), path.states.end() - 1);
        for (size_t j = 0; j < states.size(); ++j) {
            if (states[j] == path.states.back()) {
                result.push_back(Lasso{states, (int)j});
            }
        }
        return result;
    }

    // Whether the loop of the lasso visits every justice set and meets every compassion pair.
    bool fair(const ExplicitModel& m, const Lasso& w,
              const std::vector<std::pair<std::vector<bool>, std::vector<bool>>>& compassion) {
        // Looks at the loop part only, because the states before it occur finitely often. For
        // states 0 1 2 with loop 1, a set that holds just in state 0 is not visited.
        auto visits = [&](const std::vector<bool>& set) {
            for (size_t k = (size_t)w.loop; k < w.states.size(); ++k) {
                if (set[(size_t)w.states[k]]) {
                    return true;
                }
            }
            return false;
        };
        for (const std::vector<bool>& justice : m.justice) {
            if (!visits(justice)) {
                return false;
            }
        }
        for (const auto& pair : compassion) {
            // A pair (p, q) asks for q infinitely often only if p occurs infinitely often, so a
            // loop that avoids p meets the pair without any q.
            if (visits(pair.first) && !visits(pair.second)) {
                return false;
            }
        }
        return true;
    }

    // Tests take this number before a check and compare it afterwards, to see that the layer made
    // for the tableau was removed from the symbol table.
    int layer_count() { return NodeList_get_length(SymbTable_get_layers(st)); }
    bool module_known(const char* name) {
        auto table = (hash_ptr)BrannocEnv_get_value(env, COMPILE_MODULE_HASH);
        return table != nullptr && find_assoc(table, atom(name)) != nullptr;
    }
};

// The model has a single path, so the verdict must equal the formula's value on that one word.
// Eight words under three settings with four formulas each make 96 checks.
TEST_F(LtlCheckTest, SinglePathVerdictsEqualTheWord) {
    // The fixed seed makes words and formulas repeat from run to run. Adding or removing a draw
    // anywhere shifts all later ones, and with them the count of falsified formulas tested at the
    // end.
    std::mt19937 rng(126);
    struct Setting {
        const char* name;
        int algorithm;
        bool compassion;
    } settings[] = {{"EL_bwd", BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_BWD, false},
                    {"EL_fwd", BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_FWD, false},
                    {"feasible", BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_BWD, true}};
    int falsified = 0;
    for (int round = 0; round < 8; ++round) {
        Word word;
        word.length = std::uniform_int_distribution<int>(2, 6)(rng);
        // The loop position may equal the last one, which makes the path stay in its last position
        // forever, or 0, which makes it purely periodic.
        word.loop = std::uniform_int_distribution<int>(0, word.length - 1)(rng);
        for (int k = 0; k < 3; ++k) {
            std::set<int> holds;
            for (int p = 0; p < word.length; ++p) {
                if (std::bernoulli_distribution(0.5)(rng)) {
                    holds.insert(p);
                }
            }
            word.atoms.push_back(holds);
        }
        for (const Setting& setting : settings) {
            // Both positions of the pair lie on the loop, so the path stays fair and the expected
            // verdicts do not change. With length 5 and loop 2 the path repeats 2 3 4, which
            // visits pos = 2 and pos = 4 again and again. The pair is there to bring compassion
            // into the check.
            std::string extra = setting.compassion
                                    ? "COMPASSION(pos = " + std::to_string(word.loop) +
                                          ", pos = " + std::to_string(word.length - 1) + ")\n"
                                    : "";
            ASSERT_NO_FATAL_FAILURE(reload(word.model(extra)));
            set_oreg_justice_emptiness_bdd_algorithm(opts, setting.algorithm);
            ExplicitModel m = explicit_model();
            // The word as states of the explicit machine.
            Lasso lasso;
            lasso.loop = word.loop;
            // The explicit machine numbers its states in its own way, so each position is looked
            // up by the value of pos. As pos is the only variable, one state per position is
            // expected; the size check below catches a missing or a doubled one before the oracle
            // uses the lasso.
            for (int p = 0; p < word.length; ++p) {
                for (int s = 0; s < m.state_count(); ++s) {
                    if (m.states[(size_t)s].at(expanded("pos")).i == p) {
                        lasso.states.push_back(s);
                    }
                }
            }
            ASSERT_EQ((size_t)word.length, lasso.states.size());
            LtlOracle oracle([&](node_ptr f, int s) { return atom_holds(m, f, s); });
            for (int k = 0; k < 4; ++k) {
                // The depths are 1, 2, 3 and 1 for k = 0 .. 3.
                node_ptr f = random_formula(rng, 1 + k % 3);
                std::string where = std::string(setting.name) + " on " + word.model() + ": " +
                                    shown(f);
                Prop_ptr prop = ltl(f);
                int layers = layer_count();
                std::string out = check(prop);
                bool expected = oracle.holds(f, lasso);
                // Status 2 stands for a property found true and 3 for one found false. Later tests
                // see 1 when an error ends the check before a verdict.
                EXPECT_EQ(expected ? 2 : 3, (int)Prop_get_status(prop)) << where;
                // Only the first line of the output is compared, newline included, since a
                // counterexample follows the verdict of a false formula. Without a newline, npos +
                // 1 wraps to 0, so the compared text is empty and the expectation fails.
                EXPECT_EQ(std::string("-- specification ") + shown(f) + "  " +
                              (expected ? "is true\n" : "is false\n"),
                          out.substr(0, out.find('\n') + 1))
                    << where;
                EXPECT_EQ(layers, layer_count()) << where << ": the tableau layer stayed";
                EXPECT_TRUE(opt_counter_examples(opts)) << where;
                if (expected) {
                    continue;
                }
                ++falsified;
                Trace_ptr trace = trace_of(prop);
                ASSERT_NE(nullptr, trace) << where;
                EXPECT_TRUE(free_of_tableau(trace)) << where;
                mc_test::ReadPath path = replay(m, trace, where);
                EXPECT_TRUE(m.initial[(size_t)path.states.front()]) << where;
                std::vector<Lasso> loops = lassos_of(path);
                ASSERT_FALSE(loops.empty()) << where << ": the counterexample is no lasso";
                // Each way to close the loop has to falsify the formula, which is stricter than in
                // the branching test. The path is deterministic, so all its lassos unroll to the
                // same infinite word.
                for (const Lasso& w : loops) {
                    EXPECT_FALSE(oracle.holds(f, w)) << where;
                }
            }
        }
    }
    // Guards against a run in which nearly every random formula is true and the counterexample
    // part above is hardly exercised.
    EXPECT_GT(falsified, 10);
}

} // namespace

namespace {

// Eight states, two successors each; justice and compassion over them.
const char* const branching_model =
    "MODULE main\n"
    "VAR s : 0..3; f : boolean;\n"
    "IVAR i : boolean;\n"
    "ASSIGN init(s) := 0;\n"
    "TRANS next(s) = case s = 0 : (i ? 1 : 2); s = 1 : (i ? 3 : 0);\n"
    "                     s = 2 : (i ? 2 : 3); TRUE : (i ? 0 : 3); esac\n"
    "TRANS next(f) = (f xor (i & s = 2))\n"
    "DEFINE a := s = 1 | s = 3; b := f; c := s = 2;\n";

// A name for messages together with the fairness text appended to the branching model.
struct Branching {
    const char* name;
    const char* fairness;
};

// The branching test recognizes the last entry by its name and writes the pair's two conditions, s
// = 2 and s = 1, out once more for its own fairness test. A change to that text or name has to be
// made there as well.
const Branching branching_settings[] = {
    {"no fairness", ""},
    {"justice", "JUSTICE s = 3 | f\n"},
    {"two justice", "JUSTICE s = 1\nJUSTICE c\n"},
    {"compassion", "COMPASSION(s = 2, s = 1)\n"},
};

// Every "is true" survives all fair lassos up to length 8; every "is false" comes with a fair
// lasso of the model on which the formula is false; forward Emerson-Lei agrees.
TEST_F(LtlCheckTest, BranchingVerdictsSurviveEveryShortFairLasso) {
    std::mt19937 rng(127);
    int proved = 0;
    int refuted = 0;
    for (const Branching& setting : branching_settings) {
        ASSERT_NO_FATAL_FAILURE(reload(std::string(branching_model) + setting.fairness));
        ExplicitModel m = explicit_model();
        // The justice sets come with the explicit machine, but compassion pairs are handed to
        // fair() separately, tabulated by state number. Under the other settings the list stays
        // empty, which also lets forward Emerson-Lei run below.
        std::vector<std::pair<std::vector<bool>, std::vector<bool>>> compassion;
        if (std::string(setting.name) == "compassion") {
            std::pair<std::vector<bool>, std::vector<bool>> pair;
            for (int s = 0; s < m.state_count(); ++s) {
                pair.first.push_back(atom_holds(m, parse("s = 2"), s));
                pair.second.push_back(atom_holds(m, parse("s = 1"), s));
            }
            compassion.push_back(pair);
        }
        // The fair lassos: paths from an initial state of at most 8 states whose last state
        // closes a loop on an earlier one.
        std::vector<Lasso> lassos;
        // Extends the walk depth first and records a lasso for every earlier position that holds
        // the current last state. It goes on after a loop closes, so longer loops through the same
        // states are found too. The repeated last state counts towards the 8, so a recorded lasso
        // has at most seven positions.
        std::function<void(std::vector<int>&)> grow = [&](std::vector<int>& states) {
            for (size_t j = 0; j + 1 < states.size(); ++j) {
                if (states[j] == states.back()) {
                    Lasso w{std::vector<int>(states.begin(), states.end() - 1), (int)j};
                    if (fair(m, w, compassion)) {
                        lassos.push_back(w);
                    }
                }
            }
            // Comes after the recording step, so walks of full length still contribute their
            // lassos. The bound also keeps the search small: two initial states and two successors
            // per state give 2 * 2^7 = 256 walks of eight states.
            if (states.size() == 8) {
                return;
            }
            for (int t : m.forward({states.back()})) {
                // All levels of the recursion share one vector, so the push must be undone before
                // the next successor is tried.
                states.push_back(t);
                grow(states);
                states.pop_back();
            }
        };
        for (int s = 0; s < m.state_count(); ++s) {
            if (m.initial[(size_t)s]) {
                std::vector<int> states = {s};
                grow(states);
            }
        }
        // With no fair lasso the loop over lassos would accept each "is true" without testing
        // anything.
        ASSERT_FALSE(lassos.empty()) << setting.name;
        LtlOracle oracle([&](node_ptr f, int s) { return atom_holds(m, f, s); });
        for (int k = 0; k < 12; ++k) {
            node_ptr f = random_formula(rng, 1 + k % 3);
            std::string where = std::string(setting.name) + ": " + shown(f);
            Prop_ptr prop = ltl(f);
            check(prop);
            // Forward Emerson-Lei (justice only) reaches the same verdict.
            std::vector<std::pair<std::string, Prop_ptr>> checked = {{where, prop}};
            if (compassion.empty()) {
                set_oreg_justice_emptiness_bdd_algorithm(
                    opts, BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_FWD);
                Prop_ptr forward = ltl(f);
                check(forward);
                // The backward algorithm is selected again at once, because the next formula's
                // first check relies on it.
                set_oreg_justice_emptiness_bdd_algorithm(
                    opts, BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_BWD);
                EXPECT_EQ((int)Prop_get_status(prop), (int)Prop_get_status(forward)) << where << ": EL_fwd";
                checked.emplace_back(where + ": EL_fwd", forward);
            }
            if ((int)Prop_get_status(prop) == 2) {
                ++proved;
                // Short lassos can contradict a "true" verdict but cannot prove it, as a
                // falsifying path might need a longer loop.
                for (const Lasso& w : lassos) {
                    ASSERT_TRUE(oracle.holds(f, w)) << where << ": a fair lasso falsifies it";
                }
                continue;
            }
            ASSERT_EQ(3, (int)Prop_get_status(prop)) << where;
            ++refuted;
            // Each algorithm's counterexample is a fair lasso of the model that falsifies it.
            for (const auto& [how, refuted_prop] : checked) {
                Trace_ptr trace = trace_of(refuted_prop);
                ASSERT_NE(nullptr, trace) << how;
                EXPECT_TRUE(free_of_tableau(trace)) << how;
                mc_test::ReadPath path = replay(m, trace, how);
                EXPECT_TRUE(m.initial[(size_t)path.states.front()]) << how;
                bool shown_false = false;
                for (const Lasso& w : lassos_of(path)) {
                    // One and the same loop has to be fair and falsify the formula. The model
                    // branches, so a trace that meets its last state several times can describe
                    // different infinite words, and a single suitable one is enough.
                    shown_false = shown_false || (fair(m, w, compassion) && !oracle.holds(f, w));
                }
                EXPECT_TRUE(shown_false) << how << ": no fair loop of the trace falsifies it";
            }
        }
    }
    EXPECT_GT(proved, 5);
    EXPECT_GT(refuted, 5);
}

TEST_F(LtlCheckTest, VerdictTextsModuleNumbersAndLayers) {
    ASSERT_NO_FATAL_FAILURE(load_checked(branching_model));
    int layers = layer_count();
    // Holds because state s = 0 moves to 1 or 2 only, depending on i.
    Prop_ptr always = ltl(parse_ltl("G (s = 0 -> X (s = 1 | s = 2))"));
    EXPECT_EQ("-- specification " + shown(Prop_get_expr(always)) + "  is true\n", check(always));
    // The environment stores the next module number plus 2. The first check uses number 0 and
    // leaves 1 + 2 = 3; the second uses 1 and leaves 4.
    EXPECT_EQ((void*)3, BrannocEnv_get_value(env, "ltl_spec_counter"));
    // False because s can alternate between 0 and 1 forever, or stay in 2 while i holds.
    Prop_ptr never = ltl(parse_ltl("F s = 3"));
    std::string out = check(never);
    // The output is cut just behind the first "sequence" and its newline, nine characters in all,
    // so the printed trace itself is not compared.
    EXPECT_EQ("-- specification " + shown(Prop_get_expr(never)) +
                  "  is false\n-- as demonstrated by the following execution sequence\n",
              out.substr(0, out.find("sequence\n") + 9));
    EXPECT_STREQ("LTL Counterexample", Trace_get_desc(trace_of(never)));
    EXPECT_EQ((void*)4, BrannocEnv_get_value(env, "ltl_spec_counter"));
    EXPECT_TRUE(module_known("ltl_spec_0"));
    EXPECT_TRUE(module_known("ltl_spec_1"));
    EXPECT_EQ(layers, layer_count());
    array_t* artifacts = SymbTable_get_class_layer_names(st, "Artifacts Class");
    EXPECT_TRUE(artifacts == nullptr || array_n(artifacts) == 0);
}

// A tableau without initial states, or a product without fair states, only says that the
// property holds: the empty-set warnings speak of the model's own machine (its initial states at
// its building, its fair states during a check at verbosity 1).
TEST_F(LtlCheckTest, OnlyTheModelsEmptySetsAreWarnedAbout) {
    // The counter runs 0 1 2 3 0 and so on, so c = 0 recurs forever without ever staying: G F c =
    // 0 is true and F G c = 0 is false. Z FALSE is true at the first position, which has no
    // predecessor, so its negation has no state to start from.
    const std::string wrapping = "MODULE main\nVAR c : 0..3;\nASSIGN init(c) := 0;\n"
                                 "  next(c) := case c < 3 : c + 1; TRUE : 0; esac;\n";
    const std::string no_init = "The initial states set of the finite state machine is empty.";
    const std::string no_fair = "Fair states set of the finite state machine is empty.";
    const struct {
        std::string model;
        // Whether loading the model is expected to warn about its initial states. The checks
        // themselves must not repeat that warning.
        bool no_init;
        // Whether a check at verbosity 1 is expected to warn about fair states; at verbosity 0 the
        // warning must be absent for every case. Where it is expected, the model has no fair path,
        // so even F G c = 0 gets status 2.
        bool no_fair;
        // The formulas with their statuses.
        std::vector<std::pair<const char*, int>> checks;
    } cases[] = {
        {wrapping,
         false,
         false,
         {{"Z FALSE", 2}, {"TRUE", 2}, {"G F c = 0", 2}, {"FALSE", 3}, {"F G c = 0", 3}}},
        // No state is reached, so none is fair.
        {wrapping + "INIT FALSE\n", true, true, {{"Z FALSE", 2}, {"F G c = 0", 2}}},
        {wrapping + "JUSTICE FALSE\n", false, true, {{"G F c = 0", 2}, {"F G c = 0", 2}}},
    };
    for (const auto& c : cases) {
        take_errors();
        ASSERT_NO_FATAL_FAILURE(reload(c.model));
        // Reading the stream here also empties it, so the initial-state warning given at loading
        // cannot be mistaken for one that a check wrote.
        EXPECT_EQ(c.no_init, take_errors().find(no_init) != std::string::npos) << c.model;
        for (const auto& [text, status] : c.checks) {
            for (int verbosity : {0, 1}) {
                set_verbose_level(opts, verbosity);
                Prop_ptr prop = ltl(parse_ltl(text));
                check(prop);
                set_verbose_level(opts, 0);
                std::string errors = take_errors();
                EXPECT_EQ(status, (int)Prop_get_status(prop)) << c.model << text;
                EXPECT_EQ(std::string::npos, errors.find(no_init)) << c.model << text;
                EXPECT_EQ(c.no_fair && verbosity > 0, errors.find(no_fair) != std::string::npos)
                    << c.model << text << "\n"
                    << errors;
            }
        }
    }
}

// A model whose only cycles visit p and never q has no fair path under compassion (p, q).
TEST_F(LtlCheckTest, CompassionWithoutFairPathsMakesEveryPropertyTrue) {
    // From s = 0 the path is 0 1 2 1 2 and so on: its loop visits s = 1, while s = 0 occurs only
    // at the start.
    ASSERT_NO_FATAL_FAILURE(load_checked("MODULE main\nVAR s : 0..2;\n"
                                         "ASSIGN init(s) := 0;\n"
                                         "  next(s) := case s = 0 : 1; s = 1 : 2; TRUE : 1; esac;\n"
                                         "COMPASSION(s = 1, s = 0)\n"));
    // G F FALSE is false on any path, so its status 2 can only come from the lack of fair paths.
    // Likewise G s = 0 would fail at the second position.
    for (const char* text : {"G s = 0", "F s = 0", "G F FALSE"}) {
        Prop_ptr prop = ltl(parse_ltl(text));
        check(prop);
        EXPECT_EQ(2, (int)Prop_get_status(prop)) << text;
    }
}

// Forward Emerson-Lei gives the options it sets back, also when an error ends the check; its
// counterexamples follow the option, as the other algorithms' do.
TEST_F(LtlCheckTest, ForwardEmersonLeiOptionsComeBackOnEveryWayOut) {
    ASSERT_NO_FATAL_FAILURE(load_checked(branching_model));
    set_oreg_justice_emptiness_bdd_algorithm(opts, BDD_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM_EL_FWD);
    // Both options are switched off beforehand, so finding them off after the checks shows that
    // the check did not leave them on.
    unset_forward_search(opts);
    unset_ltl_tableau_forward_search(opts);
    Prop_ptr prop = ltl(parse_ltl("G s != 3"));
    check(prop);
    EXPECT_EQ(3, (int)Prop_get_status(prop));
    ASSERT_NE(nullptr, trace_of(prop));
    ExplicitModel m = explicit_model();
    mc_test::ReadPath path = replay(m, trace_of(prop), "G s != 3");
    EXPECT_TRUE(m.initial[(size_t)path.states.front()]);
    // The property is violated through 0 1 3, for example. Whatever path the trace takes, it has
    // to contain a state with s = 3.
    EXPECT_TRUE(std::any_of(path.states.begin(), path.states.end(),
                            [&](int s) { return atom_holds(m, parse("s = 3"), s); }));
    // Without counterexamples the verdict stays the same, the property's trace number stays 0, and
    // the check must not switch the option on for the user.
    unset_counter_examples(opts);
    Prop_ptr quiet = ltl(parse_ltl("G s != 3"));
    check(quiet);
    EXPECT_EQ(3, (int)Prop_get_status(quiet));
    EXPECT_EQ(0, Prop_get_trace(quiet));
    EXPECT_FALSE(opt_counter_examples(opts));
    set_counter_examples(opts);
    EXPECT_TRUE(opt_counter_examples(opts));
    EXPECT_FALSE(opt_forward_search(opts));
    EXPECT_FALSE(opt_ltl_tableau_forward_search(opts));

    int layers = layer_count();
    // The formula is built as a node directly and uses an operator that the translation refuses,
    // which makes the check fail during tableau construction, after a layer count has been taken.
    // Options, layers and status must then be as before the check.
    Prop_ptr broken = ltl(find(V, atom("a"), atom("b")));
    std::string error = check_catching(broken);
    EXPECT_NE(std::string::npos, error.find("the LTL operator V (releases) is not supported"))
        << error;
    EXPECT_NE(std::string::npos, error.find("An error occured during tableau construction.\n"));
    EXPECT_EQ(1, (int)Prop_get_status(broken));
    EXPECT_TRUE(opt_counter_examples(opts));
    EXPECT_FALSE(opt_forward_search(opts));
    EXPECT_FALSE(opt_ltl_tableau_forward_search(opts));
    EXPECT_EQ(layers, layer_count());
}

// The tableau module's name has no length limit.
TEST_F(LtlCheckTest, TableauNamesBeyondAMillion) {
    ASSERT_NO_FATAL_FAILURE(load_checked(branching_model));
    // The counter holds the number plus 2, so this makes the next module ltl_spec_1234567.
    BrannocEnv_set_value(env, "ltl_spec_counter", (void*)(intptr_t)(1234567 + 2));
    // False because s can stay in 2, where c holds, as long as i holds, and then neither s = 1 nor
    // s = 3, the states of a, is reached.
    Prop_ptr prop = ltl(parse_ltl("G (c -> F a)"));
    check(prop);
    EXPECT_EQ(3, (int)Prop_get_status(prop));
    EXPECT_TRUE(module_known("ltl_spec_1234567"));
    EXPECT_EQ((void*)(intptr_t)(1234568 + 2), BrannocEnv_get_value(env, "ltl_spec_counter"));
}

// A first translator that leaves the formula as an LTL property: without a second one the
// construction fails; with the standard one the verdicts are those of the direct translation.
node_ptr leave_as_ltl_property(BrannocEnv_ptr env, unsigned int number, node_ptr formula) {
    // Builds a module named like those of the direct translation, whose body is a list with one
    // element, the negated formula as an LTLSPEC. It contributes no variables or transitions, so
    // the result is no tableau yet and depends on a second translator.
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    UStringMgr_ptr strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    ExprMgr_ptr exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    std::string name = "ltl_spec_" + std::to_string(number);
    node_ptr spec = NodeMgr_new_node(nodes, LTLSPEC, ExprMgr_not(exprs, formula), nullptr);
    node_ptr atom =
        NodeMgr_find_node(nodes, ATOM, (node_ptr)UStringMgr_find_string(strings, name.c_str()),
                          nullptr);
    return NodeMgr_new_node(nodes, MODULE, NodeMgr_new_node(nodes, MODTYPE, atom, nullptr),
                            NodeMgr_cons(nodes, spec, nullptr));
}

TEST_F(LtlCheckTest, LtlPropertiesLeftByTheFirstTranslator) {
    ASSERT_NO_FATAL_FAILURE(load_checked(branching_model));
    int layers = layer_count();
    for (const char* text : {"G (s = 0 -> X (s = 1 | s = 2))", "F s = 3"}) {
        // The direct check supplies the reference verdict: the first text is true of the model,
        // the second false, so both outcomes go through the two-step translation.
        Prop_ptr direct = ltl(parse_ltl(text));
        check(direct);
        for (bool second : {false, true}) {
            Prop_ptr prop = ltl(parse_ltl(text));
            take_errors();
            std::string error = error_of([&] {
                // Destroys the checker whichever way the lambda is left, including an error thrown
                // by the construction. The layer count at the end of the round is therefore read
                // after the clean-up.
                struct Held {
                    Ltl_StructCheckLtlSpec_ptr self;
                    ~Held() { Ltl_StructCheckLtlSpec_destroy(self); }
                } held{Ltl_StructCheckLtlSpec_create(env, prop)};
                // The translators have to be set between creation and build, because build is the
                // step that constructs the tableau.
                Ltl_StructCheckLtlSpec_set_oreg2smv(held.self, leave_as_ltl_property);
                if (second) {
                    Ltl_StructCheckLtlSpec_set_ltl2smv(held.self, ltl2smv);
                }
                Ltl_StructCheckLtlSpec_build(held.self);
                Ltl_StructCheckLtlSpec_check(held.self);
            });
            if (second) {
                EXPECT_EQ("no error", error) << text;
                EXPECT_EQ((int)Prop_get_status(direct), (int)Prop_get_status(prop)) << text;
            } else {
                EXPECT_EQ("Ltl_CheckLtlSpec: Problems in Tableau generation.\n", error) << text;
                // The failed construction leaves the property without a verdict, neither 2 nor 3.
                EXPECT_EQ(1, (int)Prop_get_status(prop)) << text;
            }
            EXPECT_EQ(layers, layer_count()) << text;
        }
    }
}

} // namespace
