/*
 * Connects the property package to the rest of the program at start and takes its database down at
 * the end. Init first fills a shared record of function pointers, through which lower packages
 * reach properties, the rewriter and the database without including their headers. It then creates
 * the property database and stores it in the environment, from which quit removes and destroys it.
 */
#include "core/prop/prop_pkg.h"

#include "core/cinit/brannoc_env.h"
#include "core/prop/PropDb.h"
#include "core/prop/Prop_Rewriter.h"
#include "core/utils/entry_points.h"

namespace {

// The property fields of the entry-point record, for the packages beneath this one.
void fill_entry_points() {
    // Taken by reference, so the assignments change the shared record itself. It does not depend
    // on an environment, and a repeated init writes the same functions again.
    PropTraceEntryPoints& p = EntryPoints_prop_trace();
    // The record passes enumerations as plain int, so wrappers like this one cast them; the int
    // must be a valid value of the enumeration. Functions whose signatures use no such type are
    // assigned directly.
    p.Prop_print_db = [](Prop_ptr prop, OStream_ptr stream, int format) {
        Prop_print_db(prop, stream, (PropDb_PrintFmt)format);
    };
    p.Prop_get_type = [](Prop_ptr prop) { return (int)Prop_get_type(prop); };
    p.Prop_get_expr = Prop_get_expr;
    p.Prop_get_expr_core = Prop_get_expr_core;
    p.Prop_get_type_as_string = Prop_get_type_as_string;
    p.Prop_print = [](Prop_ptr prop, OStream_ptr stream, int method) {
        Prop_print(prop, stream, (PropDb_PrintMethod)method);
    };
    p.Prop_get_scalar_sexp_fsm = Prop_get_scalar_sexp_fsm;
    p.Prop_get_bool_sexp_fsm = Prop_get_bool_sexp_fsm;
    p.Prop_get_bdd_fsm = Prop_get_bdd_fsm;
    p.Prop_get_be_fsm = Prop_get_be_fsm;
    p.Prop_compute_ground_bdd_fsm = Prop_compute_ground_bdd_fsm;
    p.Prop_compute_ground_be_fsm = Prop_compute_ground_be_fsm;
    p.Prop_get_status = [](Prop_ptr prop) { return (int)Prop_get_status(prop); };
    // The status crosses as an int in both directions, so a value read through the getter can be
    // passed back unchanged.
    p.Prop_set_status = [](Prop_ptr prop, int status) {
        Prop_set_status(prop, (Prop_Status)status);
    };
    p.Prop_get_trace = Prop_get_trace;
    p.Prop_set_trace = Prop_set_trace;
    p.Prop_set_number = Prop_set_number;
    p.Prop_set_number_infinite = Prop_set_number_infinite;
    p.Prop_set_number_undefined = Prop_set_number_undefined;
    p.Prop_create_partial = [](BrannocEnv_ptr env, node_ptr formula, int kind) {
        return Prop_create_partial(env, formula, (PropType)kind);
    };
    p.Prop_destroy = Prop_destroy;
    p.Prop_invariant_reads_transitions = Prop_invariant_reads_transitions;
    p.Prop_verify = Prop_verify;
    p.Prop_is_psl_ltl = Prop_is_psl_ltl;
    p.Prop_check_type = [](Prop_ptr prop, int kind) {
        return Prop_check_type(prop, (PropType)kind);
    };
    p.Prop_Rewriter_create = Prop_Rewriter_create;
    p.Prop_Rewriter_rewrite = Prop_Rewriter_rewrite;
    p.Prop_Rewriter_update_original_property = Prop_Rewriter_update_original_property;
    p.Prop_Rewriter_get_original_property = Prop_Rewriter_get_original_property;
    p.Prop_Rewriter_destroy = Prop_Rewriter_destroy;
    // The wrapper only casts the kind and returns the list as the database gives it, so ownership
    // is the same as for a direct call.
    p.PropDb_prepare_prop_list = [](PropDb_ptr db, int kind) {
        return PropDb_prepare_prop_list(db, (PropType)kind);
    };
    p.PropDb_get_prop_at_index = PropDb_get_prop_at_index;
    p.PropDb_verify_all_type = [](PropDb_ptr db, int kind) {
        PropDb_verify_all_type(db, (PropType)kind);
    };
    p.PropDb_ordered_verify_all_type = [](PropDb_ptr db, FlatHierarchy_ptr hierarchy, int kind) {
        PropDb_ordered_verify_all_type(db, hierarchy, (PropType)kind);
    };
}

} // namespace

// The entry points are in place before the database is created.
void PropPkg_init(BrannocEnv_ptr env) {
    fill_entry_points();
    BrannocEnv_set_value(env, ENV_PROP_DB, PropDb_create(env));
}

// Removing the value first means the environment no longer holds the pointer while the database is
// destroyed. The entry-point record stays filled.
void PropPkg_quit(BrannocEnv_ptr env) {
    PropDb_destroy((PropDb_ptr)BrannocEnv_remove_value(env, ENV_PROP_DB));
}
