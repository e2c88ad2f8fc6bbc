#ifndef ADDONS_SRC_ADDONS_ZENTROV_MODELS_ZENT_MODELS_H
#define ADDONS_SRC_ADDONS_ZENTROV_MODELS_ZENT_MODELS_H

// What the solver found after a satisfiable check of an SMT encoder: all-SAT enumerations over
// Boolean atoms, values of variables in the current model, and traces filled from it.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/utils/handles.h"

// Called once per model with the model's decoded literals; nonzero to go on.
typedef int (*Zent_all_sat_callback)(NodeList_ptr literals, void* user_data);

// Enumerations. An enumeration the solver refuses (result -1) is a library error carrying the
// solver's last error. -2: the models cover every assignment of the atoms.
int Zent_timed_all_sat(ZentEnc_ptr self, Set_t important, Zent_all_sat_callback callback,
                       void* user_data);
int Zent_untimed_all_sat(ZentEnc_ptr self, Set_t important, Zent_all_sat_callback callback,
                         void* user_data);

// max_time -1: the encoder's maximum time. vars may be null.
node_ptr Zent_get_all_models_as_expr(ZentEnc_ptr self, NodeList_ptr vars, int max_time);
bdd_ptr Zent_get_all_models_as_bdd(ZentEnc_ptr self, NodeList_ptr vars, int max_time);
// vars: v (time 0), next(v) (time 1) or v at a time.
bdd_ptr Zent_get_all_models_as_bdd_timed_var_list(ZentEnc_ptr self, NodeList_ptr vars);

// Values in the current model.
node_ptr Zent_get_timed_var_value(ZentEnc_ptr self, node_ptr var, int time);
node_ptr _Zent_get_assign(ZentEnc_ptr self, NodeList_ptr vars);

// Traces of the current model over times 0 to k.
Trace_ptr Zent_fill_trace_from_zent_model(ZentEnc_ptr self, int k, Trace_ptr trace);
Trace_ptr Zent_create_trace_from_zent_model(ZentEnc_ptr self, NodeList_ptr symbols, int type,
                                            const char* description, int k);
Trace_ptr Zent_models_create_and_print_trace(ZentEnc_ptr self, int k);

#endif
