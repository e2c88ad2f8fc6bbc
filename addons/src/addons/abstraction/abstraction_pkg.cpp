/*
 * Sets the abstraction package up in an environment and takes it down again. Setup fills the
 * shared engine table, stores a new manager under ABSTRACTION_MGR, registers the engine option and
 * creates the timers. The dispatch later reaches the selected engine through that table, whose
 * slots pass engine settings as an untyped pointer; two adapters turn the pointer back into typed
 * settings. Teardown removes the option, the timers and the manager, while the table stays filled.
 */
#include "addons/src/addons/abstraction/abstraction.h"

#include "addons/src/addons/abstraction/AbstractionMgr.h"
#include "addons/src/addons/abstraction/abstraction_bdd.h"
#include "addons/src/addons/abstraction/abstraction_hybrid.h"
#include "addons/src/addons/abstraction/abstraction_structural.h"
#include "addons/src/addons/abstraction/zent/abstraction_zent.h"

#include "addons/src/addons/addons_log.h"

#include "addons/src/addons/qe/qe_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/entry_points.h"
#include "core/utils/logger.h"

void abstraction_init_opts(OptsHandler_ptr opts) {
    static const Opts_EnumRec engines[] = {{"zent", ABSTRACTION_ENGINE_ZENT},
                                           {"bdd", ABSTRACTION_ENGINE_BDD},
                                           {"hybrid", ABSTRACTION_ENGINE_HYBRID},
                                           {"structural", ABSTRACTION_ENGINE_STRUCTURAL}};
    // The names are the strings Abstraction_configure stores, and the codes are what the dispatch
    // switches on. A new engine needs an entry here, a count above 4 and a case in the dispatch.
    // The default is zent, as in Abstraction_get_default.
    OptsHandler_register_enum_option(opts, ABSTRACTION_ENGINE, "zent", engines, 4, true);
    abstraction_zent_init_opts(opts);
    abstraction_hybrid_init_opts(opts);
    abstraction_structural_init_opts(opts);
}

void abstraction_quit_opts(OptsHandler_ptr opts) {
    OptsHandler_unregister_option(opts, ABSTRACTION_ENGINE);
    abstraction_zent_quit_opts(opts);
    abstraction_hybrid_quit_opts(opts);
}

static BddFsm_ptr structural_entry(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                   BiMap_ptr predicates, NodeList_ptr mirrors, SexpFsm_ptr fsm,
                                   const void* options) {
    return Abstraction_Structural_overapprox_bddfsm_from_sexpfsm(
        concrete, abstract, predicates, mirrors, fsm, *(const QeStructuralOpts*)options);
}

// Bridges two differences: the slot hands the settings over last and untyped, while the engine
// wants them first and by value. The pointer must be non-null and point to hybrid settings, as it
// is dereferenced here.
static BddFsm_ptr hybrid_entry(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                               BiMap_ptr predicates, NodeList_ptr mirrors, SexpFsm_ptr fsm,
                               const void* options) {
    return Abstraction_Hybrid_overapprox_bddfsm_from_sexpfsm(
        *(const QeHybridOpts*)options, concrete, abstract, predicates, mirrors, fsm);
}

// The engines the manager's dispatch reaches.
static void abstraction_fill_entry_points() {
    // The table belongs to no environment, so a second Abstraction_init merely writes the same
    // functions again. Functions that already have the slot's signature are assigned directly,
    // without an adapter.
    AbstractionEntryPoints& engines = EntryPoints_abstraction();
    engines.Abstraction_Bdd_bddfsm_from_bddfsm = Abstraction_Bdd_bddfsm_from_bddfsm;
    engines.Abstraction_Bdd_bdd_from_clusterlist = Abstraction_Bdd_bdd_from_clusterlist;
    engines.Abstraction_Zent_bddfsm_from_sexpfsm = Abstraction_Zent_overapprox_bddfsm_from_sexpfsm;
    engines.Abstraction_Zent_expr_from_expr = Abstraction_Zent_expr_from_expr;
    engines.Abstraction_Structural_bddfsm_from_sexpfsm = structural_entry;
    engines.Abstraction_Hybrid_bddfsm_from_sexpfsm = hybrid_entry;
    engines.Abstraction_Hybrid_bdd_from_expr = Abstraction_Hybrid_bdd_from_expr;
}

void Abstraction_init(BrannocEnv_ptr env) {
    Addons_log_verbose(env, "Initializing the Abstraction package...\n");
    abstraction_fill_entry_points();
    BrannocEnv_set_value(env, ABSTRACTION_MGR, AbstractionMgr_create(env));
    abstraction_init_opts(Addons_get_options(env));
    Qe_utils_init_timer(env, ABSTRACTION_TIMER_MAKE);
    Qe_utils_init_mtimer_snapshot(env, ABSTRACTION_ZENT_MTIMER_INIT_CUBES);
    Qe_utils_init_mtimer_snapshot(env, ABSTRACTION_ZENT_MTIMER_TRANS_CUBES);
    Qe_utils_init_timer(env, ABSTRACTION_HYBRID_BA2BDD);
    Qe_utils_init_timer(env, ABSTRACTION_HYBRID_QE);
}

void Abstraction_quit(BrannocEnv_ptr env) {
    Addons_log_verbose(env, "Quitting the Abstraction package...\n");
    abstraction_quit_opts(Addons_get_options(env));
    Qe_utils_quit_timer(env, ABSTRACTION_HYBRID_BA2BDD);
    Qe_utils_quit_timer(env, ABSTRACTION_HYBRID_QE);
    Qe_utils_quit_mtimer_snapshot(env, ABSTRACTION_ZENT_MTIMER_INIT_CUBES);
    Qe_utils_quit_mtimer_snapshot(env, ABSTRACTION_ZENT_MTIMER_TRANS_CUBES);
    Qe_utils_quit_timer(env, ABSTRACTION_TIMER_MAKE);
    // Removing the entry hands back the manager pointer, so the environment no longer refers to
    // the manager when it is destroyed.
    AbstractionMgr_destroy((AbstractionMgr_ptr)BrannocEnv_remove_value(env, ABSTRACTION_MGR));
}
