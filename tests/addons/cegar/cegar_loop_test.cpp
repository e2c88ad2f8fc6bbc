// The refinement loop against oracles: the BDD checker on small finite models and an explicit
// explorer on integer counters; its counterexamples replayed on the concrete model; its maxima,
// refusals and the abstract option it borrows.

#include "tests/addons/abstraction/abstraction_env.h"

#include "addons/src/addons/cegar/cegar.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/opt/opt.h"
#include "core/prop/Prop.h"
#include "core/prop/PropDb.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/trans/bdd/BddTrans.h"
#include "core/wff/expr_mgr.h"
#include "core/node/printers/master_printer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// An engine setting of the loop.
struct LoopEngine {
    const char* name;
    // Also decides the input mask in loop_options, so a new engine value has to fit the BDD or
    // expression choice made there.
    int engine;
    int algorithm; // of the SMT engine
};

// A row's position matters: the verdict tests take its offset from the start of the array to pick
// a refinement method, so inserting or moving a row changes which engine runs with which method.
// Rows with algorithm 0 still have that value copied into the SMT settings.
const LoopEngine kLoopEngines[] = {
    {"bdd", ABSTRACTION_ENGINE_BDD, 0},
    {"zent-fm", ABSTRACTION_ENGINE_ZENT, QE_ZENT_FM},
    {"zent-lw", ABSTRACTION_ENGINE_ZENT, QE_ZENT_LW},
    {"zent-allsmt", ABSTRACTION_ENGINE_ZENT, QE_ZENT_ALLSMT},
    {"hybrid", ABSTRACTION_ENGINE_HYBRID, 0},
    {"structural", ABSTRACTION_ENGINE_STRUCTURAL, 0},
};

// The verdict tests index this with a literal modulus of 3, so a fourth method would stay unused
// until that modulus changes too.
const char* const kLoopMethods[] = {"itp", "wp", "uc"};

// No expected verdict is stored here, because the BDD checker supplies it when the test runs.
struct LoopProperty {
    PropType type;
    const char* text;
};

// Finite models (Booleans, an enumeration, a 3-bit word), checked by the BDD checker.
struct FiniteLoopModel {
    const char* text;
    // When true, the zent-fm and zent-lw rows are skipped, leaving four of the six engines to run
    // on the model.
    bool words; // the elimination algorithms refuse words
    std::vector<LoopProperty> properties;
};

// In the first model e cycles r, g, y, and b can become true only on the step leaving y, so b
// implies e = r, while "F b" fails when i stays FALSE. In the second w runs 0, 2, 4, 6 and then
// stays at 6, because c turns FALSE one step after w reaches 4. So "w != 0ud3_5" holds and "w <
// 0ud3_6" does not.
const std::vector<FiniteLoopModel> kFiniteLoopModels = {
    {"MODULE main\n"
     "VAR\n"
     "  e : {r, g, y};\n"
     "  b : boolean;\n"
     "IVAR\n"
     "  i : boolean;\n"
     "ASSIGN\n"
     "  init(e) := r;\n"
     "  next(e) := case e = r : g; e = g : y; TRUE : r; esac;\n"
     "  init(b) := FALSE;\n"
     "  next(b) := e = y & i;\n",
     false,
     {{Prop_Invar, "b -> e = r"},
      {Prop_Invar, "e = y -> !b"},
      {Prop_Invar, "!(e = g & b)"},
      {Prop_Ltl, "G F e = r"},
      {Prop_Ltl, "G (b -> X e = g)"},
      {Prop_Ltl, "F b"},
      {Prop_Ctl, "AG (e = y -> AX e = r)"},
      {Prop_Ctl, "AG AF e = g"},
      {Prop_Ctl, "AG !b"}}},
    {"MODULE main\n"
     "VAR\n"
     "  w : unsigned word[3];\n"
     "  c : boolean;\n"
     "ASSIGN\n"
     "  init(w) := 0ud3_0;\n"
     "  next(w) := c ? w + 0ud3_2 : w;\n"
     "  init(c) := TRUE;\n"
     "  next(c) := w < 0ud3_4;\n",
     true,
     {{Prop_Invar, "w != 0ud3_5"},
      {Prop_Invar, "w < 0ud3_6"},
      {Prop_Ltl, "G (c -> F w = 0ud3_4)"},
      {Prop_Ltl, "F G !c"},
      {Prop_Ctl, "AG (w = 0ud3_4 -> AX !c)"},
      {Prop_Ctl, "AF w[1:1] = 0ud1_1"}}},
};

// A counter x over the integers, explored state by state.
struct CounterModel {
    const char* text;
    // Successors of a state, written by hand to match the transition in the text; a change to one
    // needs the same change in the other. The list must not be empty, since the cycle search in
    // explore takes it that every path goes on. Duplicates are harmless.
    std::function<std::vector<long>(long)> next;
    long init;
};

struct CounterProperty {
    PropType type;
    const char* text;
    // Invariant kind: G p; eventual kind: F p over every path.
    bool eventually;
    // Evaluates the inner p on one value of x, without the temporal operator. It has to agree with
    // the formula in text, which is what the loop itself reads.
    std::function<bool(long)> holds;
};

// The reachable values must stay finite, or explore would not end on a property that holds. The
// first model visits 0, 2, 4, 6, 8, 10 and returns to 0; the second stays within 0 to 6.
const std::vector<CounterModel> kCounterModels = {
    {"MODULE main\n"
     "VAR\n"
     "  x : integer;\n"
     "ASSIGN\n"
     "  init(x) := 0;\n"
     "  next(x) := x >= 10 ? 0 : x + 2;\n",
     [](long x) { return std::vector<long>{x >= 10 ? 0 : x + 2}; }, 0},
    {"MODULE main\n"
     "VAR\n"
     "  x : integer;\n"
     "IVAR\n"
     "  up : boolean;\n"
     "ASSIGN\n"
     "  init(x) := 3;\n"
     "  next(x) := up & x < 6 ? x + 1 : (x > 0 ? x - 1 : 0);\n",
     [](long x) {
         // The input is free, so both choices are listed: the first entry is for up true, the
         // second for up false. From 3 this gives 4 and 2, from 0 it gives 1 and 0, and at 6 both
         // entries are 5.
         return std::vector<long>{x < 6 ? x + 1 : (x > 0 ? x - 1 : 0), x > 0 ? x - 1 : 0};
     },
     3},
};

// Runs parallel to kCounterModels: the list at position i is checked on the model at position i,
// so both tables must grow together and in the same order.
const std::vector<std::vector<CounterProperty>> kCounterProperties = {
    {{Prop_Invar, "x != 5", false, [](long x) { return x != 5; }},
     {Prop_Invar, "x < 10", false, [](long x) { return x < 10; }},
     {Prop_Ltl, "G x <= 10", false, [](long x) { return x <= 10; }},
     {Prop_Ltl, "F x = 6", true, [](long x) { return x == 6; }},
     {Prop_Ctl, "AG x >= 0", false, [](long x) { return x >= 0; }},
     {Prop_Ctl, "AF x = 7", true, [](long x) { return x == 7; }}},
    {{Prop_Invar, "x <= 6", false, [](long x) { return x <= 6; }},
     {Prop_Invar, "x != 4", false, [](long x) { return x != 4; }},
     {Prop_Ltl, "F x = 0", true, [](long x) { return x == 0; }},
     {Prop_Ctl, "AG x > 0", false, [](long x) { return x > 0; }}},
};

// The verdict of the explorer: true when the property holds on every path.
bool explore(const CounterModel& model, const CounterProperty& prop) {
    // States are marked as seen when they are queued, not when they are expanded, so the initial
    // state goes into both containers.
    std::set<long> seen{model.init};
    std::vector<long> work{model.init};
    while (!work.empty()) {
        long x = work.back();
        work.pop_back();
        if (prop.eventually && prop.holds(x)) {
            continue; // paths through x are fine
        }
        // One reachable violation settles an invariant. For "x < 10" on the first counter the walk
        // 0, 2, 4, 6, 8 is fine and 10 returns false.
        if (!prop.eventually && !prop.holds(x)) {
            return false;
        }
        for (long y : model.next(x)) {
            // Insertion reports false for a value already present, so each state is queued once;
            // this is what ends the walk on a counter that returns to earlier values.
            if (seen.insert(y).second) {
                work.push_back(y);
            }
        }
    }
    if (!prop.eventually) {
        return true;
    }
    // Must come before the cycle search, which tests p on successors only and takes it for granted
    // that its starting state lacks p.
    if (prop.holds(model.init)) {
        return true;
    }
    // F p fails when the states without p reachable through states without p hold a cycle.
    std::map<long, int> colour; // 1 on the stack, 2 done
    // Depth-first search over states without p; it captures by reference so that it can call
    // itself. For "F x = 0" on the second counter it goes 3, 4, 5, 6 and finds 5 still on the
    // stack, so the path 5, 6, 5, 6 never reaches 0 and the property fails.
    std::function<bool(long)> cycle = [&](long x) {
        colour[x] = 1;
        for (long y : model.next(x)) {
            if (prop.holds(y)) {
                continue;
            }
            // Looking up a new state creates it with colour 0, meaning unvisited. A state with
            // colour 2 is passed over, because its whole search has already ended without a cycle.
            if (colour[y] == 1 || (colour[y] == 0 && cycle(y))) {
                return true;
            }
        }
        colour[x] = 2;
        return false;
    };
    // For "F x = 6" on the first counter the search goes 0, 2, 4 and skips 6, finds no cycle, and
    // the property holds. For "AF x = 7" it goes round from 10 back to 0, and the property fails.
    return !cycle(model.init);
}

std::string loop_label(const char* text, const LoopEngine& engine, const char* method) {
    return std::string(text) + " / " + engine.name + " / " + method;
}

// Shared by the plain tests and both parameterised suites. Property indices handed around here
// count from 0, whereas trace numbers count from 1, with 0 for no trace.
class CegarLoopTest : public AbstractionEnv {
public:
    PropDb_ptr db() { return (PropDb_ptr)BrannocEnv_get_value(env, ENV_PROP_DB); }
    Prop_ptr prop(int index) { return PropDb_get_prop_at_index(db(), index); }
    TraceMgr_ptr traces() { return (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR); }
    // Looks in abs_env(), not in the environment behind opts, so the counterexample option can be
    // set differently in the two.
    OptsHandler_ptr abs_opts() {
        return (OptsHandler_ptr)BrannocEnv_get_value(abs_env(), ENV_OPTS_HANDLER);
    }

    // Integers have no Boolean or BDD model: read, flattened, encoded, flat model.
    void build_integers(const std::string& model) {
        std::string path = dir + "/model.smv";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the parser opens it.
        std::ofstream(path) << model;
        // Each stage works on the result of the one before, so the order is fixed. A failed
        // assertion returns from this helper alone; callers have to ask HasFatalFailure if they
        // want to stop as well.
        ASSERT_EQ(0, Parser_read_model(env, path.c_str()));
        ASSERT_EQ(0, CompileFlatten_flatten_smv(env, true, false));
        ASSERT_EQ(0, Compile_encode_variables(env, nullptr, false));
        ASSERT_EQ(0, Compile_create_flat_model(env));
    }

    int add(PropType type, const char* text) {
        int index = PropDb_prop_parse_and_add(db(), st, text, type, nullptr);
        // An expectation rather than an assertion, because fatal assertions cannot be used in a
        // function that returns a value. After a failure the caller receives -1.
        EXPECT_NE(-1, index) << text << take_errors();
        return index;
    }

    void fresh_manager() {
        // Removing the entry hands back the old manager for destruction and frees the key for the
        // new one. Pointers obtained from mgr() earlier are dangling afterwards. Tests call this
        // between loops so that predicates found in one run are not counted in the next.
        AbstractionMgr_destroy((AbstractionMgr_ptr)BrannocEnv_remove_value(env, ABSTRACTION_MGR));
        BrannocEnv_set_value(env, ABSTRACTION_MGR, AbstractionMgr_create(env));
    }

    CegarOpts loop_options(const LoopEngine& engine, const char* method) {
        // Set before the options are read below, so that the returned record carries this method.
        set_option(CEGAR_REFINEMENT, method);
        CegarOpts options = Cegar_get_opts(opts);
        options.abstraction = Abstraction_get_default(opts);
        options.abstraction.engine = engine.engine;
        options.abstraction.zent.engine = engine.algorithm;
        // The mask is stored on the current manager, not in the returned options, so this helper
        // has to be called after fresh_manager. The hybrid and structural engines take
        // expressions, like the SMT engine.
        AbstractionMgr_set_input_mask(mgr(), engine.engine == ABSTRACTION_ENGINE_BDD
                                                 ? ABSTRACTION_INPUT_BDD
                                                 : ABSTRACTION_INPUT_SEXP);
        return options;
    }

    // One loop on the property with the engine and method: a decided verdict must be the
    // expected one and a false one's counterexample must replay. Whether it decided.
    bool loop_decides(PropType type, const char* text, const LoopEngine& engine,
                      const char* method, Prop_Status want,
                      const std::function<void(int, const std::string&)>& replays) {
        std::string label = loop_label(text, engine, method);
        // The verdict is stored in the property, so each run adds its own copy and starts
        // unchecked instead of finding the result of an earlier engine.
        int index = add(type, text);
        fresh_manager();
        CegarOpts options = loop_options(engine, method);
        // Starts at a value that is not success, so a loop that raises also fails the check on the
        // result.
        int result = -1;
        EXPECT_FALSE(raises([&] { result = Cegar_loop(mgr(), index, 12, options); }))
            << label << take_errors();
        EXPECT_EQ(0, result) << label << take_errors();
        Prop_Status got = Prop_get_status(prop(index));
        // An undecided run is not a failure here: the loop may reach its maximum of 12 or find
        // nothing new. The caller adds up the decided runs and sets its own lower limit.
        bool decided = got == Prop_True || got == Prop_False;
        if (decided) {
            EXPECT_EQ(want, got) << label;
        }
        if (got == Prop_False) {
            replays(Prop_get_trace(prop(index)), label);
        }
        // Drops the text printed by this run, so that it does not mix with the output of the next
        // one.
        take_output();
        return decided;
    }

    // Abstract checks counted in the output; the output is taken.
    static int checks(const std::string& output) {
        int count = 0;
        // Resumes three characters on, just past the marker found, so the same one is not matched
        // twice. The text "-- p is false" followed on a new line by "-- q is true" counts 2.
        for (size_t at = output.find("-- "); at != std::string::npos;
             at = output.find("-- ", at + 3)) {
            size_t end = output.find('\n', at);
            // If the last line has no newline, end is npos and the length becomes huge; substr
            // cuts it at the end of the text.
            std::string line = output.substr(at, end - at);
            if (line.find(" is true") != std::string::npos ||
                line.find(" is false") != std::string::npos) {
                ++count;
            }
        }
        return count;
    }

    // The state of a trace step as an expression over the state variables.
    node_ptr step_state(Trace_ptr trace, TraceIter step) {
        auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
        // True is the neutral start of the conjunction. A variable with no value in the step adds
        // no conjunct, so the result may describe a set of states instead of a single one, which
        // is why the replay tests for overlap.
        node_ptr result = ExprMgr_true(exprs);
        node_ptr symbol = nullptr;
        node_ptr value = nullptr;
        TraceStepIter it = Trace_step_iter(trace, step, TRACE_FILTER_SF_VARS);
        while (Trace_step_iter_fetch(&it, &symbol, &value)) {
            result = ExprMgr_and(exprs, result, ExprMgr_equal(exprs, symbol, value, st));
        }
        return result;
    }

    // The concrete counterexample starts in an initial state, takes transitions of the BDD
    // model and, with a loopback, closes its loop.
    void expect_replays(int trace_number, const std::string& label) {
        // Zero means that the property has no trace. Numbers start at 1 while the manager's index
        // starts at 0, hence the subtraction below.
        ASSERT_GT(trace_number, 0) << label;
        Trace_ptr trace = TraceMgr_get_trace_at_index(traces(), trace_number - 1);
        auto enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
        auto dd = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
        auto fsm = (BddFsm_ptr)BrannocEnv_get_value(env, ENV_BDD_FSM);
        bdd_ptr trans = BddTrans_get_monolithic_bdd(BddFsm_get_trans(fsm));
        std::vector<bdd_ptr> states;
        std::vector<bool> loopbacks;
        for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
             step = TraceIter_get_next(step)) {
            // Kept in step with loopbacks: position k in both vectors belongs to the same trace
            // step. These BDDs are held until the end of the function and freed there.
            states.push_back(BddEnc_expr_to_bdd(enc, step_state(trace, step), nullptr));
            loopbacks.push_back(Trace_step_is_loopback(trace, step));
        }
        ASSERT_FALSE(states.empty()) << label;
        // Tells whether two sets share a state. The conjunction is freed here, while the operands
        // still belong to the caller.
        auto meets = [&](bdd_ptr a, bdd_ptr b) {
            bdd_ptr both = bdd_and(dd, a, b);
            bool result = bdd_isnot_false(dd, both) != 0;
            bdd_free(dd, both);
            return result;
        };
        // Renames the target to next-state variables so that it can be joined with the source and
        // compared with the transition relation. Inputs are left unconstrained, so one input value
        // that allows the step is enough.
        auto steps_to = [&](bdd_ptr from, bdd_ptr to) {
            bdd_ptr next = BddEnc_state_var_to_next_state_var(enc, to);
            bdd_ptr pair = bdd_and(dd, from, next);
            bool result = meets(pair, trans);
            bdd_free(dd, pair);
            bdd_free(dd, next);
            return result;
        };
        bdd_ptr init = BddFsm_get_init(fsm);
        EXPECT_TRUE(meets(states[0], init)) << label << ": no initial state";
        // Written as k + 1 < size so that a trace of one state runs no iteration.
        for (size_t k = 0; k + 1 < states.size(); ++k) {
            EXPECT_TRUE(steps_to(states[k], states[k + 1])) << label << ": step " << k;
        }
        for (size_t l = 0; l + 1 < states.size(); ++l) {
            if (loopbacks[l]) {
                // Accepts two shapes of lasso. With states s0, s1, s2 and a loopback at 1, either
                // s2 repeats s1 or the model has a transition from s2 to s1. Comparing pointers
                // suffices for the first, since equal functions in one BDD manager share one node.
                EXPECT_TRUE(states[l] == states.back() || steps_to(states.back(), states[l]))
                    << label << ": loop to " << l;
            }
        }
        // The FSM getters and the encoder handed over references that this function must release,
        // after the last use by the lambdas above.
        bdd_free(dd, init);
        bdd_free(dd, trans);
        for (bdd_ptr s : states) {
            bdd_free(dd, s);
        }
    }

    // The counter's counterexample follows the explicit model.
    void expect_counter_replays(const CounterModel& model, int trace_number,
                                const std::string& label) {
        ASSERT_GT(trace_number, 0) << label;
        Trace_ptr trace = TraceMgr_get_trace_at_index(traces(), trace_number - 1);
        node_ptr x = expr("x");
        std::vector<long> values;
        for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
             step = TraceIter_get_next(step)) {
            node_ptr value = Trace_step_get_value(trace, step, x);
            ASSERT_NE(nullptr, value) << label;
            // Checked before the integer is read, because node_get_int makes sense only on a
            // number node.
            ASSERT_EQ(NUMBER, node_get_type(value)) << label;
            values.push_back(node_get_int(value));
        }
        ASSERT_FALSE(values.empty()) << label;
        EXPECT_EQ(model.init, values[0]) << label;
        for (size_t k = 0; k + 1 < values.size(); ++k) {
            std::vector<long> next = model.next(values[k]);
            // Membership and not equality, since the second counter has two successors: after 3
            // both 4 and 2 are accepted.
            EXPECT_NE(next.end(), std::find(next.begin(), next.end(), values[k + 1]))
                << label << ": step " << k;
        }
    }
};

// The parameter is a position in kFiniteLoopModels, not the model itself.
class FiniteLoopVerdicts : public CegarLoopTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(FiniteLoopVerdicts, VerdictsEqualTheBddChecker) {
    const FiniteLoopModel& model = kFiniteLoopModels[GetParam()];
    build(model.text);
    // An assertion that fails inside build ends only build, so the test has to stop itself here.
    ASSERT_FALSE(HasFatalFailure()) << take_errors();
    // Needed for the replay: without this option a false property ends up with trace number 0.
    set_counter_examples(opts);
    for (size_t n = 0; n < model.properties.size(); ++n) {
        const LoopProperty& p = model.properties[n];
        int oracle = add(p.type, p.text);
        Prop_verify(prop(oracle));
        Prop_Status want = Prop_get_status(prop(oracle));
        // An undecided oracle would give the engines nothing to be compared with, so the test ends
        // here.
        ASSERT_TRUE(want == Prop_True || want == Prop_False) << p.text;
        int decided = 0;
        for (const LoopEngine& engine : kLoopEngines) {
            // Picks out zent-fm and zent-lw; the third SMT algorithm also runs on word models.
            bool eliminates = engine.engine == ABSTRACTION_ENGINE_ZENT &&
                              engine.algorithm != QE_ZENT_ALLSMT;
            if (model.words && eliminates) {
                continue;
            }
            // Every engine meets every method over the properties of a model.
            size_t e = (size_t)(&engine - kLoopEngines);
            // For the first property engines 0 to 5 get itp, wp, uc, itp, wp, uc, and each further
            // property shifts this by one. Three properties in a row therefore cover all pairs,
            // and both models have at least six.
            const char* method = kLoopMethods[(n + e) % 3];
            decided += loop_decides(p.type, p.text, engine, method, want,
                                    [&](int trace, const std::string& label) {
                                        expect_replays(trace, label);
                                    });
        }
        // Undecided runs pass silently, so this keeps a property from passing with no engine
        // having decided it.
        EXPECT_GT(decided, 0) << p.text;
    }
}

// The end of the range is excluded, so the parameters are exactly the valid positions.
INSTANTIATE_TEST_SUITE_P(Models, FiniteLoopVerdicts,
                         ::testing::Range<size_t>(0, kFiniteLoopModels.size()));

class CounterLoopVerdicts : public CegarLoopTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(CounterLoopVerdicts, VerdictsEqualTheExplorer) {
    const CounterModel& model = kCounterModels[GetParam()];
    build_integers(model.text);
    ASSERT_FALSE(HasFatalFailure()) << take_errors();
    set_counter_examples(opts);
    const std::vector<CounterProperty>& properties = kCounterProperties[GetParam()];
    // Lassos of the loop's own length may stay out of reach: only some runs decide.
    int decided = 0;
    for (size_t n = 0; n < properties.size(); ++n) {
        const CounterProperty& p = properties[n];
        // The expected verdict comes from the hand-written successor function, not from a checker
        // of the library.
        Prop_Status want = explore(model, p) ? Prop_True : Prop_False;
        for (const LoopEngine& engine : kLoopEngines) {
            // No BDD encoding of the integers; the hybrid and structural engines' Boolean
            // abstractions of unbounded arithmetic do not end in reasonable time.
            if (engine.engine != ABSTRACTION_ENGINE_ZENT) {
                continue;
            }
            size_t e = (size_t)(&engine - kLoopEngines);
            // The SMT rows sit at offsets 1 to 3, so the first property pairs them with wp, uc and
            // itp.
            const char* method = kLoopMethods[(n + e) % 3];
            decided += loop_decides(p.type, p.text, engine, method, want,
                                    [&](int trace, const std::string& label) {
                                        expect_counter_replays(model, trace, label);
                                    });
        }
    }
    // A limit on the total, not on each property: the first counter has 6 properties and 18 runs,
    // of which at least 6 must decide.
    EXPECT_LE(properties.size(), (size_t)decided);
}

INSTANTIATE_TEST_SUITE_P(Counters, CounterLoopVerdicts,
                         ::testing::Range<size_t>(0, kCounterModels.size()));

// A counter stepping by 2 from 0, without bound.
const char* const kStepByTwo = "MODULE main\n"
                               "VAR\n"
                               "  x : integer;\n"
                               "ASSIGN\n"
                               "  init(x) := 0;\n"
                               "  next(x) := x + 2;\n";

const LoopEngine kAllSmt = {"zent-allsmt", ABSTRACTION_ENGINE_ZENT, QE_ZENT_ALLSMT};

TEST_F(CegarLoopTest, CtlOutsideTheLinearUniversalFragmentIsRefused) {
    build_integers(kStepByTwo);
    const char* const universal = "CEGAR: the property is not in the universal fragment of CTL\n";
    const char* const branching = "CEGAR: the property has counterexamples that are not paths\n";
    struct Row {
        const char* text;
        const char* message;
    };
    // The first message is for formulas that need an existential path once negations are pushed
    // inwards: "!AX x = 2" becomes EX x != 2, and an equivalence uses each side in both
    // polarities. The second is for universal formulas that one path cannot refute: "AG x = 0 | AG
    // x = 2" needs one path against each side.
    const Row rows[] = {
        {"EF x = 1", universal},
        {"AG EF x = 0", universal},
        {"!AX x = 2", universal},
        {"(AG x = 4) -> AF x = 3", universal},
        {"A [x >= 0 U EX x = 2]", universal},
        {"AG x >= 0 <-> AG x < 100", universal},
        {"AG x = 0 | AG x = 2", branching},
        {"AF AG x > 3", branching},
        {"AG (x = 0 | AX x = 2) & AX (AG x > 0 | AF x = 6)", branching},
        {"AG x >= 0 <-> x = 0", universal},
    };
    CegarOpts options = loop_options(kAllSmt, "itp");
    for (const Row& row : rows) {
        int index = add(Prop_Ctl, row.text);
        // Empties the error text left by parsing, so that the comparison below sees the loop's
        // message alone.
        take_errors();
        int result = -1;
        EXPECT_FALSE(raises([&] { result = Cegar_loop(mgr(), index, 5, options); })) << row.text;
        // A refusal is an ordinary return value of 1, not a raised error, and it leaves the
        // property, the predicates and the output untouched.
        EXPECT_EQ(1, result) << row.text;
        EXPECT_EQ(row.message, take_errors()) << row.text;
        EXPECT_EQ(Prop_Unchecked, Prop_get_status(prop(index))) << row.text;
        EXPECT_EQ(0, NodeList_get_length(abstractionmgr_get_predicates(mgr()))) << row.text;
        EXPECT_EQ("", take_output()) << row.text;
    }
}

TEST_F(CegarLoopTest, TrueInTheFirstAbstractionChecksOnce) {
    build_integers(kStepByTwo);
    set_counter_examples(opts);
    // Universal once negations are pushed inwards; one predicate suffices.
    struct Row {
        const char* text;
        int predicates;
    };
    // The first row is AG x >= 0 in negated form. The third becomes a conjunction of an AG and an
    // AX part and mentions two different atoms, x >= 0 and x < 0, hence the count of 2.
    for (Row row : {Row{"!EF x < 0", 1}, Row{"AG x >= 0", 1}, Row{"!(AG x >= 0 -> EX x < 0)", 2}}) {
        const char* text = row.text;
        int index = add(Prop_Ctl, text);
        fresh_manager();
        // Taken before the loop to show that a property that holds adds no trace, even with
        // counterexamples switched on.
        int traces_before = TraceMgr_get_size(traces());
        take_output();
        ASSERT_EQ(0, Cegar_loop(mgr(), index, 5, loop_options(kAllSmt, "itp"))) << take_errors();
        EXPECT_EQ(Prop_True, Prop_get_status(prop(index))) << text;
        EXPECT_EQ(1, checks(take_output())) << text;
        EXPECT_EQ(row.predicates, NodeList_get_length(abstractionmgr_get_predicates(mgr())))
            << text;
        EXPECT_EQ(traces_before, TraceMgr_get_size(traces())) << text;
        EXPECT_FALSE(AbstractionMgr_has_been_made(mgr())) << text;
    }
}

TEST_F(CegarLoopTest, InvalidMethodsAndKindsAreInternalErrors) {
    build_integers(kStepByTwo);
    int ltl = add(Prop_Ltl, "G x >= 0");
    CegarOpts options = loop_options(kAllSmt, "itp");
    options.method = 3;
    EXPECT_TRUE(raises([&] { Cegar_loop(mgr(), ltl, 5, options); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
    // A valid method is put back so that the next error is caused by the kind of property and not
    // by the method.
    options.method = CEGAR_REFINEMENT_ITP;
    int compute = add(Prop_Compute, "MIN [x = 0, x = 4]");
    EXPECT_TRUE(raises([&] { Cegar_loop(mgr(), compute, 5, options); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
    EXPECT_EQ(Prop_Unchecked, Prop_get_status(prop(compute)));
    // The size is one past the last index, so no property is stored there.
    EXPECT_TRUE(raises([&] { Cegar_loop(mgr(), PropDb_get_size(db()), 5, options); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
    EXPECT_EQ(0, NodeList_get_length(abstractionmgr_get_predicates(mgr())));
}

TEST_F(CegarLoopTest, MaximaBoundTheAbstractChecks) {
    build_integers(kStepByTwo);
    // True, but weakest preconditions never reach the parity of x: the loop runs until its
    // maximum.
    struct Row {
        int maximum;
        int checks;
    };
    // A maximum of 0 still costs one abstract check, the same as a maximum of 1. Taken backwards
    // over x + 2, x = 5 gives x = 3, then x = 1, then x = -1, and none of these says that x is
    // even.
    for (Row row : {Row{0, 1}, Row{1, 1}, Row{2, 2}, Row{4, 4}}) {
        int index = add(Prop_Invar, "x != 5");
        fresh_manager();
        take_output();
        // Reaching the maximum counts as a normal end with result 0; only the unchecked status
        // shows that nothing was decided.
        ASSERT_EQ(0, Cegar_loop(mgr(), index, row.maximum, loop_options(kAllSmt, "wp")))
            << take_errors();
        EXPECT_EQ(Prop_Unchecked, Prop_get_status(prop(index))) << row.maximum;
        EXPECT_EQ(row.checks, checks(take_output())) << row.maximum;
        EXPECT_FALSE(AbstractionMgr_has_been_made(mgr())) << row.maximum;
    }
}

TEST_F(CegarLoopTest, RefinementWithNothingNewStops) {
    build_integers(kStepByTwo);
    // The cores of the second counterexample name only known predicates.
    for (PropType type : {Prop_Invar, Prop_Ltl}) {
        // The same claim in the syntax of each kind: an invariant is written without a temporal
        // operator, the LTL form needs G.
        int index = add(type, type == Prop_Invar ? "x != 5" : "G x != 5");
        fresh_manager();
        take_output();
        ASSERT_EQ(0, Cegar_loop(mgr(), index, 10, loop_options(kAllSmt, "uc"))) << take_errors();
        EXPECT_EQ(Prop_Unchecked, Prop_get_status(prop(index)));
        int count = checks(take_output());
        // Together the limits ask for 2 to 9 checks: at least one refinement took place, and the
        // loop gave up before its maximum of 10.
        EXPECT_GT(10, count);
        EXPECT_LE(2, count);
        EXPECT_FALSE(AbstractionMgr_has_been_made(mgr()));
    }
}

TEST_F(CegarLoopTest, AbstractCounterExamplesOptionIsRestored) {
    build_integers(kStepByTwo);
    // Both starting values are tried, because a loop that left the option at one fixed value would
    // pass with the other.
    for (bool before : {false, true}) {
        // True at once, stopped by the maximum, false.
        for (const char* text : {"x >= 0", "x != 5", "x != 4"}) {
            // Each text ends the loop by a different route, and the option must come back on all
            // of them. The counter passes 0, 2, 4, so "x != 4" fails on the second step, within
            // the maximum of 3.
            int index = add(Prop_Invar, text);
            fresh_manager();
            if (before) {
                set_counter_examples(abs_opts());
            } else {
                unset_counter_examples(abs_opts());
            }
            ASSERT_EQ(0, Cegar_loop(mgr(), index, 3, loop_options(kAllSmt, "wp")))
                << take_errors();
            EXPECT_EQ(before, opt_counter_examples(abs_opts())) << text;
            take_output();
        }
    }
}

TEST_F(CegarLoopTest, GenuineCounterexampleIsTheRefinersTrace) {
    build_integers(kStepByTwo);
    for (bool counter_examples : {true, false}) {
        if (counter_examples) {
            set_counter_examples(opts);
        } else {
            unset_counter_examples(opts);
        }
        int index = add(Prop_Invar, "x != 4");
        fresh_manager();
        ASSERT_EQ(0, Cegar_loop(mgr(), index, 10, loop_options(kAllSmt, "itp"))) << take_errors();
        EXPECT_EQ(Prop_False, Prop_get_status(prop(index)));
        if (counter_examples) {
            // Trace numbers start at 1, so the newest trace has a number equal to the size of the
            // manager.
            ASSERT_EQ(TraceMgr_get_size(traces()), Prop_get_trace(prop(index)));
            Trace_ptr trace = TraceMgr_get_trace_at_index(traces(), Prop_get_trace(prop(index)) - 1);
            EXPECT_STREQ("REFZENT counterexample", Trace_get_desc(trace));
            // The first bounded counter can stand in for this unbounded one, because both step 0,
            // 2, 4 and differ only from 10 onwards.
            expect_counter_replays(kCounterModels[0], Prop_get_trace(prop(index)), "x != 4");
        } else {
            // The verdict is still false with the option off, but no trace is attached to the
            // property.
            EXPECT_EQ(0, Prop_get_trace(prop(index)));
        }
        take_output();
    }
}

} // namespace
