#ifndef CORE_CINIT_BRANNOC_ENV_H
#define CORE_CINIT_BRANNOC_ENV_H

// The library environment: one per library instance, holding every package instance of that
// instance under string keys, plus named Boolean flags and package-private memo tables.
//
// A key whose first character is "+" is a fast key: its second character alone selects one
// slot of a fixed array (the rest only documents the slot); a second character below "!"
// ends the process as unreachable code. Every other key is interned in the
// environment's own string manager and looked up by identity of the interned text, so callers
// may pass temporary strings. The environment never owns a stored value.

#include "core/utils/handles.h"

typedef struct st_table* hash_ptr;

// Built-in fast keys (slot = second character - '!').
#define ENV_LOGGER "+!_logger"
#define ENV_STREAM_MANAGER "+\"_stream_mgr"
#define ENV_STRING_MGR "+#_ustring_manager"
#define ENV_WORD_NUMBER_MGR "+$_word_number_mgr"
#define ENV_NODE_MGR "+%_node_manager"
#define ENV_ERROR_MANAGER "+&_error_manager"
#define ENV_EXPR_MANAGER "+'_expr_manager"
#define ENV_WFF_PRINTER "+(_wff_printer"
#define ENV_WFFPRINT_PRINTER "+)_iwff_printer"
#define ENV_SEXP_PRINTER "+*_sexp_printer"
#define ENV_NODE_NORMALIZER "++_normalizer"
#define ENV_OPTS_HANDLER "+,_opts_handler"
#define ENV_SYMB_TABLE "+-_symb_table"
#define ENV_FLAT_HIERARCHY "+._flat_hierarchy"
#define ENV_PROP_DB "+/_prop_db"
#define ENV_HRC_HIERARCHY "+0_hrc_hierarchy"
#define ENV_FSM_BUILDER "+1_fsm_builder"
#define ENV_DD_MGR "+2_dd_manager"
#define ENV_DD_VARS_HANDLER "+3_dd_vars_hand"
#define ENV_TRACE_MGR "+4_trace_mgr"
#define ENV_SEXP_FSM "+5_sexp_fsm"
#define ENV_BOOL_FSM "+6_bool_fsm"
#define ENV_BDD_FSM "+7_bdd_fsm"
#define ENV_BE_FSM "+8_be_fsm"
#define ENV_BOOL_ENCODER "+9_bool_enc"
#define ENV_BDD_ENCODER "+:_bdd_enc"
#define ENV_BE_ENCODER "+;_be_enc"
#define ENV_ZENT_ENCODER "+<_zent_enc"
#define ENV_FLATTENER "+=_flattener"
#define ENV_DEPENDENCY "+>_dependency"
#define ENV_MASTER_LOGIC_RECOGNIZER "+?_master_logic_recognizer"

BrannocEnv_ptr BrannocEnv_create(void);
// Frees the environment's own tables; stored values are left alone.
void BrannocEnv_destroy(BrannocEnv_ptr self);

void* BrannocEnv_get_value(const BrannocEnv_ptr self, const char* key);
bool BrannocEnv_has_value(const BrannocEnv_ptr self, const char* key);
// Replaces any value stored under the key, silently.
void BrannocEnv_set_value(BrannocEnv_ptr self, const char* key, void* value);
// The value replaced, or null.
void* BrannocEnv_set_or_replace_value(BrannocEnv_ptr self, const char* key, void* value);
// The value removed, or null.
void* BrannocEnv_remove_value(BrannocEnv_ptr self, const char* key);

bool BrannocEnv_get_flag(const BrannocEnv_ptr self, const char* name);
bool BrannocEnv_has_flag(const BrannocEnv_ptr self, const char* name);
void BrannocEnv_set_flag(BrannocEnv_ptr self, const char* name, bool value);
// True when the flag had been stored as true.
bool BrannocEnv_remove_flag(BrannocEnv_ptr self, const char* name);

// The assoc table stored under the key, created on first request and freed only with the
// environment; callers empty it, never free it.
hash_ptr BrannocEnv_get_handled_hash_ptr(BrannocEnv_ptr self, const char* key);

#endif
