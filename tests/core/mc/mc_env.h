#ifndef TESTS_CORE_MC_MC_ENV_H
#define TESTS_CORE_MC_MC_ENV_H

// The library with a model loaded and its machines built, properties of the property package
// that the test owns, and the reading of registered traces back into states of the explicit
// oracle.

#include "core/fsm/FsmBuilder.h"
#include "core/mc/mc.h"
#include "core/prop/Prop.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/output_stream.h"
#include "tests/core/trace/trace_env.h"

#include <memory>
#include <string>
#include <vector>

namespace mc_test {

// A path of the explicit model read from a trace: states and the inputs that led into them
// (input 0 of the first step is unused).
struct ReadPath {
    std::vector<int> states;
    std::vector<int> inputs;
};

} // namespace mc_test

class McEnv : public TraceEnv {
protected:
    void TearDown() override {
        drop_properties();
        TraceEnv::TearDown();
    }

public:
    // Loads the model and stores its BDD machine in the environment, where the library's stop
    // destroys it.
    void load_checked(const std::string& model) {
        ASSERT_NO_FATAL_FAILURE(load_model(model));
        build_machine();
    }
    // A fresh BDD machine of the model in the environment, with nothing cached.
    void build_machine() {
        if (BrannocEnv_has_value(env, ENV_BDD_FSM)) {
            BddFsm_destroy((BddFsm_ptr)BrannocEnv_remove_value(env, ENV_BDD_FSM));
        }
        model_fsm = FsmBuilder_create_bdd_fsm(builder, bdd_enc, sexp_fsm(), TRANS_TYPE_THRESHOLD);
        BrannocEnv_set_value(env, ENV_BDD_FSM, model_fsm);
    }
    // Forgets the model (machines, encodings, traces) so that another can be loaded.
    void reload(const std::string& model) {
        drop_properties();
        model_fsm = nullptr;
        reset();
        EntryPoints_set_yylineno(0);
        ASSERT_NO_FATAL_FAILURE(load_checked(model));
    }

    // An unchecked property that the test destroys at its end.
    Prop_ptr property(node_ptr formula, int kind) {
        props.push_back(Prop_create_partial(env, formula, (PropType)kind));
        return props.back();
    }
    void drop_properties() {
        for (Prop_ptr prop : props) {
            Prop_destroy(prop);
        }
        props.clear();
    }

    Trace_ptr trace_of(Prop_ptr prop) {
        int number = Prop_get_trace(prop);
        return number > 0 ? TraceMgr_get_trace_at_index(mgr(), number - 1) : nullptr;
    }

    // The explicit state whose variables have the step's values; -1 when none has.
    int state_at(const fsm_test::ExplicitModel& m, Trace_ptr trace, TraceIter step) {
        for (int s = 0; s < m.state_count(); ++s) {
            if (matches(m.states[(size_t)s], trace, step)) {
                return s;
            }
        }
        return -1;
    }
    int input_at(const fsm_test::ExplicitModel& m, Trace_ptr trace, TraceIter step) {
        for (int i = 0; i < m.input_count(); ++i) {
            if (matches(m.inputs[(size_t)i], trace, step)) {
                return i;
            }
        }
        return -1;
    }
    bool matches(const std::map<node_ptr, bdd_enc_test::Value>& values, Trace_ptr trace,
                 TraceIter step) {
        for (const auto& entry : values) {
            if (Trace_step_get_value(trace, step, entry.first) != value_node(entry.second)) {
                return false;
            }
        }
        return true;
    }
    // Reads the trace into the oracle's states, expecting every step to be a transition under
    // its input from a legal state.
    mc_test::ReadPath replay(const fsm_test::ExplicitModel& m, Trace_ptr trace,
                             const std::string& where) {
        mc_test::ReadPath path;
        int previous = -1;
        for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
             step = TraceIter_get_next(step)) {
            int s = state_at(m, trace, step);
            EXPECT_GE(s, 0) << where << ": a step holds no state of the model";
            int i = previous < 0 ? 0 : input_at(m, trace, step);
            if (previous >= 0) {
                EXPECT_GE(i, 0) << where << ": a step holds no input of the model";
                if (s >= 0 && i >= 0) {
                    std::vector<int> next = m.successors(previous, i);
                    EXPECT_TRUE(std::find(next.begin(), next.end(), s) != next.end())
                        << where << ": step " << path.states.size() << " is no transition";
                }
            }
            path.states.push_back(s);
            path.inputs.push_back(i);
            previous = s;
        }
        return path;
    }

    std::vector<Prop_ptr> props;
    BddFsm_ptr model_fsm = nullptr;
};

#endif
