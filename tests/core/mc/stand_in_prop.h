/*
 * Lets the checks run on plain structs: install_stand_in fills the table of property entry points
 * with functions that cast the opaque handle back to StandInProp and read or write its fields. It
 * has to run before a property is created or used through that table. The casts are unchecked, so
 * only handles made by prop_create_partial may be passed in. A property owns nothing but its own
 * struct; formula, machines and environment are borrowed and must live as long as they are used
 * through it.
 */
#ifndef TESTS_CORE_MC_STAND_IN_PROP_H
#define TESTS_CORE_MC_STAND_IN_PROP_H

// A small stand-in for the property package behind the property entry points: a formula, a
// kind, a verdict, a number, a trace number and the scalar, Boolean, BDD and BE machines, and a
// rewriter that never rewrites.

#include "core/cinit/brannoc_env.h"
#include "core/utils/entry_points.h"
#include "core/utils/output_stream.h"

namespace mc_test {

// What the checks read and write of a property.
struct StandInProp {
    node_ptr formula = nullptr;
    int kind = 102;
    // The value that a property carries until a check stores its verdict.
    int status = 1;
    // Differs from -1, which prop_set_infinite stores.
    int number = -2;
    // 0 means no trace. Numbers count from 1, so McEnv::trace_of looks up trace 3 at index 2.
    int trace = 0;
    // Kept apart from the number: marking a property undefined leaves the old number in place, and
    // setting a number clears the mark.
    bool undefined = false;
    SexpFsm_ptr sexp_fsm = nullptr;
    BoolSexpFsm_ptr bool_sexp_fsm = nullptr;
    // Stays null until prop_ground_bdd_fsm fills it, unless a test sets it first.
    BddFsm_ptr bdd_fsm = nullptr;
    BeFsm_ptr be_fsm = nullptr;
    BrannocEnv_ptr env = nullptr;
};

inline StandInProp* of(Prop_ptr prop) {
    return (StandInProp*)prop;
}

inline int prop_kind(Prop_ptr prop) {
    return of(prop)->kind;
}
inline node_ptr prop_expr(Prop_ptr prop) {
    return of(prop)->formula;
}
// Returns string literals, which the caller must not free. A kind outside 102 to 106 gives
// "NoType".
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
    // The printer comes from the property's own environment, so env must be set. A blank follows
    // the formula.
    OStream_nprintf(stream, (MasterPrinter_ptr)BrannocEnv_get_value(p->env, ENV_WFF_PRINTER),
                    "%N ", p->formula);
}
inline SexpFsm_ptr prop_sexp_fsm(Prop_ptr prop) {
    return of(prop)->sexp_fsm;
}
inline BoolSexpFsm_ptr prop_bool_sexp_fsm(Prop_ptr prop) {
    return of(prop)->bool_sexp_fsm;
}
inline BddFsm_ptr prop_bdd_fsm(Prop_ptr prop) {
    return of(prop)->bdd_fsm;
}
inline BeFsm_ptr prop_be_fsm(Prop_ptr prop) {
    return of(prop)->be_fsm;
}
inline BddFsm_ptr prop_ground_bdd_fsm(BrannocEnv_ptr env, Prop_ptr prop) {
    StandInProp* p = of(prop);
    // The first call takes the machine from the environment and keeps it. Later calls return that
    // pointer even if the environment has since been given another machine, so a property should
    // be dropped before its machine is destroyed.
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
    // -1 stands for infinity. The undefined mark is left as it was.
    of(prop)->number = -1;
}
inline void prop_set_undefined(Prop_ptr prop) {
    of(prop)->undefined = true;
}
// The caller owns the result and releases it with prop_destroy. Fields not set here keep their
// defaults, so kind 104 still starts with number -2 and no trace.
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
inline bool prop_needs_rewriting(SymbTable_ptr, Prop_ptr) {
    return false;
}
// The rewriter is the property itself under another type and nothing is allocated, so
// rewriter_rewrite only casts it back.
inline Prop_Rewriter_ptr rewriter_create(BrannocEnv_ptr, Prop_ptr prop, int, int, int,
                                         BddEnc_ptr) {
    return (Prop_Rewriter_ptr)prop;
}
inline Prop_ptr rewriter_rewrite(Prop_Rewriter_ptr rewriter) {
    return (Prop_ptr)rewriter;
}
inline void rewriter_update(Prop_Rewriter_ptr) {}
// Must not delete anything, since the handle is the caller's property.
inline void rewriter_destroy(Prop_Rewriter_ptr) {}

inline void install_stand_in() {
    PropTraceEntryPoints& p = EntryPoints_prop_trace();
    p.Prop_get_type = prop_kind;
    p.Prop_get_expr = prop_expr;
    // No context is stored apart from the formula, so the full and the core expression are the
    // same node.
    p.Prop_get_expr_core = prop_expr;
    p.Prop_get_type_as_string = prop_kind_text;
    p.Prop_print = prop_print;
    p.Prop_get_scalar_sexp_fsm = prop_sexp_fsm;
    p.Prop_get_bool_sexp_fsm = prop_bool_sexp_fsm;
    p.Prop_get_bdd_fsm = prop_bdd_fsm;
    p.Prop_get_be_fsm = prop_be_fsm;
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
    p.Prop_needs_rewriting = prop_needs_rewriting;
    p.Prop_Rewriter_create = rewriter_create;
    p.Prop_Rewriter_rewrite = rewriter_rewrite;
    p.Prop_Rewriter_update_original_property = rewriter_update;
    // The rewritten and the original property are the same object, so one function serves both
    // entries.
    p.Prop_Rewriter_get_original_property = rewriter_rewrite;
    p.Prop_Rewriter_destroy = rewriter_destroy;
}

} // namespace mc_test

#endif
