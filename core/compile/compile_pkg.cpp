// The compiler package's start-up and shut-down, in the order the packages depend on each other.

#include "core/compile/compile_pkg.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/PredicateExtractor.h"
#include "core/compile/cmp_struct.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/compile_write.h"
#include "core/compile/dependency_pkg.h"
#include "core/compile/flattening/flattening_pkg.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/fsm/FsmBuilder.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/sexp/BoolSexpFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/logger.h"

namespace {

// The text goes through a %s format, so a percent sign in it is printed as it stands. The level is
// a threshold handed to opt_verbose_level_gt, so the message appears only when the verbosity is
// above it.
void log_above(BrannocEnv_ptr env, int level, const char* text) {
    if (opt_verbose_level_gt((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER), level)) {
        Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER), "%s", text);
    }
}

} // namespace

void Compile_init(BrannocEnv_ptr env) {
    // The previous record belongs to whoever saved it.
    cmps = cmp_struct_init();
    // Callers that go through the entry-point table find the compiler's functions here. The
    // read-model entry is a lambda that reads the global cmps when it is called, not now, so it
    // follows a later replacement of the record.
    CompileEntryPoints& entries = EntryPoints_compile();
    entries.cmp_struct_set_read_model = [] { cmp_struct_set_read_model(cmps); };
    entries.FlatHierarchy_get_symb_table = FlatHierarchy_get_symb_table;
    entries.Compile_is_expr_booleanizable = Compile_is_expr_booleanizable;
    entries.Compile_WriteFlattenModel = Compile_WriteFlattenModel;
    entries.PredicateExtractor_create = PredicateExtractor_create;
    entries.PredicateExtractor_compute_preds_from_hierarchy =
        PredicateExtractor_compute_preds_from_hierarchy;
    entries.PredicateExtractor_get_var_cluster = PredicateExtractor_get_var_cluster;
    entries.PredicateExtractor_destroy = PredicateExtractor_destroy;
    BrannocEnv_set_value(env, ENV_FSM_BUILDER, FsmBuilder_create(env));
    SymbTablePkg_init(env);
    FlatteningPkg_init(env);
    DependencyPkg_init(env);
}

// Each stored object is taken out of the environment before it is destroyed, so no later lookup
// there can return a dangling pointer. A key with no value is skipped, which lets this run when no
// model was built.
void Compile_quit(BrannocEnv_ptr env) {
    log_above(env, 2, "Shutting down the compiler...\n");
    if (BrannocEnv_has_value(env, ENV_BDD_FSM)) {
        auto fsm = (BddFsm_ptr)BrannocEnv_remove_value(env, ENV_BDD_FSM);
        log_above(env, 1, "Forcing destruction of previoulsy created BDD FSM...\n");
        BddFsm_destroy(fsm);
    }
    if (BrannocEnv_has_value(env, ENV_BOOL_FSM)) {
        auto fsm = (BoolSexpFsm_ptr)BrannocEnv_remove_value(env, ENV_BOOL_FSM);
        log_above(env, 1, "Forcing destruction of previoulsy created BOOL FSM...\n");
        BoolSexpFsm_destroy(fsm);
    }
    if (BrannocEnv_has_value(env, ENV_SEXP_FSM)) {
        auto fsm = (SexpFsm_ptr)BrannocEnv_remove_value(env, ENV_SEXP_FSM);
        log_above(env, 1, "Forcing destruction of previoulsy created SEXP FSM...\n");
        SexpFsm_destroy(fsm);
    }
    if (BrannocEnv_has_value(env, ENV_FLAT_HIERARCHY)) {
        FlatHierarchy_destroy((FlatHierarchy_ptr)BrannocEnv_remove_value(env, ENV_FLAT_HIERARCHY));
    }
    if (BrannocEnv_has_value(env, ENV_FSM_BUILDER)) {
        FsmBuilder_destroy((FsmBuilder_ptr)BrannocEnv_remove_value(env, ENV_FSM_BUILDER));
    }
    // The packages stop in the reverse of the order in which Compile_init started them, so
    // dependency and flattening go while the symbol table they were started after is still there.
    DependencyPkg_quit(env);
    FlatteningPkg_quit(env);
    SymbTablePkg_quit(env);
    CompileFlatten_quit_flattener(env);
    cmp_struct_quit(cmps);
    // The read-model entry passes cmps on, so from here it would pass null until Compile_init
    // installs a new record.
    cmps = nullptr;
}
