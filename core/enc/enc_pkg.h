#ifndef CORE_ENC_ENC_PKG_H
#define CORE_ENC_ENC_PKG_H

// Start and stop of the encodings package, and the names of its ordering options.

#include "core/utils/handles.h"

// Nothing to start: encoders are made on demand.
void Enc_init_encodings(BrannocEnv_ptr env);
void Enc_quit_encodings(BrannocEnv_ptr env);

// 0 "inputs_before" ... 5 "topological_bi"; other numbers are unreachable code.
const char* Enc_vars_ord_to_string(int order);
// 0 "none", 1 "basic"; other numbers are unreachable code.
const char* Enc_bdd_static_order_heuristics_to_string(int heuristics);

#endif
