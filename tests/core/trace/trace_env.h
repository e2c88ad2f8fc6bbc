#ifndef TESTS_CORE_TRACE_TRACE_ENV_H
#define TESTS_CORE_TRACE_TRACE_ENV_H

// The library with a model read from SMV text, flattened and encoded, its scalar machine stored
// in the environment, and helpers to build, fill and print traces over the model's symbols.
//
// The fixture model has a frozen variable, state variables of every kind of type, an input, a
// module instance with a define hidden by name, and a define of every category the trace sorts
// into sections.

#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/trace/TraceOpt.h"
#include "core/trace/trace_pkg.h"
#include "tests/core/fsm/fsm_env.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace trace_test {

inline const char* fixture_model() {
    return "MODULE cell(c)\n"
           "VAR v : boolean;\n"
           "DEFINE out := v & c; __secret := !v;\n"
           "MODULE main\n"
           "VAR x : 0..3; b : boolean; w : unsigned word[3]; e : {red, green, blue};\n"
           "    __h : boolean; m : cell(b);\n"
           "IVAR i : boolean;\n"
           "FROZENVAR f : 0..3;\n"
           "DEFINE\n"
           "  sd := x + f;\n"
           "  idf := !i;\n"
           "  sid := b & i;\n"
           "  nd := next(x) = 0;\n"
           "  snd := next(x) = x;\n"
           "  ind := next(b) xor i;\n"
           "  sind := next(w) = w + (i ? 0ud3_1 : 0ud3_0);\n"
           "ASSIGN init(x) := 0;\n";
}

} // namespace trace_test

class TraceEnv : public FsmEnv {
protected:
    void TearDown() override {
        for (Trace_ptr trace : unregistered) {
            Trace_destroy(trace);
        }
        unregistered.clear();
        FsmEnv::TearDown();
    }

public:
    TraceMgr_ptr mgr() { return (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR); }

    // Loads the model and keeps its scalar machine under "+5_sexp_fsm", where the library's
    // compiler puts it (and its stop destroys it).
    void load_model(const std::string& model) {
        ASSERT_NO_FATAL_FAILURE(load(model));
        SexpFsm_ptr fsm = FsmBuilder_create_scalar_sexp_fsm(builder, hierarchy,
                                                            FlatHierarchy_get_vars(hierarchy));
        BrannocEnv_set_value(env, ENV_SEXP_FSM, fsm);
    }
    SexpFsm_ptr sexp_fsm() { return (SexpFsm_ptr)BrannocEnv_get_value(env, ENV_SEXP_FSM); }
    // The machine's variables and then its defines.
    NodeList_ptr model_symbols() { return SexpFsm_get_symbols_list(sexp_fsm()); }

    // A trace the test destroys at its end.
    Trace_ptr keep_trace(Trace_ptr trace) {
        unregistered.push_back(trace);
        return trace;
    }
    Trace_ptr new_trace(TraceType type = TRACE_TYPE_CNTEXAMPLE, const char* desc = "test") {
        return keep_trace(Trace_create(st, desc, type, model_symbols(), false));
    }
    // The trace now belongs to the manager; its index.
    int register_trace(Trace_ptr trace) {
        for (auto it = unregistered.begin(); it != unregistered.end(); ++it) {
            if (*it == trace) {
                unregistered.erase(it);
                break;
            }
        }
        return TraceMgr_register_trace(mgr(), trace);
    }

    node_ptr yes() { return ExprMgr_true(exprs); }
    node_ptr no() { return ExprMgr_false(exprs); }
    node_ptr boolean_value(bool value) { return value ? yes() : no(); }
    node_ptr set_of(node_ptr a, node_ptr b) { return find(UNION, a, b); }

    // Stores the values ("name" -> value) at the step, expecting each to be well typed.
    void put(Trace_ptr trace, TraceIter step,
             const std::vector<std::pair<const char*, node_ptr>>& values) {
        for (const auto& entry : values) {
            EXPECT_TRUE(Trace_step_put_value(trace, step, qname(entry.first), entry.second))
                << entry.first;
        }
    }

    // The trace every printer is shown on: three steps over the fixture model (state 3 repeats
    // state 2), an input into steps 2 and 3, a set value at step 1, and step 2 marked as the
    // start of the loop of a frozen trace.
    Trace_ptr fixture_trace(const char* desc = "fixture counterexample") {
        Trace_ptr trace = new_trace(TRACE_TYPE_CNTEXAMPLE, desc);
        TraceIter s1 = Trace_first_iter(trace);
        put(trace, s1,
            {{"f", num(2)},
             {"x", num(0)},
             {"b", no()},
             {"w", uword(5, 3)},
             {"e", set_of(atom("red"), atom("green"))},
             {"__h", yes()},
             {"m.v", yes()}});
        TraceIter s2 = Trace_append_step(trace);
        put(trace, s2,
            {{"i", yes()},
             {"x", num(1)},
             {"b", yes()},
             {"w", uword(6, 3)},
             {"e", atom("green")},
             {"__h", yes()},
             {"m.v", no()}});
        TraceIter s3 = Trace_append_step(trace);
        put(trace, s3,
            {{"i", no()},
             {"x", num(1)},
             {"b", yes()},
             {"w", uword(6, 3)},
             {"e", atom("green")},
             {"__h", yes()},
             {"m.v", no()}});
        Trace_freeze(trace);
        Trace_step_force_loopback(trace, s2);
        return trace;
    }

    // A trace of the fixture model that assigns every variable at every step (inputs from the
    // second): f is 1, x counts the steps modulo 4, i is TRUE, the rest stays put.
    Trace_ptr full_trace(int length) {
        Trace_ptr trace = new_trace();
        for (int k = 0; k <= length; ++k) {
            TraceIter step = k == 0 ? Trace_first_iter(trace) : Trace_append_step(trace);
            put(trace, step,
                {{"f", num(1)},
                 {"x", num(k % 4)},
                 {"b", yes()},
                 {"w", uword(1, 3)},
                 {"e", atom("red")},
                 {"__h", no()},
                 {"m.v", no()}});
            if (k > 0) {
                put(trace, step, {{"i", yes()}});
            }
        }
        return trace;
    }

    // What printing the registered trace at the index gives on the output stream, with the
    // result of the print.
    std::string print(int plugin, int index, TraceOpt_ptr opt = nullptr, int* result = nullptr) {
        take_output();
        int status = TraceMgr_execute_plugin(mgr(), opt, plugin, index);
        if (result != nullptr) {
            *result = status;
        }
        return take_output();
    }

    std::vector<Trace_ptr> unregistered;
};

#endif
