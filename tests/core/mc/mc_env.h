#ifndef TESTS_CORE_MC_MC_ENV_H
#define TESTS_CORE_MC_MC_ENV_H

// The library with a model loaded and its machines built, a small stand-in for the property
// package behind the property entry points (a formula, a kind, a verdict, a trace number and the
// machines), and the reading of registered traces back into states of the explicit oracle.

#include "core/fsm/FsmBuilder.h"
#include "core/mc/mc.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/output_stream.h"
#include "tests/core/trace/trace_env.h"

#include <memory>
#include <string>
#include <vector>

namespace mc_test {

// What the checks read and write of a property.
struct StandInProp {
    node_ptr formula = nullptr;
    int kind = 102;
    int status = 1;
    int number = -2;
    int trace = 0;
    bool undefined = false;
    SexpFsm_ptr sexp_fsm = nullptr;
    BddFsm_ptr bdd_fsm = nullptr;
    BrannocEnv_ptr env = nullptr;
};

inline StandInProp* of(Prop_ptr prop) {
    return (StandInProp*)prop;
}

inline node_ptr prop_expr(Prop_ptr prop) {
    return of(prop)->formula;
}
inline const char* prop_kind_text(Prop_ptr prop) {
    switch (of(prop)->kind) {
    case 102:
        return "CTL";
    case 103:
        return "LTL";
    case 104:
        return "PSL";
    case 105:
        return "Invar";
    case 106:
        return "Quantitative";
    default:
        return "NoType";
    }
}
inline void prop_print(Prop_ptr prop, OStream_ptr stream, int) {
    StandInProp* p = of(prop);
    OStream_nprintf(stream, (MasterPrinter_ptr)BrannocEnv_get_value(p->env, ENV_WFF_PRINTER),
                    "%N ", p->formula);
}
inline SexpFsm_ptr prop_sexp_fsm(Prop_ptr prop) {
    return of(prop)->sexp_fsm;
}
inline BddFsm_ptr prop_bdd_fsm(Prop_ptr prop) {
    return of(prop)->bdd_fsm;
}
inline BddFsm_ptr prop_ground_bdd_fsm(BrannocEnv_ptr env, Prop_ptr prop) {
    StandInProp* p = of(prop);
    if (p->bdd_fsm == nullptr) {
        p->bdd_fsm = (BddFsm_ptr)BrannocEnv_get_value(env, ENV_BDD_FSM);
    }
    return p->bdd_fsm;
}
inline int prop_get_status(Prop_ptr prop) {
    return of(prop)->status;
}
inline void prop_set_status(Prop_ptr prop, int status) {
    of(prop)->status = status;
}
inline int prop_get_trace(Prop_ptr prop) {
    return of(prop)->trace;
}
inline void prop_set_trace(Prop_ptr prop, int trace) {
    of(prop)->trace = trace;
}
inline void prop_set_number(Prop_ptr prop, int number) {
    of(prop)->number = number;
    of(prop)->undefined = false;
}
inline void prop_set_infinite(Prop_ptr prop) {
    of(prop)->number = -1;
}
inline void prop_set_undefined(Prop_ptr prop) {
    of(prop)->undefined = true;
}
inline Prop_ptr prop_create_partial(BrannocEnv_ptr env, node_ptr formula, int kind) {
    StandInProp* p = new StandInProp;
    p->formula = formula;
    p->kind = kind;
    p->env = env;
    return (Prop_ptr)p;
}
inline void prop_destroy(Prop_ptr prop) {
    delete of(prop);
}
// The rewriter of the stand-in never rewrites: the property needs no new layer.
inline Prop_Rewriter_ptr rewriter_create(BrannocEnv_ptr, Prop_ptr prop, int, int, int,
                                         BddEnc_ptr) {
    return (Prop_Rewriter_ptr)prop;
}
inline Prop_ptr rewriter_rewrite(Prop_Rewriter_ptr rewriter) {
    return (Prop_ptr)rewriter;
}
inline void rewriter_update(Prop_Rewriter_ptr) {}
inline void rewriter_destroy(Prop_Rewriter_ptr) {}

inline void install_stand_in() {
    PropTraceEntryPoints& p = EntryPoints_prop_trace();
    p.Prop_get_expr_core = prop_expr;
    p.Prop_get_type_as_string = prop_kind_text;
    p.Prop_print = prop_print;
    p.Prop_get_scalar_sexp_fsm = prop_sexp_fsm;
    p.Prop_get_bdd_fsm = prop_bdd_fsm;
    p.Prop_compute_ground_bdd_fsm = prop_ground_bdd_fsm;
    p.Prop_get_status = prop_get_status;
    p.Prop_set_status = prop_set_status;
    p.Prop_get_trace = prop_get_trace;
    p.Prop_set_trace = prop_set_trace;
    p.Prop_set_number = prop_set_number;
    p.Prop_set_number_infinite = prop_set_infinite;
    p.Prop_set_number_undefined = prop_set_undefined;
    p.Prop_create_partial = prop_create_partial;
    p.Prop_destroy = prop_destroy;
    p.Prop_Rewriter_create = rewriter_create;
    p.Prop_Rewriter_rewrite = rewriter_rewrite;
    p.Prop_Rewriter_update_original_property = rewriter_update;
    p.Prop_Rewriter_get_original_property = rewriter_rewrite;
    p.Prop_Rewriter_destroy = rewriter_destroy;
}

// A path of the explicit model read from a trace: states and the inputs that led into them
// (input 0 of the first step is unused).
struct ReadPath {
    std::vector<int> states;
    std::vector<int> inputs;
};

} // namespace mc_test

class McEnv : public TraceEnv {
protected:
    void SetUp() override {
        TraceEnv::SetUp();
        saved_entry_points = EntryPoints_prop_trace();
        mc_test::install_stand_in();
    }
    void TearDown() override {
        props.clear();
        TraceEnv::TearDown();
        EntryPoints_prop_trace() = saved_entry_points;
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
        props.clear();
        model_fsm = nullptr;
        reset();
        EntryPoints_set_yylineno(0);
        ASSERT_NO_FATAL_FAILURE(load_checked(model));
    }

    Prop_ptr property(node_ptr formula, int kind) {
        props.emplace_back(new mc_test::StandInProp);
        mc_test::StandInProp* p = props.back().get();
        p->formula = formula;
        p->kind = kind;
        p->env = env;
        return (Prop_ptr)p;
    }
    mc_test::StandInProp& data(Prop_ptr prop) { return *mc_test::of(prop); }

    Trace_ptr trace_of(Prop_ptr prop) {
        int number = data(prop).trace;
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

    std::vector<std::unique_ptr<mc_test::StandInProp>> props;
    BddFsm_ptr model_fsm = nullptr;
    PropTraceEntryPoints saved_entry_points{};
};

#endif
