// The "bdd-bmc" strategy with stand-in SAT engines: when the hand-over happens, the machine the
// engines get (initial states and invariant restricted by the frontier and the previous sets),
// the property, and the verdict and text of every result code; on every fixture, engines that
// search the restricted machine explicitly, and the real engines once registered, keep the
// verdict of the searches.

#include "core/bmc/bmc_invar.h"
#include "core/bmc/bmc_opt.h"
#include "core/bmc/bmc_pkg.h"
#include "tests/core/fsm/fsm_fixtures.h"
#include "tests/core/mc/invar_env.h"

#include <deque>
#include <functional>
#include <random>

namespace {

using fsm_test::ExplicitModel;
using fsm_test::StateSet;

// What an engine was given and what it answers.
struct EngineCall {
    std::string engine;
    be_ptr init = nullptr;
    be_ptr invar = nullptr;
    be_ptr trans = nullptr;
    node_ptr property = nullptr;
    int max_k = -1;
    BoolSexpFsm_ptr bool_fsm = nullptr;
};

class BddBmcTest : public InvarEnv {
protected:
    void SetUp() override {
        InvarEnv::SetUp();
        SatBmcEntryPoints& bmc = EntryPoints_sat_bmc();
        bmc.Bmc_induction_algorithm = [](BrannocEnv_ptr, BeFsm_ptr fsm, node_ptr property,
                                         Trace_ptr* trace, NodeList_ptr) {
            return self()->answer("induction", fsm, property, -1, nullptr, trace);
        };
        bmc.Bmc_een_sorensson_algorithm_without_dump =
            [](BrannocEnv_ptr, BeFsm_ptr fsm, BoolSexpFsm_ptr bool_fsm, node_ptr property,
               int max_k, bool extra, Trace_ptr* trace) {
                EXPECT_FALSE(extra);
                return self()->answer("een-sorensson", fsm, property, max_k, bool_fsm, trace);
            };
    }

public:
    static BddBmcTest* self() { return (BddBmcTest*)current(); }

    int answer(const char* engine, BeFsm_ptr fsm, node_ptr property, int max_k,
               BoolSexpFsm_ptr bool_fsm, Trace_ptr* trace) {
        EngineCall call;
        call.engine = engine;
        call.init = BeFsm_get_init(fsm);
        call.invar = BeFsm_get_invar(fsm);
        call.trans = BeFsm_get_trans(fsm);
        call.property = property;
        call.max_k = max_k;
        call.bool_fsm = bool_fsm;
        calls.push_back(call);
        if (explicit_engines) {
            Trace_ptr path = path_trace(fsm, property);
            if (path == nullptr) {
                return 0;
            }
            *trace = path;
            return call.engine == "induction" ? 2 : 1;
        }
        if (give_trace) {
            *trace = path_trace(fsm, property);
        }
        return code;
    }

    // The explicit states where a BE over current-state bits holds.
    StateSet be_states(const ExplicitModel& m, be_ptr be) {
        std::vector<Bit> bits = model_bits();
        StateSet result;
        for (int s = 0; s < m.state_count(); ++s) {
            std::vector<int> dd_values = padded(m.state_bits[(size_t)s]);
            std::map<int, bool> assignment;
            for (const Bit& bit : bits) {
                assignment[bit.be_index] = dd_values[(size_t)bit.dd_index] != 0;
            }
            if (circuit_eval::circuit_value_under((Rbc_ptr)Be_Manager_Be2Spec(mgr, be),
                                                  assignment)) {
                result.insert(s);
            }
        }
        return result;
    }
    StateSet legal_part(const ExplicitModel& m, const StateSet& set) {
        StateSet result;
        for (int s : set) {
            if (m.legal[(size_t)s]) {
                result.insert(s);
            }
        }
        return result;
    }

    // A shortest path of the restricted machine from its initial states to a state violating
    // the property, through states of its invariant, as a trace of the model's variables.
    Trace_ptr path_trace(BeFsm_ptr fsm, node_ptr property) {
        StateSet init = legal_part(model, be_states(model, BeFsm_get_init(fsm)));
        StateSet inside = legal_part(model, be_states(model, BeFsm_get_invar(fsm)));
        StateSet good = states_of(model, to_bdd(property));
        std::map<int, std::pair<int, int>> parent; // state -> (previous, input)
        std::deque<int> queue(init.begin(), init.end());
        for (int s : init) {
            parent[s] = {-1, -1};
        }
        int found = -1;
        while (!queue.empty() && found < 0) {
            int s = queue.front();
            queue.pop_front();
            if (good.count(s) == 0) {
                found = s;
                break;
            }
            for (int i = 0; i < std::max(1, model.input_count()); ++i) {
                for (int t : model.successors(s, i)) {
                    if (inside.count(t) != 0 && parent.count(t) == 0) {
                        parent[t] = {s, i};
                        queue.push_back(t);
                    }
                }
            }
        }
        if (found < 0) {
            return nullptr;
        }
        std::vector<std::pair<int, int>> path; // (state, input into it)
        for (int s = found; s >= 0; s = parent[s].first) {
            path.push_back({s, parent[s].second});
        }
        std::reverse(path.begin(), path.end());
        TraceEntryPoints& t = EntryPoints_trace();
        Trace_ptr trace = t.Trace_create(st, "BMC Counterexample", (TraceType)0, symbols, false);
        for (size_t k = 0; k < path.size(); ++k) {
            TraceIter step = k == 0 ? t.Trace_first_iter(trace) : t.Trace_append_step(trace);
            for (const auto& entry : model.states[(size_t)path[k].first]) {
                t.Trace_step_put_value(trace, step, entry.first, value_node(entry.second));
            }
            if (k > 0 && !model.input_vars.empty()) {
                for (const auto& entry : model.inputs[(size_t)path[k].second]) {
                    t.Trace_step_put_value(trace, step, entry.first, value_node(entry.second));
                }
            }
        }
        return trace;
    }

    void load_counter() {
        ASSERT_NO_FATAL_FAILURE(load_with_be("MODULE main\n"
                                             "VAR x : 0..7;\n"
                                             "ASSIGN init(x) := 0; next(x) := (x + 1) mod 8;\n"));
        model = explicit_model();
        sexp = scalar_fsm();
        symbols = SexpFsm_get_symbols_list(sexp);
        set_check_invar_strategy(opts, 3);
        set_check_invar_fb_heuristic(opts, 0);
        set_check_invar_bddbmc_heuristic(opts, 0);
    }
    Prop_ptr check(const char* formula) {
        Prop_ptr prop = invariant(flat(formula), sexp, bdd_fsm(sexp));
        Mc_CheckInvar(env, handle(prop));
        return prop;
    }

    ExplicitModel model;
    SexpFsm_ptr sexp = nullptr;
    NodeList_ptr symbols = nullptr;
    std::vector<EngineCall> calls;
    int code = 0;
    bool give_trace = false;
    // Answer by an explicit search of the restricted machine instead of the code.
    bool explicit_engines = false;
};

StateSet range_set(int low, int high) {
    StateSet result;
    for (int s = low; s <= high; ++s) {
        result.insert(s);
    }
    return result;
}

TEST_F(BddBmcTest, WithNoStepsTheSearchHandsOverAtTurnZero) {
    ASSERT_NO_FATAL_FAILURE(load_counter());
    set_check_invar_bddbmc_heuristic_threshold(opts, 0);
    Prop_ptr prop = check("x != 5");
    ASSERT_EQ(calls.size(), 1u);
    // The options' defaults until the BMC package registers them: the classic algorithm.
    EXPECT_EQ(calls[0].engine, "induction");
    EXPECT_EQ(rewriter_masks.back(), 12);
    // From the initial states, under the invariant, the bad states must stay out of reach.
    EXPECT_EQ(be_states(model, calls[0].init), StateSet{0});
    EXPECT_EQ(be_states(model, calls[0].invar), range_set(0, 7));
    EXPECT_EQ(states_of(model, to_bdd(calls[0].property)), (StateSet{0, 1, 2, 3, 4, 6, 7}));
    EXPECT_EQ((int)Prop_get_status(prop), 2);
    EXPECT_EQ(take_output(), "-- invariant x != 5  is true\n");
}

TEST_F(BddBmcTest, TheEnginesGetTheMachineOutsideThePreviousSets) {
    ASSERT_NO_FATAL_FAILURE(load_counter());
    register_bmc_options("een-sorensson", 13);
    // Zigzag for four turns: R2 = {0, 1, 2}, B2 = {4, 5, 6} for the bad state 6.
    set_check_invar_bddbmc_heuristic_threshold(opts, 4);
    check("x != 6");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].engine, "een-sorensson");
    EXPECT_EQ(calls[0].max_k, 13);
    EXPECT_NE(calls[0].bool_fsm, nullptr);
    // Initial states: the forward frontier {2}; invariant: outside R1 = {0, 1} and B1 = {5, 6}.
    EXPECT_EQ(be_states(model, calls[0].init), StateSet{2});
    EXPECT_EQ(be_states(model, calls[0].invar), (StateSet{2, 3, 4, 7}));
    // The new bad frontier {4} must stay out of reach.
    EXPECT_EQ(states_of(model, to_bdd(calls[0].property)), (StateSet{0, 1, 2, 3, 5, 6, 7}));
    take_output();

    // The size heuristic hands over once the two sets are as large as the threshold.
    set_check_invar_bddbmc_heuristic(opts, 1);
    set_check_invar_bddbmc_heuristic_threshold(opts, 1);
    check("x != 6");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(be_states(model, calls[1].init), StateSet{0});
    take_output();
}

TEST_F(BddBmcTest, EveryResultCodeHasItsVerdict) {
    ASSERT_NO_FATAL_FAILURE(load_counter());
    register_bmc_options("een-sorensson", 10);
    set_check_invar_bddbmc_heuristic_threshold(opts, 4);

    // Violated, with the engine's path between the two searches: a shortest counterexample.
    code = 1;
    give_trace = true;
    Prop_ptr violated = check("x != 6");
    EXPECT_EQ((int)Prop_get_status(violated), 3);
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_TRUE(is_shortest_counterexample(model, flat("x != 6"), false, registered.back()));
    EXPECT_EQ(take_output(), "-- invariant x != 6  is false\n"
                             "-- as demonstrated by the following execution sequence\n"
                             "[trace 1, plugin -1: AG alpha Counterexample, 7 states]\n");
    // Violated without a trace.
    give_trace = false;
    EXPECT_EQ((int)Prop_get_status(check("x != 6")), 3);
    EXPECT_EQ(take_output(), "-- invariant x != 6  is false\n-- Cannot build counter-example. "
                             "Layers informations are not available\n");
    // Undecided with the engine's trace: the induction fails.
    code = 2;
    give_trace = true;
    Prop_ptr undecided = check("x != 6");
    EXPECT_EQ((int)Prop_get_status(undecided), 1);
    EXPECT_EQ(Prop_get_trace(undecided), 2);
    EXPECT_EQ(take_output(), "-- invariant x != 6 -- cannot prove the invariant x != 6  is true or "
                             "false : the induction fails\n"
                             "-- as demonstrated by the following execution sequence\n"
                             "[trace 2, plugin -1: BMC Counterexample, 3 states]\n");
    // Undecided without a trace is no verdict.
    give_trace = false;
    EXPECT_NE(error_of([&] { check("x != 6"); }).find("Unknown property state!"),
              std::string::npos);
    take_output();
    // Proved.
    code = 0;
    EXPECT_EQ((int)Prop_get_status(check("x != 6")), 2);
    EXPECT_EQ(take_output(), "-- invariant x != 6  is true\n");
}

TEST_F(BddBmcTest, AMissingSolverIsAnErrorNeverAFalseInvariant) {
    ASSERT_NO_FATAL_FAILURE(load_counter());
    set_check_invar_bddbmc_heuristic_threshold(opts, 2);
    // The induction engine answers 3 when its SAT solver is missing.
    code = 3;
    Prop_ptr prop = invariant(flat("x != 6"), sexp, bdd_fsm(sexp));
    EXPECT_NE(error_of([&] { Mc_CheckInvar(env, handle(prop)); }).find("Error in BMC check!"),
              std::string::npos);
    EXPECT_EQ((int)Prop_get_status(prop), 1);
    EXPECT_EQ(take_output(), "");
    code = 7;
    EXPECT_NE(error_of([&] { check("x != 6"); }).find("Unexpected result in BMC check!"),
              std::string::npos);

    // An algorithm without an engine.
    register_bmc_options("bogus", 10);
    code = 0;
    std::string errors_text = error_of([&] { check("x != 6"); });
    EXPECT_NE(errors_text.find("'bogus' is an invalid algorithm for BDD-BMC approach.\n"
                               "Valid names are 'classic' and 'een-sorensson'.\n"),
              std::string::npos)
        << errors_text;
    EXPECT_NE(errors_text.find("Error in BMC check!"), std::string::npos);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(BddBmcTest, InvariantsOverInputsAndNextValuesGetTheirBeMachine) {
    ASSERT_NO_FATAL_FAILURE(load_counter());
    set_check_invar_bddbmc_heuristic_threshold(opts, 100);
    // The searches decide before any hand-over, through the rewritten machines.
    EXPECT_EQ((int)Prop_get_status(check("next(x) != 6 | x = 5")), 2);
    EXPECT_EQ((int)Prop_get_status(check("next(x) != 6")), 3);
    EXPECT_TRUE(is_shortest_counterexample(model, flat("next(x) != 6"), true, registered.back()));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(rewriter_masks, (std::vector<int>{12, 12}));
    take_output();
}

TEST_F(BddBmcTest, WithoutTheEnginesTheStrategyReportsTheMissingEntryPoint) {
    ASSERT_NO_FATAL_FAILURE(load_counter());
    set_check_invar_bddbmc_heuristic_threshold(opts, 0);
    EntryPoints_sat_bmc().Bmc_induction_algorithm = nullptr;
    Prop_ptr prop = invariant(flat("x != 6"), sexp, bdd_fsm(sexp));
    EXPECT_LIBRARY_DEATH(*this, Mc_CheckInvar(env, handle(prop)), 4,
                         "entry point Bmc_induction_algorithm is not registered");
}

// Hand-overs after zero to three turns on every fixture, for random invariants over states and
// each algorithm, with engines that decide the restricted machine.
class BddBmcHandOverTest : public BddBmcTest,
                           public ::testing::WithParamInterface<fsm_test::Fixture> {
public:
    // Calls check on each property checked, with its shortest violation (-1 when it holds).
    void each_hand_over(bool silent,
                        const std::function<void(Prop_ptr, int, const std::string&)>& check) {
        ASSERT_NO_FATAL_FAILURE(load_with_be(GetParam().model));
        model = explicit_model();
        sexp = scalar_fsm();
        symbols = SexpFsm_get_symbols_list(sexp);
        register_bmc_options("classic", model.state_count());
        set_check_invar_strategy(opts, 3);
        set_check_invar_fb_heuristic(opts, 0);
        set_check_invar_bddbmc_heuristic(opts, 0);
        std::mt19937 rng(21);
        for (int round = 0; round < 8; ++round) {
            node_ptr p = random_state_formula(rng, model, 2);
            int shortest = shortest_violation(model, p, false);
            for (const char* algorithm : {"classic", "een-sorensson"}) {
                ASSERT_TRUE(OptsHandler_set_option_value(opts, "bmc_invar_alg", algorithm));
                for (int threshold = 0; threshold < 4; ++threshold) {
                    set_check_invar_bddbmc_heuristic_threshold(opts, threshold);
                    Prop_ptr prop = invariant(p, sexp, bdd_fsm(sexp));
                    if (silent) {
                        Mc_CheckInvarSilently(env, handle(prop), nullptr);
                    } else {
                        Mc_CheckInvar(env, handle(prop));
                    }
                    take_output();
                    check(prop, shortest,
                          std::string(algorithm) + " after " + std::to_string(threshold) +
                              " turns: " + shown(p));
                }
            }
        }
    }
    static bool by_induction() { return std::string(get_bmc_invar_alg(self()->opts)) == "classic"; }
};

// The explicit search of the restricted machine as the engines: the verdict of the searches, a
// shortest counterexample through the engine's path, and a failed induction step with its trace.
TEST_P(BddBmcHandOverTest, TheRestrictedMachineKeepsTheVerdict) {
    explicit_engines = true;
    each_hand_over(false, [&](Prop_ptr prop, int shortest, const std::string& where) {
        if (shortest < 0) {
            EXPECT_EQ((int)Prop_get_status(prop), 2) << where;
        } else if ((int)Prop_get_status(prop) == 1) {
            EXPECT_TRUE(by_induction()) << where;
            EXPECT_EQ(Prop_get_trace(prop), (int)registered.size()) << where;
        } else {
            EXPECT_EQ((int)Prop_get_status(prop), 3) << where;
            ASSERT_EQ(Prop_get_trace(prop), (int)registered.size()) << where;
            EXPECT_TRUE(
                is_shortest_counterexample(model, Prop_get_expr(prop), false, registered.back()))
                << where;
        }
    });
}

// The bounded model checker's engines as its package registers them: Een-Sorensson with a bound
// as large as the machine gives the verdict of the searches; the induction step proves or leaves
// undecided.
TEST_P(BddBmcHandOverTest, TheEnginesGiveTheVerdictOfTheSearches) {
    EntryPoints_sat_bmc() = saved_bmc;
    Bmc_init_opt(env);
    ASSERT_EQ(EntryPoints_sat_bmc().Bmc_induction_algorithm, &Bmc_induction_algorithm);
    ASSERT_EQ(EntryPoints_sat_bmc().Bmc_een_sorensson_algorithm_without_dump,
              &Bmc_een_sorensson_algorithm_without_dump);
    // The engines' traces are the trace package's own, which the stand-in trace calls cannot
    // read.
    unset_counter_examples(opts);
    each_hand_over(true, [&](Prop_ptr prop, int shortest, const std::string& where) {
        if (!(by_induction() && (int)Prop_get_status(prop) == 1)) {
            EXPECT_EQ((int)Prop_get_status(prop), shortest < 0 ? 2 : 3) << where;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Models, BddBmcHandOverTest, ::testing::ValuesIn(fsm_test::fixtures),
                         fsm_test::fixture_name);

} // namespace
