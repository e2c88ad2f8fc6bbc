#ifndef ADDONS_SRC_ADDONS_ABSTRACTION_ABSTRACTION_H
#define ADDONS_SRC_ADDONS_ABSTRACTION_ABSTRACTION_H

// Start and stop of the abstraction package: its manager, options and timers.

#include "core/utils/handles.h"

#define ABSTRACTION_MGR "abstraction_mgr"
#define ABSTRACTION_ENGINE "abstraction.engine"
#define ABSTRACTION_TIMER_MAKE "abstraction_timer_make"
#define ABSTRACTION_ZENT_MTIMER_INIT_CUBES "abstraction_zent_mtimer_init_cubes"
#define ABSTRACTION_ZENT_MTIMER_TRANS_CUBES "abstraction_zent_mtimer_trans_cubes"
#define ABSTRACTION_HYBRID_BA2BDD "abstraction_hybrid_ba2bdd"
#define ABSTRACTION_HYBRID_QE "abstraction_hybrid_qe"

typedef enum {
    ABSTRACTION_ENGINE_ZENT = 0,
    ABSTRACTION_ENGINE_BDD = 1,
    ABSTRACTION_ENGINE_HYBRID = 2,
    ABSTRACTION_ENGINE_STRUCTURAL = 3
} AbstractionEngine;

typedef struct AbstractionMgr_TAG* AbstractionMgr_ptr;

// The abstraction manager; none until the manager is built.
AbstractionMgr_ptr AbstractionMgr_create(BrannocEnv_ptr env);
void AbstractionMgr_destroy(AbstractionMgr_ptr self);

void Abstraction_init(BrannocEnv_ptr env);
void Abstraction_quit(BrannocEnv_ptr env);
void abstraction_init_opts(OptsHandler_ptr opts);
void abstraction_quit_opts(OptsHandler_ptr opts);

#endif
