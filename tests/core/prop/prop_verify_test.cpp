// Verification of every property of a model through the library (read, flatten, encodings,
// machines of the FSM builder, PropDb_verify_all) against explicit-state evaluation: CTL, OBE PSL
// and COMPUTE by graph algorithms, invariants by reachability, LTL and LTL-fragment PSL on every
// fair lasso up to a length; every counterexample replays from an initial state, and the verdicts
// do not depend on "cone_of_influence" or "use_coi_size_sorting".

#include "core/compile/dependency/FormulaDependency.h"
#include "tests/core/fsm/fsm_fixtures.h"
#include "tests/core/ltl/ltl_oracle.h"
#include "tests/core/mc/ctl_oracle.h"
#include "tests/core/prop/prop_env.h"

#include <random>
#include <set>
#include <sstream>

namespace {

using ctl_test::CtlOracle;
using fsm_test::ExplicitModel;
using fsm_test::StateSet;
using ltl_test::Lasso;
using ltl_test::LtlOracle;

// Result of one property under one option setting. The settings are compared by whole vectors of
// these, so both the status and the number have to agree, also for kinds other than COMPUTE.
struct Verdict {
    int status;
    int number;
    bool operator==(const Verdict& o) const { return status == o.status && number == o.number; }
};

// Works in two steps: verify_model loads a model and runs the library on it, then check_verdicts
// rebuilds the same model as an explicit machine and derives each expected verdict from that.
// Counterexample traces are replayed on the explicit machine too, so no trace is accepted on the
// library's word.
class PropVerifyTest : public PropEnv {
public:
    // Verifies the whole database; false when verification ended in an error.
    bool verify_all() {
        return error_of([&] { PropDb_verify_all(db()); }) == "no error";
    }

    // Returns indices into m.states, not only those of reachable states. No input values are
    // passed to eval here, so f is evaluated over the state values alone. The CTL oracle calls
    // this for its atoms.
    StateSet atom_states(const ExplicitModel& m, node_ptr f) {
        StateSet result;
        for (int s = 0; s < m.state_count(); ++s) {
            if (eval(f, m.states[(size_t)s]).b) {
                result.insert(s);
            }
        }
        return result;
    }

    // Fair lassos from initial states with at most max_length states, each handed to the visitor
    // until it answers false.
    void each_fair_lasso(const ExplicitModel& m, int max_length,
                         const std::function<bool(const Lasso&)>& visit) {
        // One path is shared by all levels of the recursion: extend pushes its state on entry and
        // pops it on exit, so the vector holds exactly the current prefix.
        std::vector<int> path;
        // Depth-first search; a false result means the visitor asked to stop and is passed up
        // through every level.
        std::function<bool(int)> extend = [&](int s) {
            path.push_back(s);
            bool go_on = true;
            for (int t : m.forward({s})) {
                // A successor already on the path closes a loop there. With path {0, 1} and t = 0
                // the lasso is states 0, 1 looping to position 0. States may repeat on the path,
                // so one successor can close several loops, each of which is tested for fairness
                // separately.
                for (size_t l = 0; go_on && l < path.size(); ++l) {
                    if (path[l] == t && fair_loop(m, path, (int)l)) {
                        go_on = visit(Lasso{path, (int)l});
                    }
                }
                // Visited states are not skipped, so this bound is what ends the recursion. The
                // path is extended even after t closed a loop, since a longer lasso may be fair
                // where the short one is not.
                if (go_on && (int)path.size() < max_length) {
                    go_on = extend(t);
                }
                // Leaves the loop instead of returning, so that the pop below still runs and the
                // callers' prefix stays intact.
                if (!go_on) {
                    break;
                }
            }
            path.pop_back();
            return go_on;
        };
        for (int s = 0; s < m.state_count(); ++s) {
            if (m.initial[(size_t)s] && m.legal[(size_t)s] && !extend(s)) {
                return;
            }
        }
    }
    // A loop is fair when every justice set has a state at position loop or later; stem states
    // before it do not count, as they are visited only once. For path {4, 7, 9} with loop 1, a set
    // holding only state 4 is not met. Without justice sets every loop is fair.
    static bool fair_loop(const ExplicitModel& m, const std::vector<int>& path, int loop) {
        for (const std::vector<bool>& set : m.justice) {
            bool met = false;
            for (size_t k = (size_t)loop; k < path.size(); ++k) {
                met = met || set[(size_t)path[k]];
            }
            if (!met) {
                return false;
            }
        }
        return true;
    }
    // The lassos a counterexample path describes: its last state closes a loop on an earlier
    // occurrence.
    static std::vector<Lasso> lassos_of(const std::vector<int>& states) {
        std::vector<Lasso> result;
        // A loop needs the last state to occur twice, so an empty or one-state path describes no
        // lasso.
        if (states.size() < 2) {
            return result;
        }
        // The final state only repeats an earlier one and is dropped from the lasso. States {3, 5,
        // 6, 5} give the stem {3, 5, 6} with loop 1. If the last state occurs several times in the
        // stem, each occurrence yields a candidate.
        std::vector<int> stem(states.begin(), states.end() - 1);
        for (size_t j = 0; j < stem.size(); ++j) {
            if (stem[j] == states.back()) {
                result.push_back(Lasso{stem, (int)j});
            }
        }
        return result;
    }

    // Checks every verdict of the database against the explicit machine.
    void check_verdicts(const std::string& where) {
        // Both oracles reach this machine by reference through their callbacks, so it must live as
        // long as they do.
        ExplicitModel m = explicit_model();
        CtlOracle ctl(m, [&](node_ptr f) { return atom_states(m, f); });
        LtlOracle ltl([&](node_ptr f, int s) { return eval(f, m.states[(size_t)s]).b; });
        StateSet reachable = m.reachable();
        for (int k = 0; k < PropDb_get_size(db()); ++k) {
            Prop_ptr prop = PropDb_get_prop_at_index(db(), k);
            node_ptr f = oracle_formula(prop);
            std::string at = where + ", property " + std::to_string(k) + ": " + shown(f);
            int status = (int)Prop_get_status(prop);
            PropType type = Prop_get_type(prop);
            // PSL is split in two: properties that convert to LTL go to the lasso check, the
            // others to the CTL oracle. The type test comes first so that Prop_is_psl_ltl is asked
            // only about PSL properties.
            bool linear = type == Prop_Ltl || (type == Prop_Psl && Prop_is_psl_ltl(prop));
            bool branching = type == Prop_Ctl || (type == Prop_Psl && !linear);
            // Recorded before the checks below. A linear PSL property is counted under Prop_Psl *
            // 10 + 1, a branching one under Prop_Psl * 10.
            ++seen[{(int)type * 10 + (linear ? 1 : 0), status}];
            if (type == Prop_Compute) {
                int expected = ctl.compute(f);
                EXPECT_EQ(Prop_Number, status) << at;
                // The oracle and the library encode one outcome differently: -2 from the oracle
                // corresponds to -3 from the library. Every other value has to match unchanged.
                EXPECT_EQ(expected == -2 ? -3 : expected, Prop_get_number(prop)) << at;
            } else if (branching) {
                // Only fair states count as violations; a state outside ctl.fair does not refute
                // the property even when the formula fails there.
                StateSet bad = ctl.meet(ctl.complement(ctl.eval(f)), ctl.fair);
                bool holds = true;
                for (int s : bad) {
                    // The property is judged at initial states alone, so a bad state that is not
                    // initial leaves the verdict true.
                    holds = holds && !m.initial[(size_t)s];
                }
                ASSERT_EQ(holds ? 2 : 3, status) << at;
                if (!holds) {
                    Trace_ptr trace = trace_of(prop);
                    ASSERT_NE(nullptr, trace) << at;
                    mc_test::ReadPath path = replay(m, trace, at);
                    ASSERT_FALSE(path.states.empty()) << at;
                    // The counterexample has to begin in a state that really violates the formula,
                    // not just in some initial state.
                    EXPECT_EQ(1u, bad.count(path.states.front())) << at;
                    EXPECT_TRUE(m.initial[(size_t)path.states.front()]) << at;
                }
            } else if (type == Prop_Invar) {
                // Over inputs the rewritten invariant speaks of the transitions taken.
                bool over_inputs = reads_input(f);
                std::vector<std::pair<int, int>> violations; // (state, input)
                for (int s : reachable) {
                    // Runs once even for a model without inputs; otherwise its states would never
                    // be examined and every invariant would seem to hold.
                    for (int i = 0; i < std::max(1, m.input_count()); ++i) {
                        std::map<node_ptr, bdd_enc_test::Value> values = m.states[(size_t)s];
                        if (m.input_count() > 0) {
                            values.insert(m.inputs[(size_t)i].begin(), m.inputs[(size_t)i].end());
                        }
                        // An invariant that reads inputs is violated only where the state has a
                        // successor under that input. For "go -> c < 5", the state c = 5 with go
                        // true counts only if such a transition exists.
                        if (!eval(f, values).b && (!over_inputs || !m.successors(s, i).empty())) {
                            violations.push_back({s, i});
                        }
                    }
                }
                ASSERT_EQ(violations.empty() ? 2 : 3, status) << at;
                if (!violations.empty()) {
                    Trace_ptr trace = trace_of(prop);
                    ASSERT_NE(nullptr, trace) << at;
                    mc_test::ReadPath path = replay(m, trace, at);
                    ASSERT_FALSE(path.states.empty()) << at;
                    EXPECT_TRUE(m.initial[(size_t)path.states.front()]) << at;
                }
            } else if (linear) {
                ASSERT_TRUE(status == 2 || status == 3) << at;
                if (status == 2) {
                    // A true verdict is tested on lassos of at most six states, so this can refute
                    // the verdict but not prove it. Returning holds ends the search at the first
                    // violation, which keeps it to one failure per property.
                    each_fair_lasso(m, 6, [&](const Lasso& w) {
                        bool holds = ltl.holds(f, w);
                        EXPECT_TRUE(holds) << at << ": violated on a fair lasso of "
                                           << w.states.size() << " states";
                        return holds;
                    });
                } else {
                    Trace_ptr trace = trace_of(prop);
                    ASSERT_NE(nullptr, trace) << at;
                    mc_test::ReadPath path = replay(m, trace, at);
                    ASSERT_FALSE(path.states.empty()) << at;
                    EXPECT_TRUE(m.initial[(size_t)path.states.front()]) << at;
                    bool refuted = false;
                    for (const Lasso& w : lassos_of(path.states)) {
                        // One lasso that is both fair and violating is enough, because the trace
                        // does not say which occurrence of its last state is the loop start.
                        refuted = refuted || (fair_loop(m, w.states, w.loop) && !ltl.holds(f, w));
                    }
                    EXPECT_TRUE(refuted) << at
                                         << ": the counterexample is no fair lasso "
                                            "violating the formula";
                }
            }
        }
    }
    bool reads_input(node_ptr f) {
        Set_t vars = Formula_GetDependencies(st, f, nullptr);
        // The answer has to be computed before the set is released, as the list is obtained from
        // it.
        bool result = SymbTable_list_contains_input_var(st, Set_Set2List(vars));
        Set_ReleaseSet(vars);
        return result;
    }

    // Verdicts met, by (kind * 10 + linear, status), so that no kind is checked only one way.
    std::map<std::pair<int, int>, int> seen;
    // Call after all models of a test are verified, since the counts add up over them. COMPUTE is
    // left out because its expected status is always Prop_Number.
    void expect_both_verdicts() {
        for (int kind : {Prop_Ctl * 10, Prop_Ltl * 10 + 1, Prop_Invar * 10, Prop_Psl * 10,
                         Prop_Psl * 10 + 1}) {
            // The inner parentheses keep the macro from splitting its argument at the comma inside
            // the braces.
            EXPECT_GT((seen[{kind, 2}]), 0) << kind;
            EXPECT_GT((seen[{kind, 3}]), 0) << kind;
        }
    }

    std::vector<Verdict> verdicts() {
        std::vector<Verdict> result;
        for (int k = 0; k < PropDb_get_size(db()); ++k) {
            Prop_ptr prop = PropDb_get_prop_at_index(db(), k);
            result.push_back({(int)Prop_get_status(prop), Prop_get_number(prop)});
        }
        return result;
    }

    // Loads and verifies the model under the four settings of the two options; the verdicts
    // agree and each set is checked against the oracles.
    void verify_model(const std::string& model, const std::string& where) {
        std::vector<Verdict> first;
        // Bit 0 selects cone_of_influence and bit 1 use_coi_size_sorting: setting 0 has both off,
        // 1 and 2 have one on, 3 has both on. Setting 0 has to come first, as it supplies the
        // reference verdicts.
        for (int setting = 0; setting < 4; ++setting) {
            (setting & 1) != 0 ? set_cone_of_influence(opts) : unset_cone_of_influence(opts);
            (setting & 2) != 0 ? set_use_coi_size_sorting(opts) : unset_use_coi_size_sorting(opts);
            ASSERT_NO_FATAL_FAILURE(load_library_model(model));
            ASSERT_GT(PropDb_get_size(db()), 0) << where;
            // Taken after loading and before verification, so that a later difference can only
            // come from the verification.
            std::vector<std::string> layers_before = layer_names();
            ASSERT_TRUE(verify_all()) << where << "\n" << take_errors();
            std::string at = where + " (setting " + std::to_string(setting) + ")";
            if (setting == 0) {
                first = verdicts();
                ASSERT_NO_FATAL_FAILURE(check_verdicts(at));
                // Monitors of rewritten invariants leave no layer behind.
                EXPECT_EQ(layers_before, layer_names()) << at;
            } else {
                EXPECT_EQ(first, verdicts()) << at;
                ASSERT_NO_FATAL_FAILURE(check_verdicts(at));
            }
        }
        unset_cone_of_influence(opts);
        unset_use_coi_size_sorting(opts);
    }
    std::vector<std::string> layer_names() {
        std::vector<std::string> result;
        NodeList_ptr layers = SymbTable_get_layers(st);
        for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            const char* name = SymbLayer_get_name((SymbLayer_ptr)NodeList_get_elem_at(layers, it));
            // With start position 0, rfind can match only at the beginning, so this tests for a
            // prefix. Layers named "determ_..." are left out and may appear during verification
            // without failing the comparison.
            if (std::string(name).rfind("determ_", 0) != 0) {
                result.push_back(name);
            }
        }
        return result;
    }
};

// The fixture text must equal the name of an entry in fsm_test::fixtures; the specs are appended
// to that entry's model, one per line.
struct FixtureSpecs {
    const char* fixture;
    std::vector<const char*> specs;
};

// Taken together, the rows must give CTL, LTL, INVAR and both forms of PSL at least one true and
// one false property, or expect_both_verdicts fails. Keep that balance when removing or changing a
// spec.
const FixtureSpecs fixture_specs[] = {
    {"counter with modes",
     {"CTLSPEC AG c < 5", "CTLSPEC AG (m = run -> AF c = 5)", "CTLSPEC EF m = done",
      "CTLSPEC A [ c < 3 U m = run ]", "COMPUTE MIN [ m = idle , m = done ]",
      "COMPUTE MAX [ m = idle , m = run ]", "LTLSPEC G (m = run -> F c = 5)", "LTLSPEC F G b",
      "LTLSPEC G F m = run", "PSLSPEC always (m = run -> eventually! (c > 0));",
      "PSLSPEC AG (m = done -> EF m = idle);", "PSLSPEC always (m = idle -> next! (m = run));",
      "PSLSPEC AG (m = idle -> AX m = run);", "INVARSPEC !(m = done & c < 2)", "INVARSPEC c < 5",
      "INVARSPEC go -> c < 5"}},
    {"two processes",
     {"CTLSPEC AG !(p = c & q = c)", "CTLSPEC AG (p = t -> AF p = c)",
      "LTLSPEC G (p = t -> F p = c)", "LTLSPEC G !(p = c & q = c)", "INVARSPEC !crit | p != q",
      "INVARSPEC sel | p = n", "COMPUTE MIN [ p = n , p = c ]",
      "PSLSPEC always (q = t -> next! (q != n));"}},
    {"word register",
     {"CTLSPEC AG w != 0ud3_5", "CTLSPEC AF w = 0ud3_3", "LTLSPEC G (k = 1 -> X k != 1)",
      "INVARSPEC w < 0ud3_7", "INVARSPEC add -> k < 3", "COMPUTE MAX [ k = 1 , k = 3 ]"}},
};

TEST_F(PropVerifyTest, FixtureModels) {
    for (const FixtureSpecs& row : fixture_specs) {
        const fsm_test::Fixture* fixture = nullptr;
        for (const fsm_test::Fixture& f : fsm_test::fixtures) {
            if (std::string(f.name) == row.fixture) {
                fixture = &f;
            }
        }
        // Catches a row whose name matches no fixture before the pointer is used.
        ASSERT_NE(nullptr, fixture) << row.fixture;
        std::string model = fixture->model;
        for (const char* spec : row.specs) {
            model += std::string(spec) + "\n";
        }
        ASSERT_NO_FATAL_FAILURE(verify_model(model, row.fixture));
    }
    expect_both_verdicts();
}

// Random models of 24 states with random properties of every kind.
class RandomModel {
public:
    // A seed gives the same model each time within one build. Another standard library may produce
    // different text, because the standard does not fix the algorithm of uniform_int_distribution.
    explicit RandomModel(unsigned seed) : rng_(seed) {}

    std::string text() {
        std::ostringstream out;
        // The 24 states are 4 values of a, 2 of b and 3 of c. Assignments stay in range through
        // mod 4: a = 3 with step 2 gives 1. Each case ends in a TRUE branch, so every next value
        // is defined, and b has no init, so it starts with either value.
        out << "MODULE main\n"
            << "VAR a : 0..3; b : boolean; c : {p, q, r};\n"
            << "IVAR i : boolean;\n"
            << "ASSIGN init(a) := " << pick({"0", "{0, 2}", "1"}) << ";\n"
            << "  init(c) := " << pick({"p", "q", "{p, r}"}) << ";\n"
            << "  next(a) := case i & b : (a + " << number(1, 3)
            << ") mod 4; c = " << pick({"p", "q", "r"}) << " : " << number(0, 3)
            << "; TRUE : a; esac;\n"
            << "  next(b) := case a = " << number(0, 3)
            << " : !b; i : b; TRUE : " << pick({"TRUE", "FALSE"}) << "; esac;\n"
            << "  next(c) := case b & a < " << number(1, 3) << " : " << pick({"p", "q", "r"})
            << "; !i : " << pick({"p", "q", "r"}) << "; TRUE : c; esac;\n";
        if (chance(2)) {
            out << "INVAR " << atom() << " | " << atom() << "\n";
        }
        if (chance(2)) {
            out << "JUSTICE " << atom() << "\n";
        }
        for (int k = 0; k < 3; ++k) {
            out << "CTLSPEC " << ctl(2) << "\n";
            out << "LTLSPEC " << ltl(2) << "\n";
        }
        out << "INVARSPEC " << atom() << " | " << atom() << "\n";
        // Reads the input i, so it takes the path in check_verdicts that looks only at transitions
        // taken; the invariant above is over states alone.
        out << "INVARSPEC i -> " << atom() << "\n";
        out << "COMPUTE " << pick({"MIN", "MAX"}) << " [ " << atom() << " , " << atom() << " ]\n";
        out << "PSLSPEC always (" << atom() << " -> next! (" << atom() << "));\n";
        // The branching counterpart of the previous PSL line, so each random model feeds both PSL
        // entries of the verdict counts.
        out << "PSLSPEC AG (" << atom() << " -> EF " << atom() << ");\n";
        return out.str();
    }

private:
    // Atoms never mention the input i, which lets them stand in CTL formulas. Values 3 and 4 both
    // reach the default, so c is chosen twice as often as each other form.
    std::string atom() {
        switch (number(0, 4)) {
        case 0:
            return "a = " + std::to_string(number(0, 3));
        case 1:
            // Bounds 1 to 3 keep the comparison from being constant over 0..3: "a < 0" would
            // always be false and "a < 4" always true.
            return "a < " + std::to_string(number(1, 3));
        case 2:
            return pick({"b", "!b"});
        default:
            return std::string("c = ") + pick({"p", "q", "r"});
        }
    }
    // Each level uses up one unit of depth, so depth 2 nests at most two operators over atoms, as
    // in "AG (EX (b))". Half of the draws, 4 to 7, become a unary temporal operator.
    std::string ctl(int depth) {
        if (depth == 0) {
            return atom();
        }
        switch (number(0, 7)) {
        case 0:
            return "(" + ctl(depth - 1) + " & " + ctl(depth - 1) + ")";
        case 1:
            return "!(" + ctl(depth - 1) + ")";
        case 2:
            return "E [ " + ctl(depth - 1) + " U " + ctl(depth - 1) + " ]";
        case 3:
            return "A [ " + ctl(depth - 1) + " U " + ctl(depth - 1) + " ]";
        default:
            return std::string(pick({"EX ", "AX ", "EF ", "AF ", "EG ", "AG "})) + "(" +
                   ctl(depth - 1) + ")";
        }
    }
    // Same scheme as ctl without path quantifiers; three of the seven draws give X, F or G.
    std::string ltl(int depth) {
        if (depth == 0) {
            return atom();
        }
        switch (number(0, 6)) {
        case 0:
            return "(" + ltl(depth - 1) + " | " + ltl(depth - 1) + ")";
        case 1:
            return "!(" + ltl(depth - 1) + ")";
        case 2:
            return "(" + ltl(depth - 1) + " U " + ltl(depth - 1) + ")";
        case 3:
            return "(" + ltl(depth - 1) + " -> " + ltl(depth - 1) + ")";
        default:
            return std::string(pick({"X ", "F ", "G "})) + "(" + ltl(depth - 1) + ")";
        }
    }
    // Both ends are included, so low must not exceed high.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(int in) { return number(1, in) == 1; }
    // The list must not be empty, as the index range would then be 0 to -1. Returning the pointer
    // is fine for string literals, which outlive the list.
    const char* pick(std::initializer_list<const char*> choices) {
        return choices.begin()[number(0, (int)choices.size() - 1)];
    }

    // Every draw advances this one generator, so adding or removing a draw changes all later text
    // for the same seed.
    std::mt19937 rng_;
};

TEST_F(PropVerifyTest, RandomModels) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        RandomModel random(seed);
        std::string model = random.text();
        // The location string carries the whole model, so a failure message shows the input that
        // caused it.
        ASSERT_NO_FATAL_FAILURE(verify_model(model, "seed " + std::to_string(seed) + "\n" + model));
    }
    // Counts run over all six seeds. A change to the generator or the seed range can fail here
    // merely because some kind no longer meets both verdicts.
    expect_both_verdicts();
}

} // namespace
