#ifndef CORE_OPT_OPT_TRIGGERS_H
#define CORE_OPT_OPT_TRIGGERS_H

// The triggers of the core option table. Each takes the environment as its argument.

#include "core/opt/opts_handler.h"

bool opt_reachable_states_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                                  Trigger_Action action, void* env);
bool opt_dynamic_reorder_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                                 Trigger_Action action, void* env);
bool opt_reorder_method_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                                Trigger_Action action, void* env);
bool opt_trans_order_file_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                                  Trigger_Action action, void* env);
bool opt_pp_path_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                         Trigger_Action action, void* env);
bool opt_script_file_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                             Trigger_Action action, void* env);
bool opt_default_trace_plugin_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                                      Trigger_Action action, void* env);
bool opt_run_cpp_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                         Trigger_Action action, void* env);
bool opt_pp_list_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                         Trigger_Action action, void* env);
bool opt_rbc_inlining_lazy_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                                   Trigger_Action action, void* env);
bool opt_traces_regexp_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                               Trigger_Action action, void* env);

#endif
