/*
 * Builds one master flattener per environment, registers a single core walker with it and stores
 * the master under ENV_FLATTENER; quitting takes that value out again and destroys it. The master
 * is published last, so code that finds it there also finds the core walker registered. Start and
 * stop both log through the environment, so its options handler and logger must be in place at
 * both times.
 */
#include "core/compile/flattening/flattening_pkg.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/flattening/FlattenerBase.h"
#include "core/compile/flattening/MasterCompileFlattener.h"
#include "core/node/anonymizers/NodeAnonymizerBase.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/logger.h"

namespace {

void log_above(BrannocEnv_ptr env, int level, const char* text) {
    if (opt_verbose_level_gt((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER), level)) {
        Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER), "%s", text);
    }
}

// The tables are reached without an environment, so a second start in another environment writes
// the same functions again, and quitting one environment leaves them set.
void register_entry_points() {
    FlattenerEntryPoints& flattener = EntryPoints_flattener();
    flattener.Flatten_GetDefinition = Flatten_GetDefinition;
    flattener.Flatten_remove_symbol_info = Flatten_remove_symbol_info;
    flattener.Compile_FlattenSexp = Compile_FlattenSexp;
    flattener.Compile_FlattenSexpExpandDefine = Compile_FlattenSexpExpandDefine;
    flattener.NodeAnonymizerBase_map_expr = NodeAnonymizerBase_map_expr;
    EntryPoints_symb_table().CompileFlatten_resolve_number = CompileFlatten_resolve_number;
}

} // namespace

void FlatteningPkg_init(BrannocEnv_ptr env) {
    log_above(env, 4, "Instantiating the Flattener instance within the given environment...\n");
    register_entry_points();
    MasterCompileFlattener_ptr master = MasterCompileFlattener_create(env);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(master),
                                     NODE_WALKER(FlattenerCore_create(env, "Flattener core")));
    BrannocEnv_set_value(env, ENV_FLATTENER, master);
}

void FlatteningPkg_quit(BrannocEnv_ptr env) {
    auto master = (MasterCompileFlattener_ptr)BrannocEnv_remove_value(env, ENV_FLATTENER);
    log_above(env, 4, "Clearing the Flattener instance in the given environment...\n");
    // The environment has already dropped its pointer here, so it holds no destroyed master; with
    // no master there is nothing to free.
    if (master != nullptr) {
        MasterCompileFlattener_destroy(master);
    }
}
