/*
 * Lays out the BDD machine's struct and declares the helpers through which its implementation
 * files reach the options, logger, errors and streams.
 */
#ifndef CORE_FSM_BDD_BDDFSM_PRIVATE_H
#define CORE_FSM_BDD_BDDFSM_PRIVATE_H

#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/bdd/BddFsmCache.h"

typedef struct BddFsm_TAG {
    DDMgr_ptr dd;
    SymbTable_ptr symb_table;
    BddEnc_ptr enc; // not owned

    bdd_ptr init;
    bdd_ptr invar;
    bdd_ptr input;

    BddTrans_ptr trans;
    JusticeList_ptr justice;
    CompassionList_ptr compassion;

    // Possibly shared with other machines, which then see each result stored here.
    BddFsmCache_ptr cache;
} BddFsm;

BrannocEnv_ptr bdd_fsm_environment(const BddFsm_ptr self);
OptsHandler_ptr bdd_fsm_options(const BddFsm_ptr self);
Logger_ptr bdd_fsm_logger(const BddFsm_ptr self);
ErrorMgr_ptr bdd_fsm_errors(const BddFsm_ptr self);
StreamMgr_ptr bdd_fsm_streams(const BddFsm_ptr self);

#endif
