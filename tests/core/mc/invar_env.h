/*
 * Runs invariant checks with the trace and property entry points replaced by versions the fixture
 * controls. Setup saves the entry point tables and installs the replacements, which reach the
 * fixture through one static pointer; teardown frees what was collected and puts the tables back.
 * Traces made by a check become in-memory tables, and registered ones stay with the fixture. The
 * replay methods then match such a table step by step against an explicit machine, and compare its
 * length with a breadth-first search for the nearest violation.
 */
#ifndef TESTS_CORE_MC_INVAR_ENV_H
#define TESTS_CORE_MC_INVAR_ENV_H

// The invariant checks over the machines of a loaded model committed to a BE encoding too, on
// properties of the property package whose verification and rewriting the test watches, with
// traces as tables of values and a trace manager that numbers them. The explicit machine of the
// model replays counterexamples.

#include "core/compile/FlatHierarchy.h"
#include "core/enc/be/BeEnc.h"
#include "core/fsm/be/BeFsm.h"
#include "core/mc/mc.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opts_handler.h"
#include "core/prop/Prop.h"
#include "core/prop/Prop_Rewriter.h"
#include "core/utils/entry_points.h"
#include "core/utils/output_stream.h"
#include "core/utils/tuple.h"
#include "core/wff/rewrite/wff_rewrite.h"
#include "tests/core/fsm/be_fsm_env.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace mc_test {

// Stands behind the opaque trace handle. Each element of steps maps symbols to values for one
// state, with the inputs that led into it. The id stays 0 until the trace is registered.
struct FakeTrace {
    std::string description;
    int type = 0;
    NodeList_ptr sf_vars = nullptr;
    NodeList_ptr i_vars = nullptr;
    std::vector<std::map<node_ptr, node_ptr>> steps;
    int id = 0;
};

// Valid only for handles that the Trace_create installed below has made, since the cast checks
// nothing.
inline FakeTrace* fake(Trace_ptr trace) {
    return (FakeTrace*)trace;
}
// Iterators carry the index plus one, so the first step does not turn into a null iterator: step 0
// becomes 1, and step_index takes 1 back to 0.
inline TraceIter step_iter(size_t index) {
    return (TraceIter)(intptr_t)(index + 1);
}
inline size_t step_index(TraceIter iter) {
    return (size_t)(intptr_t)iter - 1;
}

} // namespace mc_test

class InvarEnv : public BeFsmEnv {
protected:
    // The tables are saved before anything is installed, so teardown can restore them whole,
    // including entries that a single test overrides later.
    void SetUp() override {
        BeFsmEnv::SetUp();
        current() = this;
        saved_traces = EntryPoints_trace();
        saved_props = EntryPoints_prop_trace();
        saved_bmc = EntryPoints_sat_bmc();
        install_traces();
        install_props();
    }
    // Traces and properties go while the environment still exists. The tables and current() are
    // reset only after the base teardown, so calls it makes through the entry points still find
    // the replacements and their fixture.
    void TearDown() override {
        for (Trace_ptr trace : registered) {
            destroy_trace(trace);
        }
        registered.clear();
        for (Prop_ptr prop : props) {
            Prop_destroy(prop);
        }
        props.clear();
        BrannocEnv_remove_value(env, ENV_BDD_ENCODER);
        BeFsmEnv::TearDown();
        EntryPoints_trace() = saved_traces;
        EntryPoints_prop_trace() = saved_props;
        EntryPoints_sat_bmc() = saved_bmc;
        current() = nullptr;
    }

public:
    // The replacement functions capture nothing, so this pointer is their only way to the running
    // fixture. It is null outside SetUp and TearDown, and one instance at a time can be active.
    static InvarEnv*& current() {
        static InvarEnv* instance = nullptr;
        return instance;
    }

    // Traces.
    static void destroy_trace(Trace_ptr trace) {
        // Frees the two symbol lists and the record; the nodes in the lists and maps are left
        // alone.
        mc_test::FakeTrace* t = mc_test::fake(trace);
        NodeList_destroy(t->sf_vars);
        NodeList_destroy(t->i_vars);
        delete t;
    }
    void install_traces() {
        using namespace mc_test;
        TraceEntryPoints& t = EntryPoints_trace();
        // Splits the symbols into inputs and state variables by asking the symbol table; a symbol
        // that is neither is dropped. A null symbol list leaves both lists empty but allocated, so
        // the getters still return a list.
        t.Trace_create = [](SymbTable_ptr table, const char* description, TraceType type,
                            NodeList_ptr symbols, bool) {
            auto trace = new FakeTrace;
            trace->description = description;
            trace->type = type;
            trace->sf_vars = NodeList_create();
            trace->i_vars = NodeList_create();
            if (symbols != nullptr) {
                for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
                     it = ListIter_get_next(it)) {
                    node_ptr symbol = NodeList_get_elem_at(symbols, it);
                    if (SymbTable_is_symbol_input_var(table, symbol)) {
                        NodeList_append(trace->i_vars, symbol);
                    } else if (SymbTable_is_symbol_var(table, symbol)) {
                        NodeList_append(trace->sf_vars, symbol);
                    }
                }
            }
            // A new trace already holds one empty step, so the first iterator is valid at once and
            // size() - 1 in Trace_last_iter does not wrap.
            trace->steps.resize(1);
            return (Trace_ptr)trace;
        };
        t.Trace_destroy = [](Trace_ptr trace) { destroy_trace(trace); };
        t.Trace_first_iter = [](Trace_ptr) { return step_iter(0); };
        t.Trace_last_iter = [](Trace_ptr trace) {
            return step_iter(fake(trace)->steps.size() - 1);
        };
        t.Trace_append_step = [](Trace_ptr trace) {
            fake(trace)->steps.emplace_back();
            return step_iter(fake(trace)->steps.size() - 1);
        };
        // A second value for the same symbol and step replaces the first. The symbol is not
        // checked against the lists of the trace.
        t.Trace_step_put_value = [](Trace_ptr trace, TraceIter step, node_ptr symbol,
                                    node_ptr value) {
            fake(trace)->steps[step_index(step)][symbol] = value;
            return true;
        };
        t.Trace_get_sf_vars = [](Trace_ptr trace) { return fake(trace)->sf_vars; };
        t.Trace_get_i_vars = [](Trace_ptr trace) { return fake(trace)->i_vars; };
        t.Trace_get_id = [](Trace_ptr trace) { return fake(trace)->id; };
        // Joins two traces that share a state: the first step of the other is merged into the last
        // step of this one, and the rest follow. Three steps joined with two give four.
        t.Trace_concat = [](Trace_ptr trace, Trace_ptr* other) {
            FakeTrace* self = fake(trace);
            FakeTrace* more = fake(*other);
            // insert leaves existing keys alone, so on a symbol both steps hold, the value of the
            // receiving trace stays.
            for (const auto& entry : more->steps.front()) {
                self->steps.back().insert(entry);
            }
            self->steps.insert(self->steps.end(), more->steps.begin() + 1, more->steps.end());
            // The other trace is consumed: it is freed and the caller's pointer cleared, so it
            // must not be used or destroyed again.
            destroy_trace(*other);
            *other = nullptr;
            return trace;
        };
        // Builds the state of one step as a conjunction of variable = value. Inputs in the step
        // are left out, and a step without state values gives true. The filter is only compared
        // with the expected number and does not select anything.
        t.TraceUtils_fetch_as_bdd = [](Trace_ptr trace, TraceIter step, unsigned int filter,
                                       BddEnc_ptr enc) {
            InvarEnv* self = current();
            EXPECT_EQ(filter, 6u);
            node_ptr conjunction = ExprMgr_true(self->exprs);
            for (const auto& entry : fake(trace)->steps[step_index(step)]) {
                if (NodeList_belongs_to(fake(trace)->sf_vars, entry.first)) {
                    conjunction =
                        self->find(AND, conjunction, self->find(EQUAL, entry.first, entry.second));
                }
            }
            return BddEnc_expr_to_bdd(enc, conjunction, nullptr);
        };
        // The fixture takes the trace over and frees it in TearDown. The returned index counts
        // from 0 while the id counts from 1, so the first trace gets index 0 and id 1.
        t.TraceMgr_register_trace = [](TraceMgr_ptr, Trace_ptr trace) {
            InvarEnv* self = current();
            self->registered.push_back(trace);
            fake(trace)->id = (int)self->registered.size();
            return (int)self->registered.size() - 1;
        };
        t.TraceMgr_execute_plugin = [](TraceMgr_ptr, TraceOpt_ptr, int plugin, int index) {
            InvarEnv* self = current();
            // A negative index picks the trace registered last. With none registered, or an index
            // past the end, at() throws.
            size_t at = index < 0 ? self->registered.size() - 1 : (size_t)index;
            FakeTrace* trace = fake(self->registered.at(at));
            StreamMgr_print_output(self->streams, "[trace %d, plugin %d: %s, %d states]\n",
                                   trace->id, plugin, trace->description.c_str(),
                                   (int)trace->steps.size());
            return 0;
        };
    }

    // Properties: unchecked invariants with copies of the machines, destroyed at the end.
    Prop_ptr invariant(node_ptr formula, SexpFsm_ptr scalar, BddFsm_ptr bdd,
                       PropType kind = Prop_Invar) {
        // The fixture keeps the property and destroys it in TearDown, so tests must not. A null
        // machine is simply not set, which leaves the property without one.
        Prop_ptr prop = Prop_create_partial(env, formula, kind);
        if (scalar != nullptr) {
            Prop_set_scalar_sexp_fsm(prop, scalar);
        }
        if (bdd != nullptr) {
            Prop_set_bdd_fsm(prop, bdd);
        }
        props.push_back(prop);
        return prop;
    }
    static Prop_ptr handle(Prop_ptr p) { return p; }

    // The BE machine of a property comes from its Boolean machine; verification records the
    // options it ran under, and rewriting the machines asked for.
    void install_props() {
        PropTraceEntryPoints& p = EntryPoints_prop_trace();
        // Builds the machine on the first request and hands out the stored one afterwards. The
        // result is read back from the property because the local machine is destroyed as soon as
        // it is set.
        p.Prop_compute_ground_be_fsm = [](BrannocEnv_ptr, Prop_ptr prop) {
            InvarEnv* self = current();
            if (Prop_get_be_fsm(prop) == nullptr) {
                BeFsm_ptr fsm =
                    BeFsm_create_from_sexp_fsm(self->be_enc, SEXP_FSM(self->boolean_of(prop)));
                Prop_set_be_fsm(prop, fsm);
                BeFsm_destroy(fsm);
            }
            return Prop_get_be_fsm(prop);
        };
        // Records the options in force, then runs the hook, then verifies. An error raised by the
        // hook therefore comes after the recording and skips the verification.
        p.Prop_verify = [](Prop_ptr prop) {
            InvarEnv* self = current();
            self->verified_with = {opt_check_invar_strategy(self->opts),
                                   opt_check_invar_fb_heuristic(self->opts),
                                   opt_check_invar_bddbmc_heuristic(self->opts),
                                   opt_check_invar_bddbmc_heuristic_threshold(self->opts)};
            if (self->verify_action) {
                self->verify_action();
            }
            Prop_verify(prop);
        };
        // Passes the call on unchanged after checking two arguments, and keeps the masks in the
        // order of creation.
        p.Prop_Rewriter_create = [](BrannocEnv_ptr env, Prop_ptr prop, int method, int kind,
                                    int mask, BddEnc_ptr enc) {
            EXPECT_EQ(method, 1);
            EXPECT_EQ(kind, 0);
            current()->rewriter_masks.push_back(mask);
            return Prop_Rewriter_create(env, prop, method, kind, mask, enc);
        };
    }

    // The Boolean machine is built once per property from its scalar machine, which must be set
    // beforehand. All properties share the layer "det", created on first use and looked up by name
    // later.
    BoolSexpFsm_ptr boolean_of(Prop_ptr p) {
        if (Prop_get_bool_sexp_fsm(p) == nullptr) {
            SymbLayer_ptr det = SymbTable_get_layer(st, "det");
            if (det == nullptr) {
                det = SymbTable_create_layer(st, "det", SYMB_LAYER_POS_BOTTOM);
            }
            SexpFsm_ptr scalar = Prop_get_scalar_sexp_fsm(p);
            BoolSexpFsm_ptr made = FsmBuilder_create_boolean_sexp_fsm(
                builder, SexpFsm_get_hierarchy(scalar), SexpFsm_get_vars(scalar), bdd_enc, det);
            Prop_set_bool_sexp_fsm(p, made);
            BoolSexpFsm_destroy(made);
        }
        return Prop_get_bool_sexp_fsm(p);
    }

    // Explicit replay of counterexamples.

    bdd_enc_test::Value value_of(node_ptr value) {
        // Word constants keep their number in the left child. A signed word also passes its
        // unsigned value, with the flag telling how to read it; other constants go to
        // constant_value.
        int type = node_get_type(value);
        if (type == NUMBER_UNSIGNED_WORD || type == NUMBER_SIGNED_WORD) {
            auto word = (WordNumber_ptr)car(value);
            return bdd_enc_test::Value::word(WordNumber_get_unsigned_value(word),
                                             WordNumber_get_width(word),
                                             type == NUMBER_SIGNED_WORD);
        }
        return constant_value(value);
    }
    // The index of the explicit state (or input) whose values the step holds; -1 when none.
    int match(const std::vector<std::map<node_ptr, bdd_enc_test::Value>>& candidates,
              const std::vector<node_ptr>& vars, const std::map<node_ptr, node_ptr>& step) {
        // Returns the first candidate that agrees on all the variables. A variable missing from
        // the step counts as a mismatch, extra symbols in the step are ignored, and an empty
        // variable list matches candidate 0.
        for (size_t k = 0; k < candidates.size(); ++k) {
            bool same = true;
            for (node_ptr var : vars) {
                auto found = step.find(var);
                same =
                    same && found != step.end() && value_of(found->second) == candidates[k].at(var);
            }
            if (same) {
                return (int)k;
            }
        }
        return -1;
    }
    struct Replay {
        // Indices into the states of the explicit model, one for each step of the trace.
        std::vector<int> states;
        std::vector<int> inputs; // inputs[k] leads into states[k]; inputs[0] is -1
    };
    // The explicit run the trace describes; every step must be a transition.
    ::testing::AssertionResult replay(const fsm_test::ExplicitModel& m, Trace_ptr trace,
                                      Replay* run) {
        // Appends to run, so the caller passes an empty one; after a failure it holds the steps
        // matched so far.
        const mc_test::FakeTrace* t = mc_test::fake(trace);
        for (size_t k = 0; k < t->steps.size(); ++k) {
            int s = match(m.states, m.state_vars, t->steps[k]);
            if (s < 0) {
                return ::testing::AssertionFailure() << "step " << k << " is no state";
            }
            int i = -1;
            if (k > 0) {
                // A model without inputs has nothing to match, so it uses input 0, the number
                // successors expects there too.
                i = m.input_vars.empty() ? 0 : match(m.inputs, m.input_vars, t->steps[k]);
                // An unmatched input asks for the successors of input 0 only to keep the index in
                // range; the test on i below rejects the step anyway.
                std::vector<int> next = m.successors(run->states.back(), i < 0 ? 0 : i);
                if (i < 0 || std::find(next.begin(), next.end(), s) == next.end()) {
                    return ::testing::AssertionFailure() << "step " << k << " is no transition";
                }
            } else if (!m.initial[(size_t)s]) {
                return ::testing::AssertionFailure() << "the first state is not initial";
            }
            run->states.push_back(s);
            run->inputs.push_back(i);
        }
        return ::testing::AssertionSuccess();
    }
    // A negative i or t leaves the inputs or the next values out of the assignment.
    std::map<node_ptr, bdd_enc_test::Value> values_of(const fsm_test::ExplicitModel& m, int s,
                                                      int i, int t) {
        std::map<node_ptr, bdd_enc_test::Value> values = m.states[(size_t)s];
        if (i >= 0 && !m.input_vars.empty()) {
            values.insert(m.inputs[(size_t)i].begin(), m.inputs[(size_t)i].end());
        }
        if (t >= 0) {
            for (const auto& entry : m.states[(size_t)t]) {
                // Next values are keyed by the NEXT node over the variable, so they stand beside
                // the current values instead of replacing them.
                values[find(NEXT, entry.first)] = entry.second;
            }
        }
        return values;
    }
    bool holds_on(node_ptr p, const fsm_test::ExplicitModel& m, int s, int i, int t) {
        return eval(expanded_expr(p), values_of(m, s, i, t)).b;
    }
    // The length of a shortest counterexample of the invariant, -1 when it holds: for a state
    // formula the distance of the nearest violating state, for one over inputs or next values
    // one more than that of the nearest state with a violating transition.
    int shortest_violation(const fsm_test::ExplicitModel& m, node_ptr p, bool transitions) {
        // The layers are cumulative and visited by growing distance, so the first violation found
        // is a nearest one. For x stepping 0, 1, 2, 3, the invariant x != 3 fails at d = 3 and
        // gives 3, while next(x) != 3 fails from x = 2 at d = 2 and gives 3 as well.
        std::vector<fsm_test::StateSet> layers = m.layers();
        for (size_t d = 0; d < layers.size(); ++d) {
            for (int s : layers[d]) {
                // Skips states already tested at a smaller distance.
                if (d > 0 && layers[d - 1].count(s) != 0) {
                    continue;
                }
                if (!transitions) {
                    if (!holds_on(p, m, s, -1, -1)) {
                        return (int)d;
                    }
                    continue;
                }
                // At least one round runs, so a model without inputs is still tried with input 0.
                // A state without successors contributes no violation here.
                for (int i = 0; i < std::max(1, m.input_count()); ++i) {
                    for (int t : m.successors(s, i)) {
                        if (!holds_on(p, m, s, i, t)) {
                            return (int)d + 1;
                        }
                    }
                }
            }
        }
        return -1;
    }
    // A random formula over the state variables: comparisons with values the machine gives them,
    // under negations, conjunctions and disjunctions.
    node_ptr random_state_formula(std::mt19937& rng, const fsm_test::ExplicitModel& m, int depth) {
        // At depth 0 only choices 0 and 1 remain, which make atoms and end the recursion. Above
        // it, two draws in five give an atom, one a negation and two a binary operator.
        int choice = std::uniform_int_distribution<int>(0, depth <= 0 ? 1 : 4)(rng);
        if (choice <= 1) {
            node_ptr var = m.state_vars[std::uniform_int_distribution<size_t>(
                0, m.state_vars.size() - 1)(rng)];
            const auto& values =
                m.states[std::uniform_int_distribution<size_t>(0, m.states.size() - 1)(rng)];
            return find(EQUAL, var, value_node(values.at(var)));
        }
        if (choice == 2) {
            return find(NOT, random_state_formula(rng, m, depth - 1));
        }
        return find(std::bernoulli_distribution(0.5)(rng) ? AND : OR,
                    random_state_formula(rng, m, depth - 1),
                    random_state_formula(rng, m, depth - 1));
    }
    // Whether the trace is a shortest counterexample of the invariant.
    ::testing::AssertionResult is_shortest_counterexample(const fsm_test::ExplicitModel& m,
                                                          node_ptr p, bool transitions,
                                                          Trace_ptr trace) {
        Replay run;
        ::testing::AssertionResult replayed = replay(m, trace, &run);
        if (!replayed) {
            return replayed;
        }
        // The index of the last state is the number of transitions, which is how
        // shortest_violation counts too: a trace through 0, 1, 2, 3 has four states and length 3.
        size_t last = run.states.size() - 1;
        // A violation over a transition needs two states, so a one-state trace is turned down
        // before last - 1 could wrap. inputs[last] is the input that led into the last state.
        bool violated = transitions ? last > 0 && !holds_on(p, m, run.states[last - 1],
                                                            run.inputs[last], run.states[last])
                                    : !holds_on(p, m, run.states[last], -1, -1);
        if (!violated) {
            return ::testing::AssertionFailure() << "the trace ends without a violation";
        }
        int shortest = shortest_violation(m, p, transitions);
        if ((int)last != shortest) {
            return ::testing::AssertionFailure()
                   << "the trace has " << last << " steps, the shortest " << shortest;
        }
        return ::testing::AssertionSuccess();
    }

    // Registers the bounded model checker's options as its package does.
    // Plain options in place of the package's (whose check would refuse an unknown name).
    void register_bmc_options(const char* algorithm, int length) {
        // Either option may be registered already, so it is removed first and the values given
        // here take effect.
        for (const char* name : {"bmc_invar_alg", "bmc_length"}) {
            if (OptsHandler_is_option_registered(opts, name)) {
                OptsHandler_unregister_option(opts, name);
            }
        }
        OptsHandler_register_generic_option(opts, "bmc_invar_alg", algorithm, true);
        OptsHandler_register_int_option(opts, "bmc_length", length, true);
    }

    struct VerifiedWith {
        int strategy, fb, bddbmc, threshold;
        bool operator==(const VerifiedWith& o) const {
            return strategy == o.strategy && fb == o.fb && bddbmc == o.bddbmc &&
                   threshold == o.threshold;
        }
    };
    // Holds the options of the latest verification; -1 throughout means none has run.
    VerifiedWith verified_with{-1, -1, -1, -1};
    // Runs inside verification, before the property is checked. It persists until changed, so a
    // test that verifies again must replace or clear it.
    std::function<void()> verify_action;
    std::vector<Prop_ptr> props;
    // Owns the traces; the one at position k has id k + 1.
    std::vector<Trace_ptr> registered;
    std::vector<int> rewriter_masks;
    int monitor_layers = 0;
    TraceEntryPoints saved_traces{};
    PropTraceEntryPoints saved_props{};
    SatBmcEntryPoints saved_bmc{};
};

#endif
